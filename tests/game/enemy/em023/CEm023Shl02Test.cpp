/*
 * Steps a boss and its beams frame by frame and checks a beam's life: how many one attack lays,
 * the order grow, wait, lower and sweep, and its end when its segment breaks. The shared rig
 * supplies the boss, the player and the effect counts. Frame counts matter, since a sub-step is
 * checked only after the frames that lead to it.
 */
#include "game/enemy/em023/CEm023Shl02.h"

#include <gtest/gtest.h>

#include "game/player/CPlayer.h"
#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"

namespace {

using namespace test;

struct Em023Beam : ::testing::Test, Em023ShellRig {};

TEST_F(Em023Beam, TheBossLaysTwoBeamsOnEachEvenSegmentWithHitPoints) {
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->mBodyNum, 7);
  BreakSegment(2);
  boss->AttackShl02();
  // Segments 0, 4 and 6 (2 is broken; odd ones never carry a beam).
  EXPECT_EQ(boss->mShlNum[EM023_LIST_SHL02], 6);
  for (const TWorkRef<CWork>& shell : boss->mShl[EM023_LIST_SHL02]) {
    CWork* work = shell.GetLinked();
    // Slots without a shell are skipped; the count of 6 above is what proves that three segments
    // carry two beams each.
    if (work == nullptr) continue;
    const int index = static_cast<CEm023Shl02*>(work)->mBodyIndex;
    EXPECT_TRUE(index == 0 || index == 4 || index == 6) << index;
  }
}

TEST_F(Em023Beam, ItGrowsWaitsLowersToTheFloorAndTakesTheSweepSignOnce) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl02* beam = CEm023Shl02::Create(0, boss, 0, 0);
  ASSERT_NE(beam, nullptr);
  Frames(2);
  ASSERT_EQ(beam->SubStep(), EM023_BEAM_GROW);
  Frames(30);
  EXPECT_EQ(beam->SubStep(), EM023_BEAM_WAIT) << "30 grow frames at level 0";
  EXPECT_EQ(CountEffects(3, 444), 1);
  EXPECT_EQ(beam->mCollision.GetActiveCount(), 3) << "the capsule and both end spheres";
  Frames(31);
  ASSERT_EQ(beam->SubStep(), EM023_BEAM_LOWER);
  // The cap of 400 keeps a beam that never lands from hanging the test; the assertion after the
  // loop then fails.
  for (int frame = 0; frame < 400 && beam->SubStep() == EM023_BEAM_LOWER; ++frame) {
    Frame();
  }
  ASSERT_EQ(beam->SubStep(), EM023_BEAM_SWEEP);
  // The side of the player relative to the beam's facing when it landed.
  const FVECTOR& p = room.player->mPos;
  float dot = 0.0f;
  for (int i = 0; i < 3; ++i) dot += (p[i] - beam->mMatrix.m[3][i]) * beam->mMatrix.m[2][i];
  const float sign = beam->mSweepSign;
  EXPECT_EQ(sign, dot > 0.0f ? 1.0f : -1.0f);
  const float x = beam->mMatrix.m[3][0];
  const float z = beam->mMatrix.m[3][2];
  // Mirrors the player through the beam in x and z: with the beam at x 100, a player at 300 moves
  // to -100. A sign taken anew each frame would now flip.
  room.player->mPos = FVECTOR{2.0f * x - p.x, p.y, 2.0f * z - p.z, 1.0f};  // crosses to the other side
  Frame();
  EXPECT_EQ(beam->mSweepSign, sign) << "taken once";
  EXPECT_NEAR(beam->mMatrix.m[3][0] - x, beam->mMatrix.m[2][0] * sign * 50.0f, 1e-2f);
  EXPECT_NEAR(beam->mMatrix.m[3][2] - z, beam->mMatrix.m[2][2] * sign * 50.0f, 1e-2f);
}

TEST_F(Em023Beam, ABrokenSegmentEndsTheBeamWithTwoBursts) {
  ASSERT_NE(boss, nullptr);
  CEm023Shl02* beam = CEm023Shl02::Create(2, boss, 0, 0);
  CWorkRef ref = CWorkRef::Of(beam);
  Frames(10);
  ASSERT_NE(ref.Get(), nullptr);
  BreakSegment(2);
  Frame();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(CountEffects(3, 828), 2);
}

}  // namespace
