#include "game/scene/COption.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/scene/MenuFakes.h"
#include "game/ui/front/CUIDOption.h"
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameTables.h"
#include "high/screen/CFadeControl.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/CriAdx.h"
#include "tests/support/PlayerVolume.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "formats/PackWriter.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/GamePack.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

using formats::Bytes;

// The option pages' logical files and the data files the fixture's tables map them to.
constexpr int kPageFiles[6] = {430, 435, 470, 450, 445, 440};
int DataFile(int logical) { return 300 + logical % 100; }

// The message file of language n is data file 220 + n; its item 2 holds message 12100 + n.
Bytes MessagePackage(int language) {
  const std::string text = formats::WriteMessageFile({{12100 + language, {"Options"}}});
  Bytes item(text.begin(), text.end());
  item.push_back(0);
  return formats::PackageOfItems({Bytes(16, 0), Bytes(16, 0), item});
}

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tables = "[file-ids]\n";
    for (int logical : kPageFiles) tables += std::to_string(logical) + " fixed 0:" + std::to_string(DataFile(logical)) + "\n";
    install_.WriteText("data2/gametables.txt", tables);
    GameTablesReset();
    formats::PackWriter pack;
    for (int i = 0; i < 400; ++i) {
      if (i >= 220 && i <= 226) pack.AddEntry(MessagePackage(i - 220));
      else pack.AddEntry(formats::PackageOfItems({Bytes(16, 1)}));
    }
    test::MountGamePack(install_, pack);
    gLoadCtrl.Init();
    gMessageMgr.Init();
    gConfigData.languageIndex = 1;
    fake::Menus() = fake::MenuScreens{};
  }
  void TearDown() override {
    fake::Menus() = fake::MenuScreens{};
    test::ScreenEnv::EndAllWorks();
    gMessageMgr.Exit();
    gLoad.Init();
    gLoadCtrl.Init();
    WinAfsReset();
    gConfigData = CConfigData();
    GameTablesReset();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      env_.Frame();
      AfsUpdate();
      gLoadCtrl.Update();
      gFadeControl.Update();
      fake::ScanOptions();
    }
  }
  // Runs the menu until it finishes, answering each page's screen once the menu runs it, in
  // order, with the scripted values (the list's choice, a page's finishing value). The screens
  // made from this fixture's small files cannot set themselves up: unanswered, they report the
  // value that leaves them. True when the menu finished.
  bool Run(COption& option, std::deque<int> answers) {
    int lastState = -1;
    int lastPage = -1;
    for (int frame = 0; frame < 3000; ++frame) {
      if (option.Update()) return true;
      Frames(1);
      CUIDOptionScreen* screen = option.GetPage() < OPTION_SCREEN_NUM ? option.GetScreen(option.GetPage()) : nullptr;
      const bool entered = option.GetState() == 2 && (lastState != 2 || lastPage != option.GetPage());
      lastState = option.GetState();
      lastPage = option.GetPage();
      if (entered && screen != nullptr && !answers.empty()) {
        screen->mValue = answers.front();
        answers.pop_front();
      }
    }
    return false;
  }

  test::ScreenEnv env_;
  rigs::TempInstall install_;
};

TEST_F(OptionTest, ExitFromTheStartMenuReleasesTheOptionMessagesAndFadesItsMusic) {
  std::string text = formats::WriteMessageFile(
      {{11999, {"before"}}, {12000, {"first"}}, {12518, {"last"}}, {12519, {"after"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text.data(), static_cast<uint32_t>(text.size() + 1)));
  COption option;
  option.Start(0);
  ASSERT_TRUE(Run(option, {10}));
  EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 129) << "the menu's own music";
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(2).GetMode(), CCriAdxFader::MODE_FADE_TO);
  for (int number : {12000, 12101, 12518}) EXPECT_EQ(gMessageMgr.Find(number), nullptr) << number;
  for (int number : {11999, 12519}) EXPECT_NE(gMessageMgr.Find(number), nullptr) << number;
  EXPECT_EQ(option.GetPageFile(OPTION_PAGE_LIST), nullptr);
  Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(44), 0) << "every screen removed";
}

// The first fader of each music channel holds the player's volume (level 4: 52%). The menu's music
// fades in and out without touching it: after leaving, the title music plays at that volume again.
TEST_F(OptionTest, TheMenuMusicFadesLeaveThePlayersVolumeInPlace) {
  const test::PlayerVolume volume(4);
  const auto step = [](int frames) {
    for (int i = 0; i < frames; ++i) gCriAdx.Update();
  };
  COption option;
  option.Start(0);
  for (int frame = 0; frame < 100 && gCriAdx.GetStream(0).GetStreamNo() != 129; ++frame) {
    option.Update();
    Frames(1);
  }
  ASSERT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 129) << "the menu's own music";
  step(61);
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 52) << "faded in to the player's volume";
  ASSERT_TRUE(Run(option, {10}));
  step(61);
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 52) << "faded out without losing the volume";
  gCriAdx.ResetAll();  // as the title does before it starts its music again
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 52);
}

TEST_F(OptionTest, LeavingAPageFromTheStartMenuKeepsTheListAndFromAMissionReleasesIt) {
  struct Case {
    int mission;
    std::vector<std::string> created;
  };
  const Case cases[] = {
      {0, {"list", "game", "keyboard"}},
      {1, {"list", "game", "list", "keyboard", "list"}},
  };
  for (const Case& c : cases) {
    fake::Menus().options.clear();
    COption option;
    option.Start(c.mission);
    // Game options (choice 0, leaves with 2), keyboard (choice 7, leaves with 15), exit.
    ASSERT_TRUE(Run(option, {0, 2, 7, 15, 10})) << c.mission;
    EXPECT_EQ(fake::Menus().options, c.created) << c.mission;
    TearDown();
    SetUp();
  }
}

TEST_F(OptionTest, EachListChoiceOpensItsPageFromItsFileUntilTheScreenFinishesWithItsValue) {
  struct Case {
    int choice;
    const char* screen;
    int file;    // logical
    int finish;  // the value the page's screen finishes with
  };
  const Case cases[] = {
      {0, "game", 435, 2}, {7, "keyboard", 445, 15}, {8, "control", 440, 15},
  };
  for (const Case& c : cases) {
    fake::Menus().options.clear();
    fake::Menus().optionFiles.clear();
    COption option;
    option.Start(1);
    // A wrong finishing value would leave the page waiting and the run unfinished.
    ASSERT_TRUE(Run(option, {c.choice, c.finish, 10})) << c.screen;
    EXPECT_EQ(fake::Menus().options, (std::vector<std::string>{"list", c.screen, "list"})) << c.screen;
    EXPECT_EQ(fake::Menus().optionFiles, (std::vector<int>{DataFile(430), DataFile(c.file), DataFile(430)})) << c.screen;
    TearDown();
    SetUp();
  }
}

// A page whose file the installation lacks (the tables name a file the pack does not hold, or no
// file at all) is marked on the list, which greys it; the others are not.
TEST_F(OptionTest, TheListMarksThePagesWhoseFilesTheInstallationLacks) {
  std::string tables = "[file-ids]\n";
  for (int logical : {430, 445}) tables += std::to_string(logical) + " fixed 0:" + std::to_string(DataFile(logical)) + "\n";
  tables += "440 fixed 0:3999\n";  // past the pack's files; 435 is not named at all
  install_.WriteText("data2/gametables.txt", tables);
  GameTablesReset();
  COption option;
  option.Start(1);
  for (int frame = 0; frame < 40 && option.GetState() != 2; ++frame) {
    option.Update();
    Frames(1);
  }
  auto* list = static_cast<CUIDOption*>(option.GetScreen(OPTION_PAGE_LIST));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->mMissing & (1u << 0 | 1u << 7 | 1u << 8), 1u << 0 | 1u << 8);
}

TEST_F(OptionTest, TheLanguageAndBrightnessChoicesAreRefusedWithAReport) {
  for (int choice : {1, 6}) {
    COption option;
    option.Start(1);
    AssertRecorder asserts;
    for (int frame = 0; frame < 40; ++frame) {
      option.Update();
      Frames(1);
      if (option.GetState() == 2) option.GetScreen(OPTION_PAGE_LIST)->mValue = choice;
    }
    EXPECT_EQ(option.GetPage(), OPTION_PAGE_LIST) << choice;
    EXPECT_TRUE(asserts.Saw("false")) << choice;
    // The exit then leaves the list.
    option.GetScreen(OPTION_PAGE_LIST)->mValue = 10;
    ASSERT_TRUE(Run(option, {})) << choice;
    EXPECT_EQ(fake::Menus().options, std::vector<std::string>{"list"}) << choice;
    TearDown();
    SetUp();
  }
}

TEST_F(OptionTest, AScreenWhoseSetUpFailsLeavesItsPage) {
  struct Case {
    const char* name;
    std::deque<int> answers;
    std::vector<std::string> created;
  };
  // The fixture's page files hold no layouts: unanswered, the list leaves the menu and a setting
  // page returns to the list.
  const Case cases[] = {
      {"list", {}, {"list"}},
      {"game options", {0}, {"list", "game"}},
  };
  for (const Case& c : cases) {
    COption option;
    option.Start(0);
    AssertRecorder asserts;
    EXPECT_TRUE(Run(option, c.answers)) << c.name << ": the menu does not wait forever";
    EXPECT_TRUE(asserts.Saw("false")) << c.name;
    EXPECT_EQ(fake::Menus().options, c.created) << c.name;
    TearDown();
    SetUp();
  }
}

}  // namespace
