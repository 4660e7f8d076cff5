/*
 * Checks how a CDamageHaine2 part turns a hit into a mark, notices to boss and attacker, sounds,
 * lost hit points and impatience, according to the action state and the hit type. State supplies
 * the action state, while Boss and Marks record what the part calls on them. One damage calculator
 * is shared by the parts, and its result holds the hit points that are read back. A part needs
 * Init and then SetComHitMark before Damage has an effect.
 */
#include "game/enemy/em032/CDamageHaine2.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em032/CEm032.h"
#include "game/world/SAttackStatus.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::TestActor;

// A hit of 10 loses 10 x 100 / 100 = 10 in state 0 and 10 x 50 / 100 = 5 in state 1, where the 50s
// of the last group apply.
const SDamageParam kParam{{{100, 100, 100, 100, 100, 100, 100, 100}, {100, 100}},
                          {0, 0},
                          {{50, 50, 50, 50, 50, 50, 50, 50}, {100, 100}}};

// The swarm boss as its damage part sees it: the notices it gets and its impatience.
class Boss : public CEm032 {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  void OnGuard(const SAttackStatus*, IActor*) override { calls.push_back("OnGuard"); }
  void OnRepel(const SAttackStatus*, IActor*) override { calls.push_back("OnRepel"); }
  void OnDamageMode2(const SAttackStatus*, IActor*) override { calls.push_back("OnDamageMode2"); }
  void OnDeath(const SAttackStatus*, IActor*) override { calls.push_back("OnDeath"); }
  // Counted apart from calls, so the expected notice lists stay the same for both hit types.
  void AddOutsideConeTime() override { ++gains; }

  // Kept in order of arrival, so comparing the list also proves that OnGuard comes before
  // OnDamageMode2.
  std::vector<std::string> calls;
  int gains = 0;
};

struct Marks : IHitMark {
  void ShowMark(int kind, const FVECTOR*, const SAttackStatus*, IActor*) override { shown.push_back(kind); }
  std::vector<int> shown;
};

struct State : IHitState {
  int GetHitState(int) override { return state; }
  int state = 0;
};

class CDamageHaine2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system data is global: it is cleared here and again in TearDown so that the difficulty
    // set below does not reach other tests.
    gSystemData.Clear();
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    boss.mOwner = 255;
    boss.mKind = ACTOR_KIND_ENEMY;
    boss.mId = 53;
    // Init also fills the result's hit points from calcParam, so Taken() starts at 0 rather than
    // 1000.
    calc.Init(&calcParam, &result, &boss, 2);
    status.damage = 10.0f;
    status.hitSound = 0x00050003;
  }
  void TearDown() override { gSystemData.Clear(); }
  // The 1000 must match the hit points in calcParam.
  float Taken() const { return 1000.0f - result.hp; }

  TestActor attacker{ACTOR_KIND_PLAYER};
  Boss boss;
  SDamageCalcParam calcParam{1000.0f, 1000.0f, 1000.0f};
  SDamageResult result{};
  CDamageCalc calc;
  SAttackStatus status{};
  const FVECTOR hit{0.0f, 0.0f, 100.0f, 1.0f};
};

TEST_F(CDamageHaine2Test, TheActionStateDecidesTheReactionAndEveryTypeOneHitAddsImpatience) {
  struct Case {
    uint8_t type;
    int mode;
    bool ignored;
    std::vector<int> marks;
    std::vector<std::string> bossCalls, attackerCalls;
    std::vector<std::pair<int, int>> sounds;  // bank, entry
    float taken;
    int gains;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> given = {"HitFeedback", "OnDamageGiven"};
  // The hit's own sound: enemy-bank sound 3 with system sound 5 in its high half.
  const std::vector<std::pair<int, int>> hitSound = {{7, 3}, {0, 5}};
  // From state 0 to 5 the boss takes the whole hit, takes half, guards all of it, repels it,
  // repels it together with the attacker, or leaves the repelling to the attacker. A type 1 hit in
  // states 4 and 5 leaves no mark or sound but still adds impatience. An ignored type wins over
  // the state and adds none.
  const Case cases[] = {
      {0, 0, false, {0}, {"OnDamageMode2"}, given, hitSound, 10.0f, 0},
      {0, 1, false, {1}, {"OnGuard", "OnDamageMode2"}, given, {{7, 8}}, 5.0f, 0},
      {0, 2, false, {2}, {"OnGuard"}, none, {{7, 8}}, 0.0f, 0},
      {0, 3, false, {2}, {"OnRepel"}, none, {{7, 8}}, 0.0f, 0},
      {0, 4, false, {2}, {"OnRepel"}, {"OnRepel"}, {{7, 8}}, 0.0f, 0},
      {0, 5, false, {2}, none, {"OnRepel"}, {{7, 8}}, 0.0f, 0},
      {1, 0, false, {0}, {"OnDamageMode2"}, given, hitSound, 10.0f, 1},
      {1, 1, false, {1}, {"OnGuard", "OnDamageMode2"}, given, {{7, 6}}, 5.0f, 1},
      {1, 2, false, {2}, {"OnGuard"}, none, {{7, 6}}, 0.0f, 1},
      {1, 3, false, {2}, {"OnRepel"}, none, {{7, 6}}, 0.0f, 1},
      {1, 4, false, {}, none, none, {}, 0.0f, 1},
      {1, 5, false, {}, none, none, {}, 0.0f, 1},
      {0, 0, true, {2}, none, none, {}, 0.0f, 0},
      {1, 0, true, {2}, none, none, {}, 0.0f, 0},
      {1, 3, true, {2}, none, none, {}, 0.0f, 0},
  };
  rigs::SoundCapture sounds;
  for (const Case& c : cases) {
    SDamageParam param = kParam;
    // Only the flag of the row's own hit type is raised, on a copy, so the shared table stays
    // unchanged for later rows.
    param.ignore[c.type] = c.ignored ? 1 : 0;
    Marks marks;
    State state;
    state.state = c.mode;
    CDamageHaine2 part;
    part.Init(&param, nullptr, &calc, &boss, 0);
    part.SetComHitMark(&state, &marks);
    // Restores the 1000 hit points for each row. Without it the second row would read 10 + 5 = 15
    // taken instead of 5.
    calc.Init(&calcParam, &result, &boss, 2);
    boss.calls.clear();
    boss.gains = 0;
    attacker.calls.clear();
    sounds.played.clear();
    status.hitType = c.type;
    part.Damage(&status, &attacker, &hit);
    const std::string row = std::to_string(c.type) + "/" + std::to_string(c.mode) + (c.ignored ? " ignored" : "");
    EXPECT_EQ(marks.shown, c.marks) << row;
    EXPECT_EQ(boss.calls, c.bossCalls) << row;
    EXPECT_EQ(attacker.Names(), c.attackerCalls) << row;
    std::vector<std::pair<int, int>> played;
    for (const rigs::PlayedSound& p : sounds.played) played.emplace_back(p.bank, p.entry);
    EXPECT_EQ(played, c.sounds) << row;
    EXPECT_FLOAT_EQ(Taken(), c.taken) << row;
    EXPECT_EQ(boss.gains, c.gains) << row;
  }
}

TEST_F(CDamageHaine2Test, UnboundItDoesNothingAndSaysSoOnceAndABindingKeepsTheLastPair) {
  CDamageHaine2 part;
  EXPECT_EQ(part.mpHitState, nullptr);
  EXPECT_EQ(part.mpHitMark, nullptr);
  part.Init(&kParam, nullptr, &calc, &boss, 0);
  AssertRecorder asserts;
  // Type 1 would add impatience in every state, so zero gains below prove that the unbound part
  // stopped before that step.
  status.hitType = 1;
  part.Damage(&status, &attacker, &hit);
  part.Damage(&status, &attacker, &hit);
  // Two hits but one assert: the second unbound hit is dropped silently.
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(boss.gains, 0);
  EXPECT_TRUE(attacker.calls.empty());
  EXPECT_FLOAT_EQ(Taken(), 0.0f);

  Marks first, second;
  State stateA, stateB;
  // The states differ on purpose: had the first pair stayed bound, its state 0 would show mark 0
  // in first.
  stateB.state = 2;
  part.SetComHitMark(&stateA, &first);
  part.SetComHitMark(&stateB, &second);
  part.Damage(&status, &attacker, &hit);
  EXPECT_TRUE(first.shown.empty());
  EXPECT_EQ(second.shown, std::vector<int>{2}) << "the second pair's state: guarded, no damage";
}

}  // namespace
