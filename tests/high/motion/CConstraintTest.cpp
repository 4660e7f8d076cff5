#include "high/motion/CConstraint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/motion/CMotion.h"
#include "high/work/CMtRandom.h"
#include "rigs/ModelFixture.h"
#include "tests/support/TestBones.h"

namespace {

// Counts the bones it computes and leaves them where the motion player would.
class CountingConstraint final : public CConstraint {
 public:
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override {
    ++calls;
    // Delegating to the motion player keeps the animated pose, so any other change seen on the
    // bone comes from the shared base code under test.
    CMotion::CalcBoneMatrix(bone, parent, sx, sy, sz);
  }
  int calls = 0;
};

// Two bones of a MOD instance under a motion player; bone 1 one unit above bone 0.
class CConstraintTest : public ::testing::Test {
 protected:
  CConstraintTest() : mModel(formats::ChainSpec(2)) {
    mMotion.SetModel(&mModel.model, mPointers);
    mConstraint.Init();
  }

  rigs::BuiltModel mModel;
  CBone mBones[2];
  // The motion receives this table in the constructor, so it and the bones must be declared before
  // use there and live as long as the motion.
  CBone* mPointers[2] = {&mBones[0], &mBones[1]};
  CMotion mMotion;
  CountingConstraint mConstraint;
};

TEST_F(CConstraintTest, RebaseMovesOnlyThisConstraintsBones) {
  mBones[1].mpConstraint = &mConstraint;
  mBones[0].mConstraintMatrix = test::Translated(1.0f, 0.0f, 0.0f);
  mBones[1].mConstraintMatrix = test::Translated(1.0f, 0.0f, 0.0f);
  // The old frame is scaled: its rows are taken at unit length.
  FMATRIX oldFrame = test::Translated(0.0f, 0.0f, 2.0f);
  Vu0ScaleMatrixXYZ(&oldFrame, 3.0f, 3.0f, 3.0f);
  FMATRIX newFrame = test::Translated(0.0f, 0.0f, 12.0f);
  Vu0RotMatrixY(&newFrame, &newFrame, 0.0f);
  mConstraint.RebaseBones(&mMotion, &newFrame, &oldFrame);
  // Relative to the old frame the bone sits at (1, 0, -2); the new frame at z 12 turns that into
  // (1, 0, 10). If the scale of 3 counted, x would come out as a third.
  EXPECT_FLOAT_EQ(mBones[1].mConstraintMatrix.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(mBones[1].mConstraintMatrix.m[3][2], 10.0f);
  EXPECT_EQ(mBones[0].mConstraintMatrix.m[3][2], 0.0f);
}

TEST_F(CConstraintTest, ResetPoseRestsTheBonesOnTheAnimatedPoseThenSettles) {
  mBones[1].mpConstraint = &mConstraint;
  mBones[1].mVelocity = FVECTOR{1.0f, 2.0f, 3.0f, 0.0f};
  const FMATRIX root = test::Translated(0.0f, 5.0f, 0.0f);
  FMATRIX out{};
  mConstraint.ResetPose(&mMotion, &root, &out, 3);
  EXPECT_EQ(mConstraint.calls, 3) << "the first update runs with the constraint off";
  EXPECT_EQ(mConstraint.mEnable, 1);
  // The counting constraint never writes the velocity, so the zero has to come from ResetPose.
  EXPECT_EQ(mBones[1].mVelocity.y, 0.0f);
  // The root's height of 5 plus the bone's one unit.
  EXPECT_EQ(mBones[1].mConstraintMatrix.m[3][1], 6.0f);
  EXPECT_EQ(out.m[3][1], 5.0f);
}

TEST_F(CConstraintTest, RandomJitterRunsForItsDurationThenStops) {
  CCnsRandom random;
  random.Init();
  random.mDuration = 2.5f;
  mBones[1].mpConstraint = &random;
  // The generator is global, so draws made elsewhere would change the jitter; a fixed seed makes
  // the run repeatable.
  gMtRandom.SetSeed(CMtRandom::DEFAULT_SEED);
  const FMATRIX root = test::Translated(0.0f, 0.0f, 0.0f);
  for (int frame = 1; frame <= 4; ++frame) {
    mMotion.CalcMatrix(&root);
    const FMATRIX& world = *mBones[1].mpWorld;
    const bool jittered = world.m[3][0] != 0.0f || world.m[3][1] != 1.0f || world.m[3][2] != 0.0f;
    // A duration of 2.5 covers frames 1 to 3, the last one only in part. That frame still jitters
    // but switches the constraint off, so frame 4 shows the plain pose at (0, 1, 0).
    EXPECT_EQ(jittered, frame <= 3) << frame;
    EXPECT_LE(std::fabs(world.m[3][0]), 0.06f) << frame;
    EXPECT_EQ(random.mEnable, frame < 3 ? 1 : 0) << frame;
  }
  // The remainder ends at exactly 0, not at -0.5.
  EXPECT_EQ(random.mDuration, 0.0f);
}

TEST_F(CConstraintTest, MatrixConstraintsFollowTheirMatrix) {
  CCnsMatrix constraint;
  constraint.Init();
  mBones[1].mpConstraint = &constraint;
  const FMATRIX root = test::Translated(0.0f, 0.0f, 0.0f);
  mMotion.CalcMatrix(&root);
  EXPECT_EQ(mBones[1].mpWorld->m[3][1], 1.0f) << "mode 0 moves with the motion";
  const FMATRIX external = test::Translated(7.0f, 0.0f, 0.0f);
  constraint.mMode = CNS_MATRIX_EXTERNAL;
  constraint.mpMatrix = &external;
  constraint.mOffset = test::Translated(0.0f, 0.0f, 2.0f);
  mMotion.CalcMatrix(&root);
  // The x of 7 comes from the external matrix and the z of 2 from the offset. The y of 0 shows
  // that the bone's animated unit of height no longer counts.
  EXPECT_EQ(mBones[1].mpWorld->m[3][0], 7.0f);
  EXPECT_EQ(mBones[1].mpWorld->m[3][2], 2.0f);
  EXPECT_EQ(mBones[1].mpWorld->m[3][1], 0.0f);
}

TEST(CCnsDirPosTest, AimsThePrimaryAxisWithinItsLimit) {
  test::TestBones<1> bones;
  CBone& bone = bones.bones[0];
  bone.mAxis = BONE_AXIS_Y;
  bone.mAxis2 = BONE_AXIS_X;
  CCnsDirPos aim;
  aim.Init();
  aim.mAimMode = CNS_DIR_STORED_POS;
  aim.mAim = FVECTOR{0.0f, 0.0f, 5.0f, 1.0f};
  const FMATRIX parent = test::Translated(0.0f, 0.0f, 0.0f);
  aim.Apply(&bone, &parent, 1.0f, 1.0f, 1.0f);
  // Row 1 is the bone's Y axis, and the target lies straight along z, so the axis turns a full 90
  // degrees from its animated direction.
  EXPECT_NEAR(bone.mpWorld->m[1][2], 1.0f, 1e-6f) << "Y points at the stored position";
  EXPECT_EQ(aim.mAimStatus, 0);

  // A cone of 60 degrees around the animated Y keeps the aim at its rim.
  aim.mAimLimit = 1;
  // Cosine and sine of the limit are separate fields and must describe the same angle, here 60
  // degrees. The wanted 90 degrees exceed it, so Y stops at (0.5, 0.866) and the status becomes 2.
  aim.mAimLimitCos = 0.5f;
  aim.mAimLimitSin = 0.8660254f;
  aim.Apply(&bone, &parent, 1.0f, 1.0f, 1.0f);
  EXPECT_NEAR(bone.mpWorld->m[1][1], 0.5f, 1e-6f);
  EXPECT_NEAR(bone.mpWorld->m[1][2], 0.8660254f, 1e-6f);
  EXPECT_EQ(aim.mAimStatus, 2);

  // Half the weight goes half the way, and a stored origin moves the bone.
  aim.mAimLimit = 0;
  aim.mAimWeight = 0.5f;
  aim.mOriginMode = 2;
  aim.mOrigin = FVECTOR{0.0f, 0.0f, 1.0f, 1.0f};
  aim.mAim = FVECTOR{0.0f, 0.0f, 9.0f, 1.0f};
  aim.Apply(&bone, &parent, 1.0f, 1.0f, 1.0f);
  // From the origin at z 1 the target at z 9 still lies along z. Half of the 90 degree turn is 45
  // degrees, whose cosine is 0.7071.
  EXPECT_NEAR(bone.mpWorld->m[1][1], 0.70710677f, 1e-6f);
  EXPECT_EQ(bone.mpWorld->m[3][2], 1.0f);
}

}  // namespace
