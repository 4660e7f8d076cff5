#include "game/enemy/em023/CEm023Shl01.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/CPlayer.h"
#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"

namespace {

using namespace test;

struct Em023Column : ::testing::Test, Em023ShellRig {
  // A column of segment 0 run until it reaches the drop.
  CEm023Shl01* Dropping(int body = 0) {
    CEm023Shl01* column = CEm023Shl01::Create(body, 0, boss, 30.0f, 300.0f, 0, 0);
    if (column == nullptr) return nullptr;
    for (int frame = 0; frame < 200 && column->SubStep() != EM023_COLUMN_DROP && !column->IsGone(); ++frame) Frame();
    return column;
  }
  // The same run on into its slide (placed below the floor line); null when it does not get there.
  CEm023Shl01* Sliding() {
    CEm023Shl01* column = Dropping();
    if (column == nullptr || column->IsGone()) return nullptr;
    column->mMatrix.m[3][1] = 400.0f;
    Frame();
    return column->SubStep() == EM023_COLUMN_SLIDE ? column : nullptr;
  }
  // Frames with the floor probe touching the scenery and the collision frame pushing the column
  // out by `push`.
  void PushedFrame(CEm023Shl01* column, FVECTOR push) {
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      if (CCollision* v = column->mCollision.GetVolume(slot); v != nullptr && v->mpParentMatrix == &column->mProbe) {
        v->mResult = 0x20000;
      }
    }
    boss->mPauseTime = 10.0f;
    boss->Move();
    gWorkMove.MoveList(EM023_SHELL_WORK_LIST);
    for (int i = 0; i < 3; ++i) column->mCollision.mCorrection[0].m[3][i] = push[i];
    gWorkMove.PostMoveList(EM023_SHELL_WORK_LIST);
  }
};

TEST_F(Em023Column, TheSlideAimsOnceWhenTheColumnPassesBelow500) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl01* column = Dropping();
  ASSERT_NE(column, nullptr);
  ASSERT_EQ(column->SubStep(), EM023_COLUMN_DROP);
  column->mMatrix.m[3][1] = 515.0f;
  Frame();
  EXPECT_EQ(column->SubStep(), EM023_COLUMN_DROP) << "505 is still above the line";
  EXPECT_NEAR(column->mMatrix.m[3][1], 505.0f, 1e-3f) << "it drops 10 a frame";
  const FVECTOR player = room.player->mPos;
  const float x = column->mMatrix.m[3][0];
  const float z = column->mMatrix.m[3][2];
  Frame();
  ASSERT_EQ(column->SubStep(), EM023_COLUMN_SLIDE);
  const float dx = player.x - x;
  const float dz = player.z - z;
  const float length = std::sqrt(dx * dx + dz * dz);
  EXPECT_NEAR(column->mVelocity.x, dx / length * 30.0f, 1e-3f);
  EXPECT_NEAR(column->mVelocity.z, dz / length * 30.0f, 1e-3f);
  EXPECT_FLOAT_EQ(column->mVelocity.y, 0.0f);
  EXPECT_EQ(CountEffects(3, 444), 1) << "the column effect replaces the trail";
  const FVECTOR fixed = column->mVelocity;
  room.player->mPos = FVECTOR{-4000.0f, 0.0f, -4000.0f, 1.0f};
  Frames(5);
  EXPECT_FLOAT_EQ(column->mVelocity.x, fixed.x) << "the slide does not follow the player";
  EXPECT_FLOAT_EQ(column->mVelocity.z, fixed.z);
}

// The column effect is turned a quarter turn about Z, so that it hangs down along the attack
// capsule below the shell, and it keeps that turn under the matrix it follows.
TEST_F(Em023Column, TheColumnEffectHangsDownAlongItsCapsule) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl01* column = Sliding();
  ASSERT_NE(column, nullptr);
  const CEffectBase* effect = LiveEffect(3, 444);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->mpParentMatrix, &column->mMatrix);
  const FMATRIX& m = effect->mMatrix;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.m[0][i], i == 1 ? -1.0f : 0.0f, 1e-5f) << "its x axis points down, " << i;
    EXPECT_NEAR(m.m[1][i], i == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    EXPECT_NEAR(m.m[2][i], i == 2 ? 1.0f : 0.0f, 1e-5f) << i;
  }
}

TEST_F(Em023Column, AWallHoldingItFor60FramesEndsItWithABurstAndTheFloorDoesNot) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl01* column = Sliding();
  ASSERT_NE(column, nullptr);
  CWorkRef ref = CWorkRef::Of(column);
  // Pushed mostly upward (the floor): nothing counts.
  for (int i = 0; i < 100; ++i) PushedFrame(column, FVECTOR{3.0f, 10.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(column->mWallTime, 0.0f);
  ASSERT_NE(ref.Get(), nullptr);
  // Pushed sideways: a wall; share 0.95 > 0.8.
  int frames = 0;
  while (ref.Get() != nullptr && frames < 100) {
    PushedFrame(column, FVECTOR{9.5f, 3.1225f, 0.0f, 0.0f});
    ++frames;
  }
  EXPECT_EQ(frames, 63) << "the wall timer passes 60 after 62 frames; the next frame ends it";
  EXPECT_EQ(CountEffects(3, 828), 1) << "every end bursts";
}

TEST_F(Em023Column, ABrokenSegmentsColumnEndsAtTheLaunchWithoutDropping) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl01* column = CEm023Shl01::Create(1, 1, boss, 30.0f, 300.0f, 0, 0);
  ASSERT_NE(column, nullptr);
  CWorkRef ref = CWorkRef::Of(column);
  Frames(5);
  BreakSegment(1);
  // Set-up, attach, then 60 frames of hold and 40 for body index 1.
  int frames = 0;
  while (ref.Get() != nullptr && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames + 5, 102);
  EXPECT_EQ(CountEffects(3, 828), 1);
  EXPECT_EQ(CountEffects(3, 444), 0) << "it never turned into a column";
}

TEST_F(Em023Column, ItEndsWithItsOwnerAndAnEmptySegmentSlotCountsAsInactive) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl01* column = CEm023Shl01::Create(2, 0, boss, 30.0f, 300.0f, 0, 0);
  CEm023Shl01* other = CEm023Shl01::Create(3, 0, boss, 30.0f, 300.0f, 0, 0);
  ASSERT_NE(other, nullptr);
  CWorkRef a = CWorkRef::Of(column);
  CWorkRef b = CWorkRef::Of(other);
  Frames(3);
  boss->Segment(2)->RequestKill();
  boss->mBody[2].Clear();
  Frame();
  EXPECT_EQ(a.Get(), nullptr);
  ASSERT_NE(b.Get(), nullptr);
  boss->RequestKill();
  boss = nullptr;
  Frames(3);
  EXPECT_EQ(b.Get(), nullptr) << "gone with its owner, read through a checked reference";
}

}  // namespace
