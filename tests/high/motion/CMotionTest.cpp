/*
 * Plays motions on a chain of three bones and checks the frame, the playing state, the local pose
 * and the world matrices. Most tests share a fixture that binds a player to a model and its bones;
 * a test then writes a motion into bytes, starts it, sets or advances the frame and reads the
 * bones' mLocal. World matrices are a separate step, which CalcMatrix or CalcBlendMatrix takes
 * from the local pose and the scales. Bad input is checked by the recorded assert reports and the
 * pose left behind. The closing tests check that a drawing object's public operations reach their
 * own implementations.
 */
#include "high/motion/CMotion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "high/motion/CConstraint.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/ExactBytes.h"
#include "rigs/ModelFixture.h"
#include "formats/MotionWriter.h"
#include "tests/support/PlayStep.h"
#include "tests/support/VectorChecks.h"

namespace {

using formats::FloatChannel;
using test::Identity;
using formats::MotionSpec;
using formats::WriteMotion;

// Compares the sixteen elements as floats, index 6 being m[1][2]. Float comparison takes 0.0 and
// -0.0 as equal and a NaN as different from everything, itself included.
bool SameMatrix(const FMATRIX& a, const FMATRIX& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i / 4][i % 4] != b.m[i / 4][i % 4]) return false;
  }
  return true;
}

// Channel flags.
constexpr uint16_t TX = 0x40, TY = 0x80, RX = 0x08, SX = 0x01;

// Three bones in a chain bound to a MOD instance; bone 1 on layer 1.
class CMotionTest : public ::testing::Test {
 protected:
  CMotionTest() : mModel(Spec()) {
    // SetModel takes an array of pointers, so the array has to be filled before the player is
    // bound.
    for (int i = 0; i < 3; ++i) mBonePointers[i] = &mBones[i];
    mMotion.SetModel(&mModel.model, mBonePointers);
  }

  // Static because the constructor's initialiser list calls it before the fixture is complete.
  // Tests that need a second player build its model from the same spec, so that both have matching
  // bones.
  static formats::MdlSpec Spec() {
    formats::MdlSpec spec = formats::ChainSpec(3);
    // One layer number per bone: bones 0 and 2 belong to layer 0 and bone 1 to layer 1. The layer
    // tests rely on the layer's bones not being neighbours.
    spec.partTable = {0, 1, 0};
    // Gives bone 2 a base rotation about z, so that the base pose test covers more than a
    // translation.
    spec.joints[2].rotation[2] = 0.5f;
    return spec;
  }

  // A motion of the given channels for bones 0, 1 and 2.
  std::vector<uint8_t> Motion(std::vector<uint16_t> flags, std::vector<formats::ChannelSpec> channels, float end = 10.0f) {
    MotionSpec spec;
    spec.end = end;
    spec.loopEnd = end;
    spec.boneFlags = std::move(flags);
    spec.channels = std::move(channels);
    return WriteMotion(spec);
  }

  // Uses the form without a layer, which drives the bones of both layers. The call also evaluates
  // the pose, so a test may read mLocal straight after it without advancing.
  void Start(const std::vector<uint8_t>& motion, int blendFrames = 0, int smooth = 0) {
    mMotion.SetMotion(motion.data(), static_cast<uint32_t>(motion.size()), blendFrames, smooth);
  }

  // The player is declared last and is therefore destroyed first, before the model, the bones and
  // the pointer array it was bound to.
  rigs::BuiltModel mModel;
  CBone mBones[3];
  CBone* mBonePointers[3];
  CMotion mMotion;
};

TEST_F(CMotionTest, BindingTakesTheSkeletonAndItsBasePose) {
  EXPECT_EQ(mMotion.mModelKind, 0);
  EXPECT_EQ(mMotion.GetBoneNum(), 3);
  EXPECT_EQ(mBones[0].mpParent, nullptr);
  EXPECT_EQ(mBones[1].mpParent, &mBones[0]);
  EXPECT_EQ(mBones[2].mpParent, &mBones[1]);
  EXPECT_EQ(mBones[1].mLayer, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mBones[i].mIndex, i);
    EXPECT_EQ(mBones[i].mpWorld, &mModel.model.GetWorldMatrices()[i]);
    EXPECT_EQ(mBones[i].mpJoint, &mModel.model.GetJoints()[i]);
    // The index counts layers here, not bones. A bound player reports PLAY before it has been
    // given a motion, whereas an unbound one reports NO_DATA.
    EXPECT_EQ(mMotion.GetMotion(i), MOTION_STATE_PLAY);
  }
  // Bone 2's base pose: its joint record's translation and rotation on the angle grid.
  EXPECT_EQ(mBones[2].mLocal.m[3][1], 1.0f);
  FMATRIX expected = Identity();
  Vu0RotMatrixZ(&expected, &expected, 5215 * std::bit_cast<float>(0x38C90FDCu));  // trunc(0.5 x 10430.377)
  expected.m[3][1] = 1.0f;
  EXPECT_TRUE(SameMatrix(mBones[2].mLocal, expected));
}

// A step past a limit lands on the limit itself. 19.5 + 1 is 20.5 and gives 5, not 5.5; backward,
// 5.5 - 1 is 4.5 and gives 20. A wrap reports END just as a stop does.
TEST_F(CMotionTest, AdvancingStopsOrWrapsWithoutCarryingTheOvershoot) {
  using Case = test::PlayStep;
  // Start 0, end 30, loop start 5, loop end 20 (the non-looping cases end at 10).
  const Case cases[] = {
      {"to the end", false, 9.5f, 1.0f, 10.0f, MOTION_STATE_END},
      {"held at the end", false, 10.0f, 1.0f, 10.0f, MOTION_STATE_END},
      {"back past the start", false, 0.5f, -1.0f, 0.0f, MOTION_STATE_END},
      {"wraps to the loop start", true, 19.5f, 1.0f, 5.0f, MOTION_STATE_END},
      {"back past the loop start wraps to the loop end", true, 5.5f, -1.0f, 20.0f, MOTION_STATE_END},
  };
  for (const Case& c : cases) {
    MotionSpec spec;
    // The looping motion ends at 30, beyond its loop end of 20, so a wrap at 20 shows that the
    // loop end sets the limit and not the motion's end.
    spec.end = c.loop ? 30.0f : 10.0f;
    spec.loop = c.loop;
    spec.loopStart = 5.0f;
    spec.loopEnd = 20.0f;
    spec.boneFlags = {0, 0, 0};
    const std::vector<uint8_t> motion = WriteMotion(spec);
    Start(motion);
    mMotion.SetFrame(c.from);
    EXPECT_EQ(mMotion.AdvanceMotion(c.step), c.state) << c.name;
    EXPECT_EQ(mMotion.GetFrame(), c.frame) << c.name;
  }
  // After a wrap the next advance in range plays on.
  EXPECT_EQ(mMotion.AdvanceMotion(1.0f), MOTION_STATE_END);
  mMotion.SetFrame(19.5f);
  mMotion.AdvanceMotion(1.0f);
  EXPECT_EQ(mMotion.AdvanceMotion(1.0f), MOTION_STATE_PLAY);
  EXPECT_EQ(mMotion.GetFrame(), 6.0f);
}

TEST_F(CMotionTest, AdvancingWithoutAMotionOrSwitchedOff) {
  CMotion unbound;
  // Collects the assert reports raised while it is in scope. Advancing without data raises one;
  // asking for the state and calculating matrices add none, so the count stays at 1.
  AssertRecorder recorder;
  EXPECT_EQ(unbound.AdvanceMotion(1.0f), MOTION_STATE_NO_DATA);
  EXPECT_EQ(unbound.GetMotion(), MOTION_STATE_NO_DATA);
  ASSERT_EQ(recorder.Count(), 1u);
  EXPECT_EQ(recorder.reports[0].line, 727);
  FMATRIX root;
  Vu0UnitMatrix(&root);
  unbound.CalcMatrix(&root);  // no model, no bones: nothing to compute
  EXPECT_EQ(recorder.Count(), 1u);
  // The layer form reports from a different place than the form without a layer, so the line in
  // the report tells which of the two was called.
  CMotion unboundLayer;
  EXPECT_EQ(unboundLayer.AdvanceMotion(3, 1.0f), MOTION_STATE_NO_DATA);
  EXPECT_EQ(recorder.reports.back().line, 790);

  // With advancing switched off the result is PLAY and the frame stays at 0, although this player
  // has been given no motion.
  mMotion.mAdvanceEnable = 0;
  EXPECT_EQ(mMotion.AdvanceMotion(4.0f), MOTION_STATE_PLAY);
  EXPECT_EQ(mMotion.GetFrame(), 0.0f);
}

TEST_F(CMotionTest, RotationsAreEvaluatedOnTheAngleGrid) {
  // 2 pi + 0.1 is 0.1 on the 16-bit grid: trunc(0.1 x 10430.377) = 1043 steps of 9.587381e-05.
  const std::vector<uint8_t> motion = Motion({RX, 0, 0}, {FloatChannel({{0, 6.3831853f}})});
  Start(motion);
  FMATRIX expected = Identity();
  Vu0RotMatrixX(&expected, &expected, 1043 * std::bit_cast<float>(0x38C90FDCu));
  EXPECT_TRUE(SameMatrix(mBones[0].mLocal, expected));
  // Only the matrix uses the angle put on the grid; the curve keeps the value from the key, whole
  // turn included.
  EXPECT_EQ(mBones[0].CurveValue(BONE_CURVE_RX), 6.3831853f);
}

// Channels carry no bone number: they are handed out bone by bone, and within a bone by curve.
// Translation comes before scale although the SX flag is the lower bit, so bone 2's tx takes the
// third channel and its sx the fourth.
TEST_F(CMotionTest, ChannelsAreBoundByBoneAndCurveOrder) {
  // Bone 0: tx, ty; bone 2: sx and tx (stored tx first).
  const std::vector<uint8_t> motion =
      Motion({TX | TY, 0, TX | SX},
             {FloatChannel({{0, 1.0f}, {10, 2.0f}}), FloatChannel({{0, 3.0f}}), FloatChannel({{0, 5.0f}}), FloatChannel({{0, 7.0f}})});
  Start(motion);
  // Frame 5 is halfway between the keys 1 and 2 of bone 0's tx, hence 1.5. The other channels have
  // one key and hold it.
  mMotion.SetFrame(5.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 1.5f);
  EXPECT_EQ(mBones[0].mLocal.m[3][1], 3.0f);
  EXPECT_EQ(mBones[2].mLocal.m[3][0], 5.0f);
  EXPECT_EQ(mBones[2].CurveValue(BONE_CURVE_SX), 7.0f);
  EXPECT_EQ(mBones[1].mLocal.m[3][1], 1.0f) << "a bone without channels keeps its base pose";
}

// The channel values differ by bone, so the 2 in bone 1 shows that bone 0's channel was stepped
// over and not handed to bone 1.
TEST_F(CMotionTest, ALayerFormDrivesOnlyTheLayersBones) {
  // Channels of bone 0 are counted but not bound on layer 1.
  const std::vector<uint8_t> motion = Motion({TX, TX, TX}, {FloatChannel({{0, 1.0f}}), FloatChannel({{0, 2.0f}}), FloatChannel({{0, 3.0f}})});
  mMotion.SetMotion(1, motion.data(), static_cast<uint32_t>(motion.size()), 0, 0);
  EXPECT_EQ(mBones[1].mLocal.m[3][0], 2.0f);
  EXPECT_FALSE(mBones[0].mCurve[BONE_CURVE_TX].IsBound());
  EXPECT_FALSE(mBones[2].mCurve[BONE_CURVE_TX].IsBound());
  EXPECT_EQ(mBones[2].mLocal.m[3][0], 0.0f);
  EXPECT_EQ(mMotion.GetEndFrame(1), 10.0f);
  // The getter without a layer does not see the motion on layer 1 and still gives 0.
  EXPECT_EQ(mMotion.GetEndFrame(), 0.0f);
}

TEST_F(CMotionTest, ANullMotionGivesTheBasePoseAndKeepsFrameAndState) {
  const std::vector<uint8_t> motion = Motion({TX, 0, 0}, {FloatChannel({{0, 4.0f}})});
  Start(motion);
  mMotion.SetFrame(3.0f);
  ASSERT_EQ(mBones[0].mLocal.m[3][0], 4.0f);
  // A null motion unbinds the curves and puts the base pose back, but the player's frame stays at
  // 3 and its state at PLAY.
  mMotion.SetMotion(nullptr, 0, 0, 0);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 0.0f);
  EXPECT_FALSE(mBones[0].mCurve[BONE_CURVE_TX].IsBound());
  EXPECT_EQ(mMotion.GetFrame(), 3.0f);
  EXPECT_EQ(mMotion.GetMotion(), MOTION_STATE_PLAY);
}

// A blend of n frames moves the weight by 1 / (n + 1) for a step of 1, so four frames give 0.2 a
// step. After four steps the weight is 0.8 and tx is 8; the fifth step completes the blend.
TEST_F(CMotionTest, AFourFrameBlendIsDoneAfterFiveFramesOfStep) {
  const std::vector<uint8_t> from = Motion({TX, 0, 0}, {FloatChannel({{0, 0.0f}})});
  const std::vector<uint8_t> to = Motion({TX, 0, 0}, {FloatChannel({{0, 10.0f}})});
  Start(from);
  Start(to, 4, 0);
  EXPECT_EQ(mMotion.mBlendWeight[0], 0.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 0.0f) << "weight 0 keeps the source pose";
  for (int frame = 1; frame <= 4; ++frame) {
    mMotion.AdvanceMotion(1.0f);
    EXPECT_LT(mMotion.mBlendWeight[0], 1.0f) << frame;
  }
  // Allows a small error because 0.2 is not exact in float and is added four times. The finished
  // blend is compared exactly, since its weight has to be 1 and not merely close to it.
  EXPECT_NEAR(mBones[0].mLocal.m[3][0], 8.0f, 1e-4f);
  mMotion.AdvanceMotion(1.0f);
  EXPECT_EQ(mMotion.mBlendWeight[0], 1.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 10.0f);
}

// Without easing, the first of a three-frame blend's steps would give a quarter of the way, 2.5.
// The eased weight follows 3w^2 - 2w^3 and gives 1.5625.
TEST_F(CMotionTest, ASmoothBlendEases) {
  const std::vector<uint8_t> from = Motion({TX, 0, 0}, {FloatChannel({{0, 0.0f}})});
  const std::vector<uint8_t> to = Motion({TX, 0, 0}, {FloatChannel({{0, 10.0f}})});
  Start(from);
  Start(to, 3, 1);
  mMotion.AdvanceMotion(1.0f);
  // Weight 0.25 eased: 3 x 0.0625 - 2 x 0.015625.
  EXPECT_FLOAT_EQ(mBones[0].mLocal.m[3][0], 10.0f * 0.15625f);
}

// The two scales lie on either side of the limit: 1.000005 is off by 0.000005 and is replaced by
// exactly 1, while 1.00002 is off by 0.00002 and is kept. The identity parent lets the world
// matrix show the bone's own scale alone.
TEST_F(CMotionTest, ScalesWithinOneHundredThousandthCountAsUnscaled) {
  const FMATRIX parent = Identity();
  struct Case {
    float scale;
    bool scaled;
  };
  for (const Case& c : {Case{1.000005f, false}, Case{1.00002f, true}}) {
    mBones[0].SetCurveValue(BONE_CURVE_SX, c.scale);
    CMotion::CalcBoneMatrix(&mBones[0], &parent, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(mBones[0].mScale[0], c.scaled ? c.scale : 1.0f) << c.scale;
    EXPECT_EQ(mBones[0].mpWorld->m[0][0], c.scaled ? c.scale : 1.0f) << c.scale;
  }
}

TEST_F(CMotionTest, AScaledParentScalesTheTranslationButNotTheChild) {
  // Bone 0 scaled by 2; bone 1 one unit up from it, unscaled itself.
  mBones[0].SetCurveValue(BONE_CURVE_SX, 2.0f);
  mBones[0].SetCurveValue(BONE_CURVE_SY, 2.0f);
  mBones[0].SetCurveValue(BONE_CURVE_SZ, 2.0f);
  const FMATRIX root = Identity();
  mMotion.CalcMatrix(&root);
  // Bone 1 has no scale of its own, yet its mScale and its diagonal come out as 2: the parent's
  // factor is handed down. It also stretches the one-unit offset, which puts the bone 2 units up.
  const FMATRIX& child = *mBones[1].mpWorld;
  EXPECT_EQ(child.m[3][1], 2.0f);
  EXPECT_EQ(mBones[1].mScale[0], 2.0f);
  EXPECT_EQ(child.m[0][0], 2.0f);
  EXPECT_EQ(child.m[1][1], 2.0f);
}

// The scale is checked in three places after each case: the curve's value, the world matrix and
// mScale. They must agree whichever call set the scale last, or the bone would be drawn with a
// stale one.
TEST_F(CMotionTest, TheWorldMatrixTakesTheScaleEachWayOfSettingItLeaves) {
  // Bone 0's x scale, as each way of setting it leaves it, must reach its world matrix.
  const std::vector<uint8_t> one = Motion({SX, 0, 0}, {FloatChannel({{0, 1.0f}})});
  const std::vector<uint8_t> three = Motion({SX, 0, 0}, {FloatChannel({{0, 3.0f}})});
  const std::vector<uint8_t> ramp = Motion({SX, 0, 0}, {FloatChannel({{0, 1.0f}, {10, 3.0f}})});
  MotionSpec bakedSpec;
  bakedSpec.baked = true;
  bakedSpec.bakedBones = 3;
  // An end of 1 with the start at 0 makes this a motion of one frame, so one set of nine values
  // for each bone is enough.
  bakedSpec.end = 1.0f;
  for (int bone = 0; bone < 3; ++bone) {
    // The nine baked values of a bone are translation, rotation and scale, three each in x, y, z
    // order. Index 6 is therefore the x scale, and the scales that are not under test have to be
    // 1.
    const float values[9] = {0, 0, 0, 0, 0, 0, bone == 0 ? 4.0f : 1.0f, 1, 1};
    bakedSpec.bakedValues.insert(bakedSpec.bakedValues.end(), values, values + 9);
  }
  const std::vector<uint8_t> baked = WriteMotion(bakedSpec);
  struct Case {
    const char* name;
    std::function<void()> set;
    float scale;
  };
  const Case cases[] = {
      {"evaluated curve",
       [&] {
         Start(ramp);
         mMotion.SetFrame(5.0f);
       },
       2.0f},
      {"baked frame", [&] { Start(baked); }, 4.0f},
      {"a quarter into a blend",
       [&] {
         Start(one);
         Start(three, 3);
         mMotion.AdvanceMotion(1.0f);
       },
       1.5f},
      {"base pose",
       [&] {
         Start(three);
         mMotion.SetBasePose();
       },
       1.0f},
      {"set from outside", [&] { mBones[0].SetCurveValue(BONE_CURVE_SX, 0.5f); }, 0.5f},
      {"bound afresh",
       [&] {
         Start(three);
         mMotion.SetModel(&mModel.model, mBonePointers);
       },
       1.0f},
  };
  for (const Case& c : cases) {
    // Binding again puts the bones back to the base pose, so no case inherits the scale of the one
    // before. The case's function must run after this and before CalcMatrix.
    mMotion.SetModel(&mModel.model, mBonePointers);
    c.set();
    const FMATRIX root = Identity();
    mMotion.CalcMatrix(&root);
    EXPECT_EQ(mBones[0].CurveValue(BONE_CURVE_SX), c.scale) << c.name;
    EXPECT_EQ(mBones[0].mpWorld->m[0][0], c.scale) << c.name;
    EXPECT_EQ(mBones[0].mScale[0], c.scale) << c.name;
  }
}

// The expected matrix is the parent's world matrix times the bone's local one, with the root
// standing in as parent of bone 0. Reading the parent's matrix from the model works because
// CalcMatrix has already finished the whole chain.
TEST_F(CMotionTest, WorldMatricesFollowTheParents) {
  FMATRIX root = Identity();
  root.m[3][0] = 5.0f;
  mMotion.CalcMatrix(&root);
  for (int i = 0; i < 3; ++i) {
    FMATRIX expected;
    Vu0MulMatrix(&expected, i == 0 ? &root : mBones[i - 1].mpWorld, &mBones[i].mLocal);
    EXPECT_TRUE(SameMatrix(*mBones[i].mpWorld, expected)) << i;
  }
  mMotion.mMatrixEnable = 0;
  const FMATRIX kept = *mBones[2].mpWorld;
  // Moves the root before the second call, so that a recalculation would be visible in bone 2.
  // With mMatrixEnable at 0 the matrix must stay as it was.
  root.m[3][0] = -5.0f;
  mMotion.CalcMatrix(&root);
  EXPECT_TRUE(SameMatrix(*mBones[2].mpWorld, kept));
}

// Records the bones it is asked for, in order.
class RecordingConstraint final : public CConstraint {
 public:
  // Copies the parent's matrix in place of computing one from the local pose. The bone then lies
  // exactly on its parent, a result the player's own calculation would not give for bone 1 with
  // its offset of 1.
  void Apply(CBone* bone, const FMATRIX* parent, float, float, float) override {
    bones.push_back(bone->mIndex);
    *bone->mpWorld = *parent;
  }
  std::vector<int> bones;
};

// After Init the constraint is enabled, and bone 1 is handed to it and to it alone. Once mEnable
// is 0 the player computes the bone itself: the list of calls does not grow and the offset of 1
// returns.
TEST_F(CMotionTest, ABoneOwnedByAnEnabledConstraintIsComputedByIt) {
  RecordingConstraint constraint;
  constraint.Init();
  mBones[1].mpConstraint = &constraint;
  const FMATRIX root = Identity();
  mMotion.CalcMatrix(&root);
  EXPECT_EQ(constraint.bones, std::vector<int>{1});
  EXPECT_TRUE(SameMatrix(*mBones[1].mpWorld, *mBones[0].mpWorld));
  constraint.mEnable = 0;
  mMotion.CalcMatrix(&root);
  EXPECT_EQ(constraint.bones.size(), 1u);
  EXPECT_EQ(mBones[1].mpWorld->m[3][1], 1.0f);
}

// The weight is the share of the player being called, and the other player gets the rest. For the
// scale that is 0.75 x 1 + 0.25 x 3 = 1.5.
TEST_F(CMotionTest, BlendingWithAnotherPlayerMixesThePoses) {
  rigs::BuiltModel otherModel(Spec());
  CBone otherBones[3];
  CBone* pointers[3] = {&otherBones[0], &otherBones[1], &otherBones[2]};
  CMotion other;
  other.SetModel(&otherModel.model, pointers);
  otherBones[0].mLocal.m[3][0] = 8.0f;
  otherBones[0].SetCurveValue(BONE_CURVE_SX, 3.0f);
  mBones[2].mBlendEnable = 0;
  mBones[2].mLocal.m[3][0] = 1.0f;
  otherBones[2].mLocal.m[3][0] = 9.0f;
  const FMATRIX root = Identity();
  // The mix is written into this player's own bones, mLocal and scale curves included, so its
  // unmixed pose is gone until the frame is evaluated again.
  mMotion.CalcBlendMatrix(&root, &other, 0.75f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 2.0f);  // 0.75 x 0 + 0.25 x 8
  EXPECT_EQ(mBones[0].CurveValue(BONE_CURVE_SX), 1.5f);
  EXPECT_EQ(mBones[0].mpWorld->m[0][0], 1.5f) << "the mixed scale is the one the world matrix takes";
  EXPECT_EQ(mBones[2].mLocal.m[3][0], 1.0f) << "a bone out of blending keeps its pose";
}

TEST_F(CMotionTest, TheWideWalkLeavesTheSameBitsAsTheNarrowOne) {
  // Turning, moving and (bone 2) scaled bones under a turned and moved root, alone and mixed with
  // another player: every world matrix and scale the same to the bit either way.
  constexpr uint16_t TZ = 0x100, RY = 0x10, RZ = 0x20;
  // The six channels go to bone 0 as tx, tz and rx, to bone 1 as ry and rz, and to bone 2 as sx.
  // That scale is 1 on frame 0 and grows afterwards, so both the unscaled and the scaled form are
  // used.
  const std::vector<uint8_t> motion =
      Motion({TX | TZ | RX, RY | RZ, SX},
             {FloatChannel({{0, 0.25f}, {10, -3.5f}}), FloatChannel({{0, 1.0f / 3.0f}, {10, 7.0f}}),
              FloatChannel({{0, 0.3f}, {10, 2.1f}}), FloatChannel({{0, -0.7f}, {10, 1.3f}}),
              FloatChannel({{0, 0.9f}, {10, -2.4f}}), FloatChannel({{0, 1.0f}, {10, 1.9f}})});
  rigs::BuiltModel otherModel(Spec());
  CBone otherBones[3];
  CBone* pointers[3] = {&otherBones[0], &otherBones[1], &otherBones[2]};
  CMotion other;
  other.SetModel(&otherModel.model, pointers);
  other.SetMotion(motion.data(), static_cast<uint32_t>(motion.size()), 0, 0);
  // The other player stays on this frame throughout; only the frame of the player under test
  // changes.
  other.SetFrame(7.5f);
  Start(motion);
  FMATRIX root;
  Vu0UnitMatrix(&root);
  Vu0RotMatrixY(&root, &root, 0.7f);
  Vu0RotMatrixX(&root, &root, -0.2f);
  root.m[3][0] = 123.456f;
  root.m[3][2] = -7.1f;
  // Walks the skeleton in the chosen form and returns the world matrices and scales as raw bytes,
  // so that even a changed sign of zero is found. The wide form is switched on again after each
  // walk, because the switch lies outside the player and would otherwise carry over to later
  // tests.
  auto walk = [&](bool wide, bool blend) {
    MotionSetWideWalkForTest(wide);
    if (blend) {
      mMotion.CalcBlendMatrix(&root, &other, 0.3f);
    } else {
      mMotion.CalcMatrix(&root);
    }
    MotionSetWideWalkForTest(true);
    std::vector<uint8_t> bytes;
    for (const CBone& bone : mBones) {
      const auto* world = reinterpret_cast<const uint8_t*>(bone.mpWorld);
      const auto* scale = reinterpret_cast<const uint8_t*>(bone.mScale);
      bytes.insert(bytes.end(), world, world + sizeof(FMATRIX));
      bytes.insert(bytes.end(), scale, scale + sizeof bone.mScale);
    }
    return bytes;
  };
  for (const float frame : {0.0f, 1.25f, 4.0f, 9.5f}) {
    for (const bool blend : {false, true}) {
      mMotion.SetFrame(frame);
      const std::vector<uint8_t> narrow = walk(false, blend);
      // Sets the frame a second time because a blended walk overwrites the local pose with the
      // mix. Without this the second walk would blend an already blended pose and differ for that
      // reason alone.
      mMotion.SetFrame(frame);
      EXPECT_EQ(walk(true, blend), narrow) << frame << (blend ? " blended" : "");
    }
  }
  // Guards the comparison itself: were bone 2 unscaled, the two forms would have been compared on
  // unscaled bones only.
  EXPECT_NE(mBones[2].mScale[0], 1.0f) << "bone 2 took the scaled form";
}

TEST_F(CMotionTest, BakedMotionsTakeTheirFramesValues) {
  MotionSpec spec;
  spec.baked = true;
  spec.bakedBones = 3;
  spec.end = 2.0f;
  // Three frames; bone 0's tx is 10 x the frame, its rx 0.3 in frame 1.
  for (int frame = 0; frame < 3; ++frame) {
    // Values are stored frame by frame and, within a frame, bone by bone. With three bones of nine
    // values each, frame 1 begins at value 27.
    for (int bone = 0; bone < 3; ++bone) {
      const float values[9] = {bone == 0 ? 10.0f * frame : 0.0f, 0, 0, bone == 0 && frame == 1 ? 0.3f : 0.0f, 0, 0, 1, 1, 1};
      spec.bakedValues.insert(spec.bakedValues.end(), values, values + 9);
    }
  }
  const std::vector<uint8_t> motion = WriteMotion(spec);
  Start(motion);
  // Frame 1 is the only one with a rotation, so both the 10 in tx and the 0.3 in rx must come from
  // the same stored frame.
  mMotion.SetFrame(1.0f);
  FMATRIX expected = Identity();
  Vu0RotMatrixX(&expected, &expected, 0.3f);  // baked values are not put on the grid
  expected.m[3][0] = 10.0f;
  EXPECT_TRUE(SameMatrix(mBones[0].mLocal, expected));
  // Past the end the frame before the end is used.
  mMotion.SetFrame(7.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 10.0f);
  // Frame 2 is the end itself and not past it, so the third stored frame is read and gives 20.
  mMotion.SetFrame(2.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 20.0f);
}

// The value names both its frame and its bone: on frame 1 the bones hold 11, 12 and 13. A value
// taken from the wrong bone or frame therefore shows at once.
TEST_F(CMotionTest, ABakedLayerTakesEachOfItsBonesOwnValues) {
  MotionSpec spec;
  spec.baked = true;
  spec.bakedBones = 3;
  spec.end = 2.0f;
  // Two frames; bone b's tx is 10 x the frame plus b + 1.
  for (int frame = 0; frame < 2; ++frame) {
    for (int bone = 0; bone < 3; ++bone) {
      const float values[9] = {10.0f * static_cast<float>(frame) + static_cast<float>(bone + 1), 0, 0, 0, 0, 0, 1, 1, 1};
      spec.bakedValues.insert(spec.bakedValues.end(), values, values + 9);
    }
  }
  const std::vector<uint8_t> motion = WriteMotion(spec);
  const auto size = static_cast<uint32_t>(motion.size());
  // Layer 0 drives bones 0 and 2, layer 1 bone 1.
  const FMATRIX pose1 = mBones[1].mLocal;
  mMotion.SetMotion(0, motion.data(), size, 0, 0);
  mMotion.SetFrame(0, 1.0f);
  EXPECT_EQ(mBones[0].mLocal.m[3][0], 11.0f);
  // Bone 2 is the second bone of layer 0 but must read the third bone's values. Counting only the
  // layer's own bones would give 12.
  EXPECT_EQ(mBones[2].mLocal.m[3][0], 13.0f);
  EXPECT_TRUE(SameMatrix(mBones[1].mLocal, pose1)) << "the other layer's bone keeps its pose";
  mMotion.SetMotion(1, motion.data(), size, 0, 0);
  mMotion.SetFrame(1, 1.0f);
  EXPECT_EQ(mBones[1].mLocal.m[3][0], 12.0f);
  // Playing layer 1 must leave the bones of layer 0 where they were.
  EXPECT_EQ(mBones[2].mLocal.m[3][0], 13.0f);
}

TEST_F(CMotionTest, DamagedMotionsAreRefusedAndNothingIsReadOutside) {
  const std::vector<uint8_t> good = Motion({TX, TX, TX}, {FloatChannel({{0, 1.0f}}), FloatChannel({{0, 2.0f}}), FloatChannel({{0, 3.0f}})});
  MotionSpec baked;
  baked.baked = true;
  baked.bakedBones = 3;
  baked.end = 4.0f;
  // Nine values for three bones over two frames make 54 numbers, while the range from 0 to 4 calls
  // for 108.
  baked.bakedValues.assign(9 * 3 * 2, 0.0f);  // two of the four frames
  MotionSpec backward = baked;
  // A start after the end would give a negative number of frames, which has to be refused before
  // it is used as a size.
  backward.start = 5.0f;
  backward.end = 4.0f;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut in the bone flags", std::vector<uint8_t>(good.begin(), good.begin() + 33)},
      {"baked frames past the file", WriteMotion(baked)},
      {"baked frames running backward", WriteMotion(backward)},
  };
  for (const Case& c : cases) {
    const test::ExactBytes bytes(c.bytes);
    AssertRecorder recorder;
    mMotion.SetMotion(bytes.data(), bytes.size(), 0, 0);
    EXPECT_TRUE(recorder.From("high/CMotion")) << c.name;
    // A refused motion is not kept, and the pose falls back to the base one. Bone 0's tx is 0
    // there, while the undamaged motion would have set it to 1.
    EXPECT_EQ(mMotion.mpMotion[0], nullptr) << c.name;
    EXPECT_EQ(mBones[0].mLocal.m[3][0], 0.0f) << c.name;
  }
  // Channels cut off at the end bind nothing; the others play.
  const test::ExactBytes cut(std::vector<uint8_t>(good.begin(), good.end() - 4));
  // The four missing bytes belong to the last channel, bone 2's. The motion as a whole is
  // accepted, and only that one curve stays unbound.
  mMotion.SetMotion(cut.data(), cut.size(), 0, 0);
  EXPECT_EQ(mBones[1].mLocal.m[3][0], 2.0f);
  EXPECT_FALSE(mBones[2].mCurve[BONE_CURVE_TX].IsBound());
}

// An index past the end and a negative one raise the same report, and an unbound player raises a
// different one. The three calls must stay in this order, because the list of lines is compared in
// order.
TEST_F(CMotionTest, GetBoneChecksTheIndexAndTheBinding) {
  EXPECT_EQ(mMotion.GetBone(2), &mBones[2]);
  AssertRecorder recorder;
  EXPECT_EQ(mMotion.GetBone(3), nullptr);
  EXPECT_EQ(mMotion.GetBone(-1), nullptr);
  CMotion unbound;
  EXPECT_EQ(unbound.GetBone(0), nullptr);
  std::vector<int> lines;
  for (const AssertReport& report : recorder.reports) lines.push_back(report.line);
  EXPECT_EQ(lines, (std::vector<int>{298, 298, 302}));
  for (const AssertReport& report : recorder.reports) EXPECT_EQ(report.file, "high/CMotion.h") << "the player's header";
}

// The unmirrored bones stand at heights 0, 1 and 2, so swapping the matrices of bones 0 and 2
// shows in m[3][1]. CalcMatrix has to run between the two parts to replace the mirrored matrices.
TEST_F(CMotionTest, MirrorAndSwap) {
  const FMATRIX root = Identity();
  mMotion.CalcMatrixMirrorX();
  EXPECT_EQ(mBones[0].mpWorld->m[0][0], -1.0f);
  mMotion.CalcMatrix(&root);
  mMotion.SwapWorldMatrix(0, 2);
  EXPECT_EQ(mBones[0].mpWorld->m[3][1], 2.0f);
  EXPECT_EQ(mBones[2].mpWorld->m[3][1], 0.0f);
  FMATRIX shift = Identity();
  shift.m[3][2] = 4.0f;
  // Works on the world matrices as they are and applies the given matrix too: bone 1, untouched by
  // the swap, gets a negative x axis and moves by 4 in z.
  mMotion.MirrorWorldMatrices(&shift);
  EXPECT_EQ(mBones[1].mpWorld->m[0][0], -1.0f);
  EXPECT_EQ(mBones[1].mpWorld->m[3][2], 4.0f);
}

// The public operations of a drawing object reach the implementations one to one.
class RecordingOperate final : public CDrawOperate {
 public:
  std::vector<std::string> calls;

 protected:
  // Adds its arguments into one number, which lets a single line of text show that they arrived: 1
  // + 2 + 3 + 4 is recorded as 10. The forms with and without a layer record different names, so a
  // call that reaches the wrong one is noticed.
  void SetMotionImpl(int layer, const void*, uint32_t size, int blend, int smooth) override {
    Record("SetMotion layer", layer + size + blend + smooth);
  }
  void SetMotionImpl(const void*, uint32_t size, int blend, int smooth) override { Record("SetMotion", size + blend + smooth); }
  int AdvanceMotionImpl(int layer, float step) override { return Record("AdvanceMotion layer", layer + step); }
  int AdvanceMotionImpl(float step) override { return Record("AdvanceMotion", step); }
  void SetFrameImpl(int layer, float frame) override { Record("SetFrame layer", layer + frame); }
  void SetFrameImpl(float frame) override { Record("SetFrame", frame); }
  float GetFrameImpl(int layer) override { return Record("GetFrame layer", layer); }
  float GetFrameImpl() override { return Record("GetFrame", 0); }
  float GetStartFrameImpl(int layer) override { return Record("GetStartFrame layer", layer); }
  float GetStartFrameImpl() override { return Record("GetStartFrame", 0); }
  float GetEndFrameImpl(int layer) override { return Record("GetEndFrame layer", layer); }
  float GetEndFrameImpl() override { return Record("GetEndFrame", 0); }
  float GetLoopStartImpl(int layer) override { return Record("GetLoopStart layer", layer); }
  float GetLoopStartImpl() override { return Record("GetLoopStart", 0); }
  float GetLoopEndImpl(int layer) override { return Record("GetLoopEnd layer", layer); }
  float GetLoopEndImpl() override { return Record("GetLoopEnd", 0); }
  void SetLoopImpl(int layer, int on) override { Record("SetLoop layer", layer + on); }
  void SetLoopImpl(int on) override { Record("SetLoop", on); }
  int GetMotionImpl(int layer) override { return Record("GetMotion layer", layer); }
  int GetMotionImpl() override { return Record("GetMotion", 0); }
  int GetBoneNumImpl() override { return Record("GetBoneNum", 0); }
  uint8_t IsLoopImpl(int layer) override { return static_cast<uint8_t>(Record("IsLoop", layer)); }

 private:
  // Returns the number of calls so far, which differs for each call. A test can thus see that a
  // result was passed back from its own implementation. The argument is cut to a whole number to
  // keep the text simple.
  int Record(const char* name, float argument) {
    calls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(argument)));
    return static_cast<int>(calls.size());
  }
};

TEST(CDrawOperateTest, ThePublicOperationsForwardToTheirImplementations) {
  RecordingOperate operate;
  // Calls go through the interface, as a user of a drawing object would make them, while the
  // recorded list is read from the object itself.
  IDrawOperate& o = operate;
  o.SetMotion(1, nullptr, 2u, 3, 4);
  o.SetMotion(nullptr, 5u, 6, 7);
  EXPECT_EQ(o.AdvanceMotion(2, 1.0f), 3);
  EXPECT_EQ(o.AdvanceMotion(4.0f), 4);
  o.SetFrame(3, 2.0f);
  o.SetFrame(9.0f);
  o.GetFrame(1);
  o.GetFrame();
  o.GetStartFrame(2);
  o.GetStartFrame();
  o.GetEndFrame(3);
  o.GetEndFrame();
  o.GetLoopStart(4);
  o.GetLoopStart();
  o.GetLoopEnd(5);
  o.GetLoopEnd();
  o.SetLoop(6, 1);
  o.SetLoop(1);
  o.GetMotion(7);
  o.GetMotion();
  // This is the 21st call and IsLoop the 22nd, so adding or moving a call above changes these
  // numbers as well as the expected list.
  EXPECT_EQ(o.GetBoneNum(), 21);
  EXPECT_EQ(o.IsLoop(2), 22);
  const std::vector<std::string> expected = {
      "SetMotion layer 10", "SetMotion 18",   "AdvanceMotion layer 3", "AdvanceMotion 4", "SetFrame layer 5",
      "SetFrame 9",         "GetFrame layer 1", "GetFrame 0",          "GetStartFrame layer 2", "GetStartFrame 0",
      "GetEndFrame layer 3", "GetEndFrame 0", "GetLoopStart layer 4",  "GetLoopStart 0", "GetLoopEnd layer 5",
      "GetLoopEnd 0",       "SetLoop layer 7", "SetLoop 1",            "GetMotion layer 7", "GetMotion 0",
      "GetBoneNum 0",       "IsLoop 2"};
  EXPECT_EQ(operate.calls, expected);
}

// CDrawOperate can be created without overriding anything. Its implementations accept a null
// motion and give 0 as frame, state, bone count and loop flag, so a derived class needs to supply
// only what it supports.
TEST(CDrawOperateTest, TheDefaultsDoNothing) {
  CDrawOperate operate;
  operate.SetMotion(0, nullptr, 0, 0, 0);
  EXPECT_EQ(operate.AdvanceMotion(1.0f), 0);
  EXPECT_EQ(operate.GetFrame(2), 0.0f);
  EXPECT_EQ(operate.GetBoneNum(), 0);
  EXPECT_EQ(operate.IsLoop(0), 0);
}

}  // namespace
