/*
 * Runs the damage calculator against actors that record their calls, then checks three things: the
 * values left in the result, the outcome the owner is told and the feedback the attacker gets.
 * Each test binds parameters, result and owner to one calculator through Start and then sends it a
 * status by Calc or Apply. Difficulty, the one-hit switch and the random generator are globals, so
 * a test sets them before the hit that depends on them. Calc applies the full chain of factors,
 * while Apply uses a shorter one and does not restart the quiet-frame count.
 */
#include "game/world/CDamageCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "rigs/TestActor.h"

namespace {

using rigs::TestActor;

// Both lists are percentages that multiply, so 100 with 100 passes the values through unchanged.
const SDamageRates kFullRates{{100, 100, 100, 100, 100, 100, 100, 100}, {100, 100}};

// The fields left at zero matter: with a critical chance of 0 the other tests do not depend on the
// random generator, and with nonLethal at 0 a hit may kill.
SAttackStatus Status(float damage, float gauge1, float gauge2) {
  SAttackStatus s{};
  s.damage = damage;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  return s;
}

class CDamageCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.Clear();
    // Difficulty 1 leaves damage unscaled in both directions, so tests that set no difficulty can
    // expect plain numbers. It has to follow Clear.
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gWorkRate = CWorkRate{};
  }
  void TearDown() override { gSystemData.Clear(); }

  // A fresh calculator on an owner of the kind, with the parameters given.
  void Start(TestActor* owner, SDamageCalcParam p, int mode = 2) {
    // The argument dies when Start returns, so Init is given the address of a copy that lives as
    // long as the calculator.
    param = p;
    calc.Init(&param, &result, owner, mode);
  }

  // Brace lists fill this in the order vitality, first gauge, second gauge. The gauge values are
  // also what a refill returns to.
  SDamageCalcParam param{};
  SDamageResult result{};
  CDamageCalc calc;
};

TEST_F(CDamageCalcTest, InitFillsTheResultAndMarksItsBytes) {
  TestActor owner;
  Start(&owner, {100.0f, 50.0f, 30.0f});
  // The fixture zeroes the result, so these values can only have been written by Init, before any
  // hit.
  EXPECT_EQ(result.state[0], 255);
  EXPECT_EQ(result.state[1], 255);
  EXPECT_EQ(result.hp, 100.0f);
  EXPECT_EQ(result.gauge1, 50.0f);
  EXPECT_EQ(result.gauge2, 30.0f);
}

TEST_F(CDamageCalcTest, TheDamageScalesByRatesSidesPowerUpDifficultyIdAndElement) {
  struct Case {
    const char* name;
    // In the rows below, kinds 0 to 2 act as the player's side and 3 and 4 as enemies. Kind 6 is a
    // gimmick, which gets no difficulty factor.
    uint8_t attackerKind, ownerKind;
    bool powerUp;
    int difficulty;
    float rate;
    SDamageRates rates;
    uint8_t attackerId, ownerId, element;
    float hp, gauge1, gauge2;  // what is taken
  };
  // Two rates of 50% multiply to 25%, so 10, 5 and 3 become 2.5, 1.25 and 0.75.
  const SDamageRates half{{50, 50, 50, 50, 50, 50, 50, 50}, {50, 50}};
  // Difficulty, element and the attacker's damage rate change vitality damage only; the gauges
  // follow the two rates and the x0.2 of a powered-up enemy. The id 44 row turns on several
  // factors at once to show that vitality damage skips them all, 10 / 15 = 0.667, while the gauges
  // still take 25%.
  const Case cases[] = {
      {"rates 100 and 100 leave the values", 0, 3, false, 1, 1.0f, kFullRates, 0, 0, 0, 10.0f, 5.0f, 3.0f},
      {"rates of 50 and 50", 0, 3, false, 1, 1.0f, half, 0, 0, 0, 2.5f, 1.25f, 0.75f},
      {"the attacker's damage rate", 0, 3, false, 1, 2.0f, kFullRates, 0, 0, 0, 20.0f, 5.0f, 3.0f},
      {"power-up: an enemy on the player x2", 3, 0, true, 1, 1.0f, kFullRates, 0, 0, 0, 20.0f, 5.0f, 3.0f},
      {"power-up: the player on an enemy x0.3, gauges x0.2", 0, 3, true, 1, 1.0f, kFullRates, 0, 0, 0, 3.0f, 1.0f,
       0.6f},
      {"difficulty 0, enemy on player", 4, 1, false, 0, 1.0f, kFullRates, 0, 0, 0, 5.0f, 5.0f, 3.0f},
      {"difficulty 1, enemy on player", 4, 2, false, 1, 1.0f, kFullRates, 0, 0, 0, 10.0f, 5.0f, 3.0f},
      {"difficulty 2, enemy on player", 3, 0, false, 2, 1.0f, kFullRates, 0, 0, 0, 12.5f, 5.0f, 3.0f},
      {"difficulty 3, enemy on player", 3, 0, false, 3, 1.0f, kFullRates, 0, 0, 0, 20.0f, 5.0f, 3.0f},
      {"difficulty 4, enemy on player", 3, 0, false, 4, 1.0f, kFullRates, 0, 0, 0, 40.0f, 5.0f, 3.0f},
      {"difficulty 0, player on enemy", 0, 3, false, 0, 1.0f, kFullRates, 0, 0, 0, 20.0f, 5.0f, 3.0f},
      {"difficulty 2, player on enemy", 2, 4, false, 2, 1.0f, kFullRates, 0, 0, 0, 9.0f, 5.0f, 3.0f},
      {"difficulty 3, player on enemy", 1, 3, false, 3, 1.0f, kFullRates, 0, 0, 0, 7.0f, 5.0f, 3.0f},
      {"difficulty 4, player on enemy", 0, 3, false, 4, 1.0f, kFullRates, 0, 0, 0, 5.0f, 5.0f, 3.0f},
      {"difficulty 4, a gimmick on an enemy", 6, 3, false, 4, 1.0f, kFullRates, 0, 0, 0, 10.0f, 5.0f, 3.0f},
      {"two actors of id 44: the raw damage / 15", 3, 0, true, 4, 2.0f, half, 44, 44, 0, 10.0f * 0.06666667f, 1.25f,
       0.75f},
      {"element 10 on an enemy x0.2", 0, 3, false, 1, 1.0f, kFullRates, 0, 0, 10, 2.0f, 5.0f, 3.0f},
      {"element 10 on the player", 3, 0, false, 1, 1.0f, kFullRates, 0, 0, 10, 10.0f, 5.0f, 3.0f},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    TestActor attacker(c.attackerKind, c.attackerId), owner(c.ownerKind, c.ownerId);
    attacker.damageRate = c.rate;
    // The flag is set on the actor being hit, not on the attacker: a player owner then takes 10 x
    // 2 = 20 and an enemy owner 10 x 0.3 = 3.
    owner.powerUp = c.powerUp;
    // 1000 is far above any row's damage, so neither death nor a gauge refill can disturb the
    // difference measured below.
    Start(&owner, {1000.0f, 1000.0f, 1000.0f});
    SAttackStatus s = Status(10.0f, 5.0f, 3.0f);
    s.element = c.element;
    calc.Calc(&s, &attacker, &c.rates);
    // Floats just below 1000 are about 0.00006 apart, so a subtracted result needs this tolerance.
    // The feedback value is the damage itself and is compared more tightly.
    EXPECT_NEAR(1000.0f - result.hp, c.hp, 1e-3f) << c.name;
    EXPECT_NEAR(1000.0f - result.gauge1, c.gauge1, 1e-3f) << c.name;
    EXPECT_NEAR(1000.0f - result.gauge2, c.gauge2, 1e-3f) << c.name;
    ASSERT_EQ(attacker.Count("HitFeedback"), 1) << c.name;
    EXPECT_FLOAT_EQ(attacker.calls[0].value, c.hp) << c.name;
    EXPECT_EQ(owner.Names(), std::vector<std::string>{"OnDamageMode2"}) << c.name;
  }
}

TEST_F(CDamageCalcTest, ACriticalHitTakesElevenTenthsBelowTheChanceOnly) {
  TestActor attacker(ACTOR_KIND_PLAYER), owner;
  gMtRandom.SetSeed(1234);
  // Drawing from a copy reveals the number Calc will get without advancing the global generator,
  // so the chance can be set exactly on it.
  CMtRandom probe = gMtRandom;
  const float x = probe.GetFloat() * 100.0f;
  SAttackStatus s = Status(10.0f, 5.0f, 3.0f);
  s.critical = x;
  Start(&owner, {1000.0f, 1000.0f, 1000.0f});
  calc.Calc(&s, &attacker, &kFullRates);
  EXPECT_FLOAT_EQ(1000.0f - result.hp, 10.0f) << "a draw equal to the chance is no critical";
  // The first Calc used up the draw, so the seed is set again to get the same number.
  gMtRandom.SetSeed(1234);
  s.critical = std::nextafter(x, 1000.0f);
  Start(&owner, {1000.0f, 1000.0f, 1000.0f});
  calc.Calc(&s, &attacker, &kFullRates);
  EXPECT_NEAR(1000.0f - result.hp, 11.0f, 1e-3f);
  EXPECT_NEAR(1000.0f - result.gauge1, 5.5f, 1e-3f);
  EXPECT_NEAR(1000.0f - result.gauge2, 3.3f, 1e-3f);
}

// Death outranks a gauge break, and the first gauge outranks the second. A gauge breaks on
// reaching exactly 0: 5 - 5 refills to 5 and also lifts the second gauge from 28 back to 30, while
// 3 - 3 refills the second alone and leaves the first at 45.
TEST_F(CDamageCalcTest, OutcomesDeathGaugeBreaksAndTheNonLethalFloor) {
  struct Case {
    const char* name;
    bool oneHit;
    uint8_t nonLethal;
    SDamageCalcParam param;
    float damage, gauge1, gauge2;
    const char* outcome;
    // The flag sent with HitFeedback, 1 only in the rows that end in OnDeath.
    int killed;
    float hp, gauge1Left, gauge2Left;
  };
  // A normal kill stops at 0 although 8 - 10 is negative, but a one-hit kill leaves -1. Non-lethal
  // leaves 1 in both cases, even where plain damage would have left 99.
  const Case cases[] = {
      {"vitality runs out", false, 0, {8, 50, 30}, 10, 0, 0, "OnDeath", 1, 0.0f, 50, 30},
      {"the first gauge breaks: both refill", false, 0, {100, 5, 30}, 1, 5, 2, "OnDamageMode0", 0, 99, 5, 30},
      {"the second gauge alone: it refills", false, 0, {100, 50, 3}, 1, 5, 3, "OnDamageMode1", 0, 99, 45, 3},
      {"a light hit", false, 0, {100, 50, 30}, 1, 5, 3, "OnDamageMode2", 0, 99, 45, 27},
      {"non-lethal stops at 1", false, 1, {5, 50, 30}, 10, 0, 0, "OnDamageMode2", 0, 1.0f, 50, 30},
      {"one hit kills", true, 0, {100, 50, 30}, 1, 0, 0, "OnDeath", 1, -1.0f, 50, 30},
      {"non-lethal stops at 1 under one hit", true, 1, {100, 50, 30}, 1, 0, 0, "OnDamageMode2", 0, 1.0f, 50, 30},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, c.oneHit ? 1 : 0);
    TestActor attacker(ACTOR_KIND_PLAYER), owner;
    Start(&owner, c.param);
    SAttackStatus s = Status(c.damage, c.gauge1, c.gauge2);
    s.nonLethal = c.nonLethal;
    calc.Calc(&s, &attacker, &kFullRates);
    EXPECT_EQ(owner.Names(), std::vector<std::string>{c.outcome}) << c.name;
    ASSERT_EQ(attacker.Count("HitFeedback"), 1) << c.name;
    EXPECT_EQ(attacker.calls[0].flag, c.killed) << c.name;
    EXPECT_FLOAT_EQ(result.hp, c.hp) << c.name;
    EXPECT_FLOAT_EQ(result.gauge1, c.gauge1Left) << c.name;
    EXPECT_FLOAT_EQ(result.gauge2, c.gauge2Left) << c.name;
  }
}

TEST_F(CDamageCalcTest, GaugesRefillAfter180QuietFramesAndApplyLeavesTheCount) {
  TestActor attacker(ACTOR_KIND_PLAYER), owner;
  Start(&owner, {100.0f, 50.0f, 30.0f}, 1);
  const SAttackStatus s = Status(1.0f, 5.0f, 3.0f);
  calc.Calc(&s, &attacker, &kFullRates);
  for (int i = 0; i < 100; ++i) calc.Update();
  calc.Apply(&s, &attacker, &kFullRates);
  EXPECT_EQ(owner.Names().back(), "OnDamageMode1") << "mode 1";
  EXPECT_FLOAT_EQ(result.gauge2, 30.0f) << "mode 1 refills the second gauge";
  EXPECT_FLOAT_EQ(result.gauge1, 40.0f);
  // 100 + 80 makes 180 frames since Calc, and the refill needs one more. Only 81 frames have
  // passed since Apply by then, so a count restarted there would not refill the gauge.
  for (int i = 0; i < 80; ++i) calc.Update();
  EXPECT_FLOAT_EQ(result.gauge1, 40.0f) << "180 frames are not yet more than 180";
  calc.Update();
  EXPECT_FLOAT_EQ(result.gauge1, 50.0f) << "Apply did not restart the count";
  EXPECT_FLOAT_EQ(result.hp, 98.0f);
}

TEST_F(CDamageCalcTest, ApplyUsesTheClassRateAloneAndItsMode) {
  struct Case {
    int mode;
    bool oneHit;
    float hp;
    const char* outcome;
  };
  const Case cases[] = {{0, false, 100, "OnDamageMode0"}, {2, false, 100, "OnDamageMode2"},
                        {2, false, 5, "OnDeath"},         {2, true, 100, "OnDeath"}};
  // The second list is 0 and the attacker's damage rate is 3, so using either would show: only 10
  // x 50% gives 5. With 5 vitality that leaves exactly 0, which already counts as death.
  const SDamageRates rates{{50, 50, 50, 50, 50, 50, 50, 50}, {0, 0}};
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, c.oneHit ? 1 : 0);
    TestActor attacker(ACTOR_KIND_PLAYER), owner;
    attacker.damageRate = 3.0f;
    Start(&owner, {c.hp, 50.0f, 30.0f}, c.mode);
    const SAttackStatus s = Status(10.0f, 4.0f, 2.0f);
    calc.Apply(&s, &attacker, &rates);
    EXPECT_EQ(owner.Names(), std::vector<std::string>{c.outcome}) << c.mode;
    EXPECT_FLOAT_EQ(attacker.calls[0].value, 5.0f) << "10 x 50%, no type rate, no damage rate";
  }
  TestActor owner;
  Start(&owner, {100.0f, 50.0f, 30.0f});
  const SAttackStatus s = Status(10.0f, 4.0f, 2.0f);
  // Apply needs all three pointers and does nothing if one is null, unlike Calc, which accepts a
  // null attacker.
  calc.Apply(nullptr, &owner, &rates);
  calc.Apply(&s, nullptr, &rates);
  calc.Apply(&s, &owner, nullptr);
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(result.hp, 100.0f);
}

TEST_F(CDamageCalcTest, AHitWithoutAnAttackerStillHurtsTheOwner) {
  TestActor owner(ACTOR_KIND_PLAYER);
  // At this difficulty an enemy's hit on the player would take 10 x 4 = 40. With no attacker there
  // is no side to choose a factor by, so 10 is taken.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  Start(&owner, {100.0f, 50.0f, 30.0f});
  const SAttackStatus s = Status(10.0f, 4.0f, 2.0f);
  calc.Calc(&s, nullptr, &kFullRates);
  EXPECT_FLOAT_EQ(result.hp, 90.0f) << "rate 1.0, no side's factor";
  EXPECT_EQ(owner.Names(), std::vector<std::string>{"OnDamageMode2"});
}

}  // namespace
