/*
 * Checks AutoCombo, which in automatic mode turns one melee row into a route of several attacks.
 * The first call draws rolls for a decision and a route, weighing the locked target and the number
 * of lock-on candidates; each call launches one step, and mAutoRunning falls to 0 with the last.
 * Tests script the rolls before that first call, then compare the launched ids. A weapon or form
 * that changes midway breaks the route off.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "tests/game/player/PlayerFixture.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/core/CSystemData.h"
#include "tests/support/AssertRecorder.h"

namespace {

using fake::ScriptRolls;

// The id decides whether a route can start: 1 does with weapon 0, 50 with weapon 2 and 80 with
// weapon 3, while 2 does not with weapon 0.
SAttackData Melee(uint8_t id) {
  SAttackData row{};
  row.kind = ATTACK_KIND_MELEE;
  row.form = -1;
  row.id = id;
  row.level = 1;
  row.flags = ATTACK_FLAG_FREE;
  row.weapon = 255;
  row.air = ATTACK_EITHER;
  return row;
}

class CPlayerAutoComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 1);
    data_.Give(&player_);
    player_.mWeaponId[0] = 0;
    player_.mMeleeSlot = 0;
    player_.mStateFlags = PL_STATE_GROUND;
    // A crowd beyond the lock-on range: listed as candidates, never the target.
    for (int i = 0; i < 3; ++i) crowd_[i].Place(0.0f, 0.0f, 4000.0f + 100.0f * static_cast<float>(i));
  }
  // The automatic flag is global, so it is cleared here, which googletest does even after a failed
  // ASSERT.
  void TearDown() override {
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
  }

  // The attacks of one route: launches until the hook answers false or the route ends.
  std::vector<int> Launches(const SAttackData& row, int count) {
    // The attack is recorded before mAutoRunning is tested, because the last step launches and
    // ends the route in the same call; testing first would lose it. The count bounds a route that
    // fails to end.
    std::vector<int> attacks;
    for (int i = 0; i < count; ++i) {
      if (!player_.AutoCombo(&row)) break;
      attacks.push_back(static_cast<uint8_t>(player_.mAttackId));
      if (player_.mAutoRunning == 0) break;
    }
    return attacks;
  }

  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
  // Locks on to target_ where it stands, as the game marks its current target.
  void LockOnTo(float x, float y, float z) {
    target_.Place(x, y, z);
    // A failed ASSERT leaves only this helper, not the test calling it, and needs the function to
    // return void.
    ASSERT_TRUE(rigs::LockOnFrame({&target_}));
    player_.AimAtLockOn();
  }
  void Crowd() { rigs::LockOnFrame({&crowd_[0], &crowd_[1], &crowd_[2]}); }

  rigs::LockOnEnemy crowd_[3];
  rigs::LockOnEnemy target_;
};

TEST_F(CPlayerAutoComboTest, DecisionZeroLeavesTheNormalAttack) {
  player_.SetAction(eActNeutral);
  // Each pair gives the range of one roll, in the order they are drawn. A first roll within 0..20
  // is decision 0, so AutoCombo answers false and changes nothing.
  ScriptRolls({{0.0f, 20.0f}});
  const SAttackData row = Melee(1);
  EXPECT_FALSE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAutoRunning, 0);
  EXPECT_EQ(player_.mAction, eActNeutral);

  // Off in the manual mode; rows of other weapon groups do not start routes.
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
  EXPECT_FALSE(player_.AutoCombo(&row));
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 1);
  const SAttackData other = Melee(2);
  EXPECT_FALSE(player_.AutoCombo(&other));
}

TEST_F(CPlayerAutoComboTest, WithoutATargetTheRouteComesFromTheCrowdOrTheDefaultList) {
  const SAttackData row = Melee(1);
  // Decision 1 (20..90), no target: decision 2, class 0; a route roll of 50.
  player_.SetAction(eActNeutral);
  ScriptRolls({{20.0f, 90.0f}, {55.0f, 60.0f}});
  EXPECT_EQ(Launches(row, 5), (std::vector<int>{1, 2, 10})) << "the default list: route 3";
  EXPECT_EQ(player_.mAutoRunning, 0) << "the route ended";

  Crowd();
  player_.SetAction(eActNeutral);
  // The same rolls as before, so the different route is due to the three candidates alone.
  ScriptRolls({{20.0f, 90.0f}, {55.0f, 60.0f}});
  EXPECT_EQ(Launches(row, 5), (std::vector<int>{1, 4, 14})) << "three candidates: the crowd list, route 2";

  // A learned 8 replaces 7: route 7 of the far list needs a target far in front.
  player_.mYaw = 0;
  LockOnTo(0.0f, 0.0f, 1000.0f);
  player_.SetLearned(8, true);
  player_.SetAction(eActNeutral);
  ScriptRolls({{20.0f, 90.0f}, {0.0f, 50.0f}});
  EXPECT_EQ(Launches(row, 5), (std::vector<int>{8})) << "far in front: route 7";
}

TEST_F(CPlayerAutoComboTest, AWeaponChangeEndsTheRoute) {
  const SAttackData row = Melee(1);
  player_.SetAction(eActNeutral);
  ScriptRolls({{20.0f, 90.0f}, {0.0f, 10.0f}});
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 1);
  EXPECT_EQ(player_.mAutoRunning, 1);
  EXPECT_EQ(player_.mAutoWeapon, 0);
  // The route remembers the weapon it began with, here 0. The next call finds 2 in the melee slot,
  // sets mAutoWeapon to 99 and launches nothing.
  player_.mWeaponId[0] = 2;
  EXPECT_FALSE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAutoRunning, 0);
  EXPECT_EQ(player_.mAutoWeapon, 99);
  EXPECT_EQ(player_.mAutoDecision, 0);
  EXPECT_EQ(player_.mAttackId, 1) << "no attack started";
}

TEST_F(CPlayerAutoComboTest, Weapon2sAttack64NeedsMotion1290) {
  player_.mWeaponId[0] = 2;
  const SAttackData row = Melee(50);
  for (const uint16_t motion : {1290, 1289}) {
    player_.SetAction(eActNeutral);
    // The motion is looked at for the last step: with 1289 the route stops after 57, with 1290 it
    // goes on to 64.
    player_.mMainMotionId = motion;
    // Decision 1, no target; the default list's route 3 (roll 90..100): 50, 55, 57, 64.
    ScriptRolls({{20.0f, 90.0f}, {90.0f, 100.0f}});
    const std::vector<int> expected =
        motion == 1290 ? std::vector<int>{50, 55, 57, 64} : std::vector<int>{50, 55, 57};
    // Six calls are allowed for at most four steps, so the route ends by itself and not at the
    // limit.
    EXPECT_EQ(Launches(row, 6), expected) << motion;
    EXPECT_EQ(player_.mAutoRunning, 0);
  }
}

TEST_F(CPlayerAutoComboTest, AFollowUpCodeEndsTheRouteAndLeavesTheFollowUp) {
  const SAttackData row = Melee(1);
  player_.SetAction(eActNeutral);
  // The default list's route 4 (roll 85..100): attack 10 with code 254.
  ScriptRolls({{20.0f, 90.0f}, {85.0f, 100.0f}});
  // Code 254 ends the route within its first launch, leaving attack 10 noted as the follow-up.
  EXPECT_EQ(Launches(row, 3), (std::vector<int>{10}));
  EXPECT_EQ(player_.mFollowUpId, 10);
  EXPECT_EQ(player_.mFollowUpKind, 1);
  EXPECT_EQ(player_.mAutoRunning, 0);

  // The input check drops the follow-up once another attack runs.
  player_.mCostumeExtra = 0;
  // Attack 10 is still running here, so the follow-up survives. With 11 running, the next call
  // resets it to id 0xFF and kind 0.
  player_.CheckInput();
  EXPECT_EQ(player_.mFollowUpKind, 1);
  player_.mAttackId = 11;
  player_.CheckInput();
  EXPECT_EQ(player_.mFollowUpId, 0xFF);
  EXPECT_EQ(player_.mFollowUpKind, 0);
}

TEST_F(CPlayerAutoComboTest, Weapon3PlaysStepParametersAndSkipsItsOpening) {
  player_.mWeaponId[0] = 3;
  const SAttackData row = Melee(80);
  player_.SetAction(eActNeutral);
  // Default list route 0 (roll 0..30): {80,3} {82,1}.
  ScriptRolls({{10.0f, 80.0f}, {0.0f, 30.0f}});
  // Every step carries a parameter beside its attack id, and mAutoStepParam follows it: 3 with
  // attack 80, then 1 with 82.
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 80);
  EXPECT_EQ(player_.mAutoStepParam, 3);
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 82);
  EXPECT_EQ(player_.mAutoStepParam, 1);
  EXPECT_EQ(player_.mAutoRunning, 0);

  // Started while attack 80 runs: the opening 80 is skipped.
  player_.SetAction(eActNeutral);
  // The route would open with 80, which is already running, so the first call goes straight to 82.
  player_.mAttackId = 80;
  ScriptRolls({{10.0f, 80.0f}, {0.0f, 30.0f}});
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 82);
}

TEST_F(CPlayerAutoComboTest, Character3ContinuesAForm0RouteInTheExtraForm0Routes) {
  player_.mId = 3;
  const SAttackData row = Melee(1);
  player_.SetAction(eActNeutral);
  // Decision 1 (30..100), no target: class 0, fewer than 3 candidates; the 50:50 pick 0; route 0
  // of the list 0:25, 1:40, 3:35.
  ScriptRolls({{30.0f, 100.0f}, {0.0f, 50.0f}, {0.0f, 25.0f}});
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 1);
  EXPECT_EQ(player_.mWeaponForm, 0);
  EXPECT_EQ(player_.mAutoWeapon2, 0);
  // Changed in the middle of the route. The route number and step are kept while the list is
  // swapped, so the next launch is the second step of the new route, 71, and not its opening.
  player_.mFormKind = 1;
  player_.mCostumeSpecial = 1;
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 71) << "route 0 of the extra form-0 routes, second step";
  ASSERT_TRUE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAttackId, 72);
  EXPECT_EQ(player_.mAutoRunning, 0);

  // A weapon form that changed ends the route.
  player_.mFormKind = 0;
  player_.SetAction(eActNeutral);
  ScriptRolls({{30.0f, 100.0f}, {0.0f, 50.0f}, {0.0f, 25.0f}});
  ASSERT_TRUE(player_.AutoCombo(&row));
  // mAutoWeapon2 holds the form the route began in, 0. A different form ends the route just as a
  // changed weapon does, again leaving 99.
  player_.mWeaponForm = 1;
  EXPECT_FALSE(player_.AutoCombo(&row));
  EXPECT_EQ(player_.mAutoWeapon2, 99);
}

TEST_F(CPlayerAutoComboTest, TargetConditionsAndRanges) {
  player_.mYaw = 0;
  struct Case {
    const char* name;
    FVECTOR target;
    // The result is 2 for near, 1 for far and 0 for no match. Argument 0 also wants the target in
    // front, so one 200 behind gives 0 there but 2 with argument 1, which ignores direction.
    int range0;
    int range1;
  } cases[] = {
      {"near in front", {0.0f, 0.0f, 200.0f, 1.0f}, 2, 2},
      {"far in front", {0.0f, 0.0f, 2000.0f, 1.0f}, 1, 1},
      {"near behind", {0.0f, 0.0f, -200.0f, 1.0f}, 0, 2},
      {"far to the side", {2000.0f, 0.0f, 0.0f, 1.0f}, 0, 1},
  };
  for (const Case& c : cases) {
    LockOnTo(c.target.x, c.target.y, c.target.z);
    EXPECT_EQ(player_.GetTargetRange(0), c.range0) << c.name;
    EXPECT_EQ(player_.GetTargetRange(1), c.range1) << c.name;
  }
  // The target of the last case is still locked, so the 0 comes from the argument and not from a
  // missing target.
  EXPECT_EQ(player_.GetTargetRange(2), 0);
  rigs::LockOnFrame({});
  EXPECT_EQ(player_.GetTargetRange(1), 0) << "nothing locked";
  EXPECT_FALSE(player_.CheckTargetCond(0));
  // This condition goes by the number of candidates, so it holds although none of the crowd is
  // near enough to be locked.
  Crowd();
  EXPECT_TRUE(player_.CheckTargetCond(0)) << "three candidates";
}

}  // namespace
