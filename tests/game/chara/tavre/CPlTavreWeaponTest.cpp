/*
 * Checks the per-frame weapon upkeep in UpdateWeaponState() (thrown weapons, charges, idle timers,
 * the orb volley, Laser locks) and, separately, Taunt(). The weapon tests set the player's fields
 * directly or build up a button hold through his command step, then call the update and read the
 * fields back. Effects are judged by the request bits in gEfcPubRemoval and gEfcPubStop. The
 * removal words, the orb flags and the locks outlive a test, so the shared fixture clears them.
 */
#include <gtest/gtest.h>

#include <deque>

#include "game/chara/shell/CPl000Shl0e.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CView.h"
#include "game/core/CAppli.h"
#include "rigs/FakeRoom.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AppViewCamera.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestEnemy.h"

namespace fake {
namespace {

// Weapon ids, given to Equip() in slot order: the Sword goes to slot 0, the gun to slot 2 and a
// second gun to slot 3. The tests index mWeaponState and mWeaponLevel by those slots.
constexpr int kSword = 0;
constexpr int kGun = 5;
constexpr int kShotGun = 6;
constexpr int kLaser = 7;

class TavreWeaponTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    gEfcPubRemoval.Clear();
    CPl000Shl0e::ResetFlags();
    tavre_->mAction = eActNeutral;
  }
  void TearDown() override {
    gEfcPubRemoval.Clear();
    CPl000Shl0e::ResetFlags();
    CLockOnTarget::ClearMultiLock(PL_MAIN);
    TavreTest::TearDown();
  }
  // `button` pressed and held `frames` frames through his command step: its press-and-charge
  // record counts them (and is charged from 90).
  void Charge(uint16_t button, int frames) { test::ChargeCommand(pad_, *tavre_, button, frames); }
  // `button` held on until its charge record `record` is charged.
  void ChargeFully(uint16_t button, int record) {
    // The limit of 200 frames stops the loop if the record does not charge. A failed ASSERT
    // returns from this helper, not from the calling test.
    for (int i = 0; i < 200 && !tavre_->IsCommandOn(record); ++i) test::CommandFrame(pad_, *tavre_, button);
    ASSERT_TRUE(tavre_->IsCommandOn(record));
  }
  void PressStyle(bool on) { on ? PressButtons(PAD_CIRCLE) : HoldButtons(0); }
};

// Each update takes 1 off the timer: 2.5, 1.5, 0.5, then -0.5, which is stored as 0 and puts slot
// 0 back to state 0. Slot 2 leaves state 3 on the first update after the attribute is cleared.
TEST_F(TavreWeaponTest, AThrownWeaponComesBackWhenItsTimerRunsOutAndStateThreeWaitsForTheAttribute) {
  Equip({kSword, -1, kGun});
  tavre_->mWeaponState[0] = 1;
  tavre_->mWeaponTimer[0] = 2.5f;
  tavre_->mWeaponState[2] = 3;
  tavre_->SetActionAttr(0x10000);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mWeaponState[0], 1);
  EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], 1.5f);
  EXPECT_EQ(tavre_->mWeaponState[2], 3) << "back from a throw while attribute 0x10000 holds";
  tavre_->ClearActionAttr(0x10000);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mWeaponState[2], 0);
  EXPECT_EQ(tavre_->mWeaponState[0], 1);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mWeaponState[0], 0) << "the timer reached 0 or less: back in hand";
  EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], 0.0f);
}

// With a recall wait of 2.0 the first update leaves state 1 and the second moves it to 2 with a
// new timer of 1200. From neutral that same update starts attack 23 and saves 15 as the previous
// attack; from an attack or a run it requests the recall sound instead.
TEST_F(TavreWeaponTest, TheRecallTurnsTheSwordBackAndCatchesItOnlyFromNeutral) {
  struct Case {
    int action;
    bool catches;
  } cases[] = {{eActNeutral, true}, {eActAttack, false}, {eActRun, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Equip({kSword, -1, kGun});
    tavre_->mStyle = 0;
    tavre_->mMode = 0;
    tavre_->mAction = c.action;
    tavre_->mAttackId = 15;
    tavre_->mWeaponState[0] = 1;
    tavre_->mWeaponTimer[0] = 500.0f;
    tavre_->mRecallWait = 2.0f;
    tavre_->mRecallSeRequest = 0;
    PressStyle(true);
    tavre_->UpdateWeaponState();
    EXPECT_EQ(tavre_->mWeaponState[0], 1) << "the recall wait had not run out before the test";
    tavre_->UpdateWeaponState();
    EXPECT_EQ(tavre_->mWeaponState[0], 2);
    EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], 1200.0f);
    if (c.catches) {
      EXPECT_EQ(tavre_->mAttackId, 23);
      EXPECT_EQ(tavre_->mPrevAttackId, 15);
      EXPECT_EQ(tavre_->mAction, eActAttack);
      EXPECT_EQ(tavre_->mRecallSeRequest, 0);
    } else {
      EXPECT_EQ(tavre_->mAttackId, 15) << "no catch attack outside neutral";
      EXPECT_EQ(tavre_->mAction, c.action);
      EXPECT_EQ(tavre_->mRecallSeRequest, 1);
      PressStyle(false);
      tavre_->UpdateWeaponState();
      EXPECT_EQ(tavre_->mRecallSeRequest, 0) << "the recall sound plays on the next frame";
    }
  }
  // Used by an event or item this frame, or in another style: no recall.
  for (int variant = 0; variant < 2; ++variant) {
    Equip({kSword, -1, kGun});
    tavre_->mAction = eActNeutral;
    tavre_->mWeaponState[0] = 1;
    tavre_->mWeaponTimer[0] = 500.0f;
    // One blocker per variant: variant 0 has a recall style but mInteractUsed set, variant 1 has
    // mInteractUsed clear but style 2.
    tavre_->mStyle = variant == 0 ? 0 : 2;
    tavre_->mInteractUsed = variant == 0 ? 1 : 0;
    PressStyle(true);
    tavre_->UpdateWeaponState();
    EXPECT_EQ(tavre_->mWeaponState[0], 1) << variant;
  }
}

TEST_F(TavreWeaponTest, TheSwordChargeRaisesItsStopBitsOnEveryIdleFrameAndEndsOnAnActionChange) {
  Equip({kSword, -1, kGun});
  tavre_->mAbility[0] = 0x2000;
  for (int frame = 0; frame < 3; ++frame) {
    // Cleared inside the loop, so each pass proves that the bits are raised anew and not left over
    // from the frame before.
    gEfcPubRemoval.Clear();
    tavre_->UpdateWeaponState();
    EXPECT_EQ(gEfcPubRemoval.mWords[0], 0x180000u) << frame;
  }
  // Triangle held more than 50 frames with the Sword in use: stage 1, no stop request.
  gEfcPubRemoval.Clear();
  Charge(PAD_TRIANGLE, 51);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mSwordCharge, 1);
  EXPECT_EQ(gEfcPubRemoval.mWords[0], 0u);
  // Charged: stage 2 at once; released early (below 50 frames): stage 3; not attack 13: back to 0.
  ChargeFully(PAD_TRIANGLE, 4);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mSwordCharge, 2);
  // The new hold is too short to stay at stage 2. The attack id then decides: 13 gives stage 3,
  // and the next update with 0 ends the charge.
  Charge(PAD_TRIANGLE, 10);
  tavre_->mAttackId = 13;
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mSwordCharge, 3);
  tavre_->mAttackId = 0;
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mSwordCharge, 0);
  EXPECT_EQ(gEfcPubRemoval.mWords[0], 0x180000u);

  // The end on an action change: leaving attack 13, or entering an action with 0x1000000.
  tavre_->mSwordCharge = 2;
  gEfcPubRemoval.Clear();
  tavre_->mPrevAction = eActAttack;
  tavre_->mAttackId = 13;
  tavre_->mActionAttr = 0;
  tavre_->OnActionChange();
  EXPECT_EQ(tavre_->mSwordCharge, 0);
  EXPECT_EQ(gEfcPubRemoval.mWords[0], 0x180000u);
  tavre_->mSwordCharge = 2;
  // Attack 12 isolates the second rule: leaving it keeps stage 2, so the later drop to 0 comes
  // from attribute 0x1000000.
  tavre_->mAttackId = 12;
  tavre_->OnActionChange();
  EXPECT_EQ(tavre_->mSwordCharge, 2) << "another attack left keeps the charge";
  tavre_->mActionAttr = 0x1000000;
  tavre_->OnActionChange();
  EXPECT_EQ(tavre_->mSwordCharge, 0);
}

using TavreDoubleWeaponTest = OnDouble<TavreWeaponTest>;

// The main player's request is bits 19 and 20 of word 0 (0x180000); the copy's is bits 5 and 6 of
// word 3 (0x60). Word 0 has to stay 0, or the copy would raise the main player's request too.
TEST_F(TavreDoubleWeaponTest, TheSplitCopyRaisesTheChargeStopBitsInItsOwnWord) {
  Equip({kSword, -1, kGun});
  tavre_->mAbility[0] = 0x2000;
  tavre_->UpdateWeaponState();
  EXPECT_EQ(gEfcPubRemoval.mWords[0], 0u);
  EXPECT_EQ(gEfcPubRemoval.mWords[3], 0x60u);
}

// The style timer, 0.5, runs out on the first update. mGunIdle goes 1.5, 0.5, -0.5 and clears its
// three counters on the second. mShotGunIdle is held at 1.0 by the attack, then drops to 0 in one
// step once the action is neutral.
TEST_F(TavreWeaponTest, TheGunIdleTimersClearTheirCountersOnTheFrameTheyRunOut) {
  tavre_->mGunIdle = 1.5f;
  tavre_->mGunShotCount = 4;
  tavre_->mGunBurst = 2;
  tavre_->mGunStale = 1;
  tavre_->mShotGunIdle = 1.0f;
  tavre_->mShotGunShotCount = 3;
  tavre_->mGunStyleIdle = 0.5f;
  tavre_->mGunStyleShotCount = 5;
  tavre_->mAction = eActAttack;
  // 141 does not fit a signed byte, so the cast stores 141 - 256 = -115.
  tavre_->mAttackId = static_cast<int8_t>(141);  // a ShotGun attack holds its timer
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mGunShotCount, 4);
  EXPECT_EQ(tavre_->mGunStyleShotCount, 0);
  EXPECT_EQ(tavre_->mShotGunShotCount, 3);
  EXPECT_FLOAT_EQ(tavre_->mShotGunIdle, 1.0f);
  tavre_->mAction = eActNeutral;
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mGunShotCount, 0);
  EXPECT_EQ(tavre_->mGunBurst, 0);
  EXPECT_EQ(tavre_->mGunStale, 0);
  EXPECT_EQ(tavre_->mShotGunShotCount, 0);
}

// 21 held frames reach stage 1 and a charged record 7 gives stage 2, but a new hold of 19 frames
// is too short and drops the charge to 0. Stop bits 0x6000000 belong to stage 1, 0x1e00000 to the
// end.
TEST_F(TavreWeaponTest, TheStyleOneGunChargeRunsItsStagesAndStopsWhenTheHoldEnds) {
  Equip({kSword, -1, kGun, kShotGun});
  tavre_->mStyle = 1;
  Charge(PAD_SQUARE, 21);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mGunCharge, 1);
  EXPECT_EQ(tavre_->mShotGunCharge, 0) << "only the current gun charges";
  EXPECT_EQ(gEfcPubStop.mWords[0] & 0x6000000u, 0x6000000u);
  EXPECT_EQ(gEfcPubStop.mWords[0] & 0x1e00000u, 0u);
  ChargeFully(PAD_SQUARE, 7);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mGunCharge, 2);
  Charge(PAD_SQUARE, 19);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mGunCharge, 0);
  EXPECT_EQ(gEfcPubStop.mWords[0] & 0x1e00000u, 0x1e00000u);
}

// SetUp() leaves the player in neutral, outside the volley attacks, so a single update is enough
// to release the orbs.
TEST_F(TavreWeaponTest, AnUnfinishedOrbVolleyFiresEveryOrbOutsideTheVolleyAttacks) {
  tavre_->mOrbState = 3;
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mOrbState, 0);
  for (int order = 0; order < PL000_ORB_ORDERS; ++order) {
    EXPECT_TRUE(CPl000Shl0e::IsFlagRaised(PL_MAIN, order)) << order;
    EXPECT_FALSE(CPl000Shl0e::IsFlagRaised(1, order)) << "only this player's row";
  }
}

// Players 0 and 1 and orders 0 to 9 are valid: player 2, order 10 and player -1 are refused with
// one report each, while (1, 9), the last corner, works. No fixture is used here, so the test
// resets the static flags itself.
TEST(Pl000OrbFlagTest, OutOfRangePlayersAndOrdersAreReportedAndChangeNothing) {
  CPl000Shl0e::ResetFlags();
  AssertRecorder asserts;
  CPl000Shl0e::SetAllFlags(2, 1);
  CPl000Shl0e::SetFlag(0, 10, 1);
  CPl000Shl0e::SetFlag(-1, 0, 1);
  EXPECT_EQ(asserts.Count(), 3u);
  for (int player = 0; player < PL000_ORB_PLAYERS; ++player) {
    for (int order = 0; order < PL000_ORB_ORDERS; ++order) EXPECT_FALSE(CPl000Shl0e::IsFlagRaised(player, order));
  }
  EXPECT_FALSE(CPl000Shl0e::IsFlagRaised(0, 10));
  CPl000Shl0e::SetFlag(1, 9, 1);
  EXPECT_TRUE(CPl000Shl0e::IsFlagRaised(1, 9));
  CPl000Shl0e::ResetFlags();
  EXPECT_FALSE(CPl000Shl0e::IsFlagRaised(1, 9));
}

// ---- Laser multi-lock ----

class TavreLaserTest : public TavreWeaponTest {
 protected:
  void SetUp() override {
    TavreWeaponTest::SetUp();
    camera_.Start(FVECTOR{0.0f, 0.0f, -1000.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
    // Twelve enemies, at z 100 to 650, outnumber the largest allowance tested, 10, so the rules
    // limit the locks and not a lack of targets.
    for (int i = 0; i < 12; ++i) enemies_.emplace_back(0.0f, 0.0f, 100.0f + 50.0f * static_cast<float>(i));
    Equip({kSword, -1, kLaser});
    SetInterval(0x164, 10.0f);
    SetInterval(0x168, 10.0f);
  }
  void TearDown() override {
    camera_.End();
    TavreWeaponTest::TearDown();
  }
  void SetInterval(uint32_t offset, float value) { WriteF32LE(&entries_[0][offset], value); }
  // One frame at a hold time of command record 9 (Square; 10, Circle, in style 1), made by his
  // command step: the button held on until the record's time reaches `hold`. A hold that does not
  // grow is the button let go (the record completes, keeping its time), and a hold of 0 after that
  // a frame with nothing held.
  int Step(float hold) {
    // BeginFrame() comes first and the enemies register after it, so they are known before
    // UpdateWeaponState() looks for targets.
    CLockOnTarget::BeginFrame(tavre_->mPlayerNo);
    for (rigs::LockOnEnemy& enemy : enemies_) enemy.Register();
    const bool style1 = tavre_->mStyle == 1;
    const uint16_t button = style1 ? PAD_CIRCLE : PAD_SQUARE;
    const float time = tavre_->GetCommandTime(style1 ? 10 : 9);
    if (hold > time) {
      // The command step runs once per frame of hold but UpdateWeaponState() once per call.
      // Step(15) after Step(10) is five command frames, seen by the lock code as one jump from 10
      // to 15.
      for (float at = time; at < hold; at += 1.0f) test::CommandFrame(pad_, *tavre_, button);
    } else {
      test::CommandFrame(pad_, *tavre_, 0);
    }
    tavre_->UpdateWeaponState();
    return CLockOnTarget::CountMultiLock(tavre_->mPlayerNo);
  }

  test::AppViewCamera camera_;
  // A deque does not move its elements when it grows at the end, so pointers to registered enemies
  // stay valid.
  std::deque<rigs::LockOnEnemy> enemies_;
};

TEST_F(TavreLaserTest, ALockIsTakenEachTimeTheHoldCrossesTheNextIntervalStep) {
  EXPECT_EQ(Step(9.0f), 1) << "the first lock on the first positive hold";
  EXPECT_EQ(tavre_->mLockStage, 1);
  EXPECT_EQ(Step(10.0f), 2) << "9 to 10 reaches the threshold 10";
  EXPECT_EQ(Step(15.0f), 2) << "10 to 15 stays below the next threshold, 20";
  EXPECT_EQ(Step(20.0f), 3);
  EXPECT_FLOAT_EQ(tavre_->mLockCharge, 20.0f);
  // The hold did not grow: the locks end on the next frame.
  EXPECT_EQ(Step(20.0f), 3);
  // Without a Laser attack, stage 2 lasts one update: the locks still count when the release is
  // noticed and are dropped on the next step.
  EXPECT_EQ(tavre_->mLockStage, 2);
  EXPECT_EQ(gEfcPubStop.mWords[0] & 0x40000000u, 0x40000000u);
  EXPECT_EQ(Step(0.0f), 0);
  EXPECT_EQ(tavre_->mLockStage, 0);
}

// The allowance is a base plus the Laser's level. The base is 3, 5 or 8 for levels 0 to 2 of style
// 1, and 3 in style 0 even at level 2, so the last case gives 8 + 2 = 10.
TEST_F(TavreLaserTest, TheAllowedLocksFollowTheStyleLevelAndTheLaserLevel) {
  struct Case {
    int style;
    int styleLevel;
    int laserLevel;
    int allowed;
  } cases[] = {{0, 0, 0, 3}, {0, 2, 0, 3}, {1, 0, 0, 3}, {1, 1, 0, 5}, {1, 2, 0, 8},
               {0, 0, 1, 4}, {0, 0, 2, 5}, {1, 2, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.styleLevel << " " << c.laserLevel);
    CLockOnTarget::ClearMultiLock(PL_MAIN);
    tavre_->mLockStage = 0;
    tavre_->mStyle = c.style;
    tavre_->mStyleLevel = c.styleLevel;
    tavre_->mWeaponLevel[2] = c.laserLevel;
    int locks = 0;
    // Holds of 1, 11, 21 up to 191 make 20 steps, each with a chance of one lock, which is more
    // than the largest allowance.
    for (int hold = 1; hold <= 200; hold += 10) locks = Step(static_cast<float>(hold));
    EXPECT_EQ(locks, c.allowed);
    EXPECT_EQ(tavre_->mLockFullShown, 1);
    // Two steps are needed: the first lets the button go, the second drops the locks, so the next
    // case starts a new hold.
    Step(0.0f);
    Step(0.0f);
  }
}

// Two equal holds bring the locks to stage 2, where the next step would end them. Attack 150 keeps
// them and 156 does not, though mAction is eActAttack for both: the id decides.
TEST_F(TavreLaserTest, LocksStayWhileALaserAttackRunsAndEndWithIt) {
  Step(5.0f);
  Step(5.0f);
  ASSERT_EQ(tavre_->mLockStage, 2);
  tavre_->mAction = eActAttack;
  tavre_->mAttackId = static_cast<int8_t>(150);
  EXPECT_EQ(Step(0.0f), 1) << "kept for the Laser attack";
  tavre_->mAttackId = static_cast<int8_t>(156);
  EXPECT_EQ(Step(0.0f), 0);
}

using TavreDoubleLaserTest = OnDouble<TavreLaserTest>;

TEST_F(TavreDoubleLaserTest, TheSplitCopyNeverLocks) {
  gEfcPubStop.Clear();
  EXPECT_EQ(Step(30.0f), 0) << "a hold that locks for the main player";
  EXPECT_EQ(tavre_->mLockStage, 0);
  // Each word is checked because the copy's requests can go to a word other than 0, as its charge
  // stop bits do.
  for (uint32_t word : gEfcPubStop.mWords) EXPECT_EQ(word & 0x40000000u, 0u);
}

// With the usual interval of 10 the hold of 50 would already have taken a second lock.
TEST_F(TavreLaserTest, AnIntervalOfZeroTakesNoNewLocksAndIsReported) {
  SetInterval(0x164, 0.0f);
  AssertRecorder asserts;
  EXPECT_EQ(Step(5.0f), 1) << "the first lock needs no interval";
  EXPECT_EQ(Step(50.0f), 1);
  EXPECT_EQ(Step(100.0f), 1);
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
}

// ---- Taunt ----

class TavreTauntTest : public TavreWeaponTest {
 protected:
  // At step 0 Taunt() picks and starts the motion from the rank, so the rank is set before the
  // call. The test has to bind the tables first.
  void Start(int rank) {
    tavre_->mStylishCount.mRank = rank;
    tavre_->mAction = eActCharacter;
    tavre_->mActStep = 0;
    tavre_->Taunt();
  }
};

// The motions are in bank 2: ranks 3 and 4 give 2 * 256 + 1 = 513, while rank 7 gives 515 and goes
// straight to step 2. Rank 8 falls back to motion 0 with one report.
TEST_F(TavreTauntTest, TheRankChoosesTheMotionAndAnUnknownRankIsReported) {
  BindTables();
  struct Case {
    int rank;
    int motion;
    int step;
  } cases[] = {{0, 0, 1}, {2, 0, 1}, {3, 1, 1}, {4, 1, 1}, {5, 2, 1}, {6, 2, 1}, {7, 3, 2}, {8, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    AssertRecorder asserts;
    Start(c.rank);
    EXPECT_EQ(tavre_->mMainMotionId, 2 * 256 + c.motion);
    EXPECT_EQ(tavre_->mWorkCount[0], c.motion);
    EXPECT_EQ(tavre_->mActStep, c.step);
    EXPECT_EQ(tavre_->mTurnSpeed, 3641);
    EXPECT_EQ(asserts.Count(), c.rank > 7 ? 1u : 0u);
  }
}

TEST_F(TavreTauntTest, TheRankedTauntsBlendInOverFiveFramesWhateverTheTableSays) {
  BindTables();  // the table's entries interpolate nothing of their own
  const CMotion& motion = *tavre_->mForm[0].GetMotionPlayer();
  for (int rank : {0, 3, 5}) {
    SCOPED_TRACE(rank);
    // The rank-7 taunt sets the weight to 1 first, so the 0 read afterwards comes from the ranked
    // taunt's own blend.
    Start(7);
    EXPECT_EQ(motion.mBlendWeight[0], 1.0f) << "the rank-7 taunt cuts straight in";
    Start(rank);
    EXPECT_EQ(motion.mBlendWeight[0], 0.0f);
    // Six steps of 1/6 lead from 0 to 1, which leaves five mixed frames in between.
    EXPECT_FLOAT_EQ(motion.mBlendRate[0], 1.0f / 6.0f) << "five blend frames";
  }
}

TEST_F(TavreTauntTest, TheRankSevenTauntReplaysItsTailUntilAnotherActionTakesOver) {
  BindTables();
  Start(7);
  bool replayed = false;
  for (int frame = 0; frame < 200; ++frame) {
    tavre_->Taunt();
    ASSERT_EQ(tavre_->mAction, eActCharacter) << frame;
    // Collected over the whole run, so the flag need not be set on the last frame.
    if (tavre_->mWorkFlag[2] != 0) replayed = true;
  }
  EXPECT_TRUE(replayed);
  EXPECT_EQ(tavre_->GetActionAttr() & 0x40A, 0x40Au);
  // A short taunt ends in neutral.
  Start(0);
  for (int frame = 0; frame < 30 && tavre_->mAction == eActCharacter; ++frame) tavre_->Taunt();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
}

// Flag 0 says that this taunt pays, flag 1 that the payment is still due. The event sits on frame
// 3 of motion 2/1, the one rank 3 picks, so 8 calls are enough to reach it, book the points and
// clear flag 1.
TEST_F(TavreTauntTest, ATauntNearAnEnemyBooksItsPointsOnceOnItsEvent) {
  BindTables({{{2, 1}, EventAt(3, 0x41)}});
  rigs::TestEnemy enemy;
  enemy.mPos = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};  // nearer than +0x94 (148)
  rigs::SetEnemies({&enemy});
  Start(3);
  EXPECT_EQ(tavre_->mWorkFlag[0], 1);
  EXPECT_EQ(tavre_->mWorkFlag[1], 1);
  const float before = tavre_->mStylishCount.mPoints;
  for (int frame = 0; frame < 8; ++frame) tavre_->Taunt();
  EXPECT_FALSE(tavre_->mStylishCount.IsFreshAction(318));
  EXPECT_GT(tavre_->mStylishCount.mPoints, before);
  EXPECT_EQ(tavre_->mWorkFlag[1], 0);
  // Fresh no more: the next taunt does not pay.
  Start(3);
  EXPECT_EQ(tavre_->mWorkFlag[0], 0);
  // The enemy is a local, so its address is taken off the list before the test returns.
  rigs::SetEnemies({});
}

// 149 is one unit past the reach of 148. Start() already settles both flags, so no event is bound
// and no further frames are run.
TEST_F(TavreTauntTest, ATauntWithTheEnemyBeyondTheReachDoesNotPay) {
  BindTables();
  rigs::TestEnemy enemy;
  enemy.mPos = FVECTOR{0.0f, 0.0f, 149.0f, 1.0f};
  rigs::SetEnemies({&enemy});
  Start(3);
  EXPECT_EQ(tavre_->mWorkFlag[0], 0);
  EXPECT_EQ(tavre_->mWorkFlag[1], 0);
  rigs::SetEnemies({});
}

}  // namespace
}  // namespace fake
