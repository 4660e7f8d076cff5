#include "game/scene/CSceneOpening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/GameMain.h"
#include "game/core/GameTables.h"
#include "low/CriSofdec.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/StepRecorder.h"
#include "rigs/TempInstall.h"

namespace {

constexpr int kStartButton = 11;

class SceneOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();
    // No movie has a file: each ends at once.
    gOpeningListIndex = 0;
  }
  void TearDown() override {
    gCriSofdec.Close();
    GameTablesReset();
    gOpeningListIndex = 0;
  }

  // One visit: the movies it asks the player to open, the frames until it returns 1, and its
  // scene kind while it runs. START is pressed in frame `startAt` (none when negative).
  struct Visit {
    std::vector<std::string> opened;
    int frames = 0;
    int32_t sceneKind = -1;
    int32_t quitFlag = 0;
  };
  Visit Run(int startAt = -1) {
    Visit visit;
    StepRecorder steps;
    CSceneOpening scene;
    scene.Init();
    visit.sceneKind = gAppli.mSceneKind;
    for (int frame = 0; frame < 600; ++frame) {
      pad_.Button(kStartButton, frame == startAt);
      pad_.Frame();
      const int result = scene.Update();
      test::EndAppliFrame();
      if (result == 1) {
        visit.frames = frame + 1;
        break;
      }
    }
    visit.quitFlag = scene.GetQuitFlag();
    scene.Term();
    for (const std::string& step : steps.steps) {
      if (step.rfind("OpenGameMovie", 0) == 0) visit.opened.push_back(step);
    }
    return visit;
  }

  test::ScreenEnv env_;
  rigs::TempInstall install_;  // an installation without movie files
  rigs::ScriptedPad pad_;
};

TEST_F(SceneOpeningTest, TheTwoMovieListsAlternateFromVisitToVisit) {
  const std::vector<std::string> list0 = {"OpenGameMovie(8)", "OpenGameMovie(18)", "OpenGameMovie(0)"};
  const std::vector<std::string> list1 = {"OpenGameMovie(8)", "OpenGameMovie(17)"};
  const Visit first = Run();
  EXPECT_EQ(first.opened, list0);
  EXPECT_EQ(first.sceneKind, SCENE_KIND_OPENING);
  EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_NORMAL) << "given back at the end";
  EXPECT_GT(first.frames, 0) << "ends with result 1";
  EXPECT_EQ(Run().opened, list1);
  EXPECT_EQ(Run().opened, list0);
  // A new start of the program (its statics as a new process has them) begins with the first list
  // again, whatever a run before it in the same process played.
  Run();
  GameInitStatics();
  EXPECT_EQ(Run().opened, list0);
}

TEST_F(SceneOpeningTest, StartSkipsTheRestOfTheList) {
  const Visit whole = Run();
  gOpeningListIndex = 0;
  env_.TakeSoundNumbers();
  const Visit skipped = Run(3);
  EXPECT_EQ(skipped.opened, (std::vector<std::string>{"OpenGameMovie(8)"}));
  EXPECT_EQ(skipped.quitFlag, OPENING_SKIPPED);
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{4}));
  EXPECT_LT(skipped.frames, whole.frames);
  EXPECT_FALSE(gCriSofdec.IsOpen());
}

}  // namespace
