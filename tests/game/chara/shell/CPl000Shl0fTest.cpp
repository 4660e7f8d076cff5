#include "game/chara/shell/CPl000Shl0f.h"

#include <gtest/gtest.h>

#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

// The strike's effect at the start facing the end; one pass with row 31; then the effect again at
// each point the segment ended, facing back.
TEST_F(ShellTest, TheStrikeShowsItsEffectAtTheStartAndWhereItEnded) {
  const FVECTOR start{500, 100, 100, 1};
  const FVECTOR end{500, 100, 700, 1};
  CPl000Shl0f* strike = CPl000Shl0f::Create(owner.get(), &start, &end);
  Frame();
  ASSERT_EQ(Effects(649), 1);
  const CEffectBase* first = EffectsOf(649)[0];
  EXPECT_FLOAT_EQ(first->mMatrix[2][2], 1.0f) << "z along start -> end";
  EXPECT_FLOAT_EQ(first->mMatrix[3][2], 100.0f);
  EXPECT_EQ(first->mEndFlag, 1);

  const std::vector<CCollision*> volumes = Volumes(strike);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0]->mpAttackStatus, &rows[31]);
  EXPECT_EQ(volumes[0]->mHitMask, 0x30700u);
  EXPECT_EQ(volumes[0]->mSingleTarget, 1);

  // An enemy body across the segment's way.
  test::EnemyBody body(500, 100, 400, 50);
  bodies = {&body};
  Frame();
  EXPECT_TRUE(Running(strike)) << "its timer reaches 0 and it takes a second pass";
  Frame();
  bodies.clear();
  EXPECT_FALSE(Running(strike));
  EXPECT_EQ(body.Hits(), 1);
  ASSERT_EQ(Effects(649), 2);
  const CEffectBase* second = EffectsOf(649).back();
  EXPECT_NEAR(second->mMatrix[3][2], 400.0f, 50.01f) << "on the body it met";
  EXPECT_FLOAT_EQ(second->mMatrix[2][2], -1.0f) << "facing back toward the start";
}

// A strike that meets nothing ends at its end point, and puts its last effect there.
TEST_F(ShellTest, AStrikeThatMeetsNothingShowsItsLastEffectAtItsEnd) {
  const FVECTOR start{500, 100, 100, 1};
  const FVECTOR end{500, 100, 700, 1};
  CPl000Shl0f::Create(owner.get(), &start, &end);
  Frames(3);
  ASSERT_EQ(Effects(649), 2);
  const CEffectBase* last = EffectsOf(649).back();
  EXPECT_FLOAT_EQ(last->mMatrix[3][0], 500.0f);
  EXPECT_FLOAT_EQ(last->mMatrix[3][1], 100.0f);
  EXPECT_FLOAT_EQ(last->mMatrix[3][2], 700.0f);
}

}  // namespace
