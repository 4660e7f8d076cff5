/*
 * Checks how CModel turns the lights and ambients of a CLightMgr into the matrices it is drawn
 * with. Tests hang TestLight objects on the manager's lists, run a search, then read the copy that
 * gGraphEnv.bufferIndex selects. An ordinary model has one lighting block per buffer, while a
 * stage model ("SCM ") keeps ambient, defaults and packets on its parts. Lights must be listed
 * before a search, and a stage search builds on defaults that SnapshotLightsScm took earlier.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "high/model/CLightMgr.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"

namespace {

using rigs::BuiltModel;

// A light block together with the node that points at it. The node holds the address of its
// sibling member and the manager's list is given the address of the node, so an instance must stay
// in place until the last search is done.
struct TestLight {
  SLightBlock block{};
  CLight node;

  TestLight(uint8_t type, FVECTOR at, uint16_t red) {
    block.type = type;
    block.position[0] = at.x;
    block.position[1] = at.y;
    block.position[2] = at.z;
    block.color[0] = red;
    node.mpData = &block;
  }
};

class CModelLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    // Search type n uses mAmbient[n - 1]; the two differ by a factor of ten, so a result shows
    // which one was taken.
    manager.mAmbient[0] = FVECTOR{1.0f, 2.0f, 3.0f, 0.0f};
    manager.mAmbient[1] = FVECTOR{10.0f, 20.0f, 30.0f, 0.0f};
  }
  int Buffer() const { return gGraphEnv.bufferIndex & 1; }

  CLightMgr manager;
};

TEST_F(CModelLightTest, WithoutLightsAModelIsLitByItsAmbientAlone) {
  BuiltModel model(formats::ChainSpec(1));
  model.model.SearchLights(&manager, 2);
  const FMATRIX* block = model.model.mLight[Buffer()];
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(block[0].m[i][c], 0.0f) << i;
  }
  EXPECT_EQ(block[0].m[3][0], 10.0f) << "the ambient of search type 2";
  EXPECT_EQ(block[1].m[3][3], 1.0f);
  AssertRecorder asserts;
  model.model.SearchLights(&manager, 3);
  EXPECT_EQ(asserts.Count(), 1u) << "search types are 1 and 2";
}

TEST_F(CModelLightTest, TheLightingBlockDimsUnitsAndTransposesTheStrongestThree) {
  BuiltModel model(formats::ChainSpec(1));
  SLightEntry entries[4] = {};
  entries[0] = SLightEntry{{0.0f, 2.0f, 0.0f, 0.125f}, {128.0f, 64.0f, 32.0f, 0.5f}, 1.0f};  // dimmed by 1 - 4 x 0.125
  // This vector has length 5, so it becomes (0.6, 0, 0.8). Entry 2 is left all zero to cover a
  // vector with no length to divide by.
  entries[1] = SLightEntry{{3.0f, 0.0f, 4.0f, 0.0f}, {10.0f, 0.0f, 0.0f, 1.0f}, 0.5f};
  entries[3] = SLightEntry{{1.0f, 0.0f, 0.0f, 0.0f}, {99.0f, 99.0f, 99.0f, 1.0f}, 0.1f};
  CModel& m = model.model;
  m.SetLightBlock(entries);
  const FMATRIX& colors = m.mLight[Buffer()][0];
  const FMATRIX& directions = m.mLight[Buffer()][1];
  EXPECT_EQ(colors.m[0][0], 64.0f);
  EXPECT_EQ(colors.m[0][2], 16.0f);
  EXPECT_EQ(colors.m[0][3], 0.0f) << "the colours' w is cleared";
  EXPECT_EQ(colors.m[1][0], 10.0f) << "w 0: not dimmed";
  // A light is a row in colors but a column in directions, so m[1][0] is the y of light 0 and
  // m[0][1] the x of light 1.
  EXPECT_FLOAT_EQ(directions.m[1][0], 1.0f) << "light 0 along y, in the y row";
  EXPECT_FLOAT_EQ(directions.m[0][1], 0.6f);
  EXPECT_FLOAT_EQ(directions.m[2][1], 0.8f);
  EXPECT_EQ(directions.m[0][2], 0.0f) << "a zero vector stays zero";
  EXPECT_EQ(directions.m[0][3], 0.0f) << "the fourth entry only ranks";
  EXPECT_EQ(directions.m[3][3], 1.0f);

  const FVECTOR flat{5.0f, 6.0f, 7.0f, 0.0f};
  // colors and directions refer into the current block, so the checks below read what this call
  // writes over the lights set above.
  m.SetAmbientLight(&flat);
  EXPECT_EQ(colors.m[0][0], 0.0f);
  EXPECT_EQ(colors.m[0][3], 1.0f);
  EXPECT_EQ(colors.m[3][1], 6.0f);
  EXPECT_EQ(directions.m[1][0], 0.0f);
  EXPECT_EQ(directions.m[3][3], 1.0f);
}

// Flat lighting is set once and the light search then stops: a block left in one buffer only
// drew the model black on every other frame.
TEST_F(CModelLightTest, FlatLightingIsSetInTheBlocksOfBothBuffers) {
  const uint8_t index = gGraphEnv.bufferIndex;
  const FVECTOR flat{128.0f, 128.0f, 128.0f, 0.0f};
  for (uint8_t current : {0, 1}) {
    gGraphEnv.bufferIndex = current;
    // Both models are built anew on each pass; otherwise the second pass could find values that
    // the first had left in a buffer.
    BuiltModel model(formats::ChainSpec(1));
    model.model.SetAmbientLight(&flat);
    formats::MdlSpec spec = formats::ChainSpec(2, "SCM ");
    spec.parts.resize(2);
    spec.partTable = {0, 1};
    BuiltModel stage(spec);
    stage.model.SetAmbientScm(&flat);
    for (int b = 0; b < 2; ++b) {
      const FMATRIX* block = model.model.mLight[b];
      for (int c = 0; c < 3; ++c) EXPECT_EQ(block[0].m[3][c], 128.0f) << "set in buffer " << int{current} << ", buffer " << b;
      EXPECT_EQ(block[0].m[0][0], 0.0f);
      EXPECT_EQ(block[0].m[0][3], 1.0f);
      EXPECT_EQ(block[1].m[3][3], 1.0f);
      for (int part = 0; part < 2; ++part) {
        const FVECTOR& ambient = static_cast<const SMdlPartScm&>(*stage.model.GetPart(part)).ambient[b];
        EXPECT_EQ(ambient.x, 128.0f) << "stage part " << part << ", buffer " << b;
        EXPECT_EQ(ambient.z, 128.0f);
      }
    }
  }
  gGraphEnv.bufferIndex = index;
}

TEST_F(CModelLightTest, ALightAnchorsReferenceJointStandsInForTheModel) {
  BuiltModel model(formats::ChainSpec(1));
  formats::MdlSpec anchorSpec = formats::ChainSpec(2);
  anchorSpec.referenceJoint = 1;  // at (0, 1, 0)
  BuiltModel anchor(anchorSpec);
  TestLight light(1, FVECTOR{0.0f, 1.0f, 0.0f, 1.0f}, 200);
  light.block.attenuation = 0.5f;  // full at the anchor's joint, half at the model's root
  manager.mLights.AddTail(&light.node);
  // The model's root is 1 away from the light, so an attenuation of 0.5 leaves 200 x (1 - 0.5 x 1)
  // = 100.
  model.model.SearchLights(&manager, 1);
  EXPECT_EQ(model.model.mLight[Buffer()][0].m[0][0], 100.0f);
  EXPECT_EQ(model.model.mLight[Buffer()][0].m[3][0], 1.0f) << "the ambient of search type 1";
  // From here the distance is measured from the anchor's reference joint, which lies on the light
  // itself, so the full 200 arrives.
  model.model.SetLightAnchor(&anchor.model);
  model.model.SearchLights(&manager, 1);
  EXPECT_EQ(model.model.mLight[Buffer()][0].m[0][0], 200.0f);
}

TEST_F(CModelLightTest, StagePartsKeepDefaultsAndTakeLightsInTheirJointsSpace) {
  formats::MdlSpec spec = formats::ChainSpec(2, "SCM ");
  spec.joints[1].rotation[1] = 1.5707964f;  // joint 1 turned a quarter about y
  spec.parts.resize(2);
  spec.partTable = {0, 1};
  BuiltModel model(spec);
  CModel& m = model.model;
  TestLight own(1, FVECTOR{2.0f, 1.0f, 0.0f, 1.0f}, 255);
  TestLight second(1, FVECTOR{0.0f, 1.0f, 5.0f, 1.0f}, 51);
  TestLight dynamic(1, FVECTOR{0.0f, 4.0f, 0.0f, 1.0f}, 102);
  second.block.selection = 0.01f;
  manager.mLights.AddTail(&own.node);
  manager.mLights.AddTail(&second.node);
  manager.mDynamicLights.AddTail(&dynamic.node);
  manager.mDefaultCount = 1;
  // This has to precede the searches: when the last argument is false, the snapshot is how the
  // manager's own light reaches the part.
  m.SnapshotLightsScm(&manager, 1);
  const auto& part = static_cast<const SMdlPartScm&>(*m.GetPart(1));
  EXPECT_EQ(part.defaults[0].color[0], 255.0f) << "the strongest own light";
  EXPECT_EQ(part.defaults[1].strength, 0.0f) << "one default entry";

  m.SearchLightsScm(&manager, 1, false);
  const SMdlScmPartPacket* packet = part.packet[Buffer()];
  // From the default: the dynamic light ties with it and, found later, stands above it.
  EXPECT_FLOAT_EQ(packet->lightColors.m[0][0], 0.4f) << "102 / 255";
  EXPECT_FLOAT_EQ(packet->lightColors.m[1][0], 1.0f) << "255 / 255";
  EXPECT_EQ(packet->lightColors.m[2][0], 0.0f) << "the manager's second light is not searched";
  // The vectors from the joint, turned into its space, come back to the world by its rotation.
  const FMATRIX& joint = m.GetWorldMatrices()[1];
  for (int light = 0; light < 2; ++light) {
    const float local[3] = {packet->lightPositions.m[0][light], packet->lightPositions.m[1][light], packet->lightPositions.m[2][light]};
    float world[3];
    // A row vector times the joint's rotation rows; translation is left out because these are
    // differences. Joint 1 is at (0, 1, 0), so the dynamic light at (0, 4, 0) gives (0, 3, 0) and
    // own at (2, 1, 0) gives (2, 0, 0).
    for (int c = 0; c < 3; ++c) world[c] = local[0] * joint.m[0][c] + local[1] * joint.m[1][c] + local[2] * joint.m[2][c];
    const float expected[2][3] = {{0.0f, 3.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world[c], expected[light][c], 1e-5f) << "light " << light << " axis " << c;
  }
  EXPECT_EQ(part.ambient[Buffer()].x, 1.0f);

  // With true the manager's list is searched too. The light already held as a default must still
  // fill one row, or it would push the second light's 0.2 out of row 2.
  m.SearchLightsScm(&manager, 1, true);
  EXPECT_FLOAT_EQ(packet->lightColors.m[0][0], 0.4f);
  EXPECT_FLOAT_EQ(packet->lightColors.m[1][0], 1.0f);
  EXPECT_FLOAT_EQ(packet->lightColors.m[2][0], 0.2f) << "the second own light, 51 / 255";
}

}  // namespace
