// The whole game on the sample installation: the program's start and frame loop, the real scene
// chain and the real data formats, driven through the pad and read back from the game's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/ui/CUIDTitle.h"
#include "host/Window.h"
#include "win32/WinFrame.h"
#include "win32/WinWindow.h"
#include "sample/SampleInstall.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/TempDir.h"
#include "win32/WinDebugLog.h"

namespace {

// Pad buttons of the default language: decide cross, cancel triangle; the hat's right.
constexpr int kDecideButton = 2;
constexpr uint32_t kHatRight = 9000;
// The boot, the logo and the opening without movies end well within this.
constexpr int kBootFrames = 1200;

class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinDebugLogClear();
    std::string error;
    ASSERT_TRUE(sample::WriteSampleInstall(install_.path(), &error)) << error;
  }
  std::string Folder() const { return install_.path() + "/"; }

  static CSceneStartMenu* StartMenu() {
    return GameRunScene() == SCENE_STARTMENU ? static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene()) : nullptr;
  }
  static int GameRunScene() { return test::GameRun::Scene(); }
  // The title is up and reads the pad.
  static bool TitleUp() {
    CSceneStartMenu* menu = StartMenu();
    return menu != nullptr && menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
  }
  // A press in one frame, released in the next few.
  static void Press(test::GameRun& game, int button, uint32_t hat = 0xFFFFFFFFu) {
    if (hat != 0xFFFFFFFFu) {
      game.pad().Hat(hat);
    } else {
      game.pad().Button(button, true);
    }
    game.Frame();
    game.pad().Release();
    for (int i = 0; i < 6; ++i) game.Frame();
  }

  test::TempDir install_;
};

TEST_F(SampleGameTest, BootsThroughTheOpeningToTheTitleMenu) {
  test::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  EXPECT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("the game data is missing"), std::string::npos) << log;
  EXPECT_LT(log.find("SCENE_BOOT"), log.find("SCENE_STARTMENU")) << log;
}

TEST_F(SampleGameTest, ANewGameLeadsIntoTheFirstRoomWithThePlayerStanding) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  // "New game", then the first choice of each question that follows.
  for (int i = 0; i < 8 && GameRunScene() == SCENE_STARTMENU && StartMenu()->GetTitle() != nullptr &&
                  StartMenu()->GetTitle()->mChoice != TITLE_NEW_GAME;
       ++i) {
    Press(game, kDecideButton);
  }
  const auto inRoom = [] {
    CSceneGameMain* room = test::GameRun::Room();
    return room != nullptr && room->GetRoomNo() == sample::SAMPLE_FIRST_ROOM && room->GetState() == GAME_MAIN_MAIN;
  };
  ASSERT_GE(game.RunUntil(inRoom, 1200), 0) << "scene " << GameRunScene() << "/" << test::GameRun::MissionScene()
                                            << "\n" << WinDebugLogText();
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_NEAR(player->mPos.x, 400.0f, 1.0f) << "at the room's start position";
  EXPECT_NEAR(player->mPos.z, 400.0f, 1.0f);
}

TEST_F(SampleGameTest, ClosingTheWindowOnTheTitleAsksAndEndsTheFrameLoop) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  host::PostWindowMessage(WinGetMainWindow(), host::MSG_CLOSE, 0, 0);
  game.Frame();
  ASSERT_TRUE(WinIsQuitRequested());
  // The prompt opens on "no": over to "yes", then decide.
  Press(game, 0, kHatRight);
  ASSERT_EQ(WinGetQuitSelection(), 1);
  game.pad().Button(kDecideButton, true);
  EXPECT_GE(game.RunUntil([&] { return game.ended(); }, 600), 0) << "the quit message ends the loop";
}

TEST_F(SampleGameTest, ATruncatedPackIsReportedAndTheGameWaitsWithoutCrashing) {
  const std::string pack = install_.File("data/GData.pak");
  std::filesystem::resize_file(pack, std::filesystem::file_size(pack) / 2);
  test::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  EXPECT_GE(game.RunUntil([] { return gAppli.mStep == APPLI_BOOT_MISSING_DATA; }, 600), 0) << WinDebugLogText();
  EXPECT_NE(WinDebugLogText().find("the game data is missing"), std::string::npos) << WinDebugLogText();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(GameRunScene(), -1) << "no scene starts on a damaged pack";
}

}  // namespace
