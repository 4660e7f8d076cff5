/*
 * Builds CModel instances from small model and texture files made in memory and checks what the
 * build, link and draw steps leave behind. A test describes a file as an MdlSpec, a BuiltModel
 * turns it into an instance, and the test then reads the instance's records, DMA chains, matrices
 * or texture records directly. Chains and skinning matrices exist once per graphics buffer, so
 * many checks name a buffer index or take the current one from gGraphEnv. The graphics state is
 * global: the fixture starts it before a test and resets the textures afterwards.
 */
#include "high/model/CModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/GameMemory.h"
#include "gs/GsTexture.h"
#include "high/work/CWorkRate.h"
#include "high/model/MdlFile.h"
#include "low/CPtxManager.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "tests/support/TestBones.h"
#include "formats/Tim2Writer.h"
#include "win32/WinDebugLog.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlPartSpec;
using formats::MdlSpec;
using rigs::ModelBuild;

// The tolerance is absolute and applied to each of the 16 elements by itself, row i / 4 and column
// i % 4, so a large translation is held to the same margin as a rotation term.
bool Near(const FMATRIX& a, const FMATRIX& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a.m[i / 4][i % 4] - b.m[i / 4][i % 4]) > tolerance) return false;
  }
  return true;
}

// Two pictures: 16 x 16 32-bit with two levels, and 16 x 16 8-bit with a 256-colour table.
std::vector<uint8_t> TexturePackage() {
  formats::Tim2Spec direct;
  direct.width = 16;
  direct.height = 16;
  direct.levels = 2;
  direct.levelSizes[0] = 16 * 16 * 4;
  direct.levelSizes[1] = 8 * 8 * 4;
  // Both levels lie back to back in one image: 256 + 64 = 320 pixels of 4 bytes, which is the 1024
  // + 256 bytes given as level sizes.
  direct.image = formats::SolidPixels32(1, 16 * 16 + 8 * 8, 0x80404040);
  formats::Tim2Spec indexed;
  indexed.width = 16;
  indexed.height = 16;
  indexed.imageType = 5;
  indexed.clutType = 3;
  indexed.clutColours = 256;
  // One byte per pixel, all of them index 7. The palette below has the same colour in its 256
  // entries, so a test can read any entry of a copy and know what to expect.
  indexed.image.assign(16 * 16, 7);
  indexed.clut = formats::SolidPixels32(16, 16, 0x80102030);
  formats::PtxSpec package;
  package.pictures = {formats::WriteTim2(direct), formats::WriteTim2(indexed)};
  return formats::WritePtx(package);
}

// Two joints, two parts: materials of 49 and 3 vertices, and one of 5.
MdlSpec TwoParts(const char* tag) {
  MdlSpec spec = formats::ChainSpec(2, tag);
  spec.parts.resize(2);
  spec.parts[0].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}};
  // One more than a MOD batch holds, so this material needs a second batch with a single vertex.
  spec.parts[0].materials[0].vertices = 49;
  // Selects the second picture of TexturePackage, the indexed one, while material 0 stays on the
  // default.
  spec.parts[0].materials[1].texture = 1;
  spec.parts[1].materials[0].vertices = 5;
  spec.parts[1].materials[0].skinJoint = 1;
  return spec;
}

// Starts graphics before each test and drops the registered textures after it, so that a count of
// textures, as in the upload test, sees only what its own test made.
class CModelTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
  void TearDown() override { Gs_TextureResetForTest(); }

  // Registers the package with the global manager. Release is later given the same data pointer,
  // so the caller's vector must not be reallocated or destroyed in between.
  static SPtxTable* Enter(const std::vector<uint8_t>& package) {
    return gPtxManager.Entry(package.data(), static_cast<uint32_t>(package.size()));
  }
};

// Builds each model kind with each way of supplying textures. An unused size of 0 shows that the
// build consumed exactly the announced bytes, neither leaving a rest nor running past the end.
TEST_F(CModelTest, TheWorkSizeIsTheBytesTheBuildUses) {
  const std::vector<uint8_t> package = TexturePackage();
  SPtxTable* table = Enter(package);
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* name;
    int16_t flags;
    bool own;
  };
  const Case textures[] = {
      {"no textures", 0, false}, {"own textures", MDL_TEX_OWN, true}, {"package table", 0, false},
      {"package table with custom palettes", MDL_TEX_CUSTOM_CLUT, false},
      {"own with custom palettes", MDL_TEX_OWN | MDL_TEX_CUSTOM_CLUT, true},
      {"own, not uploaded, with custom palettes", MDL_TEX_CUSTOM_CLUT, true},
  };
  for (const char* tag : {"MOD ", "EFM ", "SCM "}) {
    for (const Case& c : textures) {
      ModelBuild build;
      // The std::string makes this a comparison of the text; two char pointers would be compared
      // by address.
      if (c.name != std::string("no textures")) build.textures = package;
      build.textureFlags = c.flags;
      // The table is passed only for the cases that share the package's textures. In the last case
      // the own flag is clear and the table is null too, so flags and table vary independently.
      build.table = c.own || build.textures.empty() ? nullptr : table;
      BuiltModel model(TwoParts(tag), build);
      EXPECT_TRUE(model.built) << tag << c.name;
      EXPECT_EQ(model.model.GetUnusedWorkSize(model.workSize), 0) << tag << c.name;
      EXPECT_EQ(model.workSize % 16, 0) << tag << c.name;
    }
  }
  gPtxManager.Release(package.data());
}

// The batches of a buffer's chain in the order its tags run: first vertex, count, continuation.
std::vector<std::array<uint32_t, 3>> ChainBatches(const CModel& model, int buffer) {
  // Follows the chain as the DMA controller would, starting at the buffer's first tag. Reaching
  // the end tag is the only successful way out; an address that does not resolve or too many steps
  // reports a failure and returns what was collected so far.
  std::vector<std::array<uint32_t, 3>> batches;
  uint32_t address = GraphAddress(model.mpChainStart[buffer]);
  // The limit turns a chain that links back to itself into a test failure where the walk would
  // otherwise run forever.
  for (int steps = 0; steps < 1000; ++steps) {
    const uint8_t* tag = GraphPointer(address, 16);
    if (tag == nullptr) break;
    // A tag's first word holds the quadword count in its low 16 bits and the tag kind in bits 28
    // to 30. The shift binds tighter than the mask, so no parentheses are needed.
    const uint32_t id = ReadU32LE(tag) >> 28 & 7;
    const uint32_t qwc = ReadU32LE(tag) & 0xFFFF;
    if (id == GRAPH_DMA_END) return batches;
    // A next tag carries the address of the following tag in its second word; this is how one
    // part's chain leads to another's.
    if (id == GRAPH_DMA_NEXT) {
      address = ReadU32LE(tag + 4);
      continue;
    }
    // A count tag with exactly one quadword is taken as a batch header. Its data starts 16 bytes
    // after the tag, and the first three words are the values returned.
    if (id == GRAPH_DMA_CNT && qwc == 1) batches.push_back({ReadU32LE(tag + 16), ReadU32LE(tag + 20), ReadU32LE(tag + 24)});
    // The data of a count tag sits inline, so the next tag comes after it: with a count of 1 that
    // is 16 * (1 + 1) = 32 bytes on. For the remaining kinds only the 16-byte tag itself is
    // stepped over.
    address += id == GRAPH_DMA_CNT ? 16 * (qwc + 1) : 16;
  }
  ADD_FAILURE() << "the chain does not end";
  return batches;
}

TEST_F(CModelTest, MaterialsAreCutIntoBatchesOf48Or60Vertices) {
  using Batches = std::vector<std::array<uint32_t, 3>>;
  ModelBuild build;
  // ChainBatches resolves addresses through GraphPointer, and the tests that use it all build with
  // this switch on.
  build.engineMemory = true;
  BuiltModel mod(TwoParts("MOD "), build);
  // 49 vertices make batches of 48 and 1, so two packets; the second material's 3 vertices add one
  // more, giving the part's total of 3.
  EXPECT_EQ(mod.model.GetPart(0)->materials[0].packetCount, 2u);
  EXPECT_EQ(mod.model.GetPart(0)->packetCount, 3);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(ChainBatches(mod.model, b), (Batches{{0, 48, 0}, {48, 1, 0}, {0, 3, 0}, {0, 5, 0}})) << b;
  }
  // SCM batches after the first continue the strip while at least 4 vertices remain.
  MdlSpec scm = formats::ChainSpec(1, "SCM ");
  scm.parts[0].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}};
  // 61 leaves 1 vertex after the first 60, too few to continue the strip, so its third word is 0.
  // The next material's 64 leaves exactly 4, the smallest rest that gets a 1.
  scm.parts[0].materials[0].vertices = 61;
  scm.parts[0].materials[1].vertices = 64;
  BuiltModel stage(scm, build);
  EXPECT_EQ(ChainBatches(stage.model, 0), (Batches{{0, 60, 0}, {60, 1, 0}, {0, 60, 0}, {60, 4, 1}}));
}

TEST_F(CModelTest, SemiTransparentPartsAreLinkedAfterTheOpaqueOnes) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(3);
  // Blend mode 1 makes part 0 semi-transparent. The parts get 10, 11 and 12 vertices, so a batch's
  // count tells which part it came from: part 0 must move from first to last.
  spec.parts[0].flags = 1;
  for (int i = 0; i < 3; ++i) spec.parts[i].materials[0].vertices = static_cast<uint16_t>(10 + i);
  ModelBuild build;
  build.engineMemory = true;
  BuiltModel model(spec, build);
  std::vector<uint32_t> counts;
  for (const auto& batch : ChainBatches(model.model, 1)) counts.push_back(batch[1]);
  EXPECT_EQ(counts, (std::vector<uint32_t>{11, 12, 10}));
  model.model.HidePart(1);
  // The return value is the number of packets linked. With part 1 hidden, one packet each from
  // parts 2 and 0 remains, and the opaque part still comes first.
  EXPECT_EQ(model.model.LinkPartChains(1), 2);
  counts.clear();
  for (const auto& batch : ChainBatches(model.model, 1)) counts.push_back(batch[1]);
  EXPECT_EQ(counts, (std::vector<uint32_t>{12, 10}));
}

// Each buffer's chain follows the parts as they stand at its own link, whatever the other buffer's
// link or a break-apart of a part wrote before.
TEST_F(CModelTest, EachBuffersChainIsLinkedFromThePartsAsTheyStand) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(2);
  for (int i = 0; i < 2; ++i) spec.parts[i].materials[0].vertices = static_cast<uint16_t>(10 + i);
  ModelBuild build;
  build.engineMemory = true;
  BuiltModel model(spec, build);
  CModel& m = model.model;
  // Reads a buffer's chain as a list of vertex counts; 10 stands for part 0 and 11 for part 1.
  const auto counts = [&](int b) {
    std::vector<uint32_t> c;
    for (const auto& batch : ChainBatches(m, b)) c.push_back(batch[1]);
    return c;
  };
  using Counts = std::vector<uint32_t>;
  m.HidePart(1);
  // Buffer 1 is linked before buffer 0 on purpose: if the two shared any link tags, the later link
  // would disturb the earlier one.
  EXPECT_EQ(m.LinkPartChains(1), 1);
  EXPECT_EQ(m.LinkPartChains(0), 1);
  EXPECT_EQ(counts(0), Counts{10}) << "the second buffer's link leaves the first one's chain as it was";
  m.ShowPart(1);
  for (int b = 0; b < 2; ++b) m.LinkPartChains(b);
  EXPECT_EQ(counts(0), (Counts{10, 11}));

  // While part 0 breaks apart its pieces take its place, those of its latest preparation; reset,
  // it links its own chain again.
  const uint8_t* headTag = m.mpChainStart[1] + MDL_CHAIN_HEAD_BYTES - 16;
  // The second round prepares the same part again with newly allocated work. A link that kept the
  // address from the first round would fail the comparison on the second.
  for (int preparation = 0; preparation < 2; ++preparation) {
    m.ClearCrush(0);
    m.SetupCrush(StaticMemAlloc(static_cast<unsigned>(m.CalcCrushWorkSize(0, 0))), 0, 0);
    m.StartCrush(0, 0, MDL_CRUSH_GRAVITY, nullptr);
    m.UpdateCrush(0);
    ASSERT_TRUE(m.GetPart(0)->flags & MDL_PART_CRUSH);
    m.LinkPartChains(1);
    // The pieces have register blocks per buffer, hence index 1 to match the chain being linked.
    EXPECT_EQ(ReadU32LE(headTag + 4), GraphAddress(m.GetPart(0)->materials[0].crush->regs[1])) << preparation;
  }
  m.ResetCrush(0);
  // After the reset both parts count with their full packets again, and the vertex counts below
  // confirm that the part's own batches are back.
  EXPECT_EQ(m.LinkPartChains(1), m.GetPart(0)->packetCount + m.GetPart(1)->packetCount);
  EXPECT_EQ(counts(1), (Counts{10, 11}));
}

TEST_F(CModelTest, JointMatricesFollowTheOrderTable) {
  MdlSpec spec = formats::ChainSpec(3);
  spec.joints[0] = {{1.0f, 2.0f, 3.0f}, {0.3f, 0.0f, 0.0f}};
  spec.joints[1] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.7f}};
  // Joint 2 is the parent of joint 1, so matrices must be computed in the order 0, 2, 1; going by
  // index would use joint 2's matrix before it is ready.
  spec.order = {0, 2, 1};
  // Parents are listed by position in the order table, not by joint number: the third position is
  // joint 1, and its parent is 2. The root has 0xFF.
  spec.parents = {0xFF, 0, 2};
  BuiltModel model(spec);
  const SMdlJoint* joints = model.model.GetJoints();
  // Bind pose: identity rotated by the record's angles, then translated.
  FMATRIX local0;
  Vu0UnitMatrix(&local0);
  const FVECTOR r0{0.3f, 0.0f, 0.0f, 0.0f};
  const FVECTOR t0{1.0f, 2.0f, 3.0f, 0.0f};
  Vu0RotMatrixXYZ(&local0, &local0, &r0);
  Vu0TransMatrix(&local0, &local0, &t0);
  EXPECT_TRUE(Near(joints[0].local, local0));
  EXPECT_EQ(joints[1].parent, 2);

  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, 0.5f);
  // Row 3 holds the translation, so this moves the model 10 along z after the turn about y.
  m.m[3][2] = 10.0f;
  model.model.SetWorldMatrix(&m);
  const FMATRIX* world = model.model.GetWorldMatrices();
  FMATRIX expected;
  Vu0MulMatrix(&expected, &m, &joints[0].local);
  EXPECT_TRUE(Near(world[0], expected)) << "the root: m x local";
  // The expected value starts from the stored world matrix of the parent, so this checks only the
  // one step from parent to child.
  Vu0MulMatrix(&expected, &world[2], &joints[1].local);
  EXPECT_TRUE(Near(world[1], expected)) << "joint 1 under joint 2";

  // At the bind pose the skinning matrices are the identity.
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // A skinning matrix is the joint's world matrix times its inverse bind matrix. With an identity
  // world the two cancel, whatever the joint rotations are.
  model.model.Draw(&identity);
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(Near(model.model.GetSkinMatrices(gGraphEnv.bufferIndex)[j], identity)) << j;
}

TEST_F(CModelTest, AHiddenModelWithAShadowStillGetsItsSkinningMatrices) {
  BuiltModel model(formats::ChainSpec(2));
  CModel& m = model.model;
  const int buffer = gGraphEnv.bufferIndex & 1;
  const FMATRIX moved = test::Translated(0.0f, 5.0f, 0.0f);
  m.HideAllParts();
  m.Draw(&moved);
  // Element [3][1] is the y translation. The model was drawn 5 up, so a 0 here means that the draw
  // left the matrix alone.
  EXPECT_EQ(m.GetSkinMatrices(buffer)[1].m[3][1], 0.0f) << "no shadow: nothing is computed";
  EXPECT_EQ(m.EnableShadow(), nullptr) << "no shadow attached";
  // Bits 25 and up (the kind's among them) x 256, plus the shadow bit.
  const uint32_t kindStatus = (MDL_KIND_MOD >> 25) * 256;
  EXPECT_EQ(m.GetDrawStatus(), kindStatus);

  // Just aligned memory cast to the shadow type; no shadow is constructed in it. The test only
  // needs a non-null pointer to attach and compare.
  alignas(16) unsigned char shadow[16] = {};
  m.AttachShadow(reinterpret_cast<CShadowModel*>(shadow));
  EXPECT_EQ(m.EnableShadow(), reinterpret_cast<CShadowModel*>(shadow));
  EXPECT_EQ(m.GetDrawStatus(), kindStatus + 1);
  m.Draw(&moved);
  EXPECT_EQ(m.GetSkinMatrices(buffer)[1].m[3][1], 5.0f);
  // The other buffer keeps its old matrices, since one draw writes only the set of the current
  // buffer.
  EXPECT_EQ(m.GetSkinMatrices(buffer ^ 1)[1].m[3][1], 0.0f) << "only the current buffer";
  m.DisableShadow();
  EXPECT_EQ(m.GetDrawStatus(), kindStatus);
}

TEST_F(CModelTest, AHiddenModelKeptCalculatingStillGetsItsSkinningMatrices) {
  CModel empty;
  empty.SetCalcAlways();
  EXPECT_FALSE(empty.IsCalcAlways()) << "a model without data takes no flag";

  BuiltModel model(formats::ChainSpec(2));
  CModel& m = model.model;
  const int buffer = gGraphEnv.bufferIndex & 1;
  m.SetCalcAlways();
  m.HideAllParts();
  const FMATRIX up5 = test::Translated(0.0f, 5.0f, 0.0f);
  // The second draw uses a different height so that a matrix left at 5 can be told from one
  // computed again.
  const FMATRIX up7 = test::Translated(0.0f, 7.0f, 0.0f);
  m.Draw(&up5);
  EXPECT_EQ(m.GetSkinMatrices(buffer)[1].m[3][1], 5.0f) << "world x inverse bind, though not drawn";
  m.ClearCalcAlways();
  m.Draw(&up7);
  EXPECT_EQ(m.GetSkinMatrices(buffer)[1].m[3][1], 5.0f) << "no longer kept calculating";
}

TEST_F(CModelTest, RegisterWordsFollowTheBlendMode) {
  struct Case {
    const char* name;
    uint32_t fileFlags;
    uint64_t test;
    uint64_t blend;
    uint64_t primitive;
  };
  // The low four bits of the flags select the mode, and any value but 0 adds 0x40 to the primitive
  // word. Bit 0x10000 takes 0x20 away from it: 0x3C becomes 0x1C and 0x7C becomes 0x5C. With
  // 0x100000 the test word changes from 0x5000D to 0x5010D, the 16 showing up four bits higher.
  const Case cases[] = {
      {"opaque", 0, 0x5080B, 0x2A, 0x3C},
      {"alpha blend", 1, 0x5000D, 0x44, 0x7C},
      {"additive", 2, 0x5000D, 0x48, 0x7C},
      {"subtractive", 3, 0x5000D, 0x42, 0x7C},
      {"alpha with its own test", 4, 0x50007, 0x44, 0x7C},
      {"mode 5", 5, 0x5000D, 0, 0x7C},
      {"mode 8", 8, 0x5000D, 0, 0x7C},
      {"alpha blend testing above 16", 1 | 0x100000, 0x5010D, 0x44, 0x7C},
      {"opaque without fog", 0x10000, 0x5080B, 0x2A, 0x1C},
      {"additive without fog", 2 | 0x10000, 0x5000D, 0x48, 0x5C},
  };
  MdlSpec spec = formats::ChainSpec(1);
  // The default part is removed so that part i belongs to case i.
  spec.parts.clear();
  for (const Case& c : cases) {
    MdlPartSpec part;
    part.flags = c.fileFlags;
    part.alpha = 90;
    spec.parts.push_back(part);
  }
  BuiltModel model(spec);
  // The start-up depth buffer: 4096 blocks in, 24-bit (format 0x31).
  ASSERT_EQ(gGraphEnv.depthBase, 4096);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const SMdlPart& part = *model.model.GetPart(static_cast<int>(i));
    // The depth base is stored in units of 32 blocks, 4096 / 32 = 0x80, and the last digit of the
    // format 0x31 goes into bits 24 and up.
    EXPECT_EQ(part.regs[0], 0x01000080u) << c.name;
    EXPECT_EQ(part.regs[1], c.test) << c.name;
    EXPECT_EQ(part.regs[2], c.blend) << c.name;
    EXPECT_EQ(part.regs[3], c.primitive) << c.name;
    EXPECT_EQ(part.buffer[1].regs[2], c.blend) << c.name;
    const bool semi = (c.fileFlags & 0xF) != 0;
    EXPECT_EQ((part.flags & MDL_PART_SEMI) != 0, semi) << c.name;
    // Only opaque parts keep the file's alpha of 90; any semi-transparent mode starts at 128.
    EXPECT_EQ(part.alpha, semi ? 128 : 90) << c.name;
  }
}

TEST_F(CModelTest, PartRecordsAndProgramsComeFromThePartFlags) {
  struct Case {
    const char* name;
    const char* tag;
    uint32_t fileFlags;
    uint32_t partFlags;
    uint8_t program;
  };
  const uint32_t base = MDL_PART_VISIBLE | MDL_PART_INSIDE;
  // The program depends on the model kind and on the view and alternative bits. Culling, fog,
  // light and scroll bits change the part flags only, so those MOD cases stay at program 4.
  const Case cases[] = {
      {"MOD", "MOD ", 0, base, 4},
      {"MOD view-dependent", "MOD ", 0x200, base | MDL_PART_VIEW_A, 12},
      {"MOD never culled, no fog, no lights", "MOD ", 0x40000 | 0x10000 | 0x20, base | MDL_PART_NO_CULL | MDL_PART_NO_FOG | MDL_PART_NO_LIGHTS, 4},
      {"MOD scroll entry 3", "MOD ", 3u << 24, base | MDL_PART_SCROLL, 4},
      {"EFM", "EFM ", 0, base, 5},
      {"EFM view-dependent", "EFM ", 0x400, base | MDL_PART_VIEW_B, 9},
      {"EFM alternative", "EFM ", 0x10, base | MDL_PART_EFM_ALT, 7},
      {"EFM alternative view-dependent", "EFM ", 0x10 | 0x200, base | MDL_PART_EFM_ALT | MDL_PART_VIEW_A, 8},
      {"SCM", "SCM ", 0, base, 3},
      {"SCM program 2, per-part light colour", "SCM ", 0x80000 | 0x20000, base | MDL_PART_SCM_PROGRAM2 | MDL_PART_LIGHT_COLOR, 2},
  };
  for (const Case& c : cases) {
    MdlSpec spec = formats::ChainSpec(1, c.tag);
    spec.parts[0].flags = c.fileFlags;
    spec.parts[0].lightWords[0] = 0xAB;
    spec.parts[0].sphere[3] = 7.0f;
    BuiltModel model(spec);
    const SMdlPart& part = *model.model.GetPart(0);
    EXPECT_EQ(part.flags, c.partFlags) << c.name;
    EXPECT_EQ(part.program, c.program) << c.name;
    EXPECT_EQ(part.savedProgram, c.program) << c.name;
    EXPECT_EQ(part.color[0], 128) << c.name;
    EXPECT_EQ(part.fog, 4080) << c.name;
    EXPECT_EQ(part.lightWords[0], 0xABu) << c.name;
    EXPECT_EQ(part.sphere.w, 7.0f) << c.name;
    EXPECT_EQ(part.lightColor.x, (c.fileFlags & 0x20000) ? 128.0f : 0.0f) << c.name;
    // 0x600 covers both view bits, 0x200 and 0x400. One such part is enough to mark the whole
    // model.
    EXPECT_EQ((model.model.mFlags & MDL_FLAG_VIEW_DEPENDENT) != 0, (c.fileFlags & 0x600) != 0) << c.name;
  }
  MdlSpec scroll = formats::ChainSpec(1);
  scroll.parts[0].flags = 3u << 24;
  BuiltModel model(scroll);
  // The file counts scroll entries from 1, with 0 meaning none; the part stores the index from 0,
  // so 3 becomes 2.
  EXPECT_EQ(model.model.GetPart(0)->scrollEntry, 2);
}

TEST_F(CModelTest, TheInstanceReadsTheFilesStreamsAndHeader) {
  MdlSpec spec = formats::ChainSpec(2, "SCM ");
  // Indexed by joint: joint 0 has part 1 and joint 1 has part 0. Searching it for part 0 therefore
  // finds joint 1.
  spec.partTable = {1, 0};
  spec.referenceJoint = 1;
  spec.headerWord = 0x1234;
  spec.parts.resize(2);
  // Part 0: three records, only two of them its materials; the first's size word skips the second.
  spec.parts[0].materials.assign(3, MdlMaterialSpec{});
  spec.parts[0].materials[0].scmSizeField = 96;
  spec.parts[0].materials[0].normals = false;
  spec.parts[0].materials[2].vertices = 7;
  formats::MdlBytes file = formats::WriteModel(spec);
  // The first byte of a part record is its material count. Three records are written and the count
  // is then lowered to 2, so a reader must use both the count and the size word to arrive at the
  // right records.
  file.bytes[file.parts[0]] = 2;
  ASSERT_TRUE(MdlRelocScm(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  CModel instance;
  instance.SetData(file.bytes.data(), nullptr, 0, 0);
  // Allocating in FVECTOR units follows the 16-byte granularity of the work size, so the division
  // leaves no remainder.
  std::vector<FVECTOR> work(static_cast<size_t>(instance.CalcWorkSize()) / 16);
  ASSERT_TRUE(instance.BuildWorkScm(work.data(), 0));
  EXPECT_EQ(instance.GetUnusedWorkSize(static_cast<int32_t>(work.size() * 16)), 0);
  EXPECT_EQ(instance.mRefJoint, 1);
  EXPECT_EQ(instance.mHeaderWord, 0x1234u);
  const SMdlPart& part = *instance.GetPart(0);
  ASSERT_EQ(part.materialCount, 2);
  EXPECT_EQ(part.materials[1].vertexCount, 7u) << "found through the first material's size word";
  EXPECT_EQ(part.materials[1].file, file.bytes.data() + file.materials[2]);
  EXPECT_EQ(part.materials[0].Buffer(0).normals, nullptr) << "an offset of 0 is no stream";
  EXPECT_EQ(part.materials[0].Buffer(1).normals, nullptr);
  // The stream pointers lead straight into the file's bytes, here for buffer 1 and below for
  // buffer 0, so the file must outlive the instance.
  EXPECT_EQ(part.materials[0].Buffer(1).positions, file.bytes.data() + file.streams[0][0]);
  EXPECT_EQ(part.materials[0].Buffer(0).colors, file.bytes.data() + file.streams[0][5]);
  EXPECT_EQ(part.joint, 1) << "the first joint whose part-table entry is the part";
  EXPECT_EQ(instance.GetPart(1)->joint, 0);
}

TEST_F(CModelTest, OwnTexturesArePlacedAndUploadedByTheInstance) {
  ModelBuild build;
  build.textures = TexturePackage();
  build.textureFlags = MDL_TEX_OWN;
  // Held by pointer so that the test can destroy the model before its end and then check the
  // texture count.
  auto model = std::make_unique<BuiltModel>(TwoParts("MOD "), build);
  const CModel& m = model->model;
  ASSERT_EQ(m.mTextureNum, 2);
  ASSERT_EQ(m.mTextureLevels, 2);
  const SVramTex* direct = &m.mpTextures[0];
  // Records are stored by texture and then by level, with two levels for each texture, so the
  // second texture starts at index 1 * 2 = 2.
  const SVramTex* indexed = &m.mpTextures[2];
  EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(direct)), nullptr);
  EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(indexed)), nullptr);
  EXPECT_EQ(Gs_FindTexture(reinterpret_cast<GsTextureKey>(&m.mpTextures[1])), nullptr) << "levels get no texture of their own";
  // Each level takes its pages, and a page for a palette, from the start of the texture area.
  const int start = gVram.areaStart();
  EXPECT_EQ(direct->base, start);
  EXPECT_EQ(m.mpTextures[1].base, start + 32);
  EXPECT_EQ(indexed->base, start + 64);
  EXPECT_EQ(indexed->clutBase, start + 96);
  EXPECT_EQ(m.mpTexRegs[0].texture, direct);
  EXPECT_EQ(m.mpTexRegs[0].maxLevel, 1);
  // The low 14 bits of the register words are base addresses: level 0 in tex0 and level 1 in
  // miptbp1.
  EXPECT_EQ(m.mpTexRegs[0].tex0 & 0x3FFF, static_cast<uint64_t>(start));
  EXPECT_EQ(m.mpTexRegs[0].miptbp1 & 0x3FFF, static_cast<uint64_t>(start + 32));
  EXPECT_EQ(m.GetPart(0)->materials[1].texRegs[0], m.mpTexRegs[1].tex0) << "material 1 uses texture 1";
  model.reset();
  EXPECT_EQ(Gs_GetTextureCount(), 0) << "Clear unloads what the build uploaded";
}

TEST_F(CModelTest, APackageTableGivesTheRegisterWordsOrCopiesForCustomPalettes) {
  const std::vector<uint8_t> package = TexturePackage();
  SPtxTable* table = Enter(package);
  ASSERT_NE(table, nullptr);
  ModelBuild build;
  build.textures = package;
  build.table = table;
  {
    BuiltModel model(TwoParts("MOD "), build);
    EXPECT_EQ(model.model.mpTextures, nullptr);
    // The table is laid out with the same two levels per picture, so entry 2 is the second
    // picture. Without custom palettes the instance makes no texture records and points at the
    // table's.
    EXPECT_EQ(model.model.mpTexRegs[1].texture, table->entries[2]);
    EXPECT_EQ(model.model.mpTexRegs[1].tex0 & 0x3FFF, static_cast<uint64_t>(table->entries[2]->base));
  }
  build.textureFlags = MDL_TEX_CUSTOM_CLUT;
  BuiltModel model(TwoParts("MOD "), build);
  const CModel& m = model.model;
  ASSERT_NE(m.mpCluts, nullptr);
  EXPECT_EQ(m.mpTexRegs[1].texture, &m.mpTextures[2]) << "its own record";
  // The copied record still refers to the package's palette; the instance's editable copies are in
  // mpCluts.
  EXPECT_EQ(m.mpTextures[2].clut, table->entries[2]->clut);
  EXPECT_EQ(m.mpCluts[1].dirty, 3);
  for (uint8_t* palette : m.mpCluts[1].palette) {
    ASSERT_NE(palette, nullptr);
    // Entry 255 is the last of the palette, so finding the colour there shows that the copy
    // reaches the end.
    EXPECT_EQ(ReadU32LE(palette + 4 * 255), 0x80102030u);
  }
  EXPECT_EQ(m.mpCluts[0].palette[0], nullptr) << "a picture without a palette";
  gPtxManager.Release(package.data());
}

TEST_F(CModelTest, CustomPalettesWithOwnTexturesAreAborted) {
  ModelBuild build;
  build.textures = TexturePackage();
  build.textureFlags = MDL_TEX_OWN | MDL_TEX_CUSTOM_CLUT;
  BuiltModel model(TwoParts("MOD "), build);
  EXPECT_TRUE(model.built);
  EXPECT_NE(WinDebugLogText().find("Custom Clut is aborted."), std::string::npos);
  EXPECT_EQ(model.model.mpCluts, nullptr);
  // The combination is not fatal: the build goes on with the custom palette flag removed and the
  // own textures kept.
  EXPECT_EQ(model.model.mTextureFlags, MDL_TEX_OWN);
}

TEST_F(CModelTest, OwnTexturesThatDoNotFitTheTextureAreaAreRefused) {
  gVram.SetReserveBlocks(254);  // 64 blocks left: the package needs 128
  formats::MdlBytes file = formats::WriteModel(TwoParts("MOD "));
  ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  const std::vector<uint8_t> package = TexturePackage();
  CModel model;
  model.SetData(file.bytes.data(), package.data(), static_cast<uint32_t>(package.size()), MDL_TEX_OWN);
  // No room gives -1, which callers can tell from the 0 returned for a file or package that cannot
  // be used.
  EXPECT_EQ(model.CalcWorkSize(), -1);
  model.SetData(file.bytes.data(), package.data(), static_cast<uint32_t>(package.size()), 0);
  EXPECT_GT(model.CalcWorkSize(), 0) << "textures the instance does not place need no room";
}

TEST_F(CModelTest, ModelsThatCannotBeBuiltAreReported) {
  formats::MdlBytes file = formats::WriteModel(formats::ChainSpec(1, "SCM "));
  CModel model;
  model.SetData(file.bytes.data(), nullptr, 0, 0);
  std::vector<FVECTOR> work(1024);
  AssertRecorder recorder;
  EXPECT_EQ(model.CalcWorkSize(), 0) << "not bound";
  EXPECT_FALSE(model.BuildWorkScm(work.data(), 0));
  ASSERT_TRUE(MdlRelocScm(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  EXPECT_FALSE(model.BuildWork(work.data(), 0)) << "the skinned builder on an SCM file";
  EXPECT_FALSE(model.BuildWorkScm(reinterpret_cast<uint8_t*>(work.data()) + 4, 0)) << "work off 16 bytes";
  std::vector<uint8_t> badPackage(100, 0);
  WriteU32LE(&badPackage[0], 1);  // one picture, which would start past the end
  WriteU32LE(&badPackage[4], 50);
  model.SetData(file.bytes.data(), badPackage.data(), static_cast<uint32_t>(badPackage.size()), MDL_TEX_OWN);
  EXPECT_EQ(model.CalcWorkSize(), 0) << "a package that cannot be read";
  int fromModel = 0;
  for (const AssertReport& report : recorder.reports) fromModel += report.file == "high/CModel" ? 1 : 0;
  // One report for each refused call: two on the unbound file, the wrong builder, the misaligned
  // work and the bad package.
  EXPECT_EQ(fromModel, 5);
  EXPECT_EQ(model.mpParts, nullptr);
}

TEST_F(CModelTest, ShowingAndHidingParts) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(3);
  BuiltModel model(spec);
  CModel& m = model.model;
  for (int i = 0; i < 3; ++i) m.HidePart(i);
  // Hiding parts singly does not look at whether any are left. Only HideAllParts clears the flag,
  // and showing one part sets it again.
  EXPECT_TRUE(m.mFlags & MDL_FLAG_DRAWN) << "hiding every part keeps the drawn flag";
  EXPECT_FALSE(m.IsPartVisible(2));
  m.ShowAllParts();
  m.HideAllParts();
  EXPECT_FALSE(m.mFlags & MDL_FLAG_DRAWN);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.IsPartVisible(i)) << i;
  m.ShowPart(1);
  EXPECT_TRUE(m.mFlags & MDL_FLAG_DRAWN);
  EXPECT_TRUE(m.IsPartVisible(1));
  EXPECT_FALSE(m.IsPartVisible(0));
  // Cleared by hand first, so that the check below proves that turning culling off also marks the
  // part as inside.
  m.GetPart(2)->flags &= ~MDL_PART_INSIDE;
  m.DisablePartCulling(2);
  EXPECT_EQ(m.GetPart(2)->flags & (MDL_PART_INSIDE | MDL_PART_NO_CULL), MDL_PART_INSIDE | MDL_PART_NO_CULL);
  EXPECT_FALSE(m.GetPart(0)->flags & MDL_PART_NO_CULL);
  m.DisableCulling();
  EXPECT_TRUE(m.GetPart(0)->flags & MDL_PART_NO_CULL);
  {
    AssertRecorder recorder;
    m.ShowPart(3);
    m.HidePart(-1);
    EXPECT_FALSE(m.IsPartVisible(7));
    EXPECT_EQ(recorder.Count(), 0u) << "a part beyond the count does nothing";
    m.HidePartScm(1);
    m.DisableCullingScm();
    EXPECT_TRUE(m.IsPartVisible(1)) << "the SCM form on a MOD instance does nothing";
    // Calls of the wrong kind are reported, one for each of the two SCM calls, while the
    // out-of-range indices above are ignored silently.
    EXPECT_EQ(recorder.Count(), 2u);
  }
  BuiltModel stage(formats::ChainSpec(1, "SCM "));
  stage.model.HideAllPartsScm();
  EXPECT_FALSE(stage.model.mFlags & MDL_FLAG_DRAWN);
  stage.model.ShowPartScm(0);
  EXPECT_TRUE(stage.model.GetPart(0)->flags & MDL_PART_VISIBLE);
}

TEST_F(CModelTest, VertexColoursAreWrittenIntoTheFile) {
  BuiltModel efm(TwoParts("EFM "));
  // Returns 1 when all colours were written, the instance's own kind when the model is of another
  // kind, and 0 when a material has no colour stream.
  EXPECT_EQ(efm.model.SetVertexColorEfm(0x112233), 1u);
  const uint8_t* colours = efm.file.bytes.data() + efm.file.streams[0][5];
  // Index 48 is the last of the first material's 49 vertices, beyond its first batch, so the write
  // is shown to cover the whole stream.
  EXPECT_EQ(ReadU32LE(colours + 4 * 48), 0x80112233u) << "alpha kept";
  EXPECT_EQ(efm.model.SetVertexColorScm(0x112233), MDL_KIND_EFM);
  BuiltModel mod(TwoParts("MOD "));
  EXPECT_EQ(mod.model.SetVertexColorEfm(0), MDL_KIND_MOD);
  MdlSpec noColours = TwoParts("EFM ");
  noColours.parts[0].materials[1].colors = false;
  BuiltModel partial(noColours);
  EXPECT_EQ(partial.model.SetVertexColorEfm(0x010101), 0u);
}

TEST_F(CModelTest, SmallOperations) {
  BuiltModel model(formats::ChainSpec(1));
  CModel& m = model.model;
  // The constants are stored as integers cut towards zero: 3.9 becomes 3 and -2.5 becomes -2, kept
  // as its unsigned bit pattern.
  m.SetShadingConstants(3.9f, -2.5f);
  EXPECT_EQ(m.mShadingConst[0], 3u);
  EXPECT_EQ(m.mShadingConst[1], static_cast<uint32_t>(-2));
  CModel anchor;
  EXPECT_TRUE(m.SetLightAnchor(&anchor));
  EXPECT_EQ(m.GetLightAnchor(), &anchor);
  m.mFlags |= 3u << 25;
  EXPECT_EQ(m.GetDrawStatus(), (8u + 3u) * 256) << "the kind 1 in bits 28 and up, and bits 25 and 26";
  // The work rate is global and InitRate copies it into the model, so it is put back to 1
  // afterwards for the tests that follow.
  gWorkRate.mRate[0] = 0.5f;
  m.InitRate();
  EXPECT_EQ(m.mTimeRate, 0.5f);
  gWorkRate.mRate[0] = 1.0f;
}

TEST_F(CModelTest, StartUpQueuesTheTwoSharedDrawPrograms) {
  const int set = gGraphEnv.bufferIndex;
  // Start-up may already have queued transfers, so the test compares with the count taken before
  // the call.
  const int before = cpDmaQueuedCount(set, 1);
  MdlInitPrograms();
  EXPECT_EQ(cpDmaQueuedCount(set, 1), before + 2);
  for (int i = 0; i < MDL_PROGRAM_COUNT; ++i) {
    EXPECT_NE(GraphPointer(gMdlPrograms[i].address, gMdlPrograms[i].size), nullptr) << i;
    if (i > 0) {
      EXPECT_NE(gMdlPrograms[i].address, gMdlPrograms[i - 1].address);
    }
  }
}

}  // namespace
