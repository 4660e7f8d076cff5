#include "game/enemy/em035/CEm035Shl00.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/player/CStylishCount.h"
#include "high/collision/CCollision.h"
#include "high/motion/CBone.h"
#include "tests/game/enemy/em035/Em035Fixture.h"

namespace {

using namespace test;

struct Em035Thrown : Em035 {
  // A fight-2 boss held still (its AI in a long hit-stop) and a sword thrown from 200 ahead of it
  // toward a player far off; the sword is set up.
  CEm035Shl00* Throw(float playerDistance = 20000.0f) {
    boss = Make(2);
    if (boss == nullptr) return nullptr;
    boss->mHitStop = 1e9f;
    room.player->mPos = FVECTOR{0.0f, 0.0f, playerDistance, 1.0f};
    CEm035Shl00* sword = CEm035Shl00::Create(FVECTOR{0.0f, 100.0f, 200.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 20.0f, 1.0f}, boss);
    if (sword != nullptr) sword->Move();
    return sword;
  }
  // A thrown sword returning from `behind` beyond the boss's hand (bone 3).
  CEm035Shl00* Returning(float behind) {
    CEm035Shl00* sword = Throw();
    if (sword == nullptr) return nullptr;
    const FVECTOR hand = Hand();
    sword->mPos = FVECTOR{hand.x, hand.y, hand.z + behind, 1.0f};
    sword->mStep[0] = EM035_THROWN_RETURNING;
    return sword;
  }
  FVECTOR Hand() const {
    const CBone* hand = boss->GetBodyBones()[3];
    return FVECTOR{hand->mpWorld->m[3][0], hand->mpWorld->m[3][1], hand->mpWorld->m[3][2], 1.0f};
  }
  CEm035* boss = nullptr;
};

TEST_F(Em035Thrown, ASwordThatNeverHitsReturnsAfterItsFlightAndEndsAtTheHand) {
  CEm035Shl00* sword = Throw();
  ASSERT_NE(sword, nullptr);
  ASSERT_EQ(sword->mStep[0], EM035_THROWN_HOMING);
  int flight = 0;
  while (sword->mStep[0] == EM035_THROWN_HOMING && flight < 500) {
    sword->Move();
    ++flight;
  }
  EXPECT_NEAR(flight, 360, 1);
  ASSERT_EQ(sword->mStep[0], EM035_THROWN_RETURNING);
  // Back at 20 a frame toward body bone 3, ending nearer than 100.
  int back = 0;
  while (sword->mStep[0] == EM035_THROWN_RETURNING && back < 2000) {
    sword->Move();
    ++back;
  }
  ASSERT_EQ(sword->mStep[0], EM035_THROWN_END);
  const FVECTOR hand = Hand();
  const float d = std::sqrt((sword->mPos.x - hand.x) * (sword->mPos.x - hand.x) +
                            (sword->mPos.y - hand.y) * (sword->mPos.y - hand.y) +
                            (sword->mPos.z - hand.z) * (sword->mPos.z - hand.z));
  EXPECT_LT(d, EM035_THROWN_CATCH);
  EXPECT_GE(d, EM035_THROWN_CATCH - 20.0f);
}

TEST_F(Em035Thrown, NearTheHandOnTheFirstReturnFrameItEndsWithoutMoving) {
  CEm035Shl00* sword = Returning(60.0f);
  ASSERT_NE(sword, nullptr);
  const FVECTOR hand = Hand();
  sword->Move();
  sword->Move();
  EXPECT_EQ(sword->mStep[0], EM035_THROWN_END);
  EXPECT_FLOAT_EQ(sword->mPos.z, hand.z + 60.0f);
  sword->Move();
  EXPECT_TRUE(sword->IsGone());
}

// A boss that keeps out of reach: the sword flies toward it every frame after the first, however
// long the way home takes.
TEST_F(Em035Thrown, ALongReturnMovesEveryFrameAfterTheFirst) {
  CEm035Shl00* sword = Returning(100000.0f);
  ASSERT_NE(sword, nullptr);
  int still = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const float before = sword->mPos.z;
    sword->Return();
    ASSERT_EQ(sword->mStep[0], EM035_THROWN_RETURNING);
    if (sword->mPos.z == before) ++still;
  }
  EXPECT_EQ(still, 1) << "only the first return frame holds";
}

TEST_F(Em035Thrown, StruckBackItFliesHomeAndCreditsTheStyle) {
  CEm035Shl00* sword = Throw();
  ASSERT_NE(sword, nullptr);
  CStylishCount* style = room.player->GetStylishCount();
  ASSERT_TRUE(style->IsFreshAction(Em035Deflect().key));
  ASSERT_NE(sword->mCollision.GetVolume(1), nullptr);
  sword->mCollision.GetVolume(1)->mResult = 0x1;
  sword->Move();
  EXPECT_EQ(sword->mStep[0], EM035_THROWN_RETURNING);
  EXPECT_FALSE(style->IsFreshAction(Em035Deflect().key));
}

TEST_F(Em035Thrown, GrindingHitsAFreshAttackEveryTenFramesForAHundred) {
  CEm035Shl00* sword = Throw();
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(sword->mCollision.GetVolume(0), nullptr);
  sword->mCollision.GetVolume(0)->mResult = 0x40;
  sword->Move();
  ASSERT_EQ(sword->mStep[0], EM035_THROWN_GRINDING);
  EXPECT_FLOAT_EQ(sword->mMove.speed, 30.0f);
  int renewals = 0;
  int frames = 0;
  int16_t number = sword->mCollision.GetAttackNo();
  while (sword->mStep[0] == EM035_THROWN_GRINDING && frames < 300) {
    sword->Move();
    ++frames;
    if (sword->mCollision.GetAttackNo() != number) {
      ++renewals;
      number = sword->mCollision.GetAttackNo();
    }
  }
  EXPECT_NEAR(frames, 101, 1);
  EXPECT_GE(renewals, 9);
  EXPECT_LE(renewals, 10);
  EXPECT_EQ(sword->mStep[0], EM035_THROWN_RETURNING);
}

// Homing on a player off to the side, the sword's yaw follows its velocity each frame as the
// nearest 16-bit angle (not the truncated one).
TEST_F(Em035Thrown, TheHomingSwordsYawIsTheNearest16BitAngleOfItsVelocity) {
  CEm035Shl00* sword = Throw();
  ASSERT_NE(sword, nullptr);
  room.player->mPos = FVECTOR{7300.0f, 0.0f, 5200.0f, 1.0f};
  int roundedUp = 0;
  for (int frame = 0; frame < 12 && sword->mStep[0] == EM035_THROWN_HOMING; ++frame) {
    sword->Move();
    const FVECTOR& v = sword->mMove.velocity;
    const double units = std::atan2(static_cast<double>(v.x), static_cast<double>(v.z)) * 65536.0 / (2.0 * 3.14159265358979);
    EXPECT_EQ(GetEnemyYaw(sword), static_cast<uint16_t>(std::lround(units))) << "frame " << frame;
    roundedUp += std::lround(units) != static_cast<long>(units);
  }
  EXPECT_GT(roundedUp, 0) << "a frame whose angle rounds up";
}

TEST_F(Em035Thrown, WithoutItsBossTheSwordEnds) {
  CEm035Shl00* sword = Throw();
  ASSERT_NE(sword, nullptr);
  boss->mThrownSword.Clear();  // the boss's end would kill a sword it still holds
  const TWorkRef<CEm035> held = boss;
  boss->RequestKill();
  Forget(boss);
  world.Frames(2);
  EXPECT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  EXPECT_TRUE(sword->mBoss.IsEmpty());
  EXPECT_TRUE(sword->IsGone() || sword->mStep[0] == EM035_THROWN_END);
}

}  // namespace
