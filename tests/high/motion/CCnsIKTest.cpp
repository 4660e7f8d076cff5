/*
 * Solves a three-bone limb and checks where its joints land. The fixture hands the bones to the
 * constraint and switches the target on; each test then sets a target or limit, runs Solve and
 * reads the world matrices. The animated pose, slightly bent at the middle bone, is what the reach
 * and floor limits are measured against.
 */
#include "high/motion/CCnsIK.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/TestBones.h"

namespace {

FVECTOR Position(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f}; }

float Distance(const FVECTOR& a, const FVECTOR& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Root at the origin, middle and end one unit further along x each, slightly bent in the xy plane.
class CCnsIKTest : public ::testing::Test {
 protected:
  CCnsIKTest() {
    Vu0RotMatrixZ(&mBones.bones[1].mLocal, &mBones.bones[1].mLocal, 0.2f);
    mBones.SetTranslation(1, 1.0f, 0.0f, 0.0f);
    mBones.SetTranslation(2, 1.0f, 0.0f, 0.0f);
    mIK.Init();
    mIK.SetBone(&mBones.bones[0], &mBones.bones[1], &mBones.bones[2], BONE_AXIS_X, BONE_AXIS_Y);
    mIK.mTargetOn = 1;
  }

  // Applies the bones in order from root to end. All three receive the same frame at the origin as
  // parent, not the matrix of the bone before them.
  void Solve() {
    const FMATRIX root = test::Translated(0.0f, 0.0f, 0.0f);
    for (CBone& bone : mBones.bones) mIK.Apply(&bone, &root, 1.0f, 1.0f, 1.0f);
  }

  test::TestBones<3> mBones;
  CCnsIK mIK;
};

TEST_F(CCnsIKTest, SetBoneOwnsTheThreeBones) {
  for (CBone& bone : mBones.bones) EXPECT_EQ(bone.mpConstraint, &mIK);
  EXPECT_EQ(mBones.bones[1].mAxis2, BONE_AXIS_Y);
  EXPECT_EQ(mIK.mReach, 50.0f);
  EXPECT_EQ(mIK.mFloorLimit, -10000000.0f);
}

TEST_F(CCnsIKTest, AReachableTargetIsReachedExactly) {
  // This target is sqrt(1.44 + 1) = 1.56 from the root, within the chain's length of 2. The end
  // must match it exactly, while the segment lengths get a small tolerance.
  mIK.mTarget = FVECTOR{1.2f, 1.0f, 0.0f, 1.0f};
  Solve();
  const FVECTOR root = Position(mBones.worlds[0]);
  const FVECTOR middle = Position(mBones.worlds[1]);
  const FVECTOR end = Position(mBones.worlds[2]);
  EXPECT_EQ(end.x, 1.2f);
  EXPECT_EQ(end.y, 1.0f);
  EXPECT_NEAR(Distance(root, middle), 1.0f, 1e-5f);
  EXPECT_NEAR(Distance(middle, end), 1.0f, 1e-5f);
}

TEST_F(CCnsIKTest, AnUnreachableTargetStretchesTheChainTowardIt) {
  // The target is 5 away and the chain only 2 long, so the limb straightens along (0.6, 0.8), with
  // the middle joint one unit along that line.
  mIK.mTarget = FVECTOR{3.0f, 4.0f, 0.0f, 1.0f};
  Solve();
  const FMATRIX& root = mBones.worlds[0];
  const FMATRIX& middle = mBones.worlds[1];
  EXPECT_NEAR(middle.m[3][0], 0.6f, 1e-5f);
  EXPECT_NEAR(middle.m[3][1], 0.8f, 1e-5f);
  // Both bones' x axes point at the target.
  for (const FMATRIX* m : {&root, &middle}) {
    EXPECT_NEAR(m->m[0][0], 0.6f, 1e-5f);
    EXPECT_NEAR(m->m[0][1], 0.8f, 1e-5f);
  }
}

TEST_F(CCnsIKTest, TheReachAndTheFloorLimitTheTarget) {
  mIK.mReach = 0.5f;
  mIK.mTarget = FVECTOR{2.0f, 4.0f, 0.0f, 1.0f};
  Solve();
  const FVECTOR end = Position(mBones.worlds[2]);
  // The middle joint is at (1, 0) and its bone is turned by 0.2 radians, which puts the animated
  // end near (1.98, 0.20). The target is about 3.8 from there, so the reach cuts the move to 0.5.
  const FVECTOR animatedEnd{1.0f + std::cos(0.2f), std::sin(0.2f), 0.0f, 0.0f};
  EXPECT_NEAR(Distance(end, animatedEnd), 0.5f, 1e-5f);

  // With the target off, the end would stay at height 0.20. The floor must lift it to 1 all the
  // same, so that limit does not depend on a target.
  mIK.mTargetOn = 0;
  mIK.mReach = 50.0f;
  mIK.mFloorLimit = 1.0f;
  Solve();
  EXPECT_EQ(mBones.worlds[2].m[3][1], 1.0f);
}

TEST(IKCosAngleTest, LawOfCosinesClamped) {
  // The first argument is the side opposite the angle: (9 + 16 - 25) / 24 = 0. A side of 10 gives
  // -3.1 and a side of 0 gives 1.04, both clamped; a zero adjacent side would divide by zero and
  // yields 1.
  EXPECT_FLOAT_EQ(IKCosAngle(5.0f, 3.0f, 4.0f), 0.0f);
  EXPECT_EQ(IKCosAngle(10.0f, 3.0f, 4.0f), -1.0f);
  EXPECT_EQ(IKCosAngle(0.0f, 3.0f, 4.0f), 1.0f);
  EXPECT_EQ(IKCosAngle(1.0f, 0.0f, 4.0f), 1.0f);
}

}  // namespace
