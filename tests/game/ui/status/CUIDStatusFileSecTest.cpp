/*
 * Checks the status menu's file pages: which entries are unlocked, which record an entry shows,
 * and how the list, the grid and the tabs move. Records come from the program and from the lines
 * that Install puts into the game tables. Conditions are judged against the room's world and event
 * record, the system data and the menus' CCustomizeData copy. The static calls such as IsUnlocked
 * and Evaluate need no page; the other tests go through Open, which waits for step 5, the step
 * that takes input.
 */
#include "game/ui/status/CUIDStatusFileSec.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/event/CEventMission.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayerWeapon.h"
#include "low/LittleEndian.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestEnemy.h"

namespace {

using Pad = test::MenuPad;

class CUIDStatusFileSecTest : public test::StatusFixture {
 protected:
  void SetUp() override { Install(""); }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    for (SLoadOne* record : {layout_, page_}) {
      if (record != nullptr) gLoadCtrl.ReleaseLoadOne(record);
    }
    test::StatusFixture::TearDown();
  }
  // A line holds the page, a second number, the category, the entry, four picture bytes, the
  // message, the content file and the condition. In "4 0 1 2 1 2 3 4 20100 5700 0", entry 2 of
  // page 4's category 1 gets the bytes 1 2 3 4, message 20100, file 5700 and condition 0, which is
  // always met.
  void Install(const std::string& entries) {
    InstallStatus({}, "[file-entries]\n" + entries);
    room_.world.mpEventMission = &room_.event;
    gSystemData.SetU8(SYSTEM_DATA_HELP, 1);  // items are earned: tutorial entries follow the notices
  }
  // The pages of a page number at a category, entry, tab slot, list row and grid cell.
  CUIDStatusFileSec* Open(int page, int category, int entry, int slot, int row, int cell) {
    // Records from an earlier call are kept. A test that moves to another page number must release
    // page_ and set it to null first, because the file depends on the page: 874 + 4 - 2 = 876 for
    // page 4.
    if (layout_ == nullptr) layout_ = gLoadCtrl.LoadFileById(880, 0, LANGUAGE_CURRENT);
    if (page_ == nullptr) page_ = gLoadCtrl.LoadFileById(874 + page - 2, 0, LANGUAGE_CURRENT);
    for (int i = 0; i < 20 && (layout_->state != LD_STATE_LOADED || page_->state != LD_STATE_LOADED); ++i) RunFrames(1);
    // The cursor word has the slot from bit 24, the row from bit 16 and the cell at the bottom:
    // slot 1, row 4 and cell 6 give 0x01040006.
    CUIDStatusFileSec* pages = CUIDStatusFileSec::Create(layout_, page_, &custom_, slot << 24 | row << 16 | cell, page,
                                                         static_cast<uint8_t>(category), static_cast<uint8_t>(entry));
    EXPECT_NE(pages, nullptr);
    for (int i = 0; i < 40 && pages->mStep[0] < 5; ++i) RunFrames(1);
    EXPECT_EQ(pages->mStep[0], 5) << "the pages take input";
    env_.TakeSounds();
    return pages;
  }
  void Press(Pad::Button button) {
    test::StatusFixture::Press(button, [] {});
    RunFrames(16);  // the cards close and open again
  }

  // The mission's once-only pickups taken (nothing else of the event record).
  void SetOnce(uint64_t flags) {
    uint8_t record[EVENT_RECORD_BYTES] = {};
    uint8_t spots[EVENT_SPOT_BYTES] = {};
    for (int i = 0; i < 8; ++i) record[i] = static_cast<uint8_t>(flags >> (8 * i));
    room_.event.LoadRecord(record, spots);
  }

  // Enemies of these ids join the room's live list (and leave it again), as their sets bring them.
  void Meet(std::initializer_list<int> ids) {
    for (int id : ids) {
      rigs::TestEnemy enemy(static_cast<uint8_t>(id));
      room_.enemySets.AddEnemy(&enemy);
      room_.enemySets.RemoveEnemy(&enemy);
    }
  }

  CCustomizeData custom_;
  SLoadOne* layout_ = nullptr;
  SLoadOne* page_ = nullptr;
};

// High bits name the class: 0x8000 an item, 0x4000 a customize flag, 0x2000 a tutorial, 0x1000 a
// level; without them the number itself is the class. Customize flag 0x105 is 261 = 32 * 8 + 5, so
// it is bit 5 (0x20) of mFileFlag[0x20]. A level condition packs the slot, the least level and a
// key: 2 << 8 | 3 << 4 | 15 asks for level 3 in slot 2, with 15 for no key.
TEST_F(CUIDStatusFileSecTest, TheUnlockClassesReadTheirFlags) {
  using Setup = std::function<void()>;
  struct Case {
    const char* name;
    int32_t condition;
    Setup setup;
    bool unlocked;
    // Set where the condition itself is out of range or of an unknown class: it raises an assert
    // and the entry stays locked.
    bool reported = false;
  };
  const Case cases[] = {
      {"item 36 not obtained", 0x8000 | 36, nullptr, false},
      {"item 36 obtained", 0x8000 | 36, [this] { room_.event.SetItemGot(36, true); }, true},
      {"item id past the items", 0x8000 | 70, nullptr, false, true},
      {"customize flag 0x105", 0x4000 | 0x105, [this] { custom_.mFileFlag[0x20] = 0x20; }, true},
      {"customize flag 0x105 clear", 0x4000 | 0x105, [this] { custom_.mFileFlag[0x20] = 0xDF; }, false},
      {"tutorial 21 by progress flag 0", 0x2000 | 21, [] { gSystemData.SetU8(SYSTEM_DATA_FLAGS, 1); }, true},
      {"tutorial 21 without items", 0x2000 | 21, [] { gSystemData.SetU8(SYSTEM_DATA_HELP, 0); }, true},
      {"tutorial 21 otherwise", 0x2000 | 21, nullptr, false},
      {"tutorial 23 by its notice", 0x2000 | 23, [this] { room_.world.mNotice = 1u << 23; }, true},
      {"tutorial 23 ignores the items", 0x2000 | 23, [] { gSystemData.SetU8(SYSTEM_DATA_HELP, 0); }, false},
      {"tutorial 7 by its notice", 0x2000 | 7, [this] { room_.world.mNotice = 1u << 7; }, true},
      {"tutorial 7 without items", 0x2000 | 7, [] { gSystemData.SetU8(SYSTEM_DATA_HELP, 0); }, true},
      {"tutorial bit past the notices", 0x2000 | 40, [this] { room_.world.mNotice = ~0u; }, false},
      {"level 2 at 3, no key", 0x1000 | 2 << 8 | 3 << 4 | 15, [this] { custom_.mLevel[2] = 3; }, true},
      {"level 2 below 3", 0x1000 | 2 << 8 | 3 << 4 | 15, [this] { custom_.mLevel[2] = 2; }, false},
      {"level and key 1's item obtained", 0x1000 | 2 << 8 | 1 << 4 | 1,
       [this] {
         custom_.mLevel[2] = 1;
         custom_.mKeyItem[1] = 36;
         room_.event.SetItemGot(36, true);
       },
       true},
      {"level and a key without an item", 0x1000 | 2 << 8 | 1 << 4 | 14, [this] { custom_.mLevel[2] = 1; }, false},
      {"always", 0, nullptr, true},
      {"enemy of the entry met", 1, [this] { Meet({4}); }, true},
      {"enemy of another entry met", 1, [this] { Meet({8}); }, false},
      {"a once-only pickup is no file flag", 1, [this] { SetOnce(uint64_t{1} << 4); }, false},
      {"mission 20 ranked in one row", 2, [] { gSystemData.SetU8(SYSTEM_DATA_RESULTS + 3 * 21 + 20, 2); }, true},
      {"mission 20 not ranked", 2, nullptr, false},
      {"first seven file entries", 3, [this] { Meet({0, 25, 16, 12, 20, 4, 8}); }, true},
      {"first seven but one", 3, [this] { Meet({25, 16, 12, 20, 4, 8}); }, false},
      {"extra flag bit 1", 6, [this] { room_.world.mExtraFlag = 2; }, true},
      {"extra flag bit 2 clear", 7, [this] { room_.world.mExtraFlag = 3; }, false},
      {"no such class", 9, nullptr, false, true},
  };
  for (const Case& c : cases) {
    // This state lives in globals and in the room and outlasts a case, so it is put back before
    // the case's setup runs.
    SetOnce(0);
    room_.world.mEnemyMet[0] = room_.world.mEnemyMet[1] = 0;  // a new mission's record
    room_.world.mNotice = 0;
    room_.world.mExtraFlag = 0;
    gSystemData.SetU8(SYSTEM_DATA_FLAGS, 0);
    gSystemData.SetU8(SYSTEM_DATA_HELP, 1);
    // There are six rows of 21 bytes, and mission 20 is the last byte of a row: row 3 has it at 3
    // * 21 + 20 = 83. One row with a value other than 0xFF is enough to unlock.
    for (int row = 0; row < 6; ++row) gSystemData.SetU8(SYSTEM_DATA_RESULTS + row * 21 + 20, 0xFF);  // no result
    custom_ = CCustomizeData();
    if (c.setup) c.setup();
    AssertRecorder asserts;
    EXPECT_EQ(CUIDStatusFileSec::IsUnlocked(&custom_, c.condition, 0, 5), c.unlocked) << c.name;
    EXPECT_EQ(asserts.Count() != 0, c.reported) << c.name;
  }
  // The bosses' category: the rival (id 58) and, through the mapped entry 1, enemy 44.
  room_.world.mEnemyMet[0] = room_.world.mEnemyMet[1] = 0;
  Meet({58, 44});
  EXPECT_TRUE(CUIDStatusFileSec::IsUnlocked(&custom_, 1, 1, 8));
  EXPECT_TRUE(CUIDStatusFileSec::IsUnlocked(&custom_, 1, 1, 1));
  EXPECT_FALSE(CUIDStatusFileSec::IsUnlocked(&custom_, 1, 1, 3));
}

// The customize and level classes and the alternate record read what the menus' copy takes from
// the game: the mission's file flags, each customize slot's level and item, the sword carried.
TEST_F(CUIDStatusFileSecTest, WhatTheCopyTakesFromTheGameUnlocksTheCustomizeAndLevelClasses) {
  constexpr int kSlot = 6;       // a gun's customize slot, its item 29
  constexpr int kSlotItem = 29;
  Install("2 0 0 0 0 0 0 0 20100 600 0\n");
  SetDefaultEquip(room_.world.mEquip);
  WriteU32LE(room_.world.mEquip + EQUIP_OFS_LEVEL + 4 * kSlot, 2);
  room_.world.mEquip[EQUIP_OFS_COSTUME_EXTRA] = 1;  // the alternative first sword
  SPlayerStatus status{};
  // Built after the slot's level and the sword flag are written, so the player's status carries
  // them too. The live game and the mission's record then agree, and both ways of copying must
  // give the same answers.
  MakeEquipSet(&status, room_.world.mEquip);
  room_.player->ReadStatus(status);
  SetOnce(uint64_t{1} << 5);
  room_.event.SetItemGot(kSlotItem, true);
  const int32_t level = 0x1000 | kSlot << 8 | kSlot;  // slot 6's level and key 6
  struct Case {
    const char* name;
    int32_t condition;
    bool unlocked;
  } cases[] = {
      {"customize flag 5: file flag 5 taken", 0x4000 | 5, true},
      {"customize flag 6", 0x4000 | 6, false},
      {"slot 6 at level 2 with its item", level | 2 << 4, true},
      {"slot 6 at level 3", level | 3 << 4, false},
      {"slot 6 at level 2, key 7's item not obtained", 0x1000 | kSlot << 8 | 2 << 4 | 7, false},
  };
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "from the live game" : "from the mission record");
    custom_ = CCustomizeData();
    if (live) {
      custom_.CopyInFromGame();
    } else {
      custom_.CopyInFromGameW();
    }
    for (const Case& c : cases) EXPECT_EQ(CUIDStatusFileSec::IsUnlocked(&custom_, c.condition, 0, 5), c.unlocked) << c.name;
    int32_t record[4];
    CUIDStatusFileSec::Evaluate(&custom_, 2, 0, 0, 0, record);
    EXPECT_EQ(record[1], 20161) << "the alternate record of the first sword";
    EXPECT_EQ(record[2], 6038);
  }
}

TEST_F(CUIDStatusFileSecTest, RecordsComeFromTheProgramAndTheTablesAndCannotChangeWhatItKnows) {
  // Reading the tables before counting puts earlier refusals into the base, so the difference of 2
  // comes from the two refused lines below.
  GameTablesRead();
  const int refusedElsewhere = GameTablesRefusedCount();
  Install(
      "4 0 1 2 1 2 3 4 20100 5700 0\n"  // a whole record
      "0 0 0 0 0 0 0 0 20061 500 0\n"   // page 0's first entry with another message: refused
      "5 0 0 1 2 1 2 1 0 0 8213\n"      // a tutorial entry's pictures, repeating what is known
      "5 0 0 2 2 2 2 2 0 0 9999\n");    // one with another condition: refused
  int32_t record[4];
  CUIDStatusFileSec::Evaluate(&custom_, 4, 0, 1, 2, record);
  EXPECT_EQ(record[0], 0x04030201);
  EXPECT_EQ(record[1], 20100);
  EXPECT_EQ(record[2], 5700);
  EXPECT_EQ(GameTablesRefusedCount(), refusedElsewhere + 2);
  CUIDStatusFileSec::Evaluate(&custom_, 0, 0, 0, 0, record);
  EXPECT_EQ(record[1], 20060) << "the program's record";
  CUIDStatusFileSec::Evaluate(&custom_, 5, 0, 0, 1, record);
  // In the low byte 255 stands for a locked entry and 254 for a missing one. A locked entry still
  // returns its condition in the last word.
  EXPECT_EQ(record[0] & 0xFF, 255) << "tutorial 21 is locked while items are earned";
  EXPECT_EQ(record[3], 0x2000 | 21);
  CUIDStatusFileSec::Evaluate(&custom_, 5, 0, 0, 2, record);
  EXPECT_EQ(record[0], 254 | 254 << 16) << "no record: missing";
  EXPECT_EQ(record[3], 0);
  CUIDStatusFileSec::Evaluate(&custom_, 0, 0, 3, 0, record);
  EXPECT_EQ(record[0] & 0xFF, 254) << "page 0 has three categories";
  // Page 0's entry 6 shows its other record while the variant flag is 0.
  CUIDStatusFileSec::Evaluate(&custom_, 0, 0, 0, 6, record);
  EXPECT_EQ(record[1], 20067);
  EXPECT_EQ(record[2], 506);
  gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 1);
  CUIDStatusFileSec::Evaluate(&custom_, 0, 0, 0, 6, record);
  EXPECT_EQ(record[1], 20066);
  EXPECT_EQ(record[2], 505);
}

// Only locked categories at the end are cut off. With the middle one locked, 3 stay visible and
// its tab has the locked model's 3 parts; with the last one locked, 2 stay. A locked category in
// the middle can still be entered, but then there is no title, which is -1.
TEST_F(CUIDStatusFileSecTest, ALockedFirstEntryLocksItsTabAndEndsTheVisibleCategoriesWhenLast) {
  struct Case {
    const char* name;
    int32_t conditions[3];  // entry 0 of page 4's categories 0..2
    int visible;
  } cases[] = {
      {"the middle one locked", {0, 5, 0}, 3},
      {"the last one locked", {0, 0, 5}, 2},
  };
  for (const Case& c : cases) {
    std::string lines;
    for (int category = 0; category < 3; ++category) {
      lines += "4 0 " + std::to_string(category) + " 0 0 0 0 0 20100 500 " + std::to_string(c.conditions[category]) + "\n";
    }
    Install(lines);
    layout_ = page_ = nullptr;
    EXPECT_EQ(CUIDStatusFileSec::VisibleCategories(&custom_, 4, 0), c.visible) << c.name;
    CUIDStatusFileSec* pages = Open(4, 0, 0, 0, 0, 0);
    EXPECT_EQ(pages->mVisible[4], c.visible) << c.name;
    EXPECT_EQ(pages->mTitle, 20040) << c.name;
    for (int tab = 0; tab < 3; ++tab) {
      const bool locked = tab >= c.visible || c.conditions[tab] != 0;
      EXPECT_EQ(pages->GetTab(tab).GetModel()->GetPartNum(), locked ? 3 : 2) << c.name << " tab " << tab;
    }
    Press(Pad::R1);
    EXPECT_EQ(pages->mCategory, 1) << c.name;
    EXPECT_EQ(pages->mTitle, c.conditions[1] != 0 ? -1 : 20041) << c.name;
    pages->RequestKill();
    RunFrames(2);
    gLoadCtrl.ReleaseLoadOne(layout_);
    gLoadCtrl.ReleaseLoadOne(page_);
    layout_ = page_ = nullptr;
  }
}

// The list shows five rows and the grid nine cells in rows of three, and each scrolls on its own.
// Down from entry 8 at cell 8 gives entry 9: the grid moves on by three, its first cell goes from
// entry 0 to 3, and the cursor lands on cell 9 - 3 = 6, while the list only steps from row 3 to 4.
// Right from cell 3 turns a whole grid page, to entry 9 at cell 0.
TEST_F(CUIDStatusFileSecTest, TheListAndTheGridScrollAndJump) {
  struct Case {
    const char* name;
    int entry, row, cell;
    Pad::Button button;
    int entryAfter, rowAfter, cellAfter;
  } cases[] = {
      {"down from row 4 scrolls the list", 4, 4, 4, Pad::DOWN, 5, 4, 5},
      {"down from cell 8 scrolls the grid", 8, 3, 8, Pad::DOWN, 9, 4, 6},
      {"up from cell 0 scrolls the grid back", 9, 2, 0, Pad::UP, 8, 1, 2},
      {"up on the first entry", 0, 0, 0, Pad::UP, 0, 0, 0},
      {"down on the last entry", 24, 4, 8, Pad::DOWN, 24, 4, 8},
      {"right from cell 3", 3, 3, 3, Pad::RIGHT, 9, 4, 0},
      {"left from cell 0", 9, 4, 0, Pad::LEFT, 0, 0, 0},
  };
  // Page 4's category 1: 25 entries told apart by their messages.
  std::string lines;
  for (int n = 0; n < 25; ++n) lines += "4 0 1 " + std::to_string(n) + " 0 0 0 0 " + std::to_string(20100 + n) + " 500 0\n";
  Install(lines);
  for (const Case& c : cases) {
    CUIDStatusFileSec* pages = Open(4, 1, c.entry, 1, c.row, c.cell);
    Press(c.button);
    EXPECT_EQ(pages->mEntry, c.entryAfter) << c.name;
    EXPECT_EQ(pages->mRow, c.rowAfter) << c.name;
    EXPECT_EQ(pages->mCell, c.cellAfter) << c.name;
    EXPECT_EQ(pages->mStep[0], 5) << c.name;
    EXPECT_EQ(pages->GetRow(c.rowAfter).record[1], 20100 + c.entryAfter) << c.name;
    EXPECT_EQ(pages->GetCell(c.cellAfter).record[1], 20100 + c.entryAfter) << c.name;
    const int firstRow = c.entryAfter - c.rowAfter;
    EXPECT_EQ(pages->GetRow(0).record[1], 20100 + firstRow) << c.name;
    pages->RequestKill();
    RunFrames(2);
  }
}

// A tutorial or a movie ends in step 11 with result 5 or 6, which leaves the showing to the owner.
// Details open inside the page at step 9 with the result still 0, and cancel leads back to step 5.
TEST_F(CUIDStatusFileSecTest, DecideFollowsTheEntry) {
  Install(
      "4 0 0 0 0 0 0 0 20100 500 0\n"
      "4 0 0 1 0 1 0 1 20101 5700 0\n"
      "4 0 0 2 0 2 0 2 20102 500 5\n"
      "5 0 0 0 0 0 0 0 0 0 8210\n");
  struct Case {
    const char* name;
    int page, entry;
    int result;  // 0: still running
    int step;
    std::vector<int> sounds;
  } cases[] = {
      {"a locked entry", 4, 2, 0, 5, {}},
      {"a tutorial", 5, 0, 5, 11, {}},
      {"a movie entry", 4, 1, 6, 11, {4}},
      {"a detail entry", 4, 0, 0, 9, {4}},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_HELP, 0);
    if (page_ != nullptr) gLoadCtrl.ReleaseLoadOne(page_);
    page_ = nullptr;
    CUIDStatusFileSec* pages = Open(c.page, 0, c.entry, 0, c.entry, c.entry);
    // The base press is used because the fixture's own runs 16 more frames, and the step right
    // after decide would be missed.
    test::StatusFixture::Press(Pad::DECIDE, [] {});
    RunFrames(2);
    EXPECT_EQ(pages->GetResult(), c.result) << c.name;
    EXPECT_EQ(pages->mStep[0], c.step) << c.name;
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds) << c.name;
    if (c.step == 9) {
      RunFrames(20);
      EXPECT_EQ(pages->mDetailShown, 1) << c.name;
      EXPECT_FLOAT_EQ(pages->GetPanelBone()->CurveValue(BONE_CURVE_SY), 2.2f) << c.name;
      EXPECT_EQ(pages->mTitle, 20100) << c.name;
      test::StatusFixture::Press(Pad::CANCEL, [] {});
      RunFrames(20);
      EXPECT_EQ(pages->mStep[0], 5) << c.name;
      EXPECT_FLOAT_EQ(pages->GetPanelBone()->CurveValue(BONE_CURVE_SY), 1.0f) << c.name;
      EXPECT_EQ(pages->mTitle, 20040) << c.name;
    }
    int32_t record[4];
    pages->GetEntryRecord(record);
    // The pages were opened at slot 0 with the row and the cell equal to the entry, so this shows
    // that neither deciding nor the details moved the cursor.
    EXPECT_EQ(pages->GetCursorState(), c.entry << 16 | c.entry) << c.name;
    pages->RequestKill();
    RunFrames(2);
  }
}

}  // namespace
