/*
 * Feeds hand-made attack and hit volumes to CActor::OnHitDefense and checks who is told about the
 * hit. The victim remembers recent attack numbers in a ring of 16, so one swing that overlaps it
 * over several frames damages it once. TestActor records the calls it receives, and the tests
 * count those records by name. The last test uses a bare actor to pin the base class's default
 * answers.
 */
#include "game/world/CActor.h"

#include <gtest/gtest.h>

#include "high/collision/CCollision.h"
#include "rigs/TestActor.h"

namespace {

using rigs::TestActor;

// An attack volume of the attacker with its record and number, and the victim's hit volume.
struct Hit {
  // The attack points at the status inside this same object, so a Hit must stay where it was built
  // while its volumes are in use. The hit point's w is 0 here, which lets a test see that the
  // victim receives it as 1.
  Hit(TestActor* attacker, TestActor* victim, int16_t number) {
    attack.mpActor = attacker;
    attack.mpAttackStatus = &status;
    attack.mAttackNo = number;
    attack.mHitPoint = FVECTOR{1.0f, 2.0f, 3.0f, 0.0f};
    hit.mpActor = victim;
  }
  SAttackStatus status{};
  CCollision attack;
  CCollision hit;
};

TEST(CActorTest, OneAttackNumberDamagesOnceUntilSixteenOthersHaveHit) {
  TestActor attacker(ACTOR_KIND_PLAYER), victim;
  Hit first(&attacker, &victim, 7);
  victim.OnHitDefense(&first.attack, &first.hit);
  victim.OnHitDefense(&first.attack, &first.hit);
  EXPECT_EQ(victim.Count("Damage"), 1);
  EXPECT_EQ(victim.calls[0].status, &first.status);
  EXPECT_EQ(victim.calls[0].other, &attacker);
  EXPECT_EQ(victim.lastHit.w, 1.0f) << "the hit point is a point";
  EXPECT_EQ(attacker.Count("AttackHit"), 1) << "the attacker learns once";
  EXPECT_EQ(attacker.calls[0].other, &victim);

  // With 7 these 15 numbers fill the ring: 16 damages so far, and 7 is still refused. That refusal
  // does not renew its place, so 115 pushes 7 out as damage 17 and 7 lands again as 18.
  for (int16_t n = 100; n < 115; ++n) {
    Hit other(&attacker, &victim, n);
    victim.OnHitDefense(&other.attack, &other.hit);
  }
  victim.OnHitDefense(&first.attack, &first.hit);
  EXPECT_EQ(victim.Count("Damage"), 16) << "15 others later 7 is still remembered";
  Hit sixteenth(&attacker, &victim, 115);
  victim.OnHitDefense(&sixteenth.attack, &sixteenth.hit);
  victim.OnHitDefense(&first.attack, &first.hit);
  EXPECT_EQ(victim.Count("Damage"), 18) << "after 16 others 7 hits again";
}

TEST(CActorTest, TheRingIndexWrapsFrom255To0AndKeepsFiltering) {
  TestActor attacker(ACTOR_KIND_PLAYER), victim;
  for (int16_t n = 0; n < 300; ++n) {
    Hit hit(&attacker, &victim, n);
    victim.OnHitDefense(&hit.attack, &hit.hit);
  }
  EXPECT_EQ(victim.GetRecentAttacks().GetIndex(), 300 % 256);
  EXPECT_EQ(victim.GetRecentAttacks().GetCount(), 16);
  const int before = victim.Count("Damage");
  // After numbers 0 to 299 the ring holds 284 to 299. So 284 is refused, while 283 has dropped out
  // and damages again.
  Hit recent(&attacker, &victim, 299 - 15);
  victim.OnHitDefense(&recent.attack, &recent.hit);
  EXPECT_EQ(victim.Count("Damage"), before) << "the last 16 across the wrap";
  Hit older(&attacker, &victim, 299 - 16);
  victim.OnHitDefense(&older.attack, &older.hit);
  EXPECT_EQ(victim.Count("Damage"), before + 1);
}

TEST(CActorTest, AnAttackWithoutAnOwnerStillDamagesAndTellsNobody) {
  TestActor victim;
  Hit hit(nullptr, &victim, 3);
  victim.OnHitDefense(&hit.attack, &hit.hit);
  ASSERT_EQ(victim.Count("Damage"), 1);
  EXPECT_EQ(victim.calls[0].other, nullptr);
}

TEST(CActorTest, AnActorThatOverridesNothingIgnoresHitsAndHasNoVitality) {
  class Plain : public CActor {
    void Move() override {}
    void OnExit() override {}
    void Draw() override {}
    void OnKillRequest() override {}
  } actor;
  float hp = 0.0f, hpMax = 0.0f;
  actor.GetHp(&hp);
  actor.GetHpMax(&hpMax);
  EXPECT_EQ(hp, -1.0f);
  EXPECT_EQ(hpMax, -1.0f);
  EXPECT_EQ(actor.GetDamageRate(), 1.0f);
  FVECTOR point{};
  float radius = 0.0f;
  EXPECT_FALSE(actor.GetTargetPos(0, &point, &radius));
  EXPECT_EQ(actor.GetJointWork(0), nullptr);
  const FVECTOR at{1.0f, 2.0f, 3.0f, 4.0f};
  actor.SetPos(&at);
  FVECTOR back{};
  actor.GetPos(&back);
  EXPECT_EQ(back.w, 4.0f);
  TestActor attacker(ACTOR_KIND_PLAYER);
  // Plain is no TestActor, so the hit volume names no actor. The attacker is still told of the hit
  // although the victim does nothing with it.
  Hit hit(&attacker, nullptr, 1);
  actor.OnHitDefense(&hit.attack, &hit.hit);
  EXPECT_EQ(attacker.Count("AttackHit"), 1);
}

}  // namespace
