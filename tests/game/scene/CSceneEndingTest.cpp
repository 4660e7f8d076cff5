/*
 * Checks which game-over movie each language gets and how the ending scene runs around it. One
 * test asks for the movie number alone; the others write a movie table into a temporary install,
 * call GameTablesReset before Init and step the scene until Update returns 1. The language and the
 * game tables are global, so both scene tests put the language back and reset the tables at the
 * end.
 */
#include "game/scene/CSceneEnding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/GameTables.h"
#include "game/core/MovieTable.h"
#include "high/screen/CFadeControl.h"
#include "low/KernelCConfigData.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/MovieFixture.h"
#include "rigs/PlatformReset.h"
#include "rigs/TempInstall.h"
#include "tests/support/WaitUntil.h"
#include "win32/WinMovie.h"

namespace {

// Each row starts with a movie number, 3 to 7, the range GameOverMovie returns below: language 2
// gives 4, so its row names over4.sfd.
constexpr const char* kGameOverMovies =
    "[movies]\n"
    "3 over3.sfd 512 448\n4 over4.sfd 512 448\n5 over5.sfd 512 448\n6 over6.sfd 512 448\n7 over7.sfd 512 448\n";

TEST(SceneEndingTest, LanguagesTwoToFiveHaveTheirOwnGameOverMovie) {
  struct Case {
    int language;
    int movie;
    bool reported;
  };
  const Case cases[] = {{0, 3, false}, {1, 3, false}, {2, 4, false}, {3, 5, false}, {4, 6, false},
                        {5, 7, false}, {6, 3, false}, {10, 3, false}, {11, 3, true}};
  for (const Case& c : cases) {
    // A new recorder for each case, so that the report for language 11 cannot count for another
    // one.
    AssertRecorder asserts;
    EXPECT_EQ(CSceneEnding::GameOverMovie(c.language), c.movie) << "language " << c.language;
    EXPECT_EQ(asserts.Said("CSceneEnding::GameOver"), c.reported) << "language " << c.language;
  }
}

TEST(SceneEndingTest, TheSceneOpensTheLanguagesMovieThenReturnsToTheOpening) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt", kGameOverMovies);
  GameTablesReset();
  const int language = gConfigData.languageIndex;
  for (const int c : {2, 0}) {
    gConfigData.languageIndex = static_cast<uint8_t>(c);
    // The fade starts at alpha 0x80, so the transparent check below passes only if Init cleared
    // it.
    gFadeControl.SetColor(0x80000000u, 0);
    CSceneEnding scene;
    scene.Init();
    EXPECT_EQ(gFadeControl.GetColor() >> 24, 0u) << "transparent";
    EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_ENDING);
    int frames = 0;
    int result = 0;
    while (result == 0 && frames < 100) {
      result = scene.Update();
      ++frames;
      if (frames == 1) {
        EXPECT_EQ(gCriSofdec.GetIndex(), c == 2 ? 4 : 3) << "language " << c;
      }
    }
    EXPECT_EQ(result, 1) << "the opening";
    // 1 + 9 + 1 + 11 + 1 = 23; the limit of 100 frames only keeps a scene that never returns from
    // hanging the test.
    EXPECT_EQ(frames, 23) << "a movie without its file ends at once: the start, 9 frames, it, 11 frames, the return";
    scene.Term();
    EXPECT_FALSE(gCriSofdec.IsOpen());
    EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_NORMAL);
    rigs::ServeMovieStop();
    EXPECT_EQ(MovieGetState(), 0) << "the frame step stops the closed movie";
  }
  gConfigData.languageIndex = language;
  GameTablesReset();
}

// A real movie plays to its end whatever is pressed.
class SceneEndingMovieTest : public test::MovieFixture {};

TEST_F(SceneEndingMovieTest, TheGameOverMovieCannotBeSkipped) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt", kGameOverMovies);
  GameTablesReset();
  test::MovieClip clip;
  clip.colors.assign(12, 0x00FF00);
  clip.tone = false;
  WriteClip("over3", clip);
  rigs::ScriptedPad pad;
  const int language = gConfigData.languageIndex;
  gConfigData.languageIndex = 0;
  CSceneEnding scene;
  scene.Init();
  int result = 0;
  int playingFrames = 0;
  // The decoder runs on its own thread: a loaded machine needs more frames for the same movie.
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  for (int frame = 0; result == 0 && std::chrono::steady_clock::now() < deadline; ++frame) {
    // Start, decide and cancel newly pressed on every other frame.
    for (int button : {1, 2, 11}) pad.Button(button, frame % 2 == 0);
    pad.Frame();
    clock_.Advance(test::kMovieClipFrameMs / 2);
    ASSERT_TRUE(ServeUntil([] { return true; }));
    gCriSofdec.Tick();
    result = scene.Update();
    // Counts the frames in which the scene is at step 10 with an unfinished movie; a press that
    // skipped the movie would cut the count short.
    if (scene.GetStep() == 10 && !gCriSofdec.IsEnd()) ++playingFrames;
  }
  // Still 0 if the deadline ended the loop, so a timeout fails here.
  EXPECT_EQ(result, 1);
  EXPECT_GE(playingFrames, 12) << "the movie played on while buttons were pressed";
  scene.Term();
  gConfigData.languageIndex = language;
  GameTablesReset();
}

}  // namespace
