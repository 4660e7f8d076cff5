/*
 * Tests the orb that accompanies the boss: its creation by the boss's set-up, the hits it passes
 * on, and the way it follows and leaves its owner. A hit on the orb lowers the boss's vitality
 * while the orb's own stays fixed, and the boss's mFloat, mThinkNo and mActionNo affect what the
 * hit does. The tests write those fields directly to reach a state at once, then call Damage or
 * run world frames. Where a test spawns several bosses, it kills the works and runs one frame in
 * between.
 */
#include "game/enemy/CEm037Ball.h"

#include <gtest/gtest.h>

#include "game/enemy/CEm037.h"
#include "tests/game/enemy/Em037Fixture.h"

namespace {

using em037::Em037;
using em037::Record;
using test::Em037Package;
using test::Em037PackageSpec;

SAttackStatus Hit(uint8_t type, float damage) {
  SAttackStatus s{};
  s.hitType = type;
  s.attackClass = 0;
  s.damage = damage;
  s.playerReaction = 255;
  return s;
}

using Em037Ball = Em037;

TEST_F(Em037Ball, IsCreatedBySetUpAndRefusesAnOrbModelThatDoesNotFit) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(boss->mpBall, nullptr);
  EXPECT_EQ(boss->mpBall->Owner(), boss);
  EXPECT_EQ(boss->mpBall->mClass, EM037_CLASS_CODE);
  EXPECT_EQ(boss->mpBall->mId, EM037_ENEMY_ID);
  EXPECT_EQ(boss->mpBall->GetJointWork(4), nullptr);
  EXPECT_NE(boss->mpBall->GetJointWork(1), nullptr);
  gWorkMove.KillAll();
  world.Frames(1);
  // One joint count is too high and one too low. Either way the boss must still spawn, with a null
  // mpBall, so users of that pointer have to allow for null.
  for (int joints : {17, 1}) {
    Em037PackageSpec spec;
    spec.ballJoints = joints;
    Em037Package other(spec);
    CEm037* b = Spawn(Record(), other);
    ASSERT_NE(b, nullptr) << joints;
    EXPECT_EQ(b->mpBall, nullptr) << joints;
    for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
      EXPECT_TRUE(dynamic_cast<CEm037Ball*>(w) == nullptr || w->IsGone()) << joints << ": no orb stays linked";
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037Ball, HitsOnlyWhileTheBossHoversEachFromItsFixedVitality) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  CEm037Ball* ball = boss->mpBall;
  ASSERT_NE(ball, nullptr);
  boss->mThinkNo = 100;
  boss->mActionNo = 1;
  const SAttackStatus hit = Hit(1, 1000.0f);
  boss->mFloat = 0;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), 10000.0f) << "on the ground the orb takes nothing";
  boss->mFloat = 1;
  ball->Damage(&hit, nullptr, &ball->mPos);
  const float first = 10000.0f - boss->Hp();
  EXPECT_GT(first, 0.0f);
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(10000.0f - boss->Hp(), 2.0f * first) << "every hit measured from the orb's own vitality";
  float orb = 0.0f;
  ball->GetHp(&orb);
  EXPECT_FLOAT_EQ(orb, 10000.0f);

  // In the vanish a hit that would kill is not applied; elsewhere it kills.
  boss->mDamageResult.hp = first * 0.5f;
  // Half of one hit's loss is left, so the next hit is bound to kill unless the action forbids it;
  // action 56 does.
  boss->mActionNo = 56;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), first * 0.5f);
  boss->mActionNo = 1;
  ball->Damage(&hit, nullptr, &ball->mPos);
  EXPECT_LE(boss->Hp(), 0.0f);
  // Takes a signal 2 raised earlier, so the check after the frame can succeed only on a new one.
  room.event.TakeSignal(2);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 46) << "the boss dies hovering";
  EXPECT_TRUE(room.event.TakeSignal(2));
}

TEST_F(Em037Ball, BreaksInTheDownTimeAtTheStyleLevelOfTheRank) {
  struct Case {
    float level;
    int breakAt;
  } cases[] = {{0.0f, 4}, {300.0f, 4}, {500.0f, 5}, {800.0f, 5}};
  for (const Case& c : cases) {
    em037::SetDifficulty(&difficult, c.level);
    CEm037* boss = Spawn(Record(2));
    ASSERT_NE(boss, nullptr);
    CEm037Ball* ball = boss->mpBall;
    ASSERT_NE(ball, nullptr);
    boss->mFloat = 1;
    boss->mThinkNo = 107;
    boss->mActionNo = 10;
    boss->mDownTime = 1;
    const SAttackStatus hit = Hit(0, 10.0f);
    // One level short of the threshold must not lead to 126; the same hit at the threshold must.
    room.player->mStyleLevel = c.breakAt - 1;
    ball->Damage(&hit, nullptr, &ball->mPos);
    EXPECT_NE(boss->mThinkNo, 126) << c.level;
    room.player->mStyleLevel = c.breakAt;
    ball->Damage(&hit, nullptr, &ball->mPos);
    EXPECT_EQ(boss->mThinkNo, 126) << c.level;
    EXPECT_EQ(boss->mActionNo, 59);
    EXPECT_EQ(boss->mFloat, 0);
    EXPECT_FLOAT_EQ(boss->mDownTimer, 500.0f);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037Ball, FollowsTheHoverAndGoesTheFrameAfterItsOwner) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  CEm037Ball* ball = boss->mpBall;
  ASSERT_NE(ball, nullptr);
  world.Frames(1);
  EXPECT_FLOAT_EQ(ball->mPos.y, boss->BodyPos().y + 150.0f) << "hovering: raised by the hover height";
  boss->mFloat = 0;
  world.Frames(1);
  EXPECT_FLOAT_EQ(ball->mPos.y, boss->BodyPos().y - 10000.0f) << "on the ground: hidden below";
  boss->RequestKill();
  world.Frames(1);
  EXPECT_FALSE(em037::Alive(ball, ENEMY_WORK_LIST));
}

TEST_F(Em037Ball, TheScaleSpringsBackToOne) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  CEm037Ball* ball = boss->mpBall;
  ASSERT_NE(ball, nullptr);
  ball->SetScale(1.5f, 0.5f, 1.5f);
  ball->StepScale(1.0f);
  // v = (1.5 - 1) x -0.1 = -0.05; s = 1.45, lowered by 0.02 above 1.
  EXPECT_NEAR(ball->mScale[0], 1.43f, 1e-5f);
  // The same step from below: v = (0.5 - 1) x -0.1 = 0.05, s = 0.55, raised by 0.02 to 0.57.
  EXPECT_NEAR(ball->mScale[1], 0.57f, 1e-5f);
  for (int i = 0; i < 600; ++i) ball->StepScale(1.0f);
  // The tolerance is wider than the 0.02 correction, which can carry the scale past 1 in either
  // direction.
  EXPECT_NEAR(ball->mScale[0], 1.0f, 0.03f);
  EXPECT_NEAR(ball->mScale[1], 1.0f, 0.03f);
}

}  // namespace
