/*
 * Tests the records that stand between a collision and the damage calculator. A hit comes in
 * through OnHitDefense or straight through Damage, is filtered by its hit type and then
 * calculated, with both actors told of it. Part records pass the hit to their owner instead, and
 * the record of a dying enemy first asks a hit state how to treat it. The fixture uses a real
 * calculator, so Reset must have started it before a hit arrives, and Init must have tied the
 * record to it and to the owner.
 */
#include "game/world/CDamage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/CSystemData.h"
#include "high/collision/CCollision.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::TestActor;

// Holds the normal rates, one ignore flag per hit type, and the rates for a guarded hit, which
// turn 10 into 5.
const SDamageParam kParam{{{100, 100, 100, 100, 100, 100, 100, 100}, {100, 100}},
                          {0, 0},
                          {{50, 50, 50, 50, 50, 50, 50, 50}, {100, 100}}};

// A record of an enemy body with its calculator, and the attacker's volume.
class CDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.Clear();
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    Reset();
  }
  void TearDown() override { gSystemData.Clear(); }
  // Brings Taken back to 0 and restores the volumes. It leaves the hit type, the hit sound and the
  // actors' recorded calls alone, so a test that reuses them has to set or clear them itself.
  void Reset() {
    calc.Init(&calcParam, &result, &owner, 2);
    status.damage = 10.0f;
    attack.mpActor = &attacker;
    attack.mpAttackStatus = &status;
    attack.mAttackNo = 1;
    attack.mHitPoint = FVECTOR{0.0f, 0.0f, 100.0f, 0.0f};
    hit.mpActor = &owner;
  }
  void Init(CDamage* record, const SDamageParam* param = &kParam, int part = 0) {
    record->Init(param, nullptr, &calc, &owner, part);
  }
  // Counts from the 1000 vitality in calcParam and has to change with it.
  float Taken() const { return 1000.0f - result.hp; }

  TestActor attacker{ACTOR_KIND_PLAYER};
  TestActor owner{ACTOR_KIND_ENEMY};
  // High enough that no hit here kills, so an accepted hit ends in OnDamageMode2.
  SDamageCalcParam calcParam{1000.0f, 1000.0f, 1000.0f};
  SDamageResult result{};
  CDamageCalc calc;
  SAttackStatus status{};
  CCollision attack;
  CCollision hit;
};

TEST_F(CDamageTest, AnAcceptedHitIsCalculatedAndTheAttackerIsToldOnce) {
  CDamage record;
  Init(&record);
  CCollision otherVolume;
  otherVolume.mpActor = &owner;
  record.OnHitDefense(&attack, &hit);
  // The same attack now reaches a second volume of the same body. If it counted again, Taken would
  // be 20 and the call lists would be longer.
  record.OnHitDefense(&attack, &otherVolume);
  EXPECT_FLOAT_EQ(Taken(), 10.0f) << "two volumes of the body, one attack: one damage";
  EXPECT_EQ(owner.Names(), std::vector<std::string>{"OnDamageMode2"});
  // HitFeedback comes from the calculator and the other two calls follow it, so the damage is
  // settled before the attacker hears of it from the record.
  EXPECT_EQ(attacker.Names(), (std::vector<std::string>{"HitFeedback", "OnDamageGiven", "AttackHit"}));
  EXPECT_EQ(attacker.calls[1].other, &owner) << "the damaged actor is the record's owner";
  EXPECT_EQ(attacker.calls[2].other, &owner);
  attacker.calls.clear();
  record.OnHitAttack(&hit, &attack);
  EXPECT_TRUE(attacker.calls.empty()) << "an attack reported to a record does nothing";
}

TEST_F(CDamageTest, IgnoredAndUnknownHitTypesDoNothing) {
  SDamageParam ignoresType1 = kParam;
  ignoresType1.ignore[1] = 1;
  CDamage record;
  Init(&record, &ignoresType1);
  // Type 1 is stopped by its flag, while 2 and 7 lie beyond the two flags and must be turned away
  // without one. The type 0 hit at the end shows that the record still works.
  for (const uint8_t type : {1, 2, 7}) {
    status.hitType = type;
    record.Damage(&status, &attacker, &attack.mHitPoint);
  }
  EXPECT_EQ(Taken(), 0.0f);
  EXPECT_TRUE(attacker.calls.empty()) << "no OnDamageGiven";
  status.hitType = 0;
  record.Damage(&status, &attacker, &attack.mHitPoint);
  EXPECT_FLOAT_EQ(Taken(), 10.0f);
}

TEST_F(CDamageTest, ApplyNeedsItsStatusAndTheOtherActor) {
  CDamage record;
  Init(&record);
  // Apply refuses a missing actor, whereas OnHitDefense lets an attack without one through, as the
  // next test shows.
  record.Apply(&status, nullptr);
  record.Apply(nullptr, &attacker);
  EXPECT_EQ(Taken(), 0.0f);
  record.Apply(&status, &attacker);
  EXPECT_FLOAT_EQ(Taken(), 10.0f);
}

TEST_F(CDamageTest, AnAttackWithoutAnOwnerStillDamagesTheBody) {
  CDamage record;
  Init(&record);
  attack.mpActor = nullptr;
  record.OnHitDefense(&attack, &hit);
  EXPECT_FLOAT_EQ(Taken(), 10.0f);
  EXPECT_EQ(owner.Names(), std::vector<std::string>{"OnDamageMode2"});
}

// Both records hand the hit to the owner's DamagePart and leave the calculator alone. The test
// owner only notes the call, so no vitality is lost and the attacker gets no OnDamageGiven.
TEST_F(CDamageTest, PartRecordsLeaveTheCalculationToTheOwner) {
  CDamageMulti multi;
  Init(&multi, &kParam, 6);
  multi.OnHitDefense(&attack, &hit);
  // The index record reads its part from the second byte. It was set up with part 0, so the 9 can
  // only come from here.
  const uint8_t entry[4] = {COLLISION_ENTRY_DEFENCE, 9, 0, 0};
  hit.mpEntry = entry;
  CDamageIndex index;
  Init(&index);
  index.OnHitDefense(&attack, &hit);
  EXPECT_EQ(Taken(), 0.0f);
  ASSERT_EQ(owner.Names(), (std::vector<std::string>{"DamagePart", "DamagePart"}));
  EXPECT_EQ(owner.calls[0].value, 6.0f) << "the record's own part";
  EXPECT_EQ(owner.calls[1].value, 9.0f) << "the bone byte of the hit volume's entry";
  EXPECT_EQ(attacker.Count("OnDamageGiven"), 0);
}

TEST_F(CDamageTest, ADyingEnemysRecordFollowsTheHitState) {
  struct Marks : IHitMark {
    void ShowMark(int kind, const FVECTOR*, const SAttackStatus*, IActor*) override { shown.push_back(kind); }
    std::vector<int> shown;
  };
  // Answers with a fixed state and notes each question, so the test can check that the record asks
  // once per hit and passes the hit type.
  struct State : IHitState {
    int GetHitState(int type) override {
      asked.push_back(type);
      return state;
    }
    int state = 0;
    std::vector<int> asked;
  };
  struct Case {
    uint8_t type;
    int state;
    std::vector<int> marks;
    std::vector<std::string> ownerCalls, attackerCalls;
    std::vector<std::pair<int, int>> sounds;  // bank, entry
    float taken;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> given = {"HitFeedback", "OnDamageGiven"};
  // The hit sound: enemy-bank sound 3, with system sound 5 in its high half.
  const std::vector<std::pair<int, int>> hitSound = {{7, 3}, {0, 5}};
  // State 0 takes the hit in full and state 1 is a guard that lets half through, 10 x 50% = 5.
  // From state 2 up no vitality is lost, and the states differ in who is told. State 4 depends on
  // the type: both actors repel for type 0, and nothing happens for type 1. The guard sound also
  // follows the type, entry 8 for type 0 and 6 for type 1.
  const Case cases[] = {
      {0, 0, {0}, {"OnDamageMode2"}, given, hitSound, 10.0f},
      {0, 1, {1}, {"OnGuard", "OnDamageMode2"}, given, {{7, 8}}, 5.0f},
      {0, 2, {2}, {"OnGuard"}, none, {{7, 8}}, 0.0f},
      {0, 3, {2}, {"OnRepel"}, none, {{7, 8}}, 0.0f},
      {0, 4, {2}, {"OnRepel"}, {"OnRepel"}, {{7, 8}}, 0.0f},
      {0, 5, {2}, none, {"OnRepel"}, {{7, 8}}, 0.0f},
      {0, 6, {}, none, none, {}, 0.0f},
      {1, 0, {0}, {"OnDamageMode2"}, given, hitSound, 10.0f},
      {1, 1, {1}, {"OnGuard", "OnDamageMode2"}, given, {{7, 6}}, 5.0f},
      {1, 2, {2}, {"OnGuard"}, none, {{7, 6}}, 0.0f},
      {1, 3, {2}, {"OnRepel"}, none, {{7, 6}}, 0.0f},
      {1, 4, {}, none, none, {}, 0.0f},
  };
  rigs::SoundCapture sounds;
  for (const Case& c : cases) {
    Marks marks;
    State hitState;
    hitState.state = c.state;
    CDamageDeath record;
    Init(&record);
    record.mpHitMark = &marks;
    record.mpHitState = &hitState;
    owner.calls.clear();
    attacker.calls.clear();
    sounds.played.clear();
    Reset();
    status.hitType = c.type;
    // Set in every row, so the guarded rows also prove that their own sound replaces this pair.
    status.hitSound = 0x00050003;
    record.Damage(&status, &attacker, &attack.mHitPoint);
    const std::string row = std::to_string(c.type) + "/" + std::to_string(c.state);
    EXPECT_EQ(hitState.asked, std::vector<int>{c.type}) << row;
    EXPECT_EQ(marks.shown, c.marks) << row;
    EXPECT_EQ(owner.Names(), c.ownerCalls) << row;
    EXPECT_EQ(attacker.Names(), c.attackerCalls) << row;
    std::vector<std::pair<int, int>> played;
    for (const rigs::PlayedSound& p : sounds.played) played.emplace_back(p.bank, p.entry);
    EXPECT_EQ(played, c.sounds) << row;
    EXPECT_FLOAT_EQ(Taken(), c.taken) << row;
  }

  // A hit type the dying body ignores still shows "no damage".
  SDamageParam ignoresType0 = kParam;
  // The flag is checked before the hit state: the stub is never asked, although its state 0 would
  // have let the whole hit through.
  ignoresType0.ignore[0] = 1;
  Marks marks;
  State hitState;
  CDamageDeath record;
  Init(&record, &ignoresType0);
  record.mpHitMark = &marks;
  record.mpHitState = &hitState;
  sounds.played.clear();
  status.hitType = 0;
  record.Damage(&status, &attacker, &attack.mHitPoint);
  EXPECT_EQ(marks.shown, std::vector<int>{2});
  EXPECT_TRUE(hitState.asked.empty());
  EXPECT_TRUE(sounds.played.empty());
}

}  // namespace
