#include "game/enemy/em023/CEm023Shl03.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/em023/CEm023Shl04.h"
#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"

namespace {

using namespace test;

struct Em023Ball : ::testing::Test, Em023ShellRig {
  std::vector<CEm023Shl04*> Waves() {
    std::vector<CEm023Shl04*> waves;
    for (CWork* work = gWorkMove.GetHead(EM023_SHELL_WORK_LIST); work != nullptr; work = work->GetNext()) {
      if (auto* wave = dynamic_cast<CEm023Shl04*>(work); wave != nullptr && !wave->IsGone()) waves.push_back(wave);
    }
    return waves;
  }
  // A ball charged for 2 frames at a muzzle at the origin, below the floor line.
  CEm023Shl03* LowBall() {
    Vu0UnitMatrix(&boss->mShotMatrix);
    return CEm023Shl03::Create(boss, 2.0f, 0.0f, 0.5f, 0, 0);
  }
};

TEST_F(Em023Ball, WithoutForwardFactorAStillHeadDropsItStraightIntoFiveWavesAndItLingers90Frames) {
  ASSERT_NE(boss, nullptr);
  Vu0UnitMatrix(&boss->mShotMatrix);
  const FVECTOR muzzle{500.0f, 1500.0f, 0.0f, 1.0f};
  Vu0SetMatrixTrans(&boss->mShotMatrix, &muzzle);
  room.player->mPos = FVECTOR{500.0f, 0.0f, 3000.0f, 1.0f};
  CEm023Shl03* ball = CEm023Shl03::Create(boss, 60.0f, 0.0f, 0.5f, 0, 0);
  ASSERT_NE(ball, nullptr);
  CWorkRef ref = CWorkRef::Of(ball);
  for (int frame = 0; frame < 100 && ball->SubStep() != EM023_BALL_FLIGHT; ++frame) {
    boss->mMoveVec = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    Frame();
  }
  ASSERT_EQ(ball->SubStep(), EM023_BALL_FLIGHT);
  const float x = ball->mMatrix.m[3][0];
  const float z = ball->mMatrix.m[3][2];
  int flight = 0;
  while (ball->mStep[0] == 1 && flight < 300) {
    Frame();
    ++flight;
    EXPECT_FLOAT_EQ(ball->mMatrix.m[3][0], x);
    EXPECT_FLOAT_EQ(ball->mMatrix.m[3][2], z);
  }
  ASSERT_EQ(ball->mStep[0], 2);
  EXPECT_FLOAT_EQ(ball->mMatrix.m[3][1], 50.0f);
  // The fan: the middle wave along the ball's facing, the others at +-0.15 and +-0.30 of its side.
  const std::vector<CEm023Shl04*> waves = Waves();
  ASSERT_EQ(waves.size(), 5u);
  const FMATRIX& m = ball->mMatrix;
  for (CEm023Shl04* wave : waves) {
    const float k = static_cast<float>(wave->WaveIndex()) * 0.15f;
    FVECTOR d{m.m[2][0] + k * m.m[0][0], 0.0f, m.m[2][2] + k * m.m[0][2], 0.0f};
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    EXPECT_NEAR(wave->mMatrix.m[2][0], d.x / length, 1e-4f) << wave->WaveIndex();
    EXPECT_NEAR(wave->mMatrix.m[2][2], d.z / length, 1e-4f) << wave->WaveIndex();
  }
  int lingering = 0;
  while (ref.Get() != nullptr && lingering < 200) {
    Frame();
    ++lingering;
  }
  EXPECT_EQ(lingering, 91) << "the timer starts at 90 and ends below 0";
}

TEST_F(Em023Ball, ABallBelowTheFloorLineBurstsInItsFirstFlightFrame) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl03* ball = LowBall();
  ASSERT_NE(ball, nullptr);
  Frames(4);
  ASSERT_EQ(ball->SubStep(), EM023_BALL_FLIGHT);
  Frame();
  EXPECT_EQ(ball->mStep[0], 2);
  EXPECT_EQ(Waves().size(), 5u);
}

// The burst flash is five times its size, and follows the ball's place.
TEST_F(Em023Ball, TheBurstFlashIsFiveTimesItsSize) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl03* ball = LowBall();
  ASSERT_NE(ball, nullptr);
  Frames(5);
  ASSERT_EQ(ball->mStep[0], 2);
  const CEffectBase* flash = LiveEffect(1, 1477);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->mpParentMatrix, &ball->mMatrix);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(flash->mMatrix.m[r][c], r == c ? 5.0f : 0.0f) << r << c;
  }
}

// The floor shock is registered in the frame of the burst and strikes in that frame: a target
// 150 beside the burst point, within the shock's reach, takes it then.
TEST_F(Em023Ball, TheFloorShockStrikesInTheFrameOfTheBurst) {
  ASSERT_NE(boss, nullptr);
  Em023Target target;
  CEm023Shl03* ball = LowBall();
  ASSERT_NE(ball, nullptr);
  for (int frame = 0; frame < 4; ++frame) CollisionFrame(target);
  ASSERT_EQ(ball->SubStep(), EM023_BALL_FLIGHT);
  // Launched at the muzzle line, below the floor line: the first flight frame bursts.
  const float x = ball->mMatrix.m[3][0] + ball->mVelocity.x;
  const float z = ball->mMatrix.m[3][2] + ball->mVelocity.z;
  target.Place(0, x + 150.0f, 50.0f, z);
  CollisionFrame(target);
  ASSERT_EQ(ball->mStep[0], 2);
  ASSERT_EQ(target.actor.Count("Damage"), 1) << "struck in the frame of the burst";
  EXPECT_EQ(target.actor.calls[0].status, &kEm023AttackStatus[6]);
}

}  // namespace
