/*
 * Calls the player's action changers, counters, gauges and seize calls directly, without running
 * game frames, and checks the fields they leave behind. Most cases share one fixture: a room owns
 * the player, a data object supplies the tuning values, and global effect requests and work rates
 * are reset around each test. Within a test the steps build on one another, since the player keeps
 * its action, timers and gauges from one call to the next; moving a step changes what later
 * expectations start from. The split gauge case uses a separate room with a player that can split.
 */
#include <gtest/gtest.h>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayer.h"
#include "high/work/CWorkRate.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"

namespace {

class CPlayerActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The work rates and the effect request lists are globals that outlive a test. Without this
    // reset, a stop request raised by an earlier test would make an IsRaised check pass or fail
    // for the wrong reason.
    gWorkRate = CWorkRate();
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
    // The values are told apart by where they reappear: 2.4 is rounded to 2 in mAirCount4, 3 is
    // the cap of the air-shot counter, and 45 and 90 are the two recover timers.
    data_.Refills(1, 1, 1).Status(75, 2.4f).Status(177, 3.0f).Status(176, 90.0f).Status(91, 45.0f).Status(124, 600.0f);
    data_.Give(&player_);
    // The current vitality is mDamageResult.hp, and calc.hp is the maximum it regenerates to.
    // Starting at 100 of 1000 leaves room both to drain to 0 and to grow.
    player_.mDamageResult.hp = 100.0f;
    player_.mStatusBlock.calc.hp = 1000.0f;
  }
  void TearDown() override {
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
    gWorkRate = CWorkRate();  // the gauge test raises the global rates
  }

  // The room has to be declared before player_, because members are initialized in declaration
  // order and the reference is taken from room_.player.
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerActionTest, EveryActionTakesItsKindUpperStateAttributeAndFlags) {
  // {attribute, state flags} of actions 0..47.
  const uint32_t table[48][2] = {
      {0x100B, 0x1},      {0x1C1B, 0x1},      {0x1C19, 0x80001},     {0x1C19, 0x80001},  {0x1C19, 0x80001},
      {0x1001, 0x1},      {0xC08, 0x2},       {0xC08, 0x2},          {0x1C01, 0x1},      {0xC08, 0x2},
      {0x1C2B, 0x20001},  {0x1C2B, 0x1},      {0x1C29, 0xA0001},     {0x1C29, 0xA0001},  {0x1C0B, 0x80001},
      {0x3801, 0x20001},  {0x3801, 0x20001},  {0x400, 0},            {0x1001001, 0x1},   {0x1001801, 0x40001},
      {0x1001800, 0},     {0x1000000, 0},     {0x1001401, 0x1},      {0x1000400, 0x2},   {0x1000400, 0},
      {0x1000000, 0},     {0x1000000, 0},     {0x1000400, 0},        {0x1000400, 0},     {0x1000400, 0},
      {0x1000800, 0},     {0x800, 0x2},       {0x800, 0x2},          {0xC00, 0x2},       {0, 0x1},
      {0x400, 0x2},       {0x1, 0},           {0x400, 0x100002},     {0x400, 0x100002},  {0x400, 0x100002},
      {0, 0x100002},      {0x8, 0x2},         {0x2, 0x1},            {0x1000000, 0},     {0x81000000, 0},
      {0x81000000, 0x1},  {0x81000000, 0},    {0x81000000, 0},
  };
  for (int id = 0; id < 48; ++id) {
    // Both start values carry bit 0x40000 and differ in their low bits, so a row that keeps the
    // old flags can be told from one that writes its own.
    for (const uint32_t before : {0x40001u, 0x40002u}) {
      player_.mStateFlags = before;
      player_.SetAction(id);
      EXPECT_EQ(player_.mActionKind, id);
      const bool upper = id == 10 || id == 12 || id == 13 || id == 14 || id == 17;
      EXPECT_EQ(player_.mUpperState, upper ? id : 0) << id;
      EXPECT_EQ(player_.mActionAttr, table[id][0]) << id;
      // A row with flags 0 keeps the old flags except bit 0x40000: action 17 entered with 0x40002
      // ends with 0x2. A nonzero row replaces them whole, so action 0 ends with 0x1 from either
      // start. mPrevStateFlags still gets the old value with the bit in it.
      const uint32_t kept = before & ~0x40000u;
      EXPECT_EQ(player_.mStateFlags, table[id][1] != 0 ? table[id][1] : kept) << id << " " << before;
      EXPECT_EQ(player_.mPrevStateFlags, before);
    }
  }
  AssertRecorder asserts;
  // The ids end at 47, so 48 is the first one outside the table. It is reported twice, and mAction
  // reads 47, the last id the loop set.
  player_.SetAction(48);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(player_.mAction, 47);
}

TEST_F(CPlayerActionTest, AChangeOfActionStopsTheGuardEffectClearsItsWorkAndGoesOnWithTheChain) {
  player_.SetAction(eActGuard);
  EXPECT_FALSE(gEfcPubStop.IsRaised(31)) << "a guard keeps the charged-guard effect";
  player_.SetAction(eActGuardHit);
  EXPECT_FALSE(gEfcPubStop.IsRaised(31));
  player_.SetAction(eActNeutral);
  EXPECT_TRUE(gEfcPubStop.IsRaised(31));
  // The stop number depends on the player that asks: 31 for the ordinary one and 113 for the split
  // one, so changing one player's action does not have to end the other's effect.
  test::SplitPlayer split;
  ASSERT_NE(split.get(), nullptr);
  split.get()->SetAction(eActRun);
  EXPECT_TRUE(gEfcPubStop.IsRaised(113)) << "the split player's number";

  // The counter is set while the action is still neutral, so this also shows that entering the
  // roll keeps it, as does going from roll to roll.
  player_.mRollCount = 3;
  player_.SetAction(eActRoll);
  player_.SetAction(eActRoll);
  EXPECT_EQ(player_.mRollCount, 3) << "only leaving the roll clears its counter";
  player_.SetAction(eActNeutral);
  EXPECT_EQ(player_.mRollCount, 0);

  player_.mSlotState[4] = 1;
  player_.mStyleBonusTimer = 20.0f;
  player_.SetAction(eActRun);
  EXPECT_EQ(player_.mSlotState[4], 0);
  EXPECT_EQ(player_.mStyleBonusTimer, 20.0f);
  // The action is already eActRun, so setting the same action again still does the clean-up of a
  // change. Above, slot 4 in state 1 was cleared and the bonus timer kept its 20; here state 2
  // takes the timer to 0.
  player_.mSlotState[9] = 2;
  player_.SetAction(eActRun);
  EXPECT_EQ(player_.mStyleBonusTimer, 0.0f) << "a slot in state 2 ends the style bonus";

  // An attack raises the chained flag: the next change lets the style counter's actions decay.
  CStylishCount& style = player_.mStylishCount;
  // Order matters here: action 42 is still fresh right after the attack starts, because the
  // chained flag affects the change that follows. Only the move to neutral, made with the flag up,
  // ends its freshness.
  style.AddActionPoint(42, 0, 100.0f, 10.0f, 0.0f, 1.0f, 1.0f, true);
  player_.SetActionAttack(eActAttack, 0, 0);
  EXPECT_TRUE(style.IsFreshAction(42));
  EXPECT_TRUE(player_.mStateFlags & PL_STATE_CHAINED);
  player_.SetAction(eActNeutral);
  EXPECT_FALSE(style.IsFreshAction(42));
}

TEST_F(CPlayerActionTest, NeutralJumpsAndLandings) {
  player_.mTransformedFlag = 1;
  player_.mHoverRequest = 1;
  // Hovering needs both the transformed flag and the request. With the flag cleared below, the
  // same call gives the plain neutral action, moves the attack id 9 to mPrevAttackId and leaves no
  // hover request.
  player_.SetActionNeutral(4);
  EXPECT_EQ(player_.mAction, eActHoverIdle) << "hovering while transformed";
  player_.mTransformedFlag = 0;
  player_.mAttackId = 9;
  player_.SetActionNeutral(4);
  EXPECT_EQ(player_.mAction, eActNeutral);
  EXPECT_EQ(player_.mPrevAttackId, 9);
  EXPECT_EQ(player_.mAttackId, 0);
  EXPECT_EQ(player_.mActionTimer[0], 2.0f);
  EXPECT_EQ(player_.mActionTimer[1], 600.0f);
  EXPECT_EQ(player_.mHoverRequest, 0);

  // Type 7 keeps half the ground speed and turns to the target yaw; type 0 stands still.
  player_.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  player_.mYaw = 0;
  player_.mTargetYaw = 0x4000;
  player_.mGroundSpeed = 10.0f;
  // The jump makes its first step within the call. Speed 10 is halved to 5, and yaw 0x4000 is a
  // quarter turn, so the step goes along +x. The height gains the full vy of 5 before gravity -1
  // brings it to 4.
  player_.SetActionJump(7, 12, 5.0f, -1.0f);
  EXPECT_EQ(player_.mAction, eActAirborne);
  EXPECT_EQ(player_.mGroundSpeed, 5.0f);
  EXPECT_EQ(player_.mYaw, 0x4000);
  EXPECT_EQ(player_.mTargetYaw, 0x4000);
  EXPECT_EQ(player_.mActionTimer[0], 12.0f) << "the blend as a frame timer";
  EXPECT_FLOAT_EQ(player_.mPos.x, 5.0f) << "one step along the target yaw";
  EXPECT_FLOAT_EQ(player_.mPos.y, 5.0f);
  EXPECT_FLOAT_EQ(player_.Velocity().y, 4.0f);
  player_.mGroundSpeed = 10.0f;
  player_.mYaw = 0x1000;
  // Type 0 aligns the two yaws the other way round from type 7: mYaw stays at 0x1000 and the old
  // target 0x4000 is dropped.
  player_.SetActionJump(0, 0, 3.0f, -1.0f);
  EXPECT_EQ(player_.mGroundSpeed, 0.0f);
  EXPECT_EQ(player_.mTargetYaw, 0x1000) << "the target takes the yaw";

  player_.mJumpType = 4;
  // The jump above started with an upward speed of 3, so the zero checked after this call comes
  // from the landing itself.
  player_.SetActionLand();
  EXPECT_EQ(player_.mAction, eActLand);
  EXPECT_EQ(player_.Velocity().y, 0.0f);
}

TEST_F(CPlayerActionTest, AttackCountersAndAirActionCounters) {
  player_.mWeaponIdInHand = 0;
  // Starting at 99 shows the top end of the counter: it steps to 100, falls back to 99 and goes on
  // alternating. It therefore still changes with each attack without growing further, while
  // mAttackCount counts all four.
  player_.mMeleeAttackCount = 99;
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    player_.SetActionAttack(eActAttack, 0, 0);
    counts.push_back(player_.mMeleeAttackCount);
  }
  EXPECT_EQ(counts, (std::vector<int>{100, 99, 100, 99}));
  EXPECT_EQ(player_.mLastMeleeId, 0);
  EXPECT_EQ(player_.mAttackCount, 4);

  // A gun attack in the air with another gun than weapon 5 caps the air-shot counter.
  player_.mWeaponIdInHand = 6;
  // Weapon 6 is both in hand and in the slot that mGunSlot selects, which makes this a gun attack:
  // mLastGunId takes 6, and the counter falls from 7 to the cap of 3.
  player_.mWeaponId[2] = 6;
  player_.mGunSlot = 2;
  player_.mGunAttackCount = 7;
  player_.mStateFlags = PL_STATE_AIR;
  player_.SetActionAttack(eActAttack, 0, 1);
  EXPECT_EQ(player_.mActionKind, eActAttack) << "mode 1 changes the action only";
  EXPECT_EQ(player_.mGunAttackCount, 3) << "status parameter 177";
  EXPECT_EQ(player_.mLastGunId, 6);
  player_.mStyleCombo[0] = 5;
  player_.SetActionAttack(eActAttack, -1, 2);
  EXPECT_EQ(player_.mStyleCombo[0], 0);
  EXPECT_EQ(player_.mStyleCombo[2], 99);

  // The start values are picked so that a written counter stands out from one left alone. Kind 2
  // turns {2, 2, 2} into {1, 0, 2}: the first is set to 1, the second emptied and the third kept.
  // Kinds 7 and 12 leave all three as they were.
  struct Case {
    int kind;
    uint8_t before[3];
    uint8_t after[3];
  } cases[] = {{0, {0, 0, 0}, {1, 1, 1}}, {1, {0, 0, 0}, {1, 1, 1}}, {2, {2, 2, 2}, {1, 0, 2}},
               {3, {2, 2, 2}, {0, 1, 2}}, {5, {0, 0, 0}, {1, 1, 0}}, {6, {2, 2, 2}, {2, 2, 1}},
               {7, {2, 2, 2}, {2, 2, 2}}, {8, {0, 0, 0}, {1, 1, 1}}, {12, {2, 2, 2}, {2, 2, 2}}};
  for (const Case& c : cases) {
    std::copy(c.before, c.before + 3, player_.mAirCount);
    // Refilled on each pass, so that the zero below is shown for each kind, including those that
    // do not touch the three air counters.
    player_.mAttackCount = 5;
    player_.SetAirActionCount(c.kind);
    EXPECT_EQ(std::vector<uint8_t>(player_.mAirCount, player_.mAirCount + 3),
              std::vector<uint8_t>(c.after, c.after + 3))
        << c.kind;
    EXPECT_EQ(player_.mAttackCount, 0);
  }
  EXPECT_EQ(player_.mAirCount4, 2) << "status parameter 75, rounded";
  // A guard-style player asks for the guard in a jump: the air guard's hold begins.
  SPlayerStatus record{};
  // The record is filled from the player first, so that handing it back changes the style and
  // keeps the player's other recorded values.
  player_.CopyStatusTo(&record);
  record.style = 3;
  player_.SetStatus(&record);
  player_.LiftOff(10.0f, -1.0f);
  player_.SetAction(eActAirborne);
  // Both guard calls answer false although the hold begins; mAirGuardState going to 1 is the sign
  // of it. The state must be nonzero here, or its clearing by the call with kind 13 would prove
  // nothing.
  ASSERT_FALSE(player_.SetActionGuard(0, 0));
  ASSERT_FALSE(player_.UpdateGuardHold());
  ASSERT_EQ(player_.mAirGuardState, 1);
  std::fill(player_.mAirCount, player_.mAirCount + 3, uint8_t{2});
  AssertRecorder asserts;
  player_.SetAirActionCount(13);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerAction");
  EXPECT_EQ(asserts.reports[0].line, 534);
  EXPECT_EQ(player_.mAirCount[1], 2) << "the counters stay";
  EXPECT_EQ(player_.mAirGuardState, 0) << "the common part still runs";
  player_.mId = 1;
  player_.SetAirActionCount(1);
  EXPECT_EQ(std::vector<uint8_t>(player_.mAirCount, player_.mAirCount + 3), (std::vector<uint8_t>{0, 1, 0}))
      << "other characters have no counters A and C";
}

TEST_F(CPlayerActionTest, GaugesAndVitality) {
  player_.mDtGaugeMax = 1000.0f;
  EXPECT_EQ(player_.AddDreadfireGauge(400.0f, false), 400.0f);
  // 400 + 900 would be 1300, so the result is held at the maximum of 1000. At the other end,
  // taking 1000 from the remaining 500 below stops at 0.
  EXPECT_EQ(player_.AddDreadfireGauge(900.0f, false), 1000.0f);
  player_.mTransformedFlag = 1;
  EXPECT_EQ(player_.AddDreadfireGauge(-500.0f, false), 1000.0f) << "nothing while transformed";
  EXPECT_EQ(player_.AddDreadfireGauge(-500.0f, true), 500.0f);
  player_.mTransformedFlag = 0;
  EXPECT_EQ(player_.SubDreadfireGauge(1000.0f, 0), 0.0f);
  player_.mDtGauge = 600.0f;
  // Whether the gauge drains depends on character, costume and reason together. Costume 6 with
  // reason 0 is exempt for character 0 but drains for character 1, and for character 0 the same
  // costume drains once the reason is 2.
  const struct Case {
    int type;
    uint8_t costume;
    int reason;
    bool drains;
  } cases[] = {{0, 6, 0, false}, {0, 6, 2, true}, {0, 7, 2, false}, {3, 2, 1, true}, {3, 4, 1, false}, {1, 6, 0, true}};
  for (const Case& c : cases) {
    player_.mId = static_cast<uint8_t>(c.type);
    player_.mCostume = c.costume;
    player_.mDtGauge = 600.0f;
    EXPECT_EQ(player_.SubDreadfireGauge(100.0f, c.reason), c.drains ? 500.0f : 600.0f)
        << c.type << " " << int{c.costume} << " " << c.reason;
  }
  room_.mediator.mEventLock = 1;
  player_.mDtGauge = 600.0f;
  EXPECT_EQ(player_.SubDreadfireGauge(100.0f, 1), 600.0f) << "frozen by an event";
  room_.mediator.mEventLock = 0;

  // The loop above left character 1 in costume 6, so both are put back before vitality is tested.
  player_.mId = 0;
  player_.mCostume = 0;
  player_.mHoldFlag = 1;
  EXPECT_EQ(player_.SubVitality(30.0f), 100.0f);
  player_.mHoldFlag = 0;
  EXPECT_EQ(player_.SubVitality(130.0f), 0.0f);
  const float rates[10] = {1.8f, 2.4f, 2.4f, 4.2f, 1.8f, 1.8f, 2.4f, 2.4f, 2.4f, 2.4f};
  // The regeneration is scaled by this global rate. At 2, kind 3 gains 2 * 4.2 and goes from 10 to
  // 18.4.
  gWorkRate.mRate[2] = 2.0f;
  for (int kind = 0; kind < 10; ++kind) {
    player_.mTransformKind = kind;
    player_.mDamageResult.hp = 10.0f;
    player_.RegenVitality();
    EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 10.0f + 2.0f * rates[kind]) << kind;
  }
  // The transform kind is still 9 from the loop, so a step adds 4.8; 999 would pass the maximum
  // and is held at 1000.
  player_.mDamageResult.hp = 999.0f;
  player_.RegenVitality();
  EXPECT_EQ(player_.mDamageResult.hp, 1000.0f) << "capped at the maximum";
}

// Uses the room of a player that can split, because the gauge rule tested here depends on a
// running split.
class CPlayerSplitGaugeTest : public fake::SplittingTavreRoom {};

TEST_F(CPlayerSplitGaugeTest, TheGaugeGrowsWhileTheSplitRunsOnlyWhenForcedOrInModeThree) {
  StartSplit();
  // Taking 5000 leaves 5000, which gives the additions room below the maximum. The unforced 100 is
  // then ignored, the forced one gives 5100, and in mode 3 an unforced one gives 5200.
  ASSERT_EQ(tavre_->SubDreadfireGauge(5000.0f, 0), 5000.0f);
  EXPECT_EQ(tavre_->AddDreadfireGauge(100.0f, false), 5000.0f);
  EXPECT_EQ(tavre_->AddDreadfireGauge(100.0f, true), 5100.0f);
  tavre_->SetMode(3);
  EXPECT_EQ(tavre_->AddDreadfireGauge(100.0f, false), 5200.0f) << "the split hold counts outside mode 3 only";
}

TEST_F(CPlayerActionTest, TheSeizeHandshake) {
  // Tickets run in the range of a byte, and 0 is the answer for a refused seize. Starting at 253
  // makes the count pass its end: after 255 comes 1, so a valid ticket is not mistaken for a
  // refusal.
  player_.mCatchTicket = 253;
  const SMotionBank catchMotions{};
  std::vector<int> tickets;
  for (int i = 0; i < 4; ++i) {
    // A player already caught refuses another seize, so each pass has to leave the caught action
    // first.
    player_.SetAction(eActNeutral);
    tickets.push_back(player_.BeginCaught(2, &catchMotions));
    EXPECT_EQ(player_.mAction, eActCaught);
  }
  EXPECT_EQ(tickets, (std::vector<int>{254, 255, 1, 2})) << "never 0 after the first seize";
  EXPECT_EQ(player_.BeginCaught(2, &catchMotions), 0) << "already caught";
  EXPECT_EQ(player_.mCaughtValue, &catchMotions);
  // Ticket 1 belonged to the seize before the current one, whose ticket is 2. Refusing it keeps a
  // former holder from steering a player that someone else now holds.
  EXPECT_EQ(player_.SetCaughtState(2, 1, 0, 5), 0) << "another ticket";
  EXPECT_EQ(player_.SetCaughtState(2, 2, 0, 5), 1);
  EXPECT_EQ(player_.mHoldState, 5);
  EXPECT_EQ(player_.mPrevHoldState, 99);
  // Each report covers one update. This call uses up the report made above, and the next one finds
  // none and ends the seize, which also drops the pointer to the holder's motions.
  player_.UpdateCaught();
  EXPECT_EQ(player_.mAction, eActCaught) << "the holder reported in this frame";
  player_.UpdateCaught();
  EXPECT_NE(player_.mAction, eActCaught) << "a kind-2 seize ends when its holder stops reporting";
  EXPECT_EQ(player_.mCaughtValue, nullptr);

  // Each condition is undone before the next is set, so that a single one is responsible for each
  // refusal.
  player_.mTimeControlHold = 1;
  EXPECT_EQ(player_.IsCatchable(), 0);
  player_.mTimeControlHold = 0;
  player_.mFormKind = 1;
  EXPECT_EQ(player_.IsCatchable(), 0);
  player_.mFormKind = 0;
  player_.mDamageResult.hp = 0.0f;
  EXPECT_EQ(player_.IsCatchable(), 0);
}

TEST_F(CPlayerActionTest, RecoveryAppearingAndLaunchRequests) {
  player_.SetAction(eActDown);
  player_.SetActionRecover(0);
  EXPECT_EQ(player_.mBurstFlag, 1);
  EXPECT_EQ(player_.mBurstTimer, 40.0f);
  EXPECT_EQ(player_.mRecoverTimer, 45.0f);
  EXPECT_EQ(player_.mAction, eActDown) << "knocked down: only the burst and the timer";
  // The player is still in eActDown here, so it is the argument 1 that lets the recovery take over
  // the action, with the longer timer of 90 instead of 45.
  player_.SetActionRecover(1);
  EXPECT_EQ(player_.mAction, eActRecover);
  EXPECT_EQ(player_.mActStep, 1);
  EXPECT_EQ(player_.mRecoverTimer, 90.0f);

  // The w of 0 is deliberate input: the position is taken over, but mPos.w must come out as 1.
  const FVECTOR at{1.0f, 2.0f, 3.0f, 0.0f};
  player_.mTransformedFlag = 1;
  // The last argument picks the way of appearing. 100 goes to the transform action, clears the
  // transformed flag and starts the cooldown, while 101 goes to eActAppear and becomes its step
  // number.
  player_.SetActionAppear(&at, 0x2000, 100);
  EXPECT_EQ(player_.mAction, eActTransform);
  EXPECT_EQ(player_.mTransformedFlag, 0);
  EXPECT_EQ(player_.mTransformCooldown, 600.0f);
  EXPECT_TRUE(gEfcPubStop.IsRaised(59));
  player_.SetActionAppear(&at, 0x2000, 101);
  EXPECT_EQ(player_.mAction, eActAppear);
  EXPECT_EQ(player_.mActStep, 101);
  EXPECT_EQ(player_.mStateFlags & 3u, PL_STATE_AIR);
  EXPECT_EQ(player_.mPos.w, 1.0f);
  EXPECT_EQ(player_.mYaw, 0x2000);

  for (const int action : {1, 4, 10, 14}) {
    player_.SetAction(action);
    // A pending request refuses the next one, so it is cleared before each action. For the jump
    // below it is cleared as well, which leaves the action itself as the reason for the refusal.
    player_.mLaunchRequest = 0;
    EXPECT_TRUE(player_.RequestLaunch()) << action;
    EXPECT_FALSE(player_.RequestLaunch()) << "pending";
  }
  player_.SetAction(eActJump);
  player_.mLaunchRequest = 0;
  EXPECT_FALSE(player_.RequestLaunch());
}

}  // namespace
