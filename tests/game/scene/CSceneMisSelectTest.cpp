#include "game/scene/CSceneMisSelect.h"

#include <gtest/gtest.h>

#include "tests/game/scene/MenuFixture.h"
#include "game/scene/CSceneGame.h"
#include "game/ui/front/CUIDGallery.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "low/CriSofdec.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/PlatformReset.h"
#include "win32/WinMovie.h"

namespace {

class SceneMisSelectTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    Install({{5000, 9100, test::MessagePackage(22, 20001)},
             {5020, 9102, test::MessagePackage(12, 20002)},
             {831, 9104, test::MessagePackage(8, 20004)},
             {7008, 9105, test::MessagePackage(18, 20005)},
             {-1, 221, test::MessagePackage(2, 7777)}},  // the mission texts of language 1
            "[movies]\n40 m40.sfd 512 224\n");
  }
  void TearDown() override {
    gMisSelectReturnCode = 0;
    MenuFixture::TearDown();
  }

  // Runs the scene (which moves the screens itself) until it leaves or the frames run out; each
  // screen that opens gets the next answer {result, row}, a gallery {result, movie}.
  int Run(CSceneMisSelect& scene, std::vector<std::pair<int, int>> answers, int maxFrames = 3000) {
    size_t answered = 0;
    int result = 0;
    for (int i = 0; i < maxFrames && result == 0; ++i) {
      Frame([&] { result = scene.Update(); }, false);
      if (scene.GetStep() == 3 && gCriSofdec.IsOpen()) movieOpened_ = gCriSofdec.GetIndex();
      fake::MisSelectScreens& screens = fake::MisSelectMenus();
      if (answered < answers.size() && screens.created.size() == answered + 1) {
        const std::string& name = screens.created.back().name;
        if (name == "misSelect") static_cast<CUIDMisSelect*>(screens.Last())->mRow = answers[answered].second;
        if (name == "gallery") {
          auto* gallery = static_cast<CUIDGallery*>(screens.Last());
          gallery->mChoice[0] = 2;
          gallery->mChoice[1] = 3;
          gallery->mMovie = answers[answered].second;
        }
        screens.Last()->mResult = answers[answered].first;
        ++answered;
      }
    }
    return result;
  }

  int movieOpened_ = -1;  // the movie the scene opened
};

TEST_F(SceneMisSelectTest, TheReturnCodeChoosesTheMenuAndTheResults) {
  struct Case {
    const char* name;
    int32_t code;
    uint8_t palace;
    std::vector<std::pair<int, int>> answers;
    std::vector<std::string> screens;
    std::vector<int32_t> firstArgs;  // what the first screen was made with
    int result;
    int32_t codeAfter;
    bool secondMissionSet;
  };
  const Case cases[] = {
      // The load entry: the load page alone, left without loading.
      {"0 load, left", 0, 0, {{0, 0}}, {"memoryCard"}, {6}, 2, 1, false},
      {"1 chosen", 1, 0, {{1, 0}}, {"misSelect"}, {0, 0, 0}, 1, 1, true},
      {"1 chosen in the palace", 1, 1, {{1, 0}}, {"misSelect"}, {0, 0, 0}, 1, 1, false},
      {"2 cancelled keeps its code", 2, 0, {{2, 0}}, {"misSelect"}, {0, 0, 1}, 2, 2, false},
      // Mode 2 opens the room choice, then the mission-select screen.
      {"3 room choice", 3, 0, {{2, 0}, {2, 0}}, {"demoDigest", "misSelect"}, {0, 0}, 2, 1, false},
      // A room chosen: the game starts from the chosen cutscene, not as the mission's next.
      {"3 room chosen", 3, 0, {{1, 0}}, {"demoDigest"}, {0, 0}, 1, 1, false},
      // Mode 1 in the palace switches it off and shows the screen on row 1.
      {"4 from the palace", 4, 1, {{2, 0}}, {"misSelect"}, {1, 0, 1}, 2, 1, false},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace);
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 9);
    gSystemData.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, 4);
    gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, 9);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 1);
    gMisSelectReturnCode = c.code;
    CancelAtPort() = true;
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    CSceneMisSelect scene;
    scene.Init();
    EXPECT_EQ(gMisSelectReturnCode, c.codeAfter) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A), 0) << c.name;
    EXPECT_EQ(Run(scene, c.answers), c.result) << c.name;
    scene.Term();
    EXPECT_EQ(fake::MisSelectMenus().Names(), c.screens) << c.name;
    if (!fake::MisSelectMenus().created.empty()) {
      EXPECT_EQ(fake::MisSelectMenus().created[0].args, c.firstArgs) << c.name;
    }
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SECOND_MISSION_NO), c.secondMissionSet ? 9 : 4) << c.name;
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(SceneMisSelectTest, TheLoadEntryLoadsASavedGameAndOpensTheMissionSelectAgain) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 9);
  CMisSelect save;
  save.Start(5, 5, 0, 0);
  for (int i = 0; i < 3000 && save.GetResult() == 0; ++i) Frame([&] { save.Update(); });
  ASSERT_EQ(save.GetResult(), 2);
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 2);
  gSystemData.SetI32(SYSTEM_DATA_SAVED, 0);

  gMisSelectReturnCode = 0;
  CSceneMisSelect scene;
  scene.Init();
  EXPECT_EQ(Run(scene, {}), 3);
  scene.Term();
  EXPECT_EQ(gMisSelectReturnCode, 1);
  ASSERT_EQ(fake::MisSelectMenus().Names(), (std::vector<std::string>{"memoryCard", "memoryCard"}));
  EXPECT_EQ(fake::MisSelectMenus().created[1].args, std::vector<int32_t>{6});
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 9);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 1);
}

TEST_F(SceneMisSelectTest, AnUnknownCodeIsReportedAndItsCancelLeadsNowhere) {
  gMisSelectReturnCode = 7;
  CSceneMisSelect scene;
  AssertRecorder asserts;
  scene.Init();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(gMisSelectReturnCode, 7);
  EXPECT_EQ(Run(scene, {{2, 0}}, 400), 0);
  EXPECT_EQ(scene.GetStep(), 5);
  // The screen was told the value was below 0.
  ASSERT_EQ(fake::MisSelectMenus().Names(), std::vector<std::string>{"misSelect"});
  EXPECT_EQ(fake::MisSelectMenus().created[0].args, (std::vector<int32_t>{0, 1, 0}));
  scene.Term();
}

TEST_F(SceneMisSelectTest, AMovieChosenInTheGalleryPlaysAndTheGalleryComesBack) {
  gMisSelectReturnCode = 1;
  CSceneMisSelect scene;
  scene.Init();
  // Row 9 opens the gallery; it chooses movie 40 (whose file is missing: it ends at once); the
  // gallery comes back on the same choice and is left; the screen is left.
  EXPECT_EQ(Run(scene, {{1, 9}, {1, 40}, {2, 0}, {2, 0}}), 2);
  EXPECT_NE(gMessageMgr.Find(7777), nullptr) << "the mission texts are registered again after the movie";
  scene.Term();
  EXPECT_EQ(movieOpened_, 40);
  EXPECT_FALSE(gCriSofdec.IsOpen());
  rigs::ServeMovieStop();
  EXPECT_EQ(MovieGetState(), 0) << "the frame step stops the closed movie";
  ASSERT_EQ(fake::MisSelectMenus().Names(), (std::vector<std::string>{"misSelect", "gallery", "gallery", "misSelect"}));
  EXPECT_EQ(fake::MisSelectMenus().created[2].args, std::vector<int32_t>{0x20003});
  EXPECT_FALSE(scene.GetMisSelect().IsOutside());
}

}  // namespace
