/*
 * Checks what drawing a model leaves for the current buffer: tag chains linked in by depth level,
 * and the lighting, register words, program tag and texture offsets of each part. Every part has
 * two buffers, and a draw refreshes only the one that the buffer index picks, so a change stays
 * marked until each has been drawn. The tests change a model through its setters, draw it, and
 * then read the buffers or follow a chain from tag to tag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/model/MdlOt.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"
#include "formats/TexturePackageWriter.h"

namespace {

using rigs::BuiltModel;
using formats::MdlSpec;
using rigs::ModelBuild;
using rigs::VisitTags;

// A walked chain is a list of graphics addresses, so the pointer is turned into one before it is
// looked up.
bool Visits(const std::vector<uint32_t>& tags, const void* p) {
  return std::find(tags.begin(), tags.end(), GraphAddress(p)) != tags.end();
}

class CModelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    gGraphEnv.bufferIndex = 1;  // the second half: each buffer keeps its own copies
    GraphResetOtLists();
  }
  void TearDown() override {
    // The frame end drops the draws that are still queued, so none of them reaches the next test.
    // The textures go after that.
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    Gs_TextureResetForTest();
  }
  static ModelBuild Engine() {
    ModelBuild build;
    build.engineMemory = true;
    return build;
  }
  // Two parts, the second's material textured from one solid texture.
  static MdlSpec TwoParts() {
    MdlSpec spec = formats::ChainSpec(1);
    spec.parts.resize(2);
    spec.parts[1].materials[0].texture = 0;
    return spec;
  }
  static ModelBuild Textured() {
    ModelBuild build;
    build.textures = formats::SolidTexturePackage(1, 0x80808080);
    return build;
  }
  rigs::TestView view;
};

TEST_F(CModelDrawTest, StagePartsAreCulledOneByOneAndLinkedOnTheirOwn) {
  MdlSpec spec = formats::ChainSpec(1, "SCM ");
  spec.parts.resize(3);
  // Parts 1 and 2 get the same far sphere and differ only in the flag, so a different outcome can
  // come only from the flag.
  spec.parts[1].sphere[0] = 10000.0f;  // far to the side
  spec.parts[2].sphere[0] = 10000.0f;
  spec.parts[2].flags = 0x40000;       // never culled
  BuiltModel model(spec, Engine());
  CModel& m = model.model;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  m.DrawScm(&identity);
  EXPECT_EQ(m.mCulledCount, 1);
  EXPECT_FALSE(m.GetPart(1)->flags & MDL_PART_INSIDE);
  EXPECT_TRUE(m.GetPart(2)->flags & MDL_PART_INSIDE);
  EXPECT_EQ(m.mPacketCount, 2);
  const auto& part0 = static_cast<const SMdlPartScm&>(*m.GetPart(0));
  FMATRIX expected;
  // The part's packet should hold the world-to-screen matrix combined with the world matrix of the
  // joint, so one element of that product is compared.
  Vu0MulMatrix(&expected, view.view.GetWorldScreen(), &m.GetWorldMatrices()[0]);
  EXPECT_EQ(part0.packet[1]->screenWorld.m[3][2], expected.m[3][2]);

  const std::vector<uint32_t> chain = VisitTags(GraphAddress(MdlOtSlot(MDL_OT_STG, m.GetOtLevel())));
  // The chain is entered at the slot for the model's level. Reaching the model's chain start first
  // shows that the walk found this model, so the missing part 1 below means it was culled.
  EXPECT_TRUE(Visits(chain, m.mpChainStart[1]));
  EXPECT_TRUE(Visits(chain, m.GetPart(0)->buffer[1].chainHead));
  EXPECT_FALSE(Visits(chain, m.GetPart(1)->buffer[1].chainHead)) << "culled";
  EXPECT_TRUE(Visits(chain, m.GetPart(2)->buffer[1].chainHead));
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_STG).models, 0) << "linked part by part, not added";

  // The deferred draw: queued in order, drawn at the scene begin, dropped at the frame end.
  Gs_NotifyDevice(GS_EVENT_SCENE_BEGIN, nullptr);
  // Culling keeps part 1 out of the tag chain but not out of the deferred queue, hence three
  // commands against two packets.
  int commands = 0;
  for (const GsDrawCommand* c = Gs_GetLayerCommands(2); c != nullptr; c = c->next) ++commands;
  EXPECT_EQ(commands, 3) << "every visible part, culled or not";
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  // This draw is queued and its frame ended before a scene begins, so the next scene must find
  // nothing to draw.
  m.DrawScm(&identity);
  Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
  Gs_NotifyDevice(GS_EVENT_SCENE_BEGIN, nullptr);
  EXPECT_EQ(Gs_GetLayerCommands(2), nullptr) << "the frame end dropped the queue";
}

TEST_F(CModelDrawTest, EachPartsBufferTakesItsLightingFromTheModelsByItsFlags) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(4);
  spec.parts[1].flags = 0x20000;  // its own light colour
  spec.parts[2].flags = 0x20;     // no lights
  spec.parts[3].flags = 0x400;    // view-dependent, variant B
  BuiltModel model(spec);
  CModel& m = model.model;
  // A draw through the screen texture gives every part the model's block, so the no-lights part's
  // ambient row then holds the model's ambient of that draw.
  const FVECTOR earlier{99.0f, 98.0f, 97.0f, 0.0f};
  m.SetLightAmbient(&earlier);
  ASSERT_EQ(m.BeginStx(0), 0u);
  m.DrawNoUpdate();
  m.EndStx();
  // The later check for 99 rests on this value: without the earlier draw it could not tell a row
  // left alone from one never written.
  ASSERT_EQ(m.GetPart(2)->buffer[1].lightColors.m[3][0], 99.0f);
  // The first light points along x and the second along y, with different colours, so a row that
  // lands in the wrong place shows.
  SLightEntry entries[4] = {};
  entries[0] = SLightEntry{{1.0f, 0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 30.0f, 0.0f}, 1.0f};
  entries[1] = SLightEntry{{0.0f, 1.0f, 0.0f, 0.0f}, {40.0f, 50.0f, 60.0f, 0.0f}, 1.0f};
  m.SetLightBlock(entries);
  const FVECTOR ambient{7.0f, 8.0f, 9.0f, 0.0f};
  m.SetLightAmbient(&ambient);
  m.SetPartColor(0, 0x030201);
  m.SetUvOffset(0, 0, 5, 6);  // no texture: key 0 names nothing
  m.SetPartAlpha(0, 64, 2);  // semi-transparent from now on: new register words, both copies due
  m.DrawNoUpdate();

  const SMdlPartBuffer& plain = m.GetPart(0)->buffer[1];
  // Each light's colour fills one row and the ambient fills row 3, so [1][0] is the second light's
  // red.
  EXPECT_EQ(plain.lightColors.m[1][0], 40.0f);
  EXPECT_EQ(plain.lightColors.m[3][0], 7.0f);
  EXPECT_EQ(plain.lightDirections.m[1][1], 1.0f) << "the model's transposed directions";
  EXPECT_EQ(plain.color[0], 1);
  EXPECT_EQ(plain.color[2], 3);
  EXPECT_EQ(plain.regs[1], 0x5000Du) << "the semi-transparent test word";
  EXPECT_EQ(plain.regs[2], 0x48u) << "additive";
  // The change marked both buffers, 1 + 2 = 3; drawing buffer 1 took away the 2.
  EXPECT_EQ(m.GetPart(0)->regDirty, 1) << "buffer 1 refreshed, buffer 0 still due";
  EXPECT_EQ(m.GetPart(0)->buffer[0].regs[1], 0x5080Bu) << "buffer 0 keeps the opaque word until its draw";

  const SMdlPartBuffer& own = m.GetPart(1)->buffer[1];
  // A part with its own light colour gets none of the model's lights: its colour and direction
  // rows are zero, and only the ambient row is filled.
  EXPECT_EQ(own.lightColors.m[0][0], 0.0f);
  EXPECT_EQ(own.lightColors.m[3][0], 128.0f) << "its light colour as the ambient";
  EXPECT_EQ(own.lightDirections.m[0][0], 0.0f);
  const SMdlPartBuffer& none = m.GetPart(2)->buffer[1];
  EXPECT_EQ(none.lightColors.m[0][0], 0.0f);
  EXPECT_EQ(none.lightColors.m[3][0], 99.0f) << "the ambient row as it was";
  const SMdlPartBuffer& variantB = m.GetPart(3)->buffer[1];
  // Variant B takes the first light alone. Row 1 is 0 where the plain part has 40, and the ambient
  // row is 0 where the plain part has 7.
  EXPECT_EQ(variantB.lightColors.m[0][1], 20.0f) << "the first light's colour";
  EXPECT_EQ(variantB.lightColors.m[1][0], 0.0f);
  EXPECT_EQ(variantB.lightColors.m[3][0], 0.0f) << "no ambient";
  EXPECT_EQ(variantB.lightDirections.m[0][0], 1.0f);
  // The camera looks along +z from -100: the view direction (eye - target) is -z.
  EXPECT_FLOAT_EQ(variantB.lightColor.z, -1.0f) << "view-dependent parts take the view direction";
}

TEST_F(CModelDrawTest, AStageModelsViewDependentPartsTakeTheViewDirection) {
  MdlSpec spec = formats::ChainSpec(1, "SCM ");
  spec.parts.resize(3);
  spec.parts[1].flags = 0x200;  // view-dependent
  spec.parts[2].flags = 0x400;  // view-dependent, variant B
  BuiltModel model(spec, Engine());
  CModel& m = model.model;
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  m.DrawScm(&identity);
  // The camera looks along +z from -100: the view direction (eye - target) is -z.
  for (int i = 1; i <= 2; ++i) {
    // The field serves two purposes: in a view-dependent part it holds the view direction, in the
    // others the light colour.
    const FVECTOR& light = m.GetPart(i)->buffer[1].lightColor;
    EXPECT_FLOAT_EQ(light.x, 0.0f) << i;
    EXPECT_FLOAT_EQ(light.y, 0.0f) << i;
    EXPECT_FLOAT_EQ(light.z, -1.0f) << i;
  }
  EXPECT_EQ(m.GetPart(0)->buffer[1].lightColor.z, 0.0f) << "the others keep their light colour";
}

TEST_F(CModelDrawTest, TheRootDepthChoosesTheLevelUnlessTheModelFixesIt) {
  BuiltModel model(formats::ChainSpec(1), Engine());
  CModel& m = model.model;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][2] = 50.0f;
  m.Draw(&at);
  IVECTOR screen;
  const FVECTOR root{0.0f, 0.0f, 50.0f, 1.0f};
  // The expected depth is found by projecting the root position with the view's own matrix, apart
  // from the model's code.
  Vu0RotTransPers(&screen, view.view.GetWorldScreen(), &root, 1);
  EXPECT_EQ(m.mDepth, static_cast<uint32_t>(screen.z));
  // A depth of 131072, which is 2 to the 17th, gives 126 - 12 = 114, and at 1376256 the level
  // reaches 0. The clamp keeps greater depths from giving a negative slot.
  EXPECT_EQ(m.GetOtLevel(), std::clamp(126 - static_cast<int>((12 * m.mDepth) >> 17), 0, 126));
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models, 1);
  m.SetOtLevel(4);
  m.Draw(&at);
  EXPECT_EQ(m.GetOtLevel(), 4);
  m.HidePart(0);
  // The two visible draws have each added the model once, so the count has to stay at 2 after this
  // one.
  m.Draw(&at);
  EXPECT_EQ(MdlOtGetCounters(MDL_OT_OBJ).models, 2) << "every part hidden: the drawn model adds nothing";
}

TEST_F(CModelDrawTest, ThroughTheScreenTextureThePartsLinkInPartOrder) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(2);
  spec.parts[0].flags = 1;  // semi-transparent: linked last unless drawn through the screen texture
  BuiltModel model(spec, Engine());
  CModel& m = model.model;
  const auto order = [&] {
    // The order is read from the chain itself: each part's chain head is looked up among the
    // visited tags and the positions are compared.
    const std::vector<uint32_t> tags = VisitTags(GraphAddress(m.mpChainStart[1]));
    const auto at = [&](int part) {
      return std::find(tags.begin(), tags.end(), GraphAddress(m.GetPart(part)->buffer[1].chainHead)) - tags.begin();
    };
    return at(0) < at(1);
  };
  // Links the chains of buffer 1 without a full draw, to have the normal order to compare with.
  m.LinkPartChains(1);
  EXPECT_FALSE(order()) << "the opaque part first";
  m.BeginStx(0);
  m.mStxParam[0] = 1.0f;
  m.DrawNoUpdate();
  EXPECT_TRUE(order());
  // The address that a program tag calls is stored in little-endian order four bytes into the tag.
  EXPECT_EQ(ReadU32LE(m.GetPart(0)->buffer[1].programTag + 4), gMdlPrograms[MDL_PROGRAM_STX_MOD].address)
      << "the program tag follows the part's program";
}

TEST_F(CModelDrawTest, TheProgramTagOfEachBufferCallsThePartsProgramOfItsLastDraw) {
  BuiltModel model(formats::ChainSpec(1), Engine());
  CModel& m = model.model;
  const auto called = [&](int b) { return ReadU32LE(m.GetPart(0)->buffer[b].programTag + 4); };
  m.BeginStx(0);
  m.DrawNoUpdate();  // buffer 1
  EXPECT_EQ(called(1), gMdlPrograms[MDL_PROGRAM_STX_MOD].address);
  EXPECT_EQ(called(0), gMdlPrograms[MDL_PROGRAM_MOD].address) << "buffer 0 was not drawn";
  m.EndStx();
  m.DrawNoUpdate();
  EXPECT_EQ(called(1), gMdlPrograms[MDL_PROGRAM_MOD].address);
  // From here on buffer 0 is drawn. The tag of buffer 1 must keep the program of its own last
  // draw, although the part has changed programs since.
  gGraphEnv.bufferIndex = 0;
  m.BeginStx(0);
  m.DrawNoUpdate();
  EXPECT_EQ(called(0), gMdlPrograms[MDL_PROGRAM_STX_MOD].address);
  EXPECT_EQ(called(1), gMdlPrograms[MDL_PROGRAM_MOD].address);
}

TEST_F(CModelDrawTest, AnOffsetSetWhileItsPartIsHiddenReachesTheBufferWhenThePartShowsAgain) {
  BuiltModel model(TwoParts(), Textured());
  CModel& m = model.model;
  m.DrawNoUpdate();  // every part's buffer 1 up to date
  m.HidePart(1);
  m.SetUvOffset(1, 0, 5, 6);
  // Two draws of the same buffer while the part is hidden: if either of them dropped the mark of
  // the change, the offset would be missing once the part shows again.
  m.DrawNoUpdate();
  m.DrawNoUpdate();
  const SMdlMaterial& mat = m.GetPart(1)->materials[0];
  EXPECT_EQ(mat.Buffer(1).uvRecord.u, 0) << "a hidden part's buffer stays as it was";
  m.ShowPart(1);
  m.DrawNoUpdate();
  EXPECT_EQ(mat.Buffer(1).uvRecord.u, 5);
  EXPECT_EQ(mat.Buffer(1).uvRecord.v, 6);
  EXPECT_EQ(mat.Buffer(0).uvRecord.u, 0) << "buffer 0 not drawn";
}

TEST_F(CModelDrawTest, TheModelsMaterialBitStaysOnlyWhileAHiddenPartHoldsAChangeForTheBuffer) {
  BuiltModel model(TwoParts(), Textured());
  CModel& m = model.model;
  // The model keeps one bit for each buffer; with buffer index 1 the bit is 2.
  const uint8_t bit = static_cast<uint8_t>(1u << (gGraphEnv.bufferIndex & 1));
  m.DrawNoUpdate();
  m.HidePart(1);
  // This change belongs to the visible part, so the draw takes it over at once and no reason is
  // left to keep the model's bit.
  m.SetUvOffset(0, 0, 3, 4);
  m.DrawNoUpdate();
  EXPECT_EQ(m.GetPart(0)->materials[0].Buffer(gGraphEnv.bufferIndex & 1).uvRecord.u, 3);
  EXPECT_EQ(m.mMaterialsDirty & bit, 0) << "the hidden part holds no change";
  m.SetUvOffset(1, 0, 5, 6);
  m.DrawNoUpdate();
  // If the bit were cleared here, nothing at the model's level would tell the draw after ShowPart
  // that a material is still due.
  EXPECT_NE(m.mMaterialsDirty & bit, 0) << "the hidden part's change waits";
  m.ShowPart(1);
  m.DrawNoUpdate();
  EXPECT_EQ(m.mMaterialsDirty & bit, 0);
}

}  // namespace

// Each joint's skinning matrix is its world matrix after its inverse bind pose, every element the
// sum of the four products in turn, to the bit: joints turned and moved so that no row or column
// of either matrix is trivial, for any lane mix-up to show.
TEST_F(CModelDrawTest, EachSkinningMatrixIsTheJointsInverseBindThenItsWorldToTheBit) {
  MdlSpec spec = formats::ChainSpec(5);
  for (int j = 0; j < 5; ++j) {
    // Every joint gets values of its own: the x translation runs from 0.37 to 1.85 and the z
    // translation from -1.69 to -0.85, so matrices swapped between joints do not match.
    const float f = static_cast<float>(j + 1);
    spec.joints[j].translation[0] = 0.37f * f;
    spec.joints[j].translation[2] = -1.9f + 0.21f * f;
    spec.joints[j].rotation[0] = 0.3f * f;
    spec.joints[j].rotation[1] = -0.17f * f;
    spec.joints[j].rotation[2] = 0.11f + 0.05f * f;
  }
  BuiltModel model(spec, Engine());
  CModel& m = model.model;
  FMATRIX at;
  Vu0UnitRotMatrixXYZ(&at, 0.7f, -1.3f, 2.1f);
  for (int r = 0; r < 3; ++r) {
    // The factors run from 1 to 1.75 and differ between rows and columns. The matrix is then no
    // longer a pure rotation, so a shortcut that holds only for rotations gives a different
    // result.
    for (int c = 0; c < 3; ++c) at.m[r][c] *= 1.0f + 0.125f * static_cast<float>(r + 2 * c);
  }
  at.m[3][0] = 12.5f;
  at.m[3][1] = -3.25f;
  at.m[3][2] = 40.0f;
  m.Draw(&at);
  // The matrices are kept for each buffer, so they are read with the index that the draw used.
  const FMATRIX* skin = m.GetSkinMatrices(gGraphEnv.bufferIndex);
  ASSERT_NE(skin, nullptr);
  for (int j = 0; j < 5; ++j) {
    const FMATRIX& world = m.mpWorldMatrices[j];
    const FMATRIX& inverseBind = m.mpInverseBinds[j];
    for (int i = 0; i < 4; ++i) {
      for (int c = 0; c < 4; ++c) {
        // Rounding depends on the order of the additions, which go from left to right here. A
        // product that adds in another order, or joins a multiplication and an addition into one
        // rounding, can differ in the last bit.
        const float expected = inverseBind.m[i][0] * world.m[0][c] + inverseBind.m[i][1] * world.m[1][c] +
                               inverseBind.m[i][2] * world.m[2][c] + inverseBind.m[i][3] * world.m[3][c];
        // Comparing the bits is stricter than comparing floats, which would take 0 and -0 as
        // equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(skin[j].m[i][c]), std::bit_cast<uint32_t>(expected))
            << "joint " << j << ", row " << i << ", column " << c;
      }
    }
  }
}
