/*
 * Exercises the drawing objects for ordinary and scene models: binding a file and its texture
 * package, motion playback with root tracking, light search, fog tint and constraints. Most tests
 * relocate a small chain model, bind it with SetModel and then read the state back from the
 * drawing object or its model. Motion and constraint tests use a rig with ready bones instead. Fog
 * and the light manager are globals, so the fixture puts them back after each test.
 */
#include "game/world/CDraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "gs/GsTexture.h"
#include "high/motion/CConstraint.h"
#include "high/screen/CFog.h"
#include "high/model/CLightMgr.h"
#include "low/CPtxManager.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/DrawRig.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

class CDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
  }
  // Tests may change these globals, and a fog left enabled would tint the models of whichever test
  // runs next.
  void TearDown() override {
    gFog = CFog{};
    gAppli.mpLightMgr = nullptr;
    Gs_TextureResetForTest();
  }

  static formats::MdlBytes BoundModel(const char* tag = "MOD ") {
    formats::MdlBytes file = formats::WriteModel(formats::ChainSpec(2, tag));
    const uint32_t size = static_cast<uint32_t>(file.bytes.size());
    // The tag chooses the relocation routine, since scene files go through a different one.
    // Wrapping the literal in std::string compares the characters; comparing two char pointers
    // would only compare addresses.
    EXPECT_TRUE(tag == std::string("SCM ") ? MdlRelocScm(file.bytes.data(), size) : MdlRelocMod(file.bytes.data(), size));
    return file;
  }
  // The count is looked up by the address of the package bytes, so a test must ask with the same
  // vector it bound, not with a copy.
  static int References(const std::vector<uint8_t>& package) { return gPtxManager.ReferenceCount(package.data()); }
};

TEST_F(CDrawTest, AModelBindsInExactlyTheWorkItAsksForAndReleasesEverything) {
  formats::MdlBytes file = BoundModel();
  const std::vector<uint8_t> package = formats::SolidTexturePackage(1, 0x80808080);
  CDraw draw;
  ASSERT_TRUE(draw.SetModel(file.bytes.data(), package.data(), static_cast<uint32_t>(package.size())));
  EXPECT_EQ(draw.IsModelSet(), 1);
  EXPECT_EQ(draw.GetTexMode(), DRAW_TEX_PACKAGE);
  EXPECT_EQ(References(package), 1);
  // Nothing may be left of the work the model asked for: a build that leaves bytes over is
  // refused, as the DrawBuildWork cases below show.
  EXPECT_EQ(draw.GetModel()->GetUnusedWorkSize(draw.GetModel()->CalcWorkSize()), 0);
  draw.Release();
  EXPECT_EQ(draw.IsModelSet(), 0);
  EXPECT_EQ(References(package), 0);
  // Binding the same file and package a second time shows that Release left no state behind that
  // blocks a new binding.
  ASSERT_TRUE(draw.SetModel(file.bytes.data(), package.data(), static_cast<uint32_t>(package.size())))
      << "bound again";
  draw.Release();
}

TEST_F(CDrawTest, APackageThatCannotBeEnteredLeavesTheModelItsOwnTextures) {
  formats::MdlBytes file = BoundModel();
  CDraw draw;
  ASSERT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
  EXPECT_EQ(draw.GetTexMode(), DRAW_TEX_OWN);
  draw.Release();
  // A scene model keeps an own-texture mode set before the binding.
  formats::MdlBytes scene = BoundModel("SCM ");
  const std::vector<uint8_t> package = formats::SolidTexturePackage(1, 0x80808080);
  CDrawSCM scm;
  scm.SetTexMode(DRAW_TEX_OWN);
  ASSERT_TRUE(scm.SetModel(scene.bytes.data(), package.data(), static_cast<uint32_t>(package.size())));
  EXPECT_EQ(scm.GetTexMode(), DRAW_TEX_OWN);
  EXPECT_EQ(References(package), 0) << "not entered";
  scm.Release();
}

TEST_F(CDrawTest, WorkThatIsNotPositiveOrNotFilledExactlyIsRefused) {
  struct Case {
    const char* name;
    int32_t size;
    int32_t unused;
    bool bound;
    size_t reports;
  };
  // Each row gives the size asked for, the bytes the build leaves over, the expected result and
  // the number of reports. One byte left of 64 is refused with a report, while a build answering
  // -1 is refused without one. A size of 0 is refused with a report even though nothing is left
  // over.
  const Case cases[] = {{"filled exactly", 64, 0, true, 0},
                        {"one byte short", 64, 1, false, 1},
                        {"the build failed", 64, -1, false, 0},
                        {"no work asked for", 0, 0, false, 1}};
  for (const Case& c : cases) {
    CHeapFrame frame;
    AssertRecorder asserts;
    const bool bound = DrawBuildWork(&frame, c.size, "game/CDraw", [&](void*) { return c.unused; });
    EXPECT_EQ(bound, c.bound) << c.name;
    EXPECT_EQ(asserts.Count(), c.reports) << c.name;
    if (c.reports > 0) {
      EXPECT_TRUE(asserts.From("game/CDraw")) << c.name;
    }
    // Release answers whether the frame held memory, so it must be true for the bound case and
    // false for the three refused ones.
    EXPECT_EQ(frame.Release(), c.bound) << c.name << ": a refused binding keeps no memory";
  }
  // A file the model cannot use asks for no work: refused, reported by the drawing object.
  std::vector<uint8_t> junk(64, 0);
  CDraw draw;
  AssertRecorder asserts;
  EXPECT_FALSE(draw.SetModel(junk.data(), nullptr, 0));
  EXPECT_EQ(draw.IsModelSet(), 0);
  EXPECT_TRUE(asserts.From("game/CDraw"));
}

TEST_F(CDrawTest, AnUnboundDrawingObjectDrawsNothing) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  CDraw draw;
  CDrawSCM scm;
  EXPECT_EQ(draw.Draw(&m), 0);
  // The two classes answer differently without a model: CDraw gives 0, but CDrawSCM gives 1.
  EXPECT_EQ(scm.Draw(&m), 1);
  EXPECT_EQ(draw.AdvanceMotion(1.0f), 0) << "no motion player";
}

TEST_F(CDrawTest, ARootThatWrapsStartsItsDeltaFromNothingAndLayerOneLeavesIt) {
  // Both motions carry the root 10 units along x in 10 frames, so one frame is worth one unit. The
  // first also loops back to frame 4.
  rigs::DrawRig rig({formats::RootMotion(10.0f, 10.0f, true, 4.0f), formats::RootMotion(10.0f, 10.0f)});
  CDraw& draw = rig.draw;
  draw.SetMotionIndex(0, 0, 0, nullptr);
  EXPECT_EQ(draw.AdvanceMotion(1.0f), MOTION_STATE_PLAY);
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 1.0f);
  // The form with five arguments names a layer; the one with four works on layer 0, which alone
  // drives the root's tracking.
  draw.SetMotionIndex(1, 1, 0, 0, nullptr);
  EXPECT_FLOAT_EQ(draw.GetEndFrame(1), 10.0f);
  draw.AdvanceMotion(1.0f);
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 1.0f) << "a motion on layer 1 leaves the root's tracking";
  // Two advances have been made, so eight more stop exactly on frame 10. Reaching the last frame
  // does not wrap yet; the next advance does.
  for (int i = 0; i < 8; ++i) draw.AdvanceMotion(1.0f);
  EXPECT_FLOAT_EQ(draw.GetFrame(), 10.0f);
  EXPECT_EQ(draw.AdvanceMotion(1.0f), MOTION_STATE_END);
  EXPECT_FLOAT_EQ(draw.GetFrame(), 4.0f) << "wrapped to the loop start";
  // At frame 4 the root stands at x = 4, and the delta is counted from zero. Measured from the
  // previous frame it would have been 4 - 10 = -6, a jump backwards.
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 4.0f) << "the root's own translation at the wrap";
  // The IDrawOperate face reaches the same tracking.
  IDrawOperate& operate = draw;
  operate.AdvanceMotion(1.0f);
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 1.0f);
  // A motion set on layer 0 starts the root from where it stands.
  draw.SetMotionIndex(1, 0, 0, nullptr);
  draw.AdvanceMotion(2.0f);
  // Two frames at one unit each give 2: nothing of the old motion's position enters the first
  // delta after the change.
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 2.0f);
  // An index beyond the bank binds no motion.
  draw.SetMotionIndex(5, 0, 0, nullptr);
  EXPECT_EQ(draw.AdvanceMotion(1.0f), MOTION_STATE_PLAY) << "the bones keep playing what they had";
}

TEST_F(CDrawTest, TheLayerZeroAdvanceMovesEveryBoneAsTheLayerZeroMotionDoes) {
  // Both joints move along x over ten frames: the root to 10, joint 1 (on motion layer 1) to 20.
  formats::MotionSpec both;
  both.boneFlags = {formats::MOTION_TX, formats::MOTION_TX};
  both.channels = {formats::FloatChannel({{0, 0.0f}, {10, 10.0f}}), formats::FloatChannel({{0, 0.0f}, {10, 20.0f}})};
  rigs::DrawRig rig({formats::WriteMotion(both)});
  CDraw& draw = rig.draw;
  IDrawOperate& operate = draw;
  draw.SetMotionIndex(0, 0, 0, nullptr);  // the layer-0 form: every bone takes the motion
  draw.AdvanceMotion(1.0f);
  // The steps alternate between the class and its interface. If the two kept separate frames, the
  // count below would not reach 3.
  operate.AdvanceMotion(1.0f);
  draw.AdvanceMotion(1.0f);
  EXPECT_FLOAT_EQ(draw.GetFrame(), 3.0f);
  EXPECT_FLOAT_EQ(rig.bones[0].CurveValue(BONE_CURVE_TX), 3.0f);
  // Joint 1 covers 20 units in 10 frames, so frame 3 puts it at 6 while the root is at 3.
  EXPECT_FLOAT_EQ(rig.bones[1].CurveValue(BONE_CURVE_TX), 6.0f) << "a bone of another layer follows layer 0's frame";
  EXPECT_FLOAT_EQ(rig.bones[1].mLocal.m[3][0], 6.0f);
  // The delta covers the last advance only, not the three frames together.
  EXPECT_FLOAT_EQ(draw.GetRootDelta().x, 1.0f);
}

TEST_F(CDrawTest, ALightSearchTypeOtherThanOneOrTwoIsReportedAndKept) {
  CDraw draw;
  EXPECT_EQ(draw.GetLightSearchType(), 2);  // the objects' search
  CDrawSCM scm;
  EXPECT_EQ(scm.GetLightSearchType(), 1);  // the scene models'
  AssertRecorder asserts;
  draw.SetLightSearchType(3);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(asserts.From("game/CDraw"));
  EXPECT_EQ(draw.GetLightSearchType(), 3);
}

TEST_F(CDrawTest, TheDrawTakesTheFogLevelAtItsPositionUnlessTheTintIsLocked) {
  rigs::TestView view;
  gFog.mEnabled = 1;
  // The fog runs from distance 100 to 1000, so the model placed at z = 400 gets a level strictly
  // between 0 and 255. At either end the comparisons below could pass with a level that was merely
  // clamped.
  gFog.Set(0.0f, 255.0f, 100.0f, 1000.0f, 10, 20, 30);
  formats::MdlBytes file = BoundModel();
  CDraw draw;
  ASSERT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][2] = 400.0f;
  EXPECT_EQ(draw.Draw(&at), 1);
  const int level = gFog.CalcMatrixFog(&at);
  ASSERT_GT(level, 0);
  ASSERT_LT(level, 255);
  EXPECT_EQ(draw.GetEnvLevel(), level);
  // The part stores the level times 16, so the full level 255 of the flat-lit object below appears
  // as 255 * 16 = 4080.
  EXPECT_EQ(draw.GetModel()->GetPart(0)->fog, level << 4);
  EXPECT_EQ(draw.GetModel()->mColor[3], level) << "the current alpha";
  EXPECT_EQ(draw.GetModel()->mColor[0], 10) << "the fog colour";
  EXPECT_EQ(draw.GetModel()->mColor[2], 30);

  CDraw flat;
  // Two drawing objects are bound to one file at the same time. Each has its own model, so the
  // tint of one does not show in the other.
  ASSERT_TRUE(flat.SetModel(file.bytes.data(), nullptr, 0));
  flat.SetFlatLight();
  flat.Draw(&at);
  EXPECT_EQ(flat.GetEnvLevel(), 255) << "the flat light locks the tint";
  EXPECT_EQ(flat.GetModel()->GetPart(0)->fog, 4080);
  EXPECT_EQ(flat.GetModel()->mColor[3], 255);
  draw.Release();
  flat.Release();
}

TEST_F(CDrawTest, ConstraintsSettleAndRebaseThroughTheDrawingObject) {
  // A constraint that holds its bones at their constraint matrices.
  struct Hold : CConstraint {
    void Apply(CBone* bone, const FMATRIX*, float, float, float) override { *bone->mpWorld = bone->mConstraintMatrix; }
  } hold;
  rigs::DrawRig rig;
  // Bone 0 gets no constraint, which lets the last check show that rebasing skips it.
  rig.bones[1].mpConstraint = &hold;
  FMATRIX root;
  Vu0UnitMatrix(&root);
  root.m[3][0] = 5.0f;
  FMATRIX out{};
  hold.ResetPose(&rig.draw, &root, &out, 2);
  EXPECT_EQ(hold.mEnable, 1);
  EXPECT_FLOAT_EQ(out.m[3][0], 5.0f);
  // Bone 1 sits one unit up from the root, so a root at x = 5 puts it at (5, 1).
  EXPECT_FLOAT_EQ(rig.bones[1].mConstraintMatrix.m[3][0], 5.0f) << "the pose under the root";
  EXPECT_FLOAT_EQ(rig.bones[1].mConstraintMatrix.m[3][1], 1.0f);
  FMATRIX moved = root;
  moved.m[3][2] = 7.0f;
  // The new base differs from the old one by 7 along z, and the bone's constraint matrix is
  // carried along by that same difference, from z = 0 to 7.
  hold.RebaseBones(&rig.draw, &moved, &root);
  EXPECT_FLOAT_EQ(rig.bones[1].mConstraintMatrix.m[3][2], 7.0f) << "the simulated bone follows its base";
  EXPECT_FLOAT_EQ(rig.bones[0].mConstraintMatrix.m[3][2], 0.0f) << "only the constraint's bones";
}

}  // namespace
