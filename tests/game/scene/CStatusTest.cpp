/*
 * Drives the status menu frame by frame against a fabricated installation and checks where it
 * goes, what it holds in memory and how it ends. Start(0) opens the menu on its index, while
 * Start(1) to Start(4) open one tab directly, with no index behind it. The tests send pad presses,
 * run frames until a page reports the step at which it accepts input, then look at the tab, the
 * cursor, the held files and the loaded messages. Later tests break or leave out a file on purpose
 * and check that the menu can still be left.
 */
#include "game/scene/CStatus.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/CSystemData.h"
#include "game/player/CPlayer.h"
#include "game/ui/status/CUIDStatusFile.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "game/ui/status/CUIDStatusIndex.h"
#include "game/ui/status/CUIDStatusItem.h"
#include "game/ui/status/CUIDStatusMap.h"
#include "game/ui/status/CUIDStatusWeapon.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessageMgr.h"
#include "tests/support/AssertRecorder.h"
#include "tests/game/scene/StatusFixture.h"
#include "formats/MapScreenTables.h"

namespace {

using Pad = test::MenuPad;

// Result 4 moves one tab up and result 3 one tab down, wrapping within 1..4: tab 4 with result 4
// gives 1, tab 1 with result 3 gives 4. Results 1 and 2 keep the tab. Tabs outside the range, 0
// and 5, come back unchanged without a report, while an unknown result such as 0 or 7 keeps the
// tab and raises an assertion.
TEST(CStatusNextTab, PreviousAndNextWrapBetweenTabsOneAndFour) {
  struct Case {
    int tab;
    int result;
    int next;
    bool reported;
  } cases[] = {
      {1, 4, 2, false}, {4, 4, 1, false}, {1, 3, 4, false}, {3, 3, 2, false}, {2, 1, 2, false},
      {3, 2, 3, false}, {0, 4, 0, false}, {5, 3, 5, false}, {2, 0, 2, true},  {2, 7, 2, true},
  };
  for (const Case& c : cases) {
    CStatus status;
    status.Start(c.tab);
    // A fresh recorder per row, made after Start, so a report is tied to this row's GetNextTab
    // call.
    AssertRecorder asserts;
    EXPECT_EQ(status.GetNextTab(c.result), c.next) << "tab " << c.tab << " result " << c.result;
    EXPECT_EQ(asserts.Saw("false"), c.reported) << "tab " << c.tab << " result " << c.result;
  }
}

// The character can change either file: number 2 keeps tutorial 802 but its page goes from 874 to
// 6802 for character 3, and number 24 goes from 7052 to 6851. File numbers don't run on with the
// tutorial number (16 gives 816, 17 gives 7002, 18 gives 817), so they can't be computed by an
// offset. Numbers 32 and -1 have neither file.
TEST(CStatusFiles, TutorialAndPageFilesFollowTheCharacter) {
  struct Case {
    int number;
    int character;
    int tutorial;  // -1 none
    int page;      // -1 none
  } cases[] = {
      {0, 0, 800, 879},  {2, 0, 802, 874},   {2, 3, 802, 6802}, {5, 3, 805, 877},  {16, 0, 816, -1},
      {17, 0, 7002, -1}, {18, 0, 817, -1},   {24, 0, 7052, -1}, {24, 3, 6851, -1}, {25, 3, 6852, -1},
      {31, 3, 7059, -1}, {32, 0, -1, -1},    {-1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CStatus::TutorialFile(c.number, c.character), c.tutorial) << c.number << " character " << c.character;
    EXPECT_EQ(CStatus::PageFile(c.number, c.character), c.page) << c.number << " character " << c.character;
  }
}

// Holds the menu under test and the helpers that step it. The menu is one object that several
// tests start again after it has ended, so those tests also check that a finished run leaves
// nothing that spoils the next.
class CStatusTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    // The system data is global and outlives a test, so the character is set here rather than
    // taken as some earlier test left it.
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    InstallStatus();
  }

  void Step() {
    StatusFrame([this] { status_.Update(); });
  }
  // Tests the condition before stepping, so one that already holds costs no frame, and once more
  // after the last step. A limit of 12 therefore means at most 12 frames and 13 checks. It returns
  // false when the limit runs out, which keeps a stuck menu from hanging the test.
  template <class Cond>
  bool RunUntil(Cond cond, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (cond()) return true;
      Step();
    }
    return cond();
  }
  // Press gets the menu's update as its frame body, so the menu advances during the press itself.
  void PressInMenu(Pad::Button button) {
    Press(button, [this] { status_.Update(); });
  }
  // Step numbers are shared between pages: tab step 3 is also where the weapons page waits. The
  // pointer test tells them apart.
  bool IndexTakesInput() { return status_.GetIndex() != nullptr && status_.GetTabStep() == 3; }
  // Both levels must be ready: the menu's tab step and the page's own step. The items page waits
  // at tab step 2, not 3 as the weapons page does. The pointer test comes first because it guards
  // the read of mStep.
  bool ItemsTakeInput() {
    return status_.GetItemPage() != nullptr && status_.GetTabStep() == 2 && status_.GetItemPage()->mStep[0] == 2;
  }
  bool WeaponsTakeInput() {
    return status_.GetWeaponPage() != nullptr && status_.GetTabStep() == 3 && status_.GetWeaponPage()->mStep[0] == 2;
  }
  // File step 3 is shared by the file index, the record pages and a tutorial window, so the page
  // pointer decides which of them is meant.
  bool RecordPagesTakeInput() {
    return status_.GetRecordPages() != nullptr && status_.GetFileStep() == 3 && status_.GetRecordPages()->mStep[0] == 5;
  }
  bool FileIndexTakesInput() { return status_.GetFilePage() != nullptr && status_.GetFileStep() == 3; }
  // From the index onto entry 1..5, decided.
  void ChooseEntry(int entry) {
    // A failed ASSERT returns from this helper but not from the test that called it.
    ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
    // The cursor is read once and then counted up, so from cursor 1 entry 4 takes three presses.
    // An entry at or above the cursor's row takes none; the helper can't move up.
    for (int i = status_.GetIndex()->GetCursor(); i < entry; ++i) PressInMenu(Pad::DOWN);
    PressInMenu(Pad::DECIDE);
  }
  bool Ended() { return RunUntil([this] { return status_.IsEnd(); }); }

  CStatus status_;
};

// Covers a plain step forward (1 to 2) and the wrap in both directions (1 to 4 and 4 to 1). The
// index cursor must follow the tab, so that a later cancel lands on the entry of the page being
// left.
TEST_F(CStatusTest, TheShoulderButtonsOfAPageMoveToTheNeighbouringTab) {
  struct Case {
    const char* name;
    int entry;
    Pad::Button button;
    int tab;
  } cases[] = {
      {"items, next", 1, Pad::R2, 2},
      {"items, previous", 1, Pad::L2, 4},
      {"file index, next", 4, Pad::R2, 1},
  };
  for (const Case& c : cases) {
    status_.Start(0);
    ChooseEntry(c.entry);
    ASSERT_TRUE(RunUntil([this, &c] { return c.entry == 1 ? ItemsTakeInput() : FileIndexTakesInput(); })) << c.name;
    PressInMenu(c.button);
    EXPECT_TRUE(RunUntil([this, &c] { return status_.GetCurrentTab() == c.tab && status_.GetState() == 3; })) << c.name;
    EXPECT_EQ(status_.GetIndexCursor(), c.tab) << c.name;
    // Cancel through the page and the index.
    for (int page = 0; page < 3 && !IndexTakesInput(); ++page) {
      // The rows end on tabs 2, 4 and 1, so the wait accepts whichever page is up. The loop's
      // limit of three passes stops it if cancelling does not lead back to the index.
      RunUntil([this] { return IndexTakesInput() || ItemsTakeInput() || WeaponsTakeInput() || FileIndexTakesInput(); });
      if (!IndexTakesInput()) PressInMenu(Pad::CANCEL);
    }
    ASSERT_TRUE(IndexTakesInput()) << c.name;
    PressInMenu(Pad::CANCEL);
    EXPECT_TRUE(Ended()) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0) << c.name;
  }
}

TEST_F(CStatusTest, CancelOrExitOnTheIndexClosesTheMenuAndATabsCancelComesBackToIt) {
  status_.Start(0);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  EXPECT_EQ(status_.GetIndex()->GetCursor(), 1);
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(status_.IsExitToGame(), 0);

  status_.Start(0);
  // Entry 5 has no page behind it: deciding it ends the menu.
  ChooseEntry(5);
  EXPECT_TRUE(Ended());

  status_.Start(0);
  ChooseEntry(2);
  ASSERT_TRUE(RunUntil([this] { return WeaponsTakeInput(); }));
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  EXPECT_EQ(status_.GetIndex()->GetCursor(), 2) << "the cursor on the tab that was left";
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(HeldFiles().empty());
}

TEST_F(CStatusTest, ADirectOpenShowsOnlyItsTabAndEndsWithIt) {
  // Drops sounds queued before the open, so that the list read after Start holds what Start itself
  // played.
  env_.TakeSounds();
  status_.Start(2);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{26});
  ASSERT_TRUE(RunUntil([this] { return WeaponsTakeInput(); }));
  // With the index behind it this button would move to tab 3; here the page's result must still be
  // 0 three frames later.
  PressInMenu(Pad::R2);
  RunFrames(3);
  EXPECT_EQ(status_.GetWeaponPage()->GetResult(), 0) << "a direct open ignores the tab switch";
  PressInMenu(Pad::DECIDE);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(status_.IsExitToGame(), 0);
  EXPECT_EQ(status_.GetIndex(), nullptr);
}

TEST_F(CStatusTest, ADirectMapWithoutAMapEndsAtOnceAndWritesTheCopyBack) {
  room_.world.mpMapData = nullptr;
  status_.Start(3);
  Step();
  // Changes the menu's own copy of the world data after its first frame. The value can reach
  // room_.world.mRedOrb only by the copy being written back as the menu ends.
  status_.GetData().mRedOrb = 777;
  bool opened = false;
  // The condition runs before each frame, so it doubles as a watch: the flag stays set even if the
  // page existed for a single frame.
  EXPECT_TRUE(RunUntil([this, &opened] {
    opened = opened || status_.GetMapPage() != nullptr;
    return status_.IsEnd();
  }, 12));
  EXPECT_EQ(status_.IsExitToGame(), 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(room_.world.mRedOrb, 777);
}

// Map 3 of two rooms (keys 30 and 31), the player in room 31, mission 3.
class CStatusMapTest : public CStatusTest {
 protected:
  // The installation is the test's own.
  void SetUp() override { gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0); }
  // The caller supplies file 1908, the map page's layouts, so a test can leave a part out. Mission
  // 3 and the two Update calls enter rooms 130 and 131 in the map data before the world is pointed
  // at it.
  void InstallMap(const std::vector<uint8_t>& layout) {
    InstallStatus({{1908, 0, layout}, {2100, 0, test::MapScreenFile(1, 1, 2)}, {1902, 0, test::WeaponModel(1)},
                   {1030, 0, test::WeaponModel(1)}, {1031, 0, test::WeaponModel(1)}},
                  formats::MapScreenTables(3, 30, 2, 10) + "[map-menu]\n2 3\n");
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
    map_.Update(130, 3, 0);
    map_.Update(131, 3, 0);
    room_.world.mpMapData = &map_;
  }
  // The world keeps a plain pointer to this, so it has to outlive InstallMap.
  CMapData map_;
};

TEST_F(CStatusMapTest, TheMapTabShowsItsPageAndCancelsBackToTheIndexOnTheMapEntry) {
  InstallMap(formats::PackageOfItems(test::StatusLayouts({{1, 1}}, {{2, {21100}}})));
  status_.Start(0);
  ChooseEntry(3);
  // Waits for the room view and for its model slot to reach state 2, since the view step alone
  // does not show that the model has arrived.
  ASSERT_TRUE(RunUntil([this] {
    const CUIDStatusMap* page = status_.GetMapPage();
    return page != nullptr && page->mStep[0] == CUIDStatusMap::STEP_ROOM_VIEW && page->GetModelSlot().state == 2;
  }));
  EXPECT_EQ(status_.GetMapPage()->mRoomUnderCursor, 31);
  EXPECT_NE(gMessageMgr.Find(21100), nullptr);
  PressInMenu(Pad::CANCEL);  // to the map list
  ASSERT_TRUE(RunUntil([this] { return status_.GetMapPage()->mStep[0] == CUIDStatusMap::STEP_MAP_LIST; }));
  // Leaving the map takes two cancels, room view to map list and map list to index.
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  EXPECT_EQ(status_.GetIndex()->GetCursor(), 3);
  EXPECT_EQ(status_.GetMapPage(), nullptr);
  EXPECT_EQ(gMessageMgr.Find(21100), nullptr);
  EXPECT_EQ(HeldFiles(), (std::vector<int>{818, 820}));
}

// A directly opened tab has no index to fall back on, so a page that fails ends the whole menu,
// without the exit flag.
TEST_F(CStatusMapTest, AMapPageThatFailsBeforeItShowsEndsTheDirectTab) {
  InstallMap(formats::PackageOfItems(test::StatusLayouts({}, {{2, {21100}}})));  // no background layout
  AssertRecorder asserts;
  status_.Start(3);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(status_.IsExitToGame(), 0);
  EXPECT_EQ(status_.GetMapPage(), nullptr);
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(CStatusTest, InTheMission21ModeTheItemsTabShowsNothing) {
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  status_.Start(1);
  bool shown = false;
  EXPECT_TRUE(RunUntil([this, &shown] {
    shown = shown || status_.GetItemPage() != nullptr;
    return status_.IsEnd();
  }));
  EXPECT_FALSE(shown);
}

// The one test here that expects IsExitToGame to be 1. Using the item must start its action on the
// player, take one from the world's count (2 to 1) and add to the use total.
TEST_F(CStatusTest, AnItemThatReturnsToPlayClosesTheMenuWithTheExitFlag) {
  room_.world.mItemNum[19] = 2;
  status_.Start(1);
  ASSERT_TRUE(RunUntil([this] { return ItemsTakeInput(); }));
  for (int i = 0; i < 3; ++i) PressInMenu(Pad::DOWN);
  PressInMenu(Pad::DECIDE);
  Step();                  // the prompt opens, on "no"
  PressInMenu(Pad::LEFT);
  PressInMenu(Pad::DECIDE);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(status_.IsExitToGame(), 1);
  EXPECT_EQ(room_.player->mBurstFlag, 1) << "the item action started";
  EXPECT_EQ(room_.world.mItemNum[19], 1) << "the copy went back";
  EXPECT_EQ(room_.world.mItemUseTotal, 400);
}

TEST_F(CStatusTest, EachTabHoldsItsFilesAndMessagesOnlyWhileItShows) {
  status_.Start(0);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  EXPECT_EQ(HeldFiles(), (std::vector<int>{818, 820}));
  EXPECT_NE(gMessageMgr.Find(20004), nullptr);
  PressInMenu(Pad::DECIDE);
  ASSERT_TRUE(RunUntil([this] { return ItemsTakeInput(); }));
  // Message 20004 belongs to the index, 20051 to the items page and 20010 to the file tab.
  // Checking that the old one is gone as well as that the new one is there catches a tab that
  // forgets to release its text.
  EXPECT_EQ(gMessageMgr.Find(20004), nullptr);
  EXPECT_NE(gMessageMgr.Find(20051), nullptr);
  EXPECT_EQ(HeldFiles(), (std::vector<int>{517, 830})) << "the page and the picture under its cursor";
  PressInMenu(Pad::R2);
  ASSERT_TRUE(RunUntil([this] { return WeaponsTakeInput(); }));
  EXPECT_EQ(gMessageMgr.Find(20051), nullptr);
  const std::vector<int> weapons = HeldFiles();
  // Compares the first two files and leaves the rest open, because the weapon models follow them.
  EXPECT_EQ(std::vector<int>(weapons.begin(), weapons.begin() + 2), (std::vector<int>{6000, 6003}))
      << "the layouts and the gun page's picture, beside the weapon models";
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  // The cursor came back on entry 2, the tab just left, so two presses reach entry 4.
  PressInMenu(Pad::DOWN);
  PressInMenu(Pad::DOWN);
  PressInMenu(Pad::DECIDE);  // from entry 2 to entry 4, the file tab
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  EXPECT_EQ(HeldFiles(), (std::vector<int>{820, 870}));
  EXPECT_NE(gMessageMgr.Find(20010), nullptr);
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
  EXPECT_EQ(gMessageMgr.Find(20010), nullptr);
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(HeldFiles().empty());
  EXPECT_EQ(gMessageMgr.Find(20000), nullptr);
}

TEST_F(CStatusTest, ARecordPageOpensItsTutorialsOneAfterAnotherThenComesBack) {
  // Page 5's first tutorial entry (tutorial 18) with its pictures; open while no items are earned.
  InstallStatus({}, "[file-entries]\n5 0 0 0 0 0 0 0 0 0 8210\n");
  status_.Start(4);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  // The file index starts on row 0, so five presses reach page 5.
  for (int i = 0; i < 5; ++i) PressInMenu(Pad::DOWN);
  PressInMenu(Pad::DECIDE);
  ASSERT_TRUE(RunUntil([this] { return RecordPagesTakeInput(); }));
  EXPECT_EQ(status_.GetRecordPages()->mPage, 5);
  PressInMenu(Pad::DECIDE);
  // One decide on the record page queues three windows, and a decide in each brings up the next.
  // After the third the record pages return on the same entry.
  for (int file : {817, 7004, 7005}) {
    ASSERT_TRUE(RunUntil([this] { return status_.GetTutorial() != nullptr && status_.GetFileStep() == 3; })) << file;
    // Other files may be held beside the tutorial's, so this looks for the number instead of
    // comparing the whole list.
    const std::vector<int> held = HeldFiles();
    EXPECT_NE(std::find(held.begin(), held.end(), file), held.end()) << file;
    PressInMenu(Pad::DECIDE);
  }
  ASSERT_TRUE(RunUntil([this] { return RecordPagesTakeInput(); }));
  EXPECT_EQ(status_.GetRecordPages()->GetEntry(), 0);
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  EXPECT_EQ(status_.GetFilePage()->GetCursor(), 5) << "back on the page decided";
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(HeldFiles().empty());
}

TEST_F(CStatusTest, ATutorialWindowThatCannotSetItselfUpIsPassedOver) {
  // The second of the three tutorials (file 7004) without its panel model.
  InstallStatus({{7004, 0, formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080), formats::Bytes(16, 1)})}},
                "[file-entries]\n5 0 0 0 0 0 0 0 0 0 8210\n");
  status_.Start(4);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  for (int i = 0; i < 5; ++i) PressInMenu(Pad::DOWN);
  PressInMenu(Pad::DECIDE);
  ASSERT_TRUE(RunUntil([this] { return RecordPagesTakeInput(); }));
  PressInMenu(Pad::DECIDE);
  AssertRecorder asserts;
  // File 7004 is absent from the list: the single decide on 817 must lead on to 7005 with no press
  // spent on the failed window.
  for (int file : {817, 7005}) {
    ASSERT_TRUE(RunUntil([this] { return status_.GetTutorial() != nullptr && status_.GetFileStep() == 3; })) << file;
    const std::vector<int> held = HeldFiles();
    EXPECT_NE(std::find(held.begin(), held.end(), file), held.end()) << file;
    PressInMenu(Pad::DECIDE);
  }
  ASSERT_TRUE(RunUntil([this] { return RecordPagesTakeInput(); })) << "back on the pages";
  EXPECT_TRUE(asserts.From("game/CUIDTutorial"));
  PressInMenu(Pad::CANCEL);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(HeldFiles().empty());
}

// A failure of the record pages goes one level back, as a cancel would, and keeps the file index's
// cursor on the chosen row.
TEST_F(CStatusTest, RecordPagesThatFailGoBackToTheFileIndex) {
  // The record pages' second frame with more joints than its bones.
  std::vector<test::StatusBytes> broken = test::RecordPagesLayouts();
  broken[2] = formats::LayoutModel(9, 3);
  InstallStatus({{880, 0, formats::PackageOfItems(broken)}});
  status_.Start(4);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  PressInMenu(Pad::DOWN);
  AssertRecorder asserts;
  PressInMenu(Pad::DECIDE);
  ASSERT_TRUE(RunUntil([this] { return FileIndexTakesInput(); }));
  EXPECT_TRUE(asserts.From("game/CUIDStatusFileSec"));
  EXPECT_EQ(status_.GetFilePage()->GetCursor(), 1) << "back on the entry decided";
  PressInMenu(Pad::CANCEL);
  EXPECT_TRUE(Ended());
}

// A picture or model the installation lacks fails its page, which goes back to the index: the
// menu can still be left.
TEST_F(CStatusTest, APageWhosePictureTheInstallationLacksGoesBackAndTheMenuCanBeLeft) {
  struct Case {
    const char* name;
    int missing;  // the file left out
    int entry;
    int downs;  // presses onto the row that shows it
    const char* page;
  } cases[] = {
      {"a key item's picture", 536, 1, 4, "game/CUIDStatusItem"},
      {"the weapons page's picture", 6003, 2, 0, "game/CUIDStatusWeapon"},
      {"the gun in hand's model", 6027, 2, 0, "game/CUIDStatusWeapon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty body leaves the file out of the installation. It is installed anew for each row, so
    // one row's gap does not carry into the next.
    InstallStatus({{c.missing, 0, {}}});
    room_.world.SetItemCount(36, 1);
    // The room's player given a sword and a gun in hand (weapon slots 0 and 5), no others, as a
    // room start hands it its record.
    SPlayerStatus record{};
    // The record is read, changed and set back so that the player's other values stay as they
    // were. In the weapon list 255 marks an empty place.
    GameGetPlayer()->CopyStatusTo(&record);
    const uint8_t carried[PL_WEAPON_SLOTS] = {0, 255, 5, 255, 255};
    std::memcpy(record.weaponId, carried, sizeof carried);
    GameGetPlayer()->SetStatus(&record);
    status_.Start(0);
    AssertRecorder asserts;
    ChooseEntry(c.entry);
    // Waits for input before each press, as the page may be busy loading the picture for the new
    // row. The weapon rows have no presses, since their page fails while it opens.
    for (int i = 0; i < c.downs; ++i) {
      ASSERT_TRUE(RunUntil([this] { return ItemsTakeInput(); }));
      PressInMenu(Pad::DOWN);
    }
    ASSERT_TRUE(RunUntil([this] { return IndexTakesInput(); }));
    EXPECT_EQ(status_.GetIndex()->GetCursor(), c.entry);
    EXPECT_TRUE(asserts.From(c.page)) << "the page reports its failure";
    PressInMenu(Pad::CANCEL);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
  }
}

TEST_F(CStatusTest, APageWhoseSetUpFailsIsRemovedByTheMenuUndrawn) {
  // The items layout file with a row-bar model of too many joints.
  InstallStatus({{830, 0, formats::PackageOfItems(test::StatusLayouts({{1, 1}, {12, 8}}))}});
  status_.Start(1);
  AssertRecorder asserts;
  bool drawn = false;
  EXPECT_TRUE(RunUntil([this, &drawn] {
    // The page object may exist for some frames before its failure is handled; what must not
    // happen is that it gets drawn in that time.
    if (status_.GetItemPage() != nullptr) drawn = drawn || test::ScreenEnv::Drawn(status_.GetItemPage());
    return status_.IsEnd();
  }));
  EXPECT_TRUE(asserts.From("game/CUIDStatusItem"));
  EXPECT_FALSE(drawn);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

}  // namespace
