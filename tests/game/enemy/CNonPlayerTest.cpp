#include "game/enemy/CNonPlayer.h"

#include <gtest/gtest.h>

#include "game/world/CDamage.h"
#include "game/world/SAttackStatus.h"

namespace {

class Enemy : public CNonPlayer {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

struct Record : IDamage {
  void Damage(const SAttackStatus*, IActor* attacker, const FVECTOR*) override {
    ++damages;
    lastAttacker = attacker;
  }
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void Apply(const SAttackStatus*, IActor*) override { ++applied; }
  int damages = 0;
  int applied = 0;
  IActor* lastAttacker = nullptr;
};

TEST(CNonPlayerTest, DamageGoesToTheRecordAndTargetPointsStandAtThePosition) {
  Enemy enemy;
  Enemy attacker;
  Record record;
  enemy.mpDamage = &record;
  const SAttackStatus status{};
  const FVECTOR hit{};
  enemy.Damage(&status, &attacker, &hit);
  EXPECT_EQ(record.damages, 1);
  EXPECT_EQ(record.lastAttacker, &attacker);
  enemy.ApplyDamage(&status, nullptr);
  enemy.ApplyDamage(nullptr, &attacker);
  EXPECT_EQ(record.applied, 0) << "only with both";
  enemy.ApplyDamage(&status, &attacker);
  EXPECT_EQ(record.applied, 1);

  enemy.mPos = FVECTOR{1.0f, 2.0f, 3.0f, 1.0f};
  FVECTOR point{};
  float radius = 0.0f;
  ASSERT_TRUE(enemy.GetTargetPos(0, &point, &radius));
  EXPECT_EQ(point.y, 2.0f);
  EXPECT_EQ(radius, 100.0f);
  ASSERT_TRUE(enemy.GetTargetPos(1, &point, &radius));
  EXPECT_EQ(point.y, 102.0f);
  EXPECT_EQ(point.x, 1.0f);
  EXPECT_FALSE(enemy.GetTargetPos(2, &point, &radius));
}

}  // namespace
