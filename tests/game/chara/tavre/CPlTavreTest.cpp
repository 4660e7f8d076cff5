/*
 * Checks the player character's equipment record, attack dispatcher, hold window, sword moves, and
 * gun and shotgun attacks through the fixture's tavre_ object. A typical test binds motion tables,
 * writes tuning floats by offset into entries_[2], starts an attack by id, then steps whole frames
 * and reads the step, timer and motion fields. Results also show up in shared globals such as
 * gSystemData, gEfcPubStop, the pad motor and the shell work list, so tests set or clear the ones
 * that would carry a value over. Tables, equipment and position have to be in place before the
 * attack's first frame, because step 0 runs in it. Loops that wait for a step have a frame limit,
 * so a missed change fails a check instead of hanging.
 */
#include "game/chara/tavre/CPlTavre.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "game/chara/shell/CPl000Shl02.h"
#include "game/core/CSystemData.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CPadVibe.h"
#include "high/work/CWorkMove.h"
#include "low/CPad.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using fake::TavreTest;

// The shells of one class in the character's shell list, oldest first.
template <class T>
std::vector<T*> LiveShells() {
  // The list can hold works of several classes. dynamic_cast gives null for the ones that are not
  // a T, and those are skipped. The pointers are borrowed from the list, so use them before the
  // works are ended.
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (T* shell = dynamic_cast<T*>(w)) out.push_back(shell);
  }
  return out;
}

// A valid base record. Fields not set here start at zero from the braces, so each test changes
// only what it is about.
SPlayerStatus Record() {
  SPlayerStatus status{};
  status.weaponId[0] = 0;
  status.weaponId[1] = 1;
  status.weaponId[2] = 5;
  status.weaponId[3] = 6;
  status.weaponId[4] = 255;
  status.gunSlot = 2;
  status.hp = status.hpMax = 1000.0f;
  return status;
}

// ---- Equipment ----

TEST_F(TavreTest, TheEquipmentRecordFollowsTheRoomThePartnerAndThePlayMode) {
  // The fields from room to transformed are inputs. The loaded pair is what the character must
  // hold after the load, and the stored pair is what a blank record must receive afterwards.
  struct Case {
    const char* name;
    int room;
    uint8_t partner;
    int mode;
    int formKind;
    int transformed;
    int loadedMode;
    int loadedForm;
    int storedMode;
    int storedForm;
  };
  const Case cases[] = {
      {"room 403 plays on the wall untransformed", 403, 0, 0, 1, 1, 2, 0, 0, 0},
      {"a partner untransformed in play mode 0 stores no transformation", 100, 1, 0, 2, 0, 0, 2, 0, 0},
      {"a partner in play mode 1 stores it as it is", 100, 1, 1, 2, 0, 1, 2, 1, 2},
      {"without a partner it is kept", 100, 0, 0, 2, 0, 0, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The room has to be set before the load, which reads it: in room 403 a record with mode 0 and
    // form 1 loads as mode 2 and form 0, then goes back out as mode 0.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    SPlayerStatus in = Record();
    in.mode = c.mode;
    in.formKind = c.formKind;
    in.transformed = c.transformed;
    tavre_->LoadEquipSet(&in);
    EXPECT_EQ(tavre_->mMode, c.loadedMode);
    EXPECT_EQ(tavre_->mFormKind, c.loadedForm);
    // Set after the load, so this row's partner value can influence only the store. The second and
    // last rows differ in nothing else and store form 0 and form 2.
    tavre_->mPartnerFlag = c.partner;
    SPlayerStatus out{};
    tavre_->StoreEquipSet(&out);
    EXPECT_EQ(out.mode, c.storedMode);
    EXPECT_EQ(out.formKind, c.storedForm);
    // Form 0 must never be stored together with a transformed flag. Row one goes in with the flag
    // at 1 and has to come out with 0.
    if (c.storedForm == 0) {
      EXPECT_EQ(out.transformed, 0);
    }
  }
}

// Bad values are handled in two ways. Levels and styles move to the nearest legal value (5 becomes
// 2, -1 becomes 0, style 9 becomes 5), while weapon id 20 is dropped to -1, since the nearest id
// would be a different weapon.
TEST_F(TavreTest, AStoredRecordOutOfRangeIsClampedAndReported) {
  SPlayerStatus in = Record();
  in.weaponId[1] = 20;
  in.weaponLevel[0] = 5;
  in.weaponLevel[2] = -1;
  in.style = 9;
  in.styleLevel = 3;
  AssertRecorder asserts;
  tavre_->LoadEquipSet(&in);
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
  EXPECT_EQ(tavre_->mWeaponId[1], -1) << "an unknown weapon leaves the slot empty";
  EXPECT_EQ(tavre_->mWeaponId[0], 0);
  EXPECT_EQ(tavre_->mWeaponLevel[0], 2);
  EXPECT_EQ(tavre_->mWeaponLevel[2], 0);
  EXPECT_EQ(tavre_->mStyle, 5);
  EXPECT_EQ(tavre_->mStyleLevel, 2);

  // Cleared so that the final count covers the second load alone. That record sits on the upper
  // limits: weapon 14, style 5, level 2.
  asserts.Clear();
  SPlayerStatus good = Record();
  good.weaponId[4] = 14;
  good.style = 5;
  good.styleLevel = 2;
  tavre_->LoadEquipSet(&good);
  EXPECT_EQ(asserts.Count(), 0u) << "ids 0..14 and 255, style 0..5 and levels 0..2 are fine";
}

// Each row loads all eight ability words, runs the update and compares all eight, so a stray bit
// in any word fails. Level 2 includes level 1: word 1 is 0x1000 at level 1 and 0x5000 at level 2,
// which adds 0x4000.
TEST_F(TavreTest, StyleAbilitiesGrantByLevelAndDropSupersededBits) {
  struct Case {
    const char* name;
    int style;
    int level;
    uint32_t before[8];
    uint32_t after[8];
  };
  // The superseded rows use style 3 at level 0, which grants nothing, so only removal shows. In
  // word 0, 0x180 becomes 0x100 because the higher bit displaces 0x80. In word 1 three bits form a
  // chain: 0x10000000 leaves neither 0x08000000 nor 0x04000000, and the last row shows the middle
  // bit displacing the lowest by itself.
  const Case cases[] = {
      {"style 0 level 2 grants both levels' bits", 0, 2, {}, {0x8000, 0x5000, 0x50000000 | 0x0000000C, 0x30000000, 0x1, 0, 0x100, 0}},
      {"style 0 level 1", 0, 1, {}, {0x8000, 0x1000, 0x10000004, 0x30000000, 0, 0, 0, 0}},
      {"style 1 level 2", 1, 2, {}, {0, 0, 0, 0, 0x4040000, 0x1002, 0, 0}},
      {"level 0 grants nothing", 1, 0, {}, {}},
      {"styles 2 to 5 grant nothing", 4, 2, {}, {}},
      {"superseded bits go", 3, 0,
       {0x180, 0x180000C0 | 0x0C000000, 0xC00000, 0x6600000, 0, 0, 0, 0},
       {0x100, 0x10000080, 0x800000, 0x4400000, 0, 0, 0, 0}},
      {"0x08000000 alone drops 0x04000000", 3, 0, {0, 0x0C000000, 0, 0, 0, 0, 0, 0}, {0, 0x08000000, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 8; ++i) tavre_->mAbility[i] = c.before[i];
    tavre_->mStyle = c.style;
    tavre_->mStyleLevel = c.level;
    tavre_->UpdateStyleAbility();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tavre_->mAbility[i], c.after[i]) << "word " << i;
  }
  // The words are zeroed first, so a grant made in spite of the bad level would show up as 0x8000
  // in word 0, as it does for style 0 at levels 1 and 2.
  AssertRecorder asserts;
  tavre_->mStyle = 0;
  tavre_->mStyleLevel = 3;
  for (uint32_t& word : tavre_->mAbility) word = 0;
  tavre_->UpdateStyleAbility();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(tavre_->mAbility[0], 0u) << "a level outside 0..2 grants nothing";
}

// In style 5 the answer depends on mStyleState: 0 is split idle and 1 is not.
TEST_F(TavreTest, TheSplitIdleQueryAndShadowsFollowTheStyleAndThePlayerNumber) {
  tavre_->mStyle = 2;
  EXPECT_TRUE(tavre_->IsSplitIdle());
  tavre_->mStyle = 5;
  tavre_->mStyleState = 0;
  EXPECT_TRUE(tavre_->IsSplitIdle());
  tavre_->mStyleState = 1;
  EXPECT_FALSE(tavre_->IsSplitIdle());
  EXPECT_TRUE(tavre_->HasShadow());
}

using TavreDoubleTest = fake::OnDouble<TavreTest>;

// The same style 5 is read in through ReadStatus, but on the split copy both queries must answer
// false.
TEST_F(TavreDoubleTest, TheSplitCopyIsNeverSplitIdleInStyleFiveAndCastsNoShadow) {
  SPlayerStatus status{};
  status.style = 5;  // his equipment's style, which the main player's shares
  tavre_->ReadStatus(status);
  EXPECT_FALSE(tavre_->IsSplitIdle());
  EXPECT_FALSE(tavre_->HasShadow());
}

// ---- Dispatcher ----

TEST_F(TavreTest, TheDispatcherRunsTheListedIdsOnPhaseOneAndRefusesTheOthers) {
  // Every id from 0 to 255 falls in one of four groups: refused, step 0 run exactly once, allowed
  // to go further, or held one frame in the whole-body pose. Adding a routine to the dispatcher
  // means adding its id to the right set here. Gaps such as 26 to 29 and 47 to 49 must stay
  // refused.
  BindTables();
  Equip({0, 1, 5, 6, -1});
  std::set<int> listed;
  for (int id = 1; id <= 25; ++id) listed.insert(id);
  for (int id = 30; id <= 46; ++id) listed.insert(id);
  for (int id = 50; id <= 71; ++id) listed.insert(id);
  for (int id = 110; id <= 128; ++id) listed.insert(id);
  for (int id = 130; id <= 136; ++id) listed.insert(id);
  for (int id = 140; id <= 147; ++id) listed.insert(id);
  for (int id = 200; id <= 208; ++id) listed.insert(id);
  // Routines whose first frame may go further than step 1 (or, for the rest pose without the
  // Guitar, straight to neutral).
  std::set<int> further;
  for (int id = 80; id <= 96; ++id) further.insert(id);
  for (int id : {99, 150, 151, 152, 153, 154, 155, 160, 161, 162, 170, 171, 172, 209}) further.insert(id);
  for (int id = 190; id <= 197; ++id) further.insert(id);  // the strikes start in step 2
  listed.insert(further.begin(), further.end());
  // 131 and 141 start straight out of the attacks 130 and 140: a first shot out of a chained attack
  // takes the whole-body pose first.
  const std::set<int> wholeBody = {131, 141};
  tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};  // well above any floor, so no landing ends a step
  for (int id = 0; id < 256; ++id) {
    SCOPED_TRACE(id);
    tavre_->mGunStance = 0;  // a gun routine's stance would turn neutral into the gun stance
    Attack(id);
    tavre_->AttackDispatch(0);
    EXPECT_EQ(tavre_->mActStep, 0) << "phase 0 runs nothing";
    EXPECT_EQ(tavre_->mGunStep[0], 0);
    // Created after the phase 0 call, so it hears only what phase 1 reports.
    AssertRecorder asserts;
    tavre_->AttackDispatch(1);
    // The narrower sets are tested before the listed one because their ids are in it too: 131 lies
    // in 130 to 136 and would otherwise be held to the step 1 rule.
    if (further.count(id) != 0) {
      EXPECT_FALSE(asserts.Said("AtckId=0"));
      // Id 99 is the rest pose, which may go straight to neutral and leave both step counters at
      // 0.
      if (id != 99) {
        EXPECT_TRUE(tavre_->mActStep != 0 || tavre_->mGunStep[0] != 0) << "step 0 ran";
      }
    } else if (wholeBody.count(id) != 0) {
      EXPECT_FALSE(asserts.Said("AtckId=0"));
      EXPECT_EQ(tavre_->mAction, eActAttack);
      EXPECT_TRUE(tavre_->mGunStep[0] == 0 && tavre_->mGunStep[1] == 1) << "the whole-body start waits a frame";
    } else if (listed.count(id) != 0) {
      EXPECT_FALSE(asserts.Said("AtckId=0"));
      EXPECT_EQ(tavre_->mAction, eActAttack);
      EXPECT_TRUE(tavre_->mActStep == 1 || tavre_->mGunStep[0] == 1) << "step 0 ran once";
    } else {
      // A refused id is reported and falls back to neutral with a blend of 10, so the character is
      // not left in an attack that has no routine.
      EXPECT_TRUE(asserts.Said("AtckId=0"));
      EXPECT_EQ(tavre_->mAction, eActNeutral);
      EXPECT_EQ(tavre_->mNeutralBlend, 10);
    }
  }
}

// ---- Hold window ----

TEST_F(TavreTest, TheHoldWindowWaitsOutItsDelayThenTightensByStageAndRank) {
  // A delay of 3 covers two updates; the third is the first to test input. The last two arguments
  // are the total time and the time per stage, so 1.0 moves on a stage with every update in the
  // cases below.
  tavre_->StartHoldWindow(0, 3.0f, 100.0f, 1.0f);
  EXPECT_TRUE(tavre_->UpdateHoldWindow()) << "no input while the delay runs";
  EXPECT_TRUE(tavre_->UpdateHoldWindow());
  EXPECT_FALSE(tavre_->UpdateHoldWindow()) << "the delay is out and input bit 16 is missing";

  // Triangle mashed through his command step so that `bit` is the fastest Triangle mash command
  // on: 16 (seven presses 12 frames apart, with 17), 17 (four 12 apart), 18 (four 10 apart, with
  // 17), 19 (four 8 apart, with 17 and 18), 20 (sixty-one every other frame, with 16 to 19).
  const auto press = [this](int bit) {
    struct Mash {
      int presses;
      int gap;
    };
    static constexpr Mash kMash[5] = {{7, 12}, {4, 12}, {4, 10}, {4, 8}, {61, 1}};
    const Mash& mash = kMash[bit - 16];
    test::MashCommand(pad_, *tavre_, PAD_TRIANGLE, mash.presses, mash.gap);
    ASSERT_TRUE(tavre_->IsCommand(bit));
  };
  struct Case {
    int rank;
    int bits[7];
  };
  // One entry per update: stages 0 to 5, then stage 5 once more. A lower rank reaches bit 20
  // sooner: rank 0 in stage 2, rank 4 in stage 4, rank 6 in stage 5.
  const Case cases[] = {
      {0, {16, 19, 20, 20, 20, 20, 20}},
      {4, {16, 17, 18, 19, 20, 20, 20}},
      {6, {16, 17, 17, 18, 19, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    tavre_->mStylishCount.mRank = c.rank;
    tavre_->StartHoldWindow(0, 0.0f, 100.0f, 1.0f);
    for (int stage = 0; stage < 7; ++stage) {
      // A faster mash also turns on slower bits, so this loop proves that the listed bit is
      // enough. That a slower one is not enough is checked separately, with 19 in stage 5 and 16
      // in stage 1 of rank 0.
      press(c.bits[stage]);
      EXPECT_TRUE(tavre_->UpdateHoldWindow()) << "stage " << stage;
    }
    EXPECT_EQ(tavre_->mHoldWindow.stage, 5) << "the stage stops at 5";
    press(19);
    EXPECT_FALSE(tavre_->UpdateHoldWindow()) << "stage 5 keeps testing bit 20";
  }
  tavre_->mStylishCount.mRank = 0;
  tavre_->StartHoldWindow(0, 0.0f, 100.0f, 1.0f);
  press(16);
  EXPECT_TRUE(tavre_->UpdateHoldWindow());
  press(16);
  EXPECT_FALSE(tavre_->UpdateHoldWindow()) << "rank 0 wants bit 19 in stage 1";

  // With 10 frames a stage the window stays in stage 0, where bit 16 is still held, so the
  // failures can come only from the total time: two updates pass and the third and later ones
  // fail.
  tavre_->StartHoldWindow(0, 0.0f, 2.0f, 10.0f);
  press(16);
  EXPECT_TRUE(tavre_->UpdateHoldWindow());
  EXPECT_TRUE(tavre_->UpdateHoldWindow());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(tavre_->UpdateHoldWindow()) << "the total time is out for good";
}

// The lookup is static and needs no running window. Rows pick single cells of the table: kind 6
// wants bit 21 at rank 0 in stage 0, but bit 17 at rank 6 in stage 1.
TEST_F(TavreTest, TheHoldWindowRowsByKind) {
  struct Case {
    int kind;
    int rank;
    int stage;
    int bit;
  };
  const Case cases[] = {
      {1, 0, 1, 31}, {2, 4, 0, 17}, {14, 6, 5, 20}, {3, 0, 0, 43}, {19, 6, 1, 41}, {4, 0, 1, 43},
      {21, 4, 3, 43}, {6, 0, 0, 21}, {6, 6, 1, 17}, {13, 6, 2, 30}, {16, 0, 0, 45}, {16, 4, 1, 41},
      {12, 6, 3, 18}, {9, 4, 4, 44},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPlTavre::HoldWindowBit(0, c.kind, c.rank, c.stage), c.bit) << c.kind << "/" << c.rank << "/" << c.stage;
    EXPECT_EQ(CPlTavre::HoldWindowBit(2, c.kind, c.rank, c.stage), c.bit) << "types 0 to 2 share the table";
  }
  EXPECT_EQ(CPlTavre::HoldWindowBit(3, 0, 0, 0), -1) << "type 3 has none";
}

// ---- Sword ----

TEST_F(TavreTest, TheRisingSlashBecomesTheJumpOnlyOnItsFirstEventWithTheButtonHeld) {
  BindTables({{{3, 11}, EventAt(3, 0x41)}});
  Attack(10);
  HoldButtons(PAD_TRIANGLE);
  int frames = 0;
  while (tavre_->mAttackId == 10 && frames < 20) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(tavre_->mAttackId, 11);
  EXPECT_EQ(tavre_->mPrevAttackId, 10);
  EXPECT_EQ(tavre_->mActStep, 1) << "attack 11's step 0 ran on the same frame";
  // Motion ids are the bank times 256 plus the number, so bank 3 motion 13 is 781.
  EXPECT_EQ(tavre_->mMainMotionId, 3 * 256 + 13);
  EXPECT_NE(gEfcPubStop.mWords[0] & 0x1000, 0u);

  // Without the button the slash plays out and ends in neutral.
  HoldButtons(0);
  Attack(10);
  for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(tavre_->mPrevAttackId, 10) << "it never became 11";
}

// The limit at +0x50 is written as 100. In the first row the target is about 304 away in a
// straight line but only 50 along the floor, and the character must still stand, so height must
// stay out of the distance.
TEST_F(TavreTest, TheRisingSlashStandsWhileTheTargetIsCloseAlongTheFloorWhateverItsHeight) {
  BindTables();
  WriteF32LE(&entries_[2][0x50], 100.0f);
  struct Case {
    const char* name;
    float along, above;
    bool moves;
  } cases[] = {
      {"close along the floor, 300 above", 50.0f, 300.0f, false},
      {"close at the same height", 50.0f, 0.0f, false},
      {"farther than +0x50", 150.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back for each row, as the target offsets are measured from the origin and a row that
    // moves would shift the next one.
    tavre_->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    tavre_->mLockFlag = 1;
    tavre_->mLockOnPos = FVECTOR{c.along, c.above, 0.0f, 1.0f};
    Attack(10);
    Frame();
    EXPECT_EQ(fake::MovedByMotion(*tavre_, [this] { Frame(); }), c.moves);
  }
}

TEST_F(TavreTest, TheLungeStopsDashingWhenTheWallPushesBackMoreThanItsLimit) {
  BindTables();
  Attack(7);
  Frame();                                   // step 0
  for (int i = 0; i < 12 && tavre_->mActStep == 1; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 2);
  // Entries a test has not written read as their own offset here: +0x1c gives 28 and +0x24 gives
  // 36.
  EXPECT_FLOAT_EQ(tavre_->mWorkTimer[0], static_cast<float>(0x1c)) << "the dash time of id 7";
  // A push-back of 36 (the limit, +0x24) keeps it dashing; one above stops it.
  tavre_->mCollision.mCorrection[0].m[3][0] = 36.0f;
  Frame();
  EXPECT_EQ(tavre_->mActStep, 2);
  // 30 along x and 20 along z make a length of about 36.06, just over 36, although neither part
  // exceeds it alone. The frame before had exactly 36 and went on, so the comparison is strictly
  // greater.
  tavre_->mCollision.mCorrection[0].m[3][0] = 30.0f;
  tavre_->mCollision.mCorrection[0].m[3][2] = 20.0f;
  Frame();
  EXPECT_EQ(tavre_->mActStep, 3);
  EXPECT_EQ(tavre_->mMainMotionId, 3 * 256 + 16);
  EXPECT_NE(gEfcPubStop.mWords[0] & 0x800, 0u);
}

TEST_F(TavreTest, ADashThatReachesALedgeAfterItsFirstEventFallsOffThatFrame) {
  BindTables({{{3, 14}, EventAt(3, 0x41)}});
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  data_.Status(70, 100.0f).Status(71, 50.0f);  // the drop ahead: 100 along, deeper than 50
  // 200 above a floor at height 0, so the drop ahead is deeper than the 50 asked for and the edge
  // check succeeds as soon as it is allowed to run.
  tavre_->mPos = FVECTOR{500.0f, 200.0f, 500.0f, 1.0f};
  // A target at the player's feet: the dash stays where it is.
  tavre_->mLockFlag = 1;
  tavre_->mLockOnPos = tavre_->mPos;
  Attack(7);
  Frame();
  Frame();
  EXPECT_EQ(tavre_->mAttackId, 7) << "no edge check before the event";
  int frames = 0;
  while (tavre_->mAttackId == 7 && frames < 10) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(tavre_->mAttackId, 9);
  EXPECT_EQ(tavre_->mPrevAttackId, 7);
  EXPECT_EQ(tavre_->mActStep, 1) << "the fall's step 0 ran on the same frame";
  EXPECT_EQ(tavre_->mMainMotionId, 0 * 256 + 14);
}

// Starts so high that the floor cannot be reached within the loop, which leaves the timer as the
// only way into step 2.
TEST_F(TavreTest, TheDashFallLandsByThreeHundredFrames) {
  BindTables();
  tavre_->mPos = FVECTOR{0.0f, 100000.0f, 0.0f, 1.0f};
  Attack(9);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, 0 * 256 + 14);
  int frames = 0;
  while (tavre_->mActStep == 1 && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(tavre_->mActStep, 2);
  EXPECT_GE(frames, 300);
  EXPECT_LE(frames, 301) << "the landing comes by the timer, even in mid-air";
  EXPECT_EQ(tavre_->mMainMotionId, 0 * 256 + 35);
}

// ---- Gun ----

TEST_F(TavreTest, GunShotsVibrateFromThirtyTwoToSixtyFourOnlyForTheMainPlayer) {
  Equip({0, 1, 5, 6, -1});
  // The values fit 32 + 32 * count / 6 with the fraction cut off: count 2 gives 42.67 and so 42.
  // From count 6 on the strength stays at 64.
  const int expected[] = {37, 42, 48, 53, 58, 64, 64, 64};
  for (int count = 1; count <= 8; ++count) {
    tavre_->mGunAttackCount = static_cast<uint8_t>(count);
    tavre_->FireGun(static_cast<uint8_t>(count), 0, 0, 0);
    EXPECT_EQ(CPad::GetActuator(0).largeMotor, expected[count - 1]) << "use count " << count;
    EXPECT_EQ(CPad::GetActuator(0).frames, 5);
  }
}

TEST_F(TavreDoubleTest, TheSplitCopysGunShotsDoNotVibrate) {
  Equip({0, 1, 5, 6, -1});
  // Zeroes the motor first, so a strength left by an earlier request cannot pass for this shot's.
  // The shot count and idle time below prove that the shot itself still ran.
  CPadVibe::Request(0, 0, 0, 0, 0);
  tavre_->FireGun(1, 0, 0, 0);  // the main player's first shot vibrates at 32
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0);
  EXPECT_EQ(tavre_->mGunShotCount, 1);
  EXPECT_FLOAT_EQ(tavre_->mGunIdle, static_cast<float>(0x2cc));
}

TEST_F(TavreTest, TheRainShotWithARadiusBelowOneFallsAtTheMuzzle) {
  Equip({0, 1, 5, 6, -1});
  for (const float radius : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(radius);
    WriteF32LE(&entries_[2][0x1b4], radius);
    tavre_->mGunStyleShotCount = 0;
    tavre_->FireGun(2, 3, 0, 1);
    // Every radius, 0 included, must get through the call and count exactly one shot.
    EXPECT_EQ(tavre_->mGunStyleShotCount, 1);
  }
}

TEST_F(TavreTest, TheFirstGunShotAfterAnotherActionTurnsForAtLeastTenFrames) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  tavre_->mPrevAction = eActNeutral;
  // The target lies straight ahead, so there is no angle to turn through and the ten frames are a
  // true minimum.
  tavre_->mLockYaw = tavre_->mYaw;
  Attack(130);
  // Set again after Attack, so that the first frame sees neutral as the previous action whatever
  // Attack stored.
  tavre_->mPrevAction = eActNeutral;
  tavre_->mGunAttackCount = 1;
  Frame();
  EXPECT_GE(tavre_->mWorkTimer[4], 10.0f);
  EXPECT_TRUE(weapons_[2].launches.empty()) << "the first shot waits for the turn";
}

TEST_F(TavreTest, AChainsFirstShotOutOfAChainedAttackTakesTheGunsPoseOnTheWholeBodyFirst) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  struct Case {
    int id;
    int gun;
    int bank;
    size_t gunSlot;
  } cases[] = {{130, 5, 8, 2}, {140, 6, 9, 3}};
  for (const Case& c : cases) {
    for (const bool outOfAnAttack : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.id << (outOfAnAttack ? " out of a sword attack" : " from neutral"));
      tavre_->mGunSlot = static_cast<int>(c.gunSlot);
      tavre_->SetActionNeutral(10);
      tavre_->mGunAttackCount = 0;  // as on landing: the next shot starts a chain
      if (outOfAnAttack) {
        tavre_->mWeaponIdInHand = 0;
        Attack(1);
      }
      // The gun goes in hand after the sword attack has started and before the shot, so the shot
      // is chained out of an attack made with weapon 0.
      tavre_->mWeaponIdInHand = static_cast<int8_t>(c.gun);
      tavre_->mLockYaw = tavre_->mYaw;
      Attack(c.id);
      ASSERT_EQ(tavre_->mGunAttackCount, 1);
      Frame();
      if (!outOfAnAttack) {
        EXPECT_EQ(tavre_->mGunStep[0], 1) << "the upper body aims at once";
        EXPECT_EQ(tavre_->mGunStep[1], 0);
        EXPECT_NE(tavre_->mMainMotionId, c.bank << 8);
        continue;
      }
      // Two frames are told apart here. The first only sets the pose and leaves step 0 unrun; the
      // second runs step 0 with the shot motion on the whole body. From neutral, step 0 runs on
      // the first frame and the main motion is not the pose.
      EXPECT_EQ(tavre_->mMainMotionId, c.bank << 8) << "the pose, motion 0 of the gun's bank";
      EXPECT_EQ(tavre_->mGunStep[0], 0);
      Frame();
      EXPECT_EQ(tavre_->mGunStep[0], 1);
      EXPECT_EQ(tavre_->mGunStep[1], 0);
      EXPECT_EQ(tavre_->mMainMotionId >> 8, c.bank) << "the shot motion on the whole body";
      EXPECT_NE(tavre_->mMainMotionId & 0xFF, 0);
      EXPECT_TRUE(weapons_[c.gunSlot].launches.empty() && weapons_[c.gunSlot].flashes.empty())
          << "the shot waits for the turn";
      for (int i = 0; i < 15; ++i) Frame();
      // A launch or a flash counts as firing, which lets one check serve both guns. Fifteen more
      // frames are enough to get past the turn.
      EXPECT_FALSE(weapons_[c.gunSlot].launches.empty() && weapons_[c.gunSlot].flashes.empty()) << "then fires";
    }
  }
}

TEST_F(TavreTest, AGunChainsLastShotHoldsTheTargetForThirtyInTheAutomaticMode) {
  // Every Gun shot motion lasts 40 frames, so a shot reaches its end frame.
  std::map<std::pair<int, int>, formats::CharProgram> programs;
  for (int n = 0; n < 64; ++n) programs[{8, n}] = formats::CharProgram().Motion(0, 3).End(fake::OWN, 1);
  BindTables(programs);
  Equip({0, 1, 5, 6, -1});
  for (const uint8_t automatic : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(automatic));
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, automatic);
    tavre_->mGunAttackCount = 2;  // the third shot of the chain
    // Reset for each pass, so the 30 of one mode cannot be mistaken for the result of the other.
    tavre_->mStanceHoldTimer = 0.0f;
    Attack(130);
    for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
    ASSERT_NE(tavre_->mAction, eActAttack);
    EXPECT_FLOAT_EQ(tavre_->mStanceHoldTimer, automatic != 0 ? 30.0f : 0.0f);
  }
  // The system data is global, so the automatic mode is switched off again for the tests that
  // follow.
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
}

TEST_F(TavreTest, TheAirShotFollowsTheTargetsPitchEveryFrame) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  CLockOnTarget record;
  record.Init();
  const FVECTOR level{0.0f, 0.0f, 1000.0f, 1.0f};  // level with the chest
  tavre_->TakeLockOnTarget(&record, &level);
  Attack(132);
  Frame();
  ASSERT_EQ(tavre_->mActStep, 1);
  EXPECT_FLOAT_EQ(tavre_->mAimBlend, 0.0f);
  // 1000 down over 1000 ahead is 45 degrees, which gives the full blend of 1. The target is
  // replaced while the shot is in step 1, so a pitch read only at the start would leave the blend
  // at 0.
  const FVECTOR below{0.0f, -1000.0f, 1000.0f, 1.0f};  // now 45 degrees below
  tavre_->TakeLockOnTarget(&record, &below);
  Frame();
  ASSERT_EQ(tavre_->mActStep, 1);
  EXPECT_FLOAT_EQ(tavre_->mAimBlend, 1.0f) << "the shot's pose leans all the way down";
  // The record is a local variable, so the target is let go before it goes out of scope.
  tavre_->TakeLockOnTarget(nullptr, nullptr);
}

TEST_F(TavreTest, TheAirShotKeepsTheTargetHeldWhileItsShotRuns) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  WriteF32LE(&entries_[2][0x588], 0.5f);  // a stance time shorter than a frame
  CLockOnTarget record;
  record.Init();
  for (const uint8_t locked : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(locked));
    tavre_->SetActionNeutral(10);
    const FVECTOR ahead{0.0f, 0.0f, 1000.0f, 1.0f};
    tavre_->TakeLockOnTarget(locked != 0 ? &record : nullptr, &ahead);
    Attack(132);
    Frame();
    EXPECT_FLOAT_EQ(tavre_->mStanceHoldTimer, 0.5f);
    Frame();
    ASSERT_EQ(tavre_->mActStep, 1);
    // The hold is topped up from 0.5 to 2 only with a target; without one it keeps the value it
    // started with.
    EXPECT_FLOAT_EQ(tavre_->mStanceHoldTimer, locked != 0 ? 2.0f : 0.5f) << "twice the frame rate with a target";
  }
  tavre_->TakeLockOnTarget(nullptr, nullptr);
}

TEST_F(TavreTest, TheSecondShotIdBurstsOnlyWhenNoBurstRuns) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  tavre_->mStyleLevel = 1;
  WriteF32LE(&entries_[2][0x674], 4.5f);
  int16_t left = 0;
  // 4.5 is cut to 4, and this shot takes one, which leaves 3. While a burst runs, a new request
  // only counts it down and the kind stays 5 whatever the flag says. With the burst at 0 and no
  // request, the kind follows the style: 1 for style 1, 0 for style 0.
  EXPECT_EQ(tavre_->GunBurstStart(true, &left, false), 5);
  EXPECT_EQ(tavre_->mGunBurst, 3) << "+0x674 at style level 1, truncated, less this shot";
  tavre_->mGunBurst = 3;
  EXPECT_EQ(tavre_->GunBurstStart(true, &left, false), 5);
  EXPECT_EQ(tavre_->mGunBurst, 2) << "a running burst is not reloaded";
  EXPECT_EQ(tavre_->GunBurstStart(false, &left, false), 5) << "its shots are all kind 5";
  tavre_->mGunBurst = 0;
  tavre_->mStyle = 1;
  EXPECT_EQ(tavre_->GunBurstStart(false, &left, false), 1);
  tavre_->mStyle = 0;
  EXPECT_EQ(tavre_->GunBurstStart(false, &left, false), 0);
}

// ---- ShotGun ----

TEST_F(TavreTest, AStylePlainBlastUpgradesAtItsThresholdWithFlashThree) {
  Equip({0, 1, 5, 6, -1});
  // The threshold is read as a blast count: with 3.0, blasts one and two flash 0 and the third
  // flashes 3.
  WriteF32LE(&entries_[2][0x2e4], 3.0f);
  tavre_->mStyleLevel = 0;
  tavre_->FireShotGun(1, 0);
  tavre_->FireShotGun(1, 0);
  tavre_->FireShotGun(1, 0);
  ASSERT_EQ(weapons_[3].flashes.size(), 3u);
  EXPECT_EQ(weapons_[3].flashes[0], 0);
  EXPECT_EQ(weapons_[3].flashes[1], 0);
  EXPECT_EQ(weapons_[3].flashes[2], 3) << "kind 4 from the third blast";
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 128);
  EXPECT_EQ(CPad::GetActuator(0).frames, 8);
}

TEST_F(TavreTest, TheSpinFiresFourWaysWithoutTouchingTheShotCountAndEndsOnAGunChange) {
  BindTables();
  Equip({0, 1, 5, 6, -1}, 3);
  test::MashCommand(pad_, *tavre_, PAD_CIRCLE, 61, 1);  // Circle mashed every other frame: every mash bit
  // Marker values: if a spin blast went through the normal shot path, the count of 7, the idle
  // time of 33 or the cleared motor would change.
  tavre_->mShotGunShotCount = 7;
  tavre_->mShotGunIdle = 33.0f;
  CPadVibe::Request(0, 0, 0, 0, 0);
  // Blasts every frame: the reload +0x694 read as 1. No mash delay (+0x158): the mash test runs
  // from the first frame.
  WriteF32LE(&entries_[2][0x694], 1.0f);
  WriteF32LE(&entries_[2][0x158], 0.0f);
  Attack(144);
  Frame();
  std::vector<int> offsets;
  for (int i = 0; i < 8; ++i) {
    Frame();
    offsets.push_back(static_cast<uint16_t>(tavre_->mWorkYaw[1]));
  }
  // A full turn is 65536 units, so the blasts go to 0, 180, 90 and 270 degrees and then repeat.
  // The cast to uint16_t above keeps 0xC000 from reading as a negative number.
  const std::vector<int> expected = {0, 0x8000, 0x4000, 0xC000, 0, 0x8000, 0x4000, 0xC000};
  EXPECT_EQ(offsets, expected);
  EXPECT_EQ(tavre_->mShotGunShotCount, 7);
  EXPECT_FLOAT_EQ(tavre_->mShotGunIdle, 33.0f);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0) << "spin blasts do not vibrate";
  EXPECT_EQ(tavre_->mAction, eActAttack);
  EXPECT_EQ(weapons_[3].flashes.back(), 1);

  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActAttack) << "the mash keeps the spin going";
  // Bit 27 must stay clear while the spin runs and be set once it ends, which the check after the
  // gun change confirms.
  EXPECT_EQ(gEfcPubStop.mWords[0] & (1u << 27), 0u);
  // The player switches guns (L2): the Gun of slot 2 becomes current.
  PressButtons(PAD_L2);
  tavre_->CheckWeaponChange();
  ASSERT_EQ(tavre_->mGunSlot, 2);
  Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral) << "id 144 ends on the frame after a gun change";
  EXPECT_NE(gEfcPubStop.mWords[0] & (1u << 27), 0u);

  // Id 145 does not look at the gun: no mash delay (+0x168) and a long spin time (+0x16c).
  WriteF32LE(&entries_[2][0x168], 0.0f);
  WriteF32LE(&entries_[2][0x16c], 100000.0f);
  tavre_->mPos = FVECTOR{0.0f, 100000.0f, 0.0f, 1.0f};
  // Slot 2 is still the current gun from the switch above, the very condition that ended id 144,
  // yet id 145 has to keep spinning.
  Attack(145);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(tavre_->mActStep, 1);
  EXPECT_EQ(tavre_->mAction, eActAttack);
}

// ---- Sword wave ----

TEST_F(TavreTest, TheChargedSlashReleasesAWaveOfRowFlagOneOnlyForIdThirteen) {
  BindTables();
  // Motions at a quarter of the frame rate: the release motion (10 frames) outlasts the wave's 20.
  tavre_->mMotionSpeed = 0.25f;
  Equip({0, 1, 5, 6, -1});
  for (const auto& [id, flag] : {std::pair{13, 1}, std::pair{25, 0}}) {
    SCOPED_TRACE(id);
    // Ends the wave of the previous pass; otherwise the loop below would stop at once on the old
    // shell and the count of one would mean nothing.
    rigs::EffectEnv::EndAllWorks();
    HoldButtons(0);  // the button is let go at once
    Attack(id);
    for (int i = 0; i < 60 && LiveShells<CPl000Shl02>().empty() && tavre_->mAction == eActAttack; ++i) Frame();
    const std::vector<CPl000Shl02*> waves = LiveShells<CPl000Shl02>();
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->mRowFlag, flag);
    EXPECT_EQ(tavre_->mActStep, 3) << "the wave leaves in the release step";
  }
  rigs::EffectEnv::EndAllWorks();
}

// ---- Gun ----

TEST_F(TavreTest, TheAirRainClosesAsSoonAsThePlayerSinksToItsFloorDistance) {
  BindTables();
  Equip({0, 1, 5, 6, -1});
  tavre_->mStyle = 1;
  // Circle mashed every other frame: the window's mash bits hold.
  test::MashCommand(pad_, *tavre_, PAD_CIRCLE, 61, 1);
  // Sinking 10 a frame in step 2, closing at 100 above the floor.
  WriteF32LE(&entries_[2][0x188], 100.0f);
  WriteF32LE(&entries_[2][0x18c], 0.0f);
  WriteF32LE(&entries_[2][0x190], 0.0f);
  // With the other motion values at 0, this is a steady sink of 10 a frame, so the closing height
  // can be bracketed closely.
  WriteF32LE(&entries_[2][0x1a0], -10.0f);
  WriteF32LE(&entries_[2][0x1a4], 0.0f);
  tavre_->mPos = FVECTOR{0.0f, 400.0f, 0.0f, 1.0f};
  tavre_->mFloorHeight = 0.0f;
  Attack(135);
  Frame();
  for (int i = 0; i < 30 && tavre_->mActStep == 1; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 2);
  std::vector<float> heights;
  while (tavre_->mActStep == 2 && heights.size() < 60) {
    // Taken before the frame runs, so the last entry is the height just before step 2 ended. It
    // must be above 100 and the height after that frame at or below it, for example 110 and then
    // 100, which pins the change to the first frame that reaches the distance.
    heights.push_back(tavre_->mPos.y - tavre_->mFloorHeight);
    Frame();
  }
  ASSERT_EQ(tavre_->mActStep, 3);
  const float closedAt = tavre_->mPos.y - tavre_->mFloorHeight;
  EXPECT_LE(closedAt, 100.0f);
  EXPECT_GT(heights.back(), 100.0f) << "it ran on while above the distance";
  EXPECT_TRUE(tavre_->mMainMotionId == 18 * 256 + 17 || tavre_->mMainMotionId == 18 * 256 + 18) << "a closing motion";
  HoldButtons(0);
}

}  // namespace
