/*
 * Steps a chain constraint on one hanging bone and checks the world matrix, stored matrix and
 * velocity it leaves behind. The velocity and the constraint matrix live in the bone and carry
 * from one step to the next, while the settings live in the chain. Where an effect has to be
 * isolated, a copied chain and bone run the same step without it and serve as the reference. The
 * last test needs no stepping: it fills a chain from cloth text and checks which settings and
 * bones were touched.
 */
#include "high/motion/CCnsChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/AssertRecorder.h"
#include "tests/support/TestBones.h"

namespace {

// Row 3 of a matrix holds its translation, so the result is the distance between the two origins;
// rotation and scale play no part.
float Distance(const FMATRIX& a, const FMATRIX& b) {
  const float x = a.m[3][0] - b.m[3][0], y = a.m[3][1] - b.m[3][1], z = a.m[3][2] - b.m[3][2];
  return std::sqrt(x * x + y * y + z * z);
}

// One chain bone hanging one unit below its parent at (0, 10, 0), at rest.
class CCnsChainTest : public ::testing::Test {
 protected:
  CCnsChainTest() {
    mChain.Init();
    mBones.SetTranslation(1, 0.0f, -1.0f, 0.0f);
    CBone& bone = Bone();
    bone.mpConstraint = &mChain;
    bone.mAxis = BONE_AXIS_Y;
    // Parent height 10 plus the local offset of -1 gives 9, so the matrix kept from the previous
    // frame agrees with the rest pose before the first step.
    bone.mConstraintMatrix = test::Translated(0.0f, 9.0f, 0.0f);
  }

  CBone& Bone() { return mBones.bones[1]; }
  void Step() { mChain.Apply(&Bone(), &mParent, 1.0f, 1.0f, 1.0f); }

  test::TestBones<2> mBones;
  FMATRIX mParent = test::Translated(0.0f, 10.0f, 0.0f);
  CCnsChain mChain;
};

// Later tests build on these values: the length limit is already on, and the floor is so far down
// that it stays out of play until a test raises it.
TEST_F(CCnsChainTest, InitGivesTheDefaults) {
  EXPECT_EQ(mChain.mEnable, 1);
  EXPECT_EQ(mChain.mStiffness, 0.3f);
  EXPECT_EQ(mChain.mMaxSpeed, 50.0f);
  EXPECT_EQ(mChain.mSpringForce, 0.05f);
  EXPECT_EQ(mChain.mFloorLevel, -999999.0f);
  EXPECT_EQ(mChain.mDamping, 0.99f);
  EXPECT_EQ(mChain.mGravity[1], -0.2f);
  EXPECT_EQ(mChain.mRate, 1.0f);
  EXPECT_EQ(mChain.mLimitLength, 1);
}

TEST_F(CCnsChainTest, RateZeroKeepsLastFramesMatrices) {
  mChain.mRate = 0.0f;
  // The marker matches neither the rest pose nor the parent, so a recomputed matrix would differ
  // from it in the byte comparison.
  const FMATRIX marker = test::Translated(3.0f, 4.0f, 5.0f);
  *Bone().mpWorld = marker;
  Bone().mVelocity = FVECTOR{1.0f, 2.0f, 3.0f, 0.0f};
  Step();
  EXPECT_EQ(std::memcmp(Bone().mpWorld, &marker, sizeof marker), 0);
  EXPECT_EQ(Bone().mVelocity.y, 2.0f);
}

TEST_F(CCnsChainTest, LimitLengthKeepsTheRestDistance) {
  // Wind and a sideways starting velocity both pull at the bone, so the distance can only stay at
  // 1 if the chain restores it on each step.
  mChain.mWind[1][0] = 0.7f;
  Bone().mVelocity = FVECTOR{3.0f, 0.0f, -2.0f, 0.0f};
  for (int frame = 0; frame < 30; ++frame) {
    // Computed from the frame number, not added up: 0 on the first frame and 5.8 on the last.
    mParent.m[3][0] = 0.2f * frame;  // the parent moves away
    Step();
    EXPECT_NEAR(Distance(*Bone().mpWorld, mParent), 1.0f, 1e-5f) << frame;
    // The result is also next frame's starting point. If the two matrices differed, the next step
    // would continue from a pose that was never shown.
    EXPECT_EQ(std::memcmp(&Bone().mConstraintMatrix, Bone().mpWorld, sizeof(FMATRIX)), 0) << frame;
  }
}

TEST_F(CCnsChainTest, TheFloorLiftsTheBoneButNotItsVelocity) {
  // Copied before the floor is raised below, so this chain keeps the default floor and shows where
  // the bone falls without one.
  CCnsChain free = mChain;
  CBone freeBone = Bone();
  FMATRIX freeWorld;
  // The copied bone still points at the fixture's world matrix. Without a matrix of its own, both
  // runs would write to the same place and the comparisons would prove nothing.
  freeBone.mpWorld = &freeWorld;
  free.Apply(&freeBone, &mParent, 1.0f, 1.0f, 1.0f);
  // Guards the test itself: unless the free bone ends below 9.5, a height of 9.5 further down
  // would not show that the floor lifted anything.
  ASSERT_LT(freeWorld.m[3][1], 9.5f);

  mChain.mFloorLevel = 9.5f;
  Step();
  EXPECT_EQ(Bone().mpWorld->m[3][1], 9.5f);
  // Exact equality works because both runs start from identical values; the floor corrects the
  // height after the fact and leaves the falling speed as it was.
  EXPECT_EQ(Bone().mVelocity.y, freeBone.mVelocity.y);
  EXPECT_EQ(Bone().mpWorld->m[3][0], freeWorld.m[3][0]);
}

TEST_F(CCnsChainTest, ACapsulePushesTheBoneAndStopsItsSideways) {
  mChain.mSpringForce = 0.0f;
  Bone().mVelocity = FVECTOR{0.5f, 0.0f, 0.5f, 0.0f};
  // The point moves to (0.35, 9, 0.35) before collision; the capsule lies just beyond it.
  const SCapsule capsule{{-5.0f, 9.0f, 0.6f, 1.0f}, {5.0f, 9.0f, 0.6f, 1.0f}, 0.5f};
  // The capsule's axis runs along x at z 0.6 with radius 0.5, so it covers z 0.1 to 1.1. The point
  // at z 0.35 is 0.25 from the axis and therefore inside.
  const SCapsule* capsules[] = {&capsule};
  // Must be copied before SetCapsules, so that the reference run meets no capsule.
  CCnsChain open = mChain;
  CBone openBone = Bone();
  FMATRIX openWorld;
  openBone.mpWorld = &openWorld;
  open.Apply(&openBone, &mParent, 1.0f, 1.0f, 1.0f);
  // Shows that the sideways speed survives a step without collision, so the zeros below come from
  // the capsule.
  EXPECT_GT(openBone.mVelocity.x, 0.4f);

  mChain.SetCapsules(capsules, 1);
  Step();
  // The capsule lies along x and pushes along z, yet both horizontal components are expected to be
  // cleared, not just the one facing the push.
  EXPECT_EQ(Bone().mVelocity.x, 0.0f);
  EXPECT_EQ(Bone().mVelocity.z, 0.0f);
  EXPECT_LT(Bone().mpWorld->m[3][2], openWorld.m[3][2]) << "pushed away from the capsule";
}

TEST_F(CCnsChainTest, BoneCarriedShapesCollideAndBadEntriesAreSkipped) {
  // Shape 0: a capsule along x at the collision bone, radius 0.5, just beyond the moving point.
  uint8_t shapes[CNS_COLLISION_SHAPE_BYTES] = {};
  const float ends[2][3] = {{-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}};
  // The ends go to bytes 16 and 32, three floats each; the fourth word of each slot stays zero.
  // The radius follows at byte 48.
  for (int e = 0; e < 2; ++e) std::memcpy(shapes + 16 + 16 * e, ends[e], 12);
  const float radius = 0.5f;
  std::memcpy(shapes + 48, &radius, 4);
  test::TestBones<1> collider;
  // The shape is given relative to its bone. Placing that bone at (0, 9, 0.6) yields the same
  // capsule as in the previous test.
  collider.worlds[0] = test::Translated(0.0f, 9.0f, 0.6f);
  // Entries: inactive, active, a bone past the table, a shape past the table.
  const uint8_t entries[4][4] = {{0x00, 0, 0, 0}, {0x08, 0, 0, 0}, {0x08, 1, 0, 0}, {0x08, 0, 1, 0}};
  AssertRecorder recorder;
  mChain.SetBoneCollision(collider.pointers.data(), 1, &entries[0][0], shapes, 1, 4);
  // One report each for bone 1 of a one-bone table and shape 1 of a one-shape table. The inactive
  // entry is passed over silently.
  EXPECT_EQ(recorder.Count(), 2u);
  EXPECT_TRUE(recorder.From("high/CCnsChain"));
  mChain.mSpringForce = 0.0f;
  Bone().mVelocity = FVECTOR{0.5f, 0.0f, 0.5f, 0.0f};
  Step();
  EXPECT_EQ(Bone().mVelocity.x, 0.0f);
  // The capsule's near side is at z 0.1, so a point that had reached 0.35 can only be below 0.2
  // after being pushed back.
  EXPECT_LT(Bone().mpWorld->m[3][2], 0.2f);
}

TEST(CCnsChainTextTest, ClothTextsAreReadBySection) {
  // Section 1 spans two lines, so only End closes a section, not the line break. Section 2 lacks
  // its End on purpose.
  const char* text =
      "ClothNum 3\n"
      "ClothNo 0 Gravity 0 -1 0 End\n"
      "ClothNo 1 Stiffness 0.5 MaxSpeed 20 SpringForce 0.1 FloorLevel -5 WindType 2 LimitLength 0\n"
      "  Wind 1 2 3 WindLocal 1 WindParent 1 Bone 0 NZ Bone 1 Q Bone 7 X Unknown 4 End\n"
      "ClothNo 2 Stiffness 0.9\n";
  EXPECT_EQ(CCnsChain::GetClothNum(text), 3);
  EXPECT_EQ(CCnsChain::GetClothNum("ClothNo 1 End"), 0);

  test::TestBones<2> bones;
  // Set beforehand so that the unreadable axis word Q can be seen to leave it alone.
  bones.bones[1].mAxis = BONE_AXIS_Z;
  CCnsChain chain;
  chain.Init();
  AssertRecorder recorder;
  // A bone number out of range is reported and skipped, but the load still counts as successful
  // and returns 0.
  EXPECT_EQ(chain.LoadParam(bones.pointers.data(), 2, text, 1), 0);
  EXPECT_EQ(recorder.Count(), 1u) << "Bone 7 lies beyond the two bones";
  EXPECT_EQ(chain.mStiffness, 0.5f);
  EXPECT_EQ(chain.mMaxSpeed, 20.0f);
  EXPECT_EQ(chain.mSpringForce, 0.1f);
  EXPECT_EQ(chain.mFloorLevel, -5.0f);
  EXPECT_EQ(chain.mWindType, 2);
  EXPECT_EQ(chain.mLimitLength, 0);
  // A single Wind entry fills both copies of the wind vector.
  for (int copy = 0; copy < 2; ++copy) EXPECT_EQ(chain.mWind[copy][2], 3.0f);
  EXPECT_EQ(chain.mWindLocal, 1);
  EXPECT_EQ(chain.mWindParent, 1);
  EXPECT_EQ(chain.mGravity[1], -0.2f) << "section 0 is not read";
  EXPECT_EQ(bones.bones[0].mpConstraint, &chain);
  EXPECT_EQ(bones.bones[0].mAxis, BONE_AXIS_NZ);
  EXPECT_EQ(bones.bones[1].mpConstraint, &chain);
  EXPECT_EQ(bones.bones[1].mAxis, BONE_AXIS_Z) << "an unknown axis word leaves the code";

  CCnsChain unclosed;
  unclosed.Init();
  // The missing End makes the result nonzero, but the stiffness read before that point stays in
  // the chain; a failed load does not roll back.
  EXPECT_NE(unclosed.LoadParam(bones.pointers.data(), 2, text, 2), 0);
  EXPECT_EQ(unclosed.mStiffness, 0.9f);
  EXPECT_NE(unclosed.LoadParam(bones.pointers.data(), 2, text, 5), 0);
}

}  // namespace
