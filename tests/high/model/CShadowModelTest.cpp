/*
 * Checks the shadow model that hangs on a CModel: the size and binding of its work, the choice of
 * its light point, and the vertices it casts onto the shadow plane. The model must be drawn first,
 * because the shadow uses its joint and skinning matrices; UpdateLight then fixes the light point,
 * and Draw projects the triangles and leaves a command on a graphics layer. The tests read that
 * command and its vertices back and compare them with values worked out by hand.
 */
#include "high/model/CShadowModel.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsModel.h"
#include "gs/GsState.h"
#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using rigs::BuiltShadow;
using formats::MdlSpec;
using formats::ShwPartSpec;
using formats::ShwSpec;

class CShadowModelTest : public ::testing::Test {
 protected:
  // Shadow height and colour are global device state, and some tests change the height, so both
  // are set again before each test.
  void SetUp() override {
    rigs::StartGraphics();
    Gs_SetShadowHeight(0.0f);
    Gs_SetShadowColor(0xFF080808);
  }
  void TearDown() override { Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr); }

  // The model hidden with its shadow on, drawn 3 along x, and the shadow's light taken (the joint
  // + (200, 300, 50)). False when the shadow would not go on. The shadow point's distance comes
  // from the view; it lies on the line from the light through the joint, so the direction of the
  // cast does not depend on it.
  static bool DrawHiddenWithShadow(CModel& m, CShadowModel& shadow) {
    m.HideAllParts();
    // The shadow has to be on before the draw below: a hidden model without one gets no skinning
    // matrices, and the cast would have nothing to work from.
    if (m.EnableShadow() != &shadow) return false;
    FMATRIX moved;
    Vu0UnitMatrix(&moved);
    moved.m[3][0] = 3.0f;
    m.Draw(&moved);
    // A manager without lights, so UpdateLight falls back to the fixed offset from the joint.
    CLightMgr manager;
    shadow.UpdateLight(&manager);
    return true;
  }
};

TEST_F(CShadowModelTest, TheWorkHoldsThePartsAndTwoChainsAndTheSkeletonMustFit) {
  BuiltModel model(formats::ChainSpec(2));
  ShwSpec spec;
  // Each part lists its triangles and then one joint per vertex. The first has 2 triangles over 4
  // vertices and the second 1 over 3; both use joint 1, so the skeleton needs at least two joints.
  spec.parts = {ShwPartSpec{{{0, 1, 2}, {1, 2, 3}}, {0, 1, 1, 0}, {}}, ShwPartSpec{{{0, 1, 2}}, {1, 1, 1}, {}}};
  BuiltShadow shadow(model.model, spec);
  ASSERT_TRUE(shadow.bound);
  // 2 x 96 + 2 x (320 + (2 x 64 + 4 x 16 + 64) + (1 x 64 + 3 x 16 + 64)).
  EXPECT_EQ(shadow.size, 2 * 96 + 2 * (320 + 256 + 176));
  EXPECT_TRUE(shadow.built);
  EXPECT_EQ(shadow.shadow.GetUnusedWorkSize(shadow.size), 0);
  EXPECT_EQ(model.model.mpShadow, &shadow.shadow) << "bound to the model";
  EXPECT_EQ(shadow.shadow.mpParts[1].triangleCount, 1u);
  EXPECT_EQ(shadow.shadow.mFixedLengthOn, 0);

  BuiltModel small(formats::ChainSpec(1));
  AssertRecorder asserts;
  BuiltShadow refused(small.model, spec);
  EXPECT_FALSE(refused.built) << "joint 1 is beyond a one-joint skeleton";
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CShadowModelTest, TheLightPointIsTheStrongestLightOfTypeFourToSevenOrAFixedOffset) {
  MdlSpec spec = formats::ChainSpec(2);
  spec.referenceJoint = 1;  // at (0, 1, 0)
  BuiltModel model(spec);
  BuiltShadow shadow(model.model, ShwSpec{});
  CLightMgr manager;
  SLightBlock plain{};
  plain.type = 1;  // seen by the searches of the models, not by the shadow's
  plain.position[0] = 9.0f;
  CLight plainNode;
  plainNode.mpData = &plain;
  manager.mLights.AddTail(&plainNode);
  shadow.shadow.UpdateLight(&manager);
  // A reference to the member, so the checks after the second UpdateLight see the new point
  // without fetching it again.
  const FVECTOR& point = shadow.shadow.mLightPoint;
  EXPECT_EQ(point.x, 200.0f);
  // The light of type 1 is passed over: the point is the reference joint (0, 1, 0) plus (200, 300,
  // 50).
  EXPECT_EQ(point.y, 301.0f);
  EXPECT_EQ(point.z, 50.0f);
  EXPECT_EQ(point.w, 1.0f);

  SLightBlock caster = plain;
  caster.type = 6;
  caster.position[1] = 7.0f;
  CLight casterNode;
  casterNode.mpData = &caster;
  // This light goes into the dynamic list, the first one into mLights, so the search must cover
  // the dynamic list. A light that qualifies gives its own position, without the offset.
  manager.mDynamicLights.AddTail(&casterNode);
  shadow.shadow.UpdateLight(&manager);
  EXPECT_EQ(point.x, 9.0f);
  EXPECT_EQ(point.y, 7.0f);
}

TEST_F(CShadowModelTest, ALightAnchorWithFewerJointsStandsInWithItsOwnReferenceJoint) {
  MdlSpec spec = formats::ChainSpec(3);
  spec.referenceJoint = 2;
  BuiltModel model(spec);
  MdlSpec anchorSpec = formats::ChainSpec(2);
  anchorSpec.joints[0].translation[0] = 5.0f;
  anchorSpec.referenceJoint = 1;  // at (5, 1, 0)
  BuiltModel anchor(anchorSpec);
  ASSERT_TRUE(model.model.SetLightAnchor(&anchor.model));
  BuiltShadow shadow(model.model, ShwSpec{});
  CLightMgr manager;
  shadow.shadow.UpdateLight(&manager);
  const FVECTOR& point = shadow.shadow.mLightPoint;
  // The model's reference joint 2 does not exist in the two-joint anchor, so the anchor's joint 1
  // at (5, 1, 0) is used: 5 + 200 and 1 + 300.
  EXPECT_EQ(point.x, 205.0f);
  EXPECT_EQ(point.y, 301.0f);
  EXPECT_EQ(point.z, 50.0f);

  // With enough joints the anchor's joint of the model's number stands in.
  BuiltModel wide(formats::ChainSpec(3));
  ASSERT_TRUE(model.model.SetLightAnchor(&wide.model));
  shadow.shadow.UpdateLight(&manager);
  EXPECT_EQ(point.x, 200.0f);
  // Joint 2 of the three-joint anchor sits at (0, 2, 0), which gives 2 + 300.
  EXPECT_EQ(point.y, 302.0f);
}

TEST_F(CShadowModelTest, AHiddenModelCastsItsShadowOntoThePlaneAlongTheLight) {
  rigs::TestView view(FVECTOR{0.0f, 50.0f, -100.0f, 1.0f});
  BuiltModel model(formats::ChainSpec(1));
  ShwSpec spec;
  spec.parts = {ShwPartSpec{{{0, 1, 2}}, {0, 0, 0}, {{0.0f, 10.0f, 0.0f}, {1.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 1.0f}}}};
  BuiltShadow shadow(model.model, spec);
  ASSERT_TRUE(DrawHiddenWithShadow(model.model, shadow.shadow));
  EXPECT_EQ(Gs_GetLayerCommands(10), nullptr) << "the hidden model draws nothing";
  // Set only after the model was drawn and the light taken; the height matters when the shadow
  // itself is drawn.
  Gs_SetShadowHeight(-1.0f);
  shadow.shadow.Draw();
  const GsDrawCommand* command = Gs_GetLayerCommands(5);
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->runs, nullptr);
  EXPECT_EQ(command->runs->count, 3u);
  EXPECT_EQ(command->leadIn, 0);
  EXPECT_EQ(command->desc.lightBlock, nullptr);
  EXPECT_EQ(command->desc.stateBlock->primitive, 0x14Bu);
  EXPECT_EQ(command->desc.stateBlock->blend, static_cast<uint32_t>('D'));
  // Direction (200, 300, 50) / 300; the vertex (3, 10, 0) is 11 above the plane at -1.
  const auto* v = static_cast<const GsVertexLit*>(Gs_GetVertex(command->runs->first));
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->y, -1.0f + 2.0f, 1e-4) << "on the plane, lifted by 2";
  // Going down 11 along the light shifts x by 11 * 200 / 300 = 7.33, from 3 to about -4.33, and z
  // by 1.83 to about -1.83.
  EXPECT_NEAR(v->x, 3.0f - 11.0f * 200.0f / 300.0f, 1e-4);
  EXPECT_NEAR(v->z, -11.0f * 50.0f / 300.0f, 1e-4);
  EXPECT_EQ(v->diffuse, 0xFF080808u);
  EXPECT_EQ(v->ny, 1.0f);
}

// To the bit: the light direction is normalised and then divided by its y, and each vertex goes
// f = height - y along it, y then lifted by 2 on its own.
TEST_F(CShadowModelTest, ShadowVerticesFollowTheLightToTheBit) {
  rigs::TestView view(FVECTOR{0.0f, 50.0f, -100.0f, 1.0f});
  BuiltModel model(formats::ChainSpec(1));
  ShwSpec spec;
  // Uneven values, so that a different order of operations is likely to show in the last bits.
  const std::vector<std::array<float, 3>> corners = {{0.0f, 5.71134043f, 0.0f}, {1.7f, 10.3f, -0.9f}, {0.3f, 7.77f, 1.1f}};
  spec.parts = {ShwPartSpec{{{0, 1, 2}}, {0, 0, 0}, corners}};
  BuiltShadow shadow(model.model, spec);
  CModel& m = model.model;
  ASSERT_TRUE(DrawHiddenWithShadow(m, shadow.shadow));
  constexpr float kHeight = 13.7f;
  Gs_SetShadowHeight(kHeight);
  shadow.shadow.Draw();
  const GsDrawCommand* command = Gs_GetLayerCommands(5);
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->runs, nullptr);
  ASSERT_EQ(command->runs->count, 3u);

  const FVECTOR& light = shadow.shadow.mLightPoint;
  const FVECTOR& at = shadow.shadow.mShadowPoint;
  FVECTOR d{light.x - at.x, light.y - at.y, light.z - at.z, 0.0f};
  Vu0UnitVector(&d, &d);
  ASSERT_NE(d.y, 0.0f);
  // The division by y makes the step along the light one unit high, so the height difference f can
  // scale all three components directly.
  const float dx = d.x / d.y, dy = d.y / d.y, dz = d.z / d.y;
  const FMATRIX* skin = m.GetSkinMatrices(gGraphEnv.bufferIndex);
  ASSERT_NE(skin, nullptr);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const FVECTOR local{corners[k][0], corners[k][1], corners[k][2], 1.0f};
    FVECTOR p;
    Vu0ApplyMatrix(&p, &skin[0], &local);
    const float f = kHeight - p.y;
    p.x += f * dx;
    p.y += f * dy;
    // The lift is a separate addition. Folding it into the line above could round differently and
    // break the exact comparison.
    p.y += 2.0f;
    p.z += f * dz;
    // Vertex positions in the run advance by 4 per vertex, so corner k is at first + 4 * k.
    const auto* v = static_cast<const GsVertexLit*>(Gs_GetVertex(command->runs->first + 4 * k));
    ASSERT_NE(v, nullptr);
    // Compared exactly, without a tolerance, so the steps above must stay in the same order as
    // those in the shadow's Draw.
    EXPECT_EQ(v->x, p.x);
    EXPECT_EQ(v->y, p.y);
    EXPECT_EQ(v->z, p.z);
  }
}

}  // namespace
