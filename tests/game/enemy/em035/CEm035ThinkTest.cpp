/*
 * Checks how the boss picks its next think, mostly by writing its state directly and calling one
 * decision method at a time. The level rank is taken from the difficulty while the boss is made,
 * so tests by rank build a new boss for each case. Random choices are fixed by scripting the roll
 * just before the call. From there the tests cover the think tables, the filter for fight 1,
 * walking and evading, the counters that toggle the form, cooldowns, and reactions to hits and
 * signals.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/FakeEnemyBody.h"

namespace {

using namespace test;
using namespace rigs;

struct Em035Think : Em035 {
  void TearDown() override {
    // The system data is global and outlives the fixture, so a difficulty set by one test would
    // leak into the next.
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
    Em035::TearDown();
  }
  // A boss of the fight at level rank `rank`, set up, with the player `distance` ahead of it.
  CEm035* MakeAt(int fight, int rank, float distance = 2000.0f) {
    // This must come before Make, which derives the level rank; changing it afterwards would leave
    // the boss at its old rank.
    difficult.value = kEm035RankDifficulty[rank];
    CEm035* e = Make(fight);
    if (e != nullptr) room.player->mPos = FVECTOR{0.0f, 0.0f, distance, 1.0f};
    return e;
  }
};

TEST_F(Em035Think, LevelRanksFollowTheDifficultyThresholds) {
  // The count of attacks before the form turns on is filled in at creation too: 14 at rank 0, down
  // to 10 at ranks 3 and 4.
  for (int rank = 0; rank < 5; ++rank) {
    CEm035* e = MakeAt(0, rank);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mLevelRank, rank);
    const int onCount[5] = {14, 13, 12, 10, 10};
    EXPECT_EQ(e->mDreadOnCount, onCount[rank]);
  }
  // 349 still gives rank 0, so the threshold of rank 1 lies above it.
  difficult.value = 349.0f;
  CEm035* below = Make(0);
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->mLevelRank, 0);
}

TEST_F(Em035Think, TheTablesFollowTheModeTheFormTheVitalityAndTheFight) {
  struct Case {
    uint8_t special;
    int form;
    uint8_t low;
    int fight;
    std::array<uint8_t, 3> groups;
  } cases[] = {
      {1, EM035_FORM_LOOK0, 0, 2, {30, 31, 32}},  {1, EM035_FORM_DREAD0, 1, 2, {30, 31, 32}},
      {0, EM035_FORM_DREAD0, 1, 0, {9, 10, 11}},  {0, EM035_FORM_DREAD1, 1, 1, {24, 25, 26}},
      {0, EM035_FORM_DREAD0, 1, 2, {27, 28, 29}}, {0, EM035_FORM_DREAD0, 0, 0, {0, 1, 2}},
      {0, EM035_FORM_DREAD1, 0, 1, {18, 19, 20}}, {0, EM035_FORM_DREAD0, 0, 2, {21, 22, 23}},
      {0, EM035_FORM_LOOK0, 1, 0, {9, 10, 11}},   {0, EM035_FORM_LOOK1, 1, 1, {12, 13, 14}},
      {0, EM035_FORM_LOOK0, 1, 2, {15, 16, 17}},  {0, EM035_FORM_LOOK0, 0, 0, {0, 1, 2}},
      {0, EM035_FORM_LOOK1, 0, 1, {3, 4, 5}},     {0, EM035_FORM_LOOK0, 0, 2, {6, 7, 8}},
  };
  CEm035* e = MakeAt(0, 0);
  ASSERT_NE(e, nullptr);
  // The special mode wins over everything else and gives groups 30 to 32. Without it, the look
  // forms start at 3 times the fight, plus 9 at low vitality: fight 2 gives 6, or 15 when low. The
  // Dreadfire forms have their own groups in fights 1 and 2, but in fight 0 they share those of
  // look 0. One boss serves all cases, because every field that matters is overwritten.
  for (const Case& c : cases) {
    e->mSpecialMode = c.special;
    e->mFormState = c.form;
    e->mLowHp = c.low;
    e->mFightNo = c.fight;
    e->SelectThinkTables();
    for (int row = 0; row < 3; ++row) {
      EXPECT_TRUE(RowIs(e, row, c.groups[static_cast<size_t>(row)])) << c.fight << " row " << row;
    }
  }
}

TEST_F(Em035Think, GroupTwentyTwoAtTheLowRanksGivesItsLastEntryFromSeventy) {
  // Fight 2 in the Dreadfire form: the middle row is group 22; the player stands in the middle band.
  for (int rank = 0; rank < 3; ++rank) {
    CEm035* e = MakeAt(2, rank, 400.0f);
    ASSERT_NE(e, nullptr);
    e->mFormState = EM035_FORM_DREAD0;
    e->SelectThinkTables();
    ASSERT_TRUE(RowIs(e, 1, 22));
    const struct {
      double roll;  // of 99
      int think;
    } rolls[] = {{0.0, 37}, {24.9, 37}, {25.1, 45}, {69.9, 48}, {70.1, 49}, {98.9, 49}};
    for (const auto& r : rolls) {
      // The roll is scaled by 99, not 100, and the values beside each limit show it. 69.9 of 99 is
      // about 0.706, which on a scale of 100 would be 70.6 and already past 70, giving 49 instead
      // of 48.
      ScriptRandom({FloatWord(r.roll / 99.0)});
      EXPECT_EQ(e->SelectAction(0), r.think) << "rank " << rank << " roll " << r.roll;
    }
  }
}

TEST_F(Em035Think, FightOneInItsSecondPhaseRefusesPhaseZeroThinks) {
  CEm035* e = MakeAt(1, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->mPhase, 1);
  // Thinks of both phases, and the phase-0 ones.
  for (int t : {23, 32, 38, 42, 49, 51, 53, 57, 61, 62, 65, 67, 68, 10, 70}) EXPECT_TRUE(e->IsThinkAllowed(t)) << t;
  for (int t : {33, 37, 43, 48, 52, 58, 60, 63, 64, 66}) EXPECT_FALSE(e->IsThinkAllowed(t)) << t;

  // A refused think is replaced by the walk and the attack desire jumps from 0 to 101. An allowed
  // one, such as 40 below, keeps its number.
  e->mThinkNo = 45;
  e->mAttackDesire = 0.0f;
  EXPECT_FALSE(e->CheckThinkAllowed());
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 101.0f);
  e->mThinkNo = 40;
  EXPECT_TRUE(e->CheckThinkAllowed());
  EXPECT_EQ(e->mThinkNo, 40);

  // In phase 0 (and in the other fights) everything passes.
  e->mPhase = 0;
  e->mThinkNo = 45;
  EXPECT_TRUE(e->CheckThinkAllowed());
}

TEST_F(Em035Think, FilteringFallsBackToTheFirstAllowedThinkOrToTheWalk) {
  CEm035* e = MakeAt(1, 0);
  ASSERT_NE(e, nullptr);
  // 33 and 45 are refused in this phase, so 40 is the first allowed entry, although 42 would pass
  // too.
  const std::vector<int32_t> some = {33, 45, 40, 42, 0};
  // Zero ends the list. The allowed 40 behind it must not be found, so the filter reports the
  // failure and falls back to the walk.
  const std::vector<int32_t> none = {33, 45, 0, 40};
  EXPECT_EQ(e->FilterThink(40, some), 40);
  EXPECT_EQ(e->FilterThink(33, some), 40);
  AssertRecorder asserts;
  EXPECT_EQ(e->FilterThink(33, none), EM035_THINK_WALK);
  EXPECT_TRUE(asserts.Saw("Can't Find Correct Think for Kesrin!"));
  // Outside fight 1 nothing is filtered, and the same list gives back the think asked for.
  e->mFightNo = 0;
  EXPECT_EQ(e->FilterThink(33, none), 33);
}

TEST_F(Em035Think, TheWalkNeverRepeatsTheLastMovementThink) {
  // Fight 0 at rank 0: 25 never wins by its roll (0 %), 29 from 0 to 40, 31 to 75, 32 to 100.
  CEm035* e = MakeAt(0, 0);
  ASSERT_NE(e, nullptr);
  struct Case {
    int last;
    double roll;
    int think;
  } cases[] = {{0, 0.10, 29}, {29, 0.10, 25}, {31, 0.50, 25}, {25, 0.90, 32}, {32, 0.90, 25}, {29, 0.50, 31}};
  // The roll picks first, and 25 stands in if that would repeat the last walk. A roll of 0.10
  // gives 29, or 25 after a 29; 0.50 gives 31 after a 29, since only the same think counts as a
  // repeat.
  for (const Case& c : cases) {
    e->mLastWalk = c.last;
    ScriptRandom({FloatWord(c.roll)});
    EXPECT_EQ(e->PickWalk(), c.think) << c.last << " " << c.roll;
    EXPECT_EQ(e->mLastWalk, c.think);
  }
}

TEST_F(Em035Think, EvasionSplitsByRankAndFight) {
  struct Case {
    int fight;
    int rank;
    double roll;
    int think;
  } cases[] = {{0, 0, 0.0, 51}, {0, 0, 0.5, 51}, {0, 0, 0.999, 51}, {1, 0, 0.899, 51}, {1, 0, 0.901, 62},
               {2, 3, 0.749, 51}, {2, 3, 0.751, 62}, {0, 4, 0.91, 62}};
  // The rolls sit just beside each limit: 0.9 for fight 1 at rank 0, 0.75 for fight 2 at rank 3.
  // Fight 0 at rank 0 has no split, so even 0.999 gives 51.
  for (const Case& c : cases) {
    CEm035* e = MakeAt(c.fight, c.rank);
    ASSERT_NE(e, nullptr);
    ScriptRandom({FloatWord(c.roll)});
    e->Evade();
    EXPECT_EQ(e->mThinkNo, c.think) << c.fight << " " << c.rank << " " << c.roll;
  }
}

TEST_F(Em035Think, TheFormTurnsOnAfterTheRanksCountOfAttacksAndOffAfterItsOffCount) {
  const int on[5] = {14, 13, 12, 10, 10};
  const int off[5] = {6, 7, 8, 10, 10};
  for (int rank = 0; rank < 5; ++rank) {
    CEm035* e = MakeAt(2, rank);
    ASSERT_NE(e, nullptr);
    // Thinks that do not count (movement, 44, 49) leave the count.
    for (int t : {25, 44, 49, 23}) EXPECT_FALSE(e->CountDreadOn(t));
    // At rank 0 thirteen attacks return false and the fourteenth returns true. That call also
    // refills both counters, so the off count that follows starts from its full value.
    for (int k = 1; k < on[rank]; ++k) ASSERT_FALSE(e->CountDreadOn(33)) << rank << " " << k;
    EXPECT_TRUE(e->CountDreadOn(33)) << rank;
    EXPECT_EQ(e->mDreadOnCount, on[rank]);
    EXPECT_EQ(e->mDreadOffCount, off[rank]);
    for (int k = 1; k < off[rank]; ++k) ASSERT_FALSE(e->CountDreadOff(45)) << rank << " " << k;
    EXPECT_TRUE(e->CountDreadOff(45)) << rank;
  }
  // Fight 0 never counts; fight 1 only once charged.
  CEm035* first = MakeAt(0, 0);
  CEm035* second = MakeAt(1, 0);
  for (int k = 0; k < 20; ++k) {
    EXPECT_FALSE(first->CountDreadOn(33));
    EXPECT_FALSE(second->CountDreadOn(40));
  }
  second->mCharged = 1;
  int toggles = 0;
  // Fourteen is the whole on count of rank 0, so once charged this run of attacks must toggle
  // exactly once.
  for (int k = 0; k < 14; ++k) toggles += second->CountDreadOn(40) ? 1 : 0;
  EXPECT_EQ(toggles, 1);
}

TEST_F(Em035Think, TheSpecialModesEndStartsTheRanksCooldown) {
  const float cooldown[5] = {2700.0f, 2700.0f, 2400.0f, 2100.0f, 2100.0f};
  for (int rank = 0; rank < 5; ++rank) {
    CEm035* e = MakeAt(2, rank);
    ASSERT_NE(e, nullptr);
    e->mFormState = EM035_FORM_DREAD0;
    e->mSpecialMode = 1;
    e->mSpecialSeen = 1;
    // The mode's time has run out, so the next SetAction has to close it: it clears the mode,
    // starts the cooldown and leaves the toggle pending for the reaction.
    e->mSpecialTime = 0.0f;
    e->mDreadToggle = 0;
    e->SetAction(25);
    EXPECT_EQ(e->mSpecialMode, 0);
    EXPECT_EQ(e->mDreadToggle, 1);
    EXPECT_FLOAT_EQ(e->mDreadCooldown, cooldown[rank]) << rank;
    // It can react (the toggle is pending): the think becomes the special mode's end.
    EXPECT_EQ(e->mThinkNo, EM035_THINK_SPECIAL_END);
  }
}

TEST_F(Em035Think, AtDifficultyFourBelowSeventyThreePercentTheSuperMoveThenItsCooldown) {
  // This is the game's difficulty setting, separate from the value behind the level rank, which
  // stays at rank 0 here.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm035* e = MakeAt(0, 0, 200.0f);
  ASSERT_NE(e, nullptr);
  e->mDamageResult.hp = e->mHpMax * 0.74f;
  ScriptRandom({FloatWord(0.1)});
  e->StartAttack(3.0f);
  EXPECT_NE(e->mThinkNo, EM035_THINK_SUPER) << "not below 73 %";
  e->mDamageResult.hp = e->mHpMax * 0.72f;
  e->StartAttack(3.0f);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_SUPER);
  EXPECT_FLOAT_EQ(e->mSuperCooldown, 1800.0f);
  ScriptRandom({FloatWord(0.1)});
  e->StartAttack(3.0f);
  EXPECT_NE(e->mThinkNo, EM035_THINK_SUPER) << "cooling down";
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 3);
  // The cooldown is cleared so that the difficulty is the one thing left to hold the super move
  // back.
  e->mSuperCooldown = 0.0f;
  ScriptRandom({FloatWord(0.1)});
  e->StartAttack(3.0f);
  EXPECT_NE(e->mThinkNo, EM035_THINK_SUPER) << "other difficulties";
}

TEST_F(Em035Think, FlinchStreaksAndTheReactionsToHits) {
  CEm035* e = MakeAt(0, 0);
  ASSERT_NE(e, nullptr);
  e->mLastHitMelee = 1;
  // From think 52 or 53 a streak of 900 frames and 15 hits starts: a flinch.
  e->mThinkNo = 52;
  // The argument is the type of the hit. Type 0 gives the first flinch, 1 changes to the other and
  // 3 changes back, each reading the think left by the call before.
  e->SetAction(0);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_FLINCH);
  EXPECT_FLOAT_EQ(e->mFlinchTimeMax, 900.0f);
  EXPECT_FLOAT_EQ(e->mFlinchHitsMax, 15.0f);
  // Types 1 and 3 take the other flinch, alternating while it runs.
  e->SetAction(1);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_FLINCH_B);
  e->SetAction(3);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_FLINCH);
  // Past the streak's time: the boss guards.
  e->mFlinchTime = 901.0f;
  e->SetAction(0);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_GUARD);
  // A shot (not a melee hit) turns it back to its yaw before the hit and changes nothing else.
  e->mThinkNo = 25;
  e->mLastHitMelee = 0;
  e->mYawBeforeHit = 0x1234;
  SetEnemyYaw(e, 0x4000);
  e->SetAction(0);
  EXPECT_EQ(e->mThinkNo, 25);
  EXPECT_EQ(GetEnemyYaw(e), 0x1234);
}

TEST_F(Em035Think, ThePlayersAttacksStartTheRushOrAnEvasion) {
  CEm035* e = MakeAt(0, 0, 300.0f);
  ASSERT_NE(e, nullptr);
  // A combo restart: the moving thinks rush, not in the form, not while flinching.
  struct Case {
    int think;
    int form;
    int result;
  } cases[] = {{25, EM035_FORM_LOOK0, EM035_THINK_RUSH}, {23, EM035_FORM_LOOK0, EM035_THINK_RUSH},
               {25, EM035_FORM_DREAD0, 25}, {33, EM035_FORM_LOOK0, 33}, {EM035_THINK_FLINCH, EM035_FORM_LOOK0, 54}};
  // Think and form are both set again for each case, because a rush started by the previous signal
  // would otherwise carry over.
  for (const Case& c : cases) {
    e->mThinkNo = c.think;
    e->mFormState = c.form;
    e->OnSignal(1, nullptr);
    EXPECT_EQ(e->mThinkNo, c.result) << c.think;
  }
  // Nearer than 400 and facing the player: the walk evades (at rank 0 in fight 0 always to 51).
  e->mFormState = EM035_FORM_LOOK0;
  e->mThinkNo = EM035_THINK_WALK;
  SetEnemyYaw(e, e->CalcTargetAngle());
  // A high roll, which in the other fights can give 62, shows that fight 0 at rank 0 doesn't
  // split.
  ScriptRandom({FloatWord(0.99)});
  e->OnSignal(0, nullptr);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_COUNTER);
  // Turned aside (a quarter turn): nothing.
  e->mThinkNo = EM035_THINK_WALK;
  // 0x3000 of the 65536 units in a full turn is 67.5 degrees. The cast wraps the difference back
  // into 16 bits if the target angle is smaller than that.
  SetEnemyYaw(e, static_cast<uint16_t>(e->CalcTargetAngle() - 0x3000));
  e->OnSignal(0, nullptr);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_WALK);
}

}  // namespace
