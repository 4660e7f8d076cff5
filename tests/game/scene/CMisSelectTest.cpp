#include "game/scene/CMisSelect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/scene/MenuFixture.h"
#include "game/ui/front/CUIDDemoDigest.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "game/ui/front/CUIDTotalRanking.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "tests/support/AssertRecorder.h"

namespace {

// The menu's page files: the mission-select screen's (character type 0), the room choice's, the
// ranking's, the gallery's and the memory card's, each with its message item.
class MisSelectTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    Install({{5000, 9100, test::MessagePackage(22, 20001)},
             {5020, 9102, test::MessagePackage(12, 20002)},
             {4000, 9103, test::MessagePackage(0, 20003)},
             {831, 9104, test::MessagePackage(8, 20004)},
             {7008, 9105, test::MessagePackage(18, 20005)}});
  }

  // Runs the menu until it ends; each screen that opens gets the next answer {result, row}.
  int Run(CMisSelect& menu, std::vector<std::pair<int, int>> answers, int maxFrames = 3000) {
    size_t answered = 0;
    for (int i = 0; i < maxFrames && menu.GetResult() == 0; ++i) {
      Frame([&] { menu.Update(); });
      fake::MisSelectScreens& screens = fake::MisSelectMenus();
      if (answered < answers.size() && screens.created.size() == answered + 1) {
        auto* screen = static_cast<CUIDMisSelect*>(screens.Last());
        screen->mResult = answers[answered].first;
        if (screens.created.back().name == "misSelect") screen->mRow = answers[answered].second;
        ++answered;
      }
    }
    return menu.GetResult();
  }
};

TEST_F(MisSelectTest, RowSixSwitchesThePalaceModeOnAndAgainOffWithCursorRowOne) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 7);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 1);
  CMisSelect menu;
  menu.Start(0, 3, 1, 0);
  EXPECT_EQ(Run(menu, {{1, 6}}), 1);
  EXPECT_EQ(fake::MisSelectMenus().Names(), std::vector<std::string>{"misSelect"});
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE), 1);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 21);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 1);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_PALACE_MAIN_MISSION), 7);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_PALACE_MAIN_CLASS), 5);  // difficulty 2 with the one-hit flag
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_ONE_HIT), 0);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC), 0);

  // Again: the mode goes off and the screen comes back on row 1, where a cancel ends the menu.
  fake::MisSelectMenus() = fake::MisSelectScreens{};
  menu.Start(0, 3, 1, 0);
  EXPECT_EQ(Run(menu, {{1, 6}, {2, 0}}), 2);
  ASSERT_EQ(fake::MisSelectMenus().Names(), (std::vector<std::string>{"misSelect", "misSelect"}));
  EXPECT_EQ(fake::MisSelectMenus().created[1].args[0], 1);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_PALACE_MODE), 0);
}

TEST_F(MisSelectTest, ASingleSavePageSavesAndEndsWithoutTheMissionSelectScreen) {
  CMisSelect menu;
  menu.Start(5, 5, 0, 0);
  EXPECT_EQ(Run(menu, {}), 2);
  ASSERT_EQ(fake::MisSelectMenus().Names(), std::vector<std::string>{"memoryCard"});
  EXPECT_EQ(fake::MisSelectMenus().created[0].args[0], 5);
  EXPECT_TRUE(install_.Exists("save0.sav"));
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 1);
  EXPECT_EQ(gMessageMgr.Find(20005), nullptr);  // the page's messages went with it
}

// The fixture's page files hold no layouts: the screens cannot set themselves up and answer
// "back" (the ranking stand-in is not made at all). The card pages run their sequence regardless.
TEST_F(MisSelectTest, APageWhoseScreenCannotBeShownEndsCancelled) {
  for (int page : {0, 2, 3, 4}) {
    CMisSelect menu;
    menu.Start(page, 3, 0, 0);
    AssertRecorder asserts;
    int frames = 0;
    for (; frames < 500 && menu.GetResult() == 0; ++frames) Frame([&] { menu.Update(); });
    EXPECT_EQ(menu.GetResult(), 2) << "page " << page;
    EXPECT_TRUE(asserts.Saw("false")) << "page " << page;
  }
}

TEST_F(MisSelectTest, TheRankingOfTheResultSceneBringsItsMusicAndLeavingFadesItOut) {
  // The ranking file has no layouts: the screen answers at once, as a press would.
  for (int parameter : {0, 8}) {
    CMisSelect menu;
    menu.Start(3, parameter, 0, 0);
    CCriAdxFader& fader = gCriAdx.GetStream(0).GetFader(1);
    fader.SetCurrent(100);
    const int streamBefore = gCriAdx.GetStream(0).GetStreamNo();
    CUIDTotalRanking* ranking = nullptr;
    for (int i = 0; i < 200 && ranking == nullptr; ++i) {
      Frame([&] { menu.Update(); });
      ranking = dynamic_cast<CUIDTotalRanking*>(gWorkMove.GetHead(44));
    }
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->GetCallerKind(), parameter);
    EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), parameter == 8 ? 130 : streamBefore) << parameter;
    AssertRecorder asserts;
    for (int i = 0; i < 100 && fader.GetMode() != CCriAdxFader::MODE_FADE_TO; ++i) Frame([&] { menu.Update(); });
    EXPECT_EQ(fader.GetMode(), CCriAdxFader::MODE_FADE_TO) << parameter;
    EXPECT_EQ(Run(menu, {}), 2);
    EXPECT_EQ(fader.GetMode(), CCriAdxFader::MODE_NONE) << "both faders end with the page";
  }
}

TEST_F(MisSelectTest, TheRoomChoiceRecordsTheChosenRoomOrClearsIt) {
  struct Case {
    const char* name;
    int startPage;         // 0 the whole menu (row 7 opens the room choice), 2 the page alone
    uint8_t character;
    uint8_t storedFlag;    // the system data's second room-choice flag before
    int result;            // the room-choice screen's answer; 2 also cancels the screen after it
    uint8_t screenFlag;
    std::vector<int32_t> made;  // the room-choice screen's first entry and flag
    int menuResult;
    uint8_t firstFlag;     // afterwards
    int16_t room;
    uint8_t secondFlag;
    int32_t mission;
    int32_t mainMission;
    int32_t screenRow;     // the row the mission-select screen opens on after the page, -1 none
  };
  const Case cases[] = {
      {"chosen, flag 0: the mission moves to the main game's", 0, 0, 0, 1, 0, {0, 0}, 1, 1, 305, 0, 0, 9, -1},
      {"chosen, flag 1: the mission stays", 0, 0, 0, 1, 1, {0, 0}, 1, 1, 114, 1, 9, 4, -1},
      {"another character starts at 220", 2, 1, 0, 1, 1, {220, 0}, 1, 1, 114, 1, 4, 4, -1},
      {"cancelled: the room and the second flag cleared", 0, 0, 1, 2, 1, {0, 0}, 2, 0, 0, 0, 9, 4, 2},
      {"alone, flag 0: the main game's mission comes back", 2, 0, 0, 2, 0, {0, 0}, 2, 0, 0, 0, 4, 4, 2},
      {"alone, flag 1: the stored room first", 2, 0, 1, 2, 0, {77, 1}, 2, 0, 0, 0, 9, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, c.character);
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 9);
    gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, 4);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, c.storedFlag);
    gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 77);
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    CMisSelect menu;
    menu.Start(c.startPage, 3, 0, 0);
    size_t answered = 0;
    for (int i = 0; i < 3000 && menu.GetResult() == 0; ++i) {
      Frame([&] { menu.Update(); });
      fake::MisSelectScreens& screens = fake::MisSelectMenus();
      if (screens.created.size() != answered + 1) continue;
      ++answered;
      if (screens.created.back().name == "misSelect") {
        auto* screen = static_cast<CUIDMisSelect*>(screens.Last());
        screen->mRow = answered == 1 ? 7 : 0;
        screen->mResult = answered == 1 ? 1 : 2;
      } else {
        auto* room = static_cast<CUIDDemoDigest*>(screens.Last());
        // Row 0 reports the unlocked count, row 1 the key of the entry under the cursor (entry 5: 114).
        room->mUnlockedCount = 305;
        room->mCursor = 5;
        room->mFlag = c.screenFlag;
        room->mResult = c.result;
      }
    }
    EXPECT_EQ(menu.GetResult(), c.menuResult);
    const std::vector<fake::MisSelectScreen>& made = fake::MisSelectMenus().created;
    const auto room = std::find_if(made.begin(), made.end(), [](const auto& m) { return m.name == "demoDigest"; });
    ASSERT_NE(room, made.end());
    EXPECT_EQ(room->args, c.made);
    const bool screenAfter = room + 1 != made.end();
    EXPECT_EQ(screenAfter, c.screenRow >= 0);
    if (screenAfter) {
      EXPECT_EQ((room + 1)->args[0], c.screenRow);
    }
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A), c.firstFlag);
    EXPECT_EQ(gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM), c.room);
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B), c.secondFlag);
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), c.mission);
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_PALACE_MAIN_MISSION), c.mainMission);
    test::ScreenEnv::EndAllWorks();
  }
}

TEST(MisSelectRowTableTest, RowsSixToElevenOpenPagesOneToSix) {
  const int pages[MIS_SELECT_ROW_COUNT] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, -1, -1};
  for (int row = 0; row < MIS_SELECT_ROW_COUNT; ++row) EXPECT_EQ(MisSelectRowPage(row), pages[row]) << row;
  EXPECT_EQ(MisSelectRowPage(14), -1);
}

}  // namespace
