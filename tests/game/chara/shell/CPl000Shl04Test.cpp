#include "game/chara/shell/CPl000Shl04.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/effect/CAfterImage.h"
#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using test::ShellTest;

const FVECTOR kMuzzle{500, 100, 100, 1};
const FVECTOR kAim{500, 100, 900, 1};

float Speed(const CPl000Shl04* bullet) { return Vu0Length(&bullet->GetVelocity()); }

// Row by type (40, 41, 42 for the ricochets, 43, 44) times the level (1.0, 1.1, 1.3); glow 463 or 542.
TEST_F(ShellTest, TheBulletTakesItsTypesRowEffectAndLevel) {
  struct Case {
    uint8_t type;
    uint8_t level;
    float damage;
    int effect;
    bool reported;
  };
  const Case cases[] = {
      {0, 0, 140.0f, 463, false},         {1, 1, 141.0f * 1.1f, 463, false}, {3, 2, 142.0f * 1.3f, 463, false},
      {5, 0, 143.0f, 542, false},         {6, 1, 144.0f * 1.1f, 542, false}, {4, 3, 142.0f, 463, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " level " << int(c.level));
    AssertRecorder asserts;
    CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, c.type, c.level);
    EXPECT_NEAR(bullet->GetVelocity().z, 75.0f, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(bullet->mRow.damage, c.damage);
    EXPECT_EQ(asserts.Said("Pl000Shl04 GunLevel Err."), c.reported);
    ASSERT_NE(bullet->mEffect.Get(), nullptr);
    EXPECT_EQ(bullet->mEffect.Get()->mDataNo, c.effect);
    EXPECT_EQ(bullet->mEffect.Get()->mLinkMode, EFFECT_LINK_UNSCALED);
    EXPECT_EQ(bullet->mEffect.Get()->mpParentMatrix, &bullet->GetMatrix());
    EXPECT_NE(bullet->mTrail.Get(), nullptr);
    const std::vector<CCollision*> volumes = Volumes(bullet);
    ASSERT_EQ(volumes.size(), 2u);
    for (const CCollision* volume : volumes) EXPECT_EQ(volume->mHitMask, 0x30F3Fu);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(ShellTest, AStraightBulletStopsAtItsFirstSolidContact) {
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 0, 0);
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(bullet->mPos.z, 175.0f) << "75 a frame";
  CEffectBase* glow = bullet->mEffect.Get();
  Inject(bullet, 0, 0x20000);
  Frame();
  EXPECT_FLOAT_EQ(bullet->mPos.z, 175.0f) << "it does not move in the frame of the contact";
  EXPECT_EQ(Effects(541), 1);
  EXPECT_TRUE(Running(bullet));
  Frame();
  EXPECT_FALSE(Running(bullet));
  EXPECT_NE(glow->mEndState, EFFECT_RUNNING) << "the glow goes with the bullet";
}

// Nothing touched, no targets: a new random direction every time the 5-frame timer runs out;
// the fourth bounce of a type 2 ends it, each bounce 10 % faster.
TEST_F(ShellTest, ARicochetBulletReaimsOnItsTimerUntilItsBounceLimit) {
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 2, 0);
  Frame();  // set-up
  std::vector<int> bounces;
  int frame = 0;
  uint8_t count = 0;
  while (Running(bullet) && frame < 100) {
    Frame();
    ++frame;
    if (bullet->mBounceCount != count) {
      count = bullet->mBounceCount;
      bounces.push_back(frame);
    }
  }
  EXPECT_EQ(bounces, (std::vector<int>{5, 10, 15, 20}));
  EXPECT_EQ(frame, 21) << "removed the frame after the fourth bounce";
  EXPECT_NEAR(bullet->mFlightSpeed, 75.0f * 1.1f * 1.1f * 1.1f * 1.1f, 1e-3f);
}

TEST_F(ShellTest, FourBouncesMakeABullet1Point1ToTheFourthFaster) {
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 3, 0);
  Frame();
  while (bullet->mBounceCount < 4) Frame();
  EXPECT_NEAR(Speed(bullet), 109.8f, 0.05f);
  EXPECT_TRUE(Running(bullet)) << "type 3 bounces six times";
}

// Against a wall without targets each axis turns back with its own damping of 0.5 to 1 before
// the bullet takes its new speed.
TEST_F(ShellTest, ARicochetOffAWallWithoutTargetsTurnsBack) {
  const FVECTOR aim{800, 100, 500, 1};
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &aim, 4, 0);
  Frame();
  Frame();
  const FVECTOR before = bullet->GetVelocity();
  Inject(bullet, 0, 0x10000);
  Frame();
  EXPECT_EQ(Effects(541), 1);
  const FVECTOR after = bullet->GetVelocity();
  EXPECT_LT(after.x, 0.0f);
  EXPECT_LT(after.z, 0.0f);
  EXPECT_NEAR(Speed(bullet), 75.0f * 1.1f, 1e-3f);
  // The damping leaves the direction within the box the two extreme dampings span.
  const float ratio = (after.x / before.x) / (after.z / before.z);
  EXPECT_GT(ratio, 0.5f - 1e-4f);
  EXPECT_LT(ratio, 2.0f + 1e-4f);
}

// After a wall, only the targets behind the bullet count, the nearest first; on the timer every
// target counts.
TEST_F(ShellTest, ARicochetReaimsAtTheNearestLockOnTarget) {
  rigs::LockOnEnemy ahead(500, 100, 600), behindNear(700, 100, 50), behindFar(100, 100, 0);
  rigs::LockOnFrame({&ahead, &behindNear, &behindFar});
  ASSERT_EQ(CLockOnTarget::GetEntryNum(), 3);
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 4, 0);
  Frame();
  Frame();  // at z 175
  Inject(bullet, 0, 0x10000);
  Frame();
  FVECTOR expected{700.0f - 500.0f, 0.0f, 50.0f - 175.0f, 0.0f};
  Vu0ScaleToLength(&expected, &expected, 75.0f * 1.1f);
  EXPECT_NEAR(bullet->GetVelocity().x, expected.x, 1e-2f);
  EXPECT_NEAR(bullet->GetVelocity().z, expected.z, 1e-2f);

  // The timer (after four moves, at z 800): the nearest of all, here the one ahead (a wall would
  // have taken the one behind).
  bullet->RequestKill();
  rigs::LockOnEnemy front(500, 100, 1100), back(500, 100, 450);
  rigs::LockOnFrame({&front, &back});
  const FVECTOR from{500, 100, 500, 1};
  const FVECTOR far{500, 100, 2000, 1};
  CPl000Shl04* second = CPl000Shl04::Create(owner.get(), &from, &far, 4, 0);
  Frame();
  while (second->mBounceCount == 0) Frame();
  EXPECT_NEAR(second->GetVelocity().x, 0.0f, 1e-3f);
  EXPECT_NEAR(second->GetVelocity().z, 75.0f * 1.1f, 1e-3f);
}

// A bounce after a hit leaves 40 % of the damage (type 2); a bounce without one keeps it.
TEST_F(ShellTest, ABounceAfterAHitWeakensTheBullet) {
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 2, 0);
  Frame();
  Frame();
  const int16_t firstAttack = Volumes(bullet, 1)[0]->mAttackNo;
  Inject(bullet, 0, 0x10000);
  Frame();
  EXPECT_FLOAT_EQ(bullet->mRow.damage, 142.0f) << "no hit before the bounce";
  Inject(bullet, 1, 0x100);
  Frame();
  EXPECT_EQ(bullet->mHitFlag, 1);
  Inject(bullet, 0, 0x10000);
  Frame();
  EXPECT_FLOAT_EQ(bullet->mRow.damage, 142.0f * 0.4f);
  EXPECT_EQ(bullet->mHitFlag, 0);
  EXPECT_NE(Volumes(bullet, 1)[0]->mAttackNo, firstAttack) << "a new attack: the same body can be hit again";
}

TEST_F(ShellTest, ABulletOfNoKnownTypeIsReportedAndRemovedAtSetUp) {
  AssertRecorder asserts;
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &kMuzzle, &kAim, 7, 0);
  Frame();
  EXPECT_TRUE(asserts.Said("Pl000Shl04 mShellType Err."));
  EXPECT_FALSE(Running(bullet));
  EXPECT_EQ(Effects(463), 0);
}

}  // namespace
