/*
 * Checks the operations that change a model's parts after loading: alpha overrides and their
 * reset, alpha sums, and texture offsets. The models are built from small specs, and the tests
 * compare part fields, register values and material offsets before and after the calls. Alpha
 * operations work on a part's current state while the file's values remain the base that a reset
 * returns to. Texture operations find a material by its texture key and scale scroll steps by
 * mTimeRate. Operations for ordinary and stage models come in pairs, and one used on the wrong
 * kind must change nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlSpec;
using rigs::ModelBuild;

class CModelPartTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
  void TearDown() override { Gs_TextureResetForTest(); }
};

// A snapshot of everything the part operations may change.
std::vector<uint8_t> PartBytes(const CModel& m) {
  // Raw bytes are enough because a snapshot is compared with a later one of the same model, so
  // pointers and padding match unless something wrote to them. Materials lie outside the part and
  // are added separately.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < m.mPartNum; ++i) {
    const SMdlPart& part = *m.GetPart(i);
    const auto* p = reinterpret_cast<const uint8_t*>(&part);
    bytes.insert(bytes.end(), p, p + sizeof(SMdlPart));
    for (int k = 0; k < part.materialCount; ++k) {
      const auto* mat = reinterpret_cast<const uint8_t*>(&part.materials[k]);
      bytes.insert(bytes.end(), mat, mat + sizeof(SMdlMaterial));
    }
  }
  const auto* flags = reinterpret_cast<const uint8_t*>(&m.mFlags);
  bytes.insert(bytes.end(), flags, flags + sizeof m.mFlags);
  return bytes;
}

TEST_F(CModelPartTest, TheTwinOfTheOtherKindDoesNothingAndIsReported) {
  using Op = void (*)(CModel&);
  const Op modOps[] = {
      [](CModel& m) { m.SetAlpha(10, 1); },          [](CModel& m) { m.SetPartAlpha(0, 10, 1); },
      [](CModel& m) { m.ResetAlpha(); },             [](CModel& m) { m.ResetPartAlpha(0); },
      [](CModel& m) { m.AddAlpha(-3); },             [](CModel& m) { m.AddPartAlpha(0, 4); },
      [](CModel& m) { m.SetPartColor(0, 0x123456); }, [](CModel& m) { m.SetPartsColor(0x123456); },
      [](CModel& m) { m.SetPartsLightColor(1); },     [](CModel& m) { m.SetPartLightColor(0, 1); },
      [](CModel& m) { m.EnablePartLightColor(); },    [](CModel& m) { m.SetUvOffset(0, 0, 5, 5); },
      [](CModel& m) { m.SetPartUvOffsetF(0, 0.5f, 0.5f); }, [](CModel& m) { m.ScrollUv(0, 0, 9, 9); },
      [](CModel& m) { m.ScrollPartUvF(0, 0.1f, 0.1f); },    [](CModel& m) { m.HidePart(0); },
  };
  const Op scmOps[] = {
      [](CModel& m) { m.SetAlphaScm(10, 1); },          [](CModel& m) { m.SetPartAlphaScm(0, 10, 1); },
      [](CModel& m) { m.ResetAlphaScm(); },             [](CModel& m) { m.ResetPartAlphaScm(0); },
      [](CModel& m) { m.SetPartColorScm(0, 0x123456); }, [](CModel& m) { m.SetPartsColorScm(0x123456); },
      [](CModel& m) { m.SetPartsLightColorScm(1); },     [](CModel& m) { m.SetPartLightColorScm(0, 1); },
      [](CModel& m) { m.EnablePartLightColorScm(); },    [](CModel& m) { m.SetUvOffsetScm(0, 0, 5, 5); },
      [](CModel& m) { m.SetPartUvOffsetScmF(0, 0.5f, 0.5f); }, [](CModel& m) { m.ScrollUvScm(0, 0, 9, 9); },
      [](CModel& m) { m.ScrollPartUvScmF(0, 0.1f, 0.1f); },    [](CModel& m) { m.HidePartScm(0); },
  };
  ModelBuild build;
  // Without a texture, key 0 would name no material, and the texture operations would leave the
  // model alone for that reason instead of because of its kind.
  build.textures = formats::SolidTexturePackage(1, 0x80808080);
  BuiltModel mod(formats::ChainSpec(1, "MOD "), build);
  BuiltModel scm(formats::ChainSpec(1, "SCM "), build);
  // The lists are crossed on purpose: the ordinary model runs the stage operations and the stage
  // model the ordinary ones.
  for (const auto& [model, ops, count] : {std::tuple{&mod.model, scmOps, std::size(scmOps)}, std::tuple{&scm.model, modOps, std::size(modOps)}}) {
    for (size_t i = 0; i < count; ++i) {
      // Taken again before each operation, so a change is charged to the operation that made it.
      const std::vector<uint8_t> before = PartBytes(*model);
      AssertRecorder asserts;
      ops[i](*model);
      EXPECT_EQ(PartBytes(*model), before) << "operation " << i << " on the other kind";
      EXPECT_GE(asserts.Count(), 1u) << "operation " << i;
    }
  }
}

// Three parts: additive, opaque with a default alpha of 90, and alpha blending that tests above 16.
MdlSpec ThreeBlendsSpec() {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts.resize(3);
  spec.parts[0].flags = 2;
  spec.parts[1].alpha = 90;
  spec.parts[2].flags = 1 | 0x100000;
  return spec;
}

TEST_F(CModelPartTest, AnAlphaOverrideKeepsTheFilesBlendModeWithModeZeroAndIsUndone) {
  BuiltModel model(ThreeBlendsSpec());
  CModel& m = model.model;
  m.SetAlpha(0x140, 0);
  EXPECT_TRUE(m.mFlags & MDL_FLAG_ALPHA);
  const SMdlPart& additive = *m.GetPart(0);
  const SMdlPart& opaque = *m.GetPart(1);
  EXPECT_EQ(additive.regs[2], 0x48u) << "mode 0: the file's additive blending stays";
  EXPECT_EQ(additive.alpha, 0x40) << "alpha & 0xFF";
  // One bit for each of the two draw buffers, whose copies of the registers are now out of date.
  EXPECT_EQ(additive.regDirty, 3);
  EXPECT_TRUE(opaque.flags & MDL_PART_SEMI) << "an opaque part joins the semi-transparent pass";
  EXPECT_EQ(opaque.regs[1], 0x5000Du);

  m.SetPartAlpha(2, 200, 3);
  EXPECT_EQ(m.GetPart(2)->regs[2], 0x42u) << "mode 3 subtracts";
  // One call undoes both the override of the whole model and the later one of part 2 alone.
  m.ResetAlpha();
  EXPECT_FALSE(m.mFlags & MDL_FLAG_ALPHA);
  EXPECT_EQ(additive.alpha, 128);
  EXPECT_EQ(opaque.alpha, 90) << "the file's default alpha";
  EXPECT_FALSE(opaque.flags & MDL_PART_SEMI);
  EXPECT_EQ(opaque.regs[2], 0x2Au);
  EXPECT_EQ(m.GetPart(2)->regs[2], 0x44u);
  EXPECT_EQ(m.GetPart(2)->regs[1], 0x5010Du) << "bit 20 comes back from the file";

  m.AddAlpha(100);
  EXPECT_EQ(opaque.alpha, 190);
  m.AddPartAlpha(1, 100);
  EXPECT_EQ(opaque.alpha, 255) << "kept at 255";
  // The argument is -65836. Added to 255 it gives -65581, whose low 16 bits read as a signed
  // number are -45, and that is raised to 0.
  m.AddPartAlpha(1, -0x10000 - 300);
  EXPECT_EQ(opaque.alpha, 0) << "the sum in 16 bits: 255 - 300 below 0";
}

// Frame after frame the owner resets the alpha before its draw: each reset leaves every part as the
// file has it, whatever came between two resets (an override, an alpha written or added from
// outside, a new depth buffer).
TEST_F(CModelPartTest, EveryResetLeavesThePartsAsTheFileHasThem) {
  BuiltModel model(ThreeBlendsSpec());
  CModel& m = model.model;
  const SMdlPart& additive = *m.GetPart(0);
  const SMdlPart& opaque = *m.GetPart(1);
  const SMdlPart& blend = *m.GetPart(2);
  auto expectFileState = [&](const char* step) {
    EXPECT_EQ(additive.alpha, 128) << step;
    EXPECT_EQ(blend.alpha, 128) << step;
    EXPECT_EQ(opaque.alpha, 90) << step;
    EXPECT_FALSE(opaque.flags & MDL_PART_SEMI) << step;
    EXPECT_EQ(opaque.curFlags & MDL_FILE_BLEND_MASK, 0u) << step;
    EXPECT_EQ(additive.curFlags & MDL_FILE_BLEND_MASK, 2u) << step;
    EXPECT_EQ(blend.curFlags & (MDL_FILE_BLEND_MASK | MDL_FILE_ALPHA_TEST16), 1u | 0x100000u) << step;
    EXPECT_EQ(opaque.regs[1], 0x5080Bu) << step;
    EXPECT_EQ(opaque.regs[2], 0x2Au) << step;
    EXPECT_EQ(additive.regs[2], 0x48u) << step;
    EXPECT_EQ(blend.regs[1], 0x5010Du) << step;
    EXPECT_EQ(blend.regs[2], 0x44u) << step;
    for (const SMdlPart* part : {&additive, &opaque, &blend}) {
      for (const SMdlPartBuffer& buffer : part->buffer) {
        // While a dirty bit is set, a buffer's copy may still hold older registers, so the copies
        // have to match only once regDirty is 0.
        if (part->regDirty == 0) {
          EXPECT_EQ(std::memcmp(buffer.regs, part->regs, sizeof part->regs), 0) << step;
        }
      }
    }
  };
  m.ResetAlpha();
  expectFileState("first reset");
  m.ResetAlpha();
  expectFileState("nothing between");

  // Neither this write nor AddPartAlpha sets an override, so the reset must restore the alpha even
  // when there is no override to undo.
  m.GetPart(0)->alpha = 30;  // as a layout writes a part's alpha
  m.AddPartAlpha(2, -50);
  m.ResetAlpha();
  expectFileState("alpha written and added");

  m.SetPartAlpha(1, 40, 2);
  m.ResetAlpha();
  expectFileState("override of one part");
  m.SetAlpha(200, 3);
  m.ResetAlpha();
  expectFileState("override of every part");

  // A new depth buffer: the blended parts' registers are computed again by the reset.
  const uint16_t base = gGraphEnv.depthBase;
  const uint8_t psm = gGraphEnv.depthPsm;
  // Moving the base by two pages changes the page number in the depth register, so a reset that
  // kept the old value would fail below. depthBase counts blocks, hence the division by
  // GRAPH_PAGE_BLOCKS.
  gGraphEnv.depthBase = static_cast<uint16_t>(base + 2 * GRAPH_PAGE_BLOCKS);
  gGraphEnv.depthPsm = 0x31;
  m.ResetAlpha();
  EXPECT_EQ(additive.regs[0], GsZbuf(gGraphEnv.depthBase / GRAPH_PAGE_BLOCKS, 1));
  EXPECT_EQ(blend.regs[0], GsZbuf(gGraphEnv.depthBase / GRAPH_PAGE_BLOCKS, 1));
  // gGraphEnv is global; left changed, it would reach the tests that run after this one.
  gGraphEnv.depthBase = base;
  gGraphEnv.depthPsm = psm;
}

TEST_F(CModelPartTest, TextureOffsetsWrapAtOneTextureWidthAndScaleByTheTimeRate) {
  MdlSpec spec = formats::ChainSpec(1);
  spec.parts[0].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}, MdlMaterialSpec{}};
  spec.parts[0].materials[1].texture = 1;
  spec.parts[0].materials[2].texture = 1;  // a second material of key 1
  ModelBuild build;
  build.textures = formats::SolidTexturePackage(2, 0x80808080);
  BuiltModel model(spec, build);
  CModel& m = model.model;
  const SMdlMaterial* mats = m.GetPart(0)->materials;
  // Arguments are part, texture key, u and v, in units of 1/4096 of the texture. Offsets keep
  // their low 12 bits, so 4101 becomes 5 and -1 becomes 4095.
  m.SetUvOffset(0, 1, 4096 + 5, -1);
  EXPECT_EQ(mats[1].u, 5);
  EXPECT_EQ(mats[1].v, 0xFFF);
  EXPECT_EQ(mats[1].uvDirty, 3);
  EXPECT_EQ(mats[2].u, 0) << "the first material with the key";
  m.SetUvOffset(0, 2, 7, 7);
  EXPECT_EQ(mats[0].u, 0) << "a key at the texture count names nothing";

  struct Case {
    float rate;
    int du;
    int expected;
  };
  // The largest steps wrap like any other (4095 and 0 modulo 4096).
  const Case scrolls[] = {{0.5f, 1, 0}, {0.5f, 3, 1}, {1.0f, 3, 3}, {2.0f, -3, -6}, {1.0f, INT32_MAX, -1}, {1.0f, INT32_MIN, 0}};
  // The scaled step is cut toward zero: 0.5 x 3 = 1.5 moves by 1, and 0.5 x 1 does not move.
  // INT32_MAX leaves 4095 modulo 4096, so 100 becomes 99. A product rounded to single precision
  // would be 2^31, a multiple of 4096, and would leave 100.
  for (const Case& c : scrolls) {
    // Starting at 100 keeps the small negative steps above 0, so the sum can be compared without
    // wrapping it.
    m.SetUvOffset(0, 0, 100, 0);
    m.mTimeRate = c.rate;
    m.ScrollUv(0, 0, c.du, 0);
    EXPECT_EQ(mats[0].u, 100 + c.expected) << c.rate << " x " << c.du;
  }
  m.mTimeRate = 0.5f;
  m.SetUvOffset(0, 0, 0, 0);
  m.ScrollUvF(0, 0, 0.25f, 0.0f);
  EXPECT_EQ(mats[0].u, 512) << "trunc(0.25 x 0.5 x 4096)";
  // Setting ignores the time rate, still 0.5 here: 0.5 x 4096 = 2048 unscaled. 1.25 gives 5120,
  // which wraps to 1024.
  m.SetUvOffsetF(0, 0, 0.5f, 1.25f);
  EXPECT_EQ(mats[0].u, 2048);
  EXPECT_EQ(mats[0].v, 1024);

  // Every material through its own key: the first of key 1 is set twice, the second not at all.
  m.mTimeRate = 1.0f;
  // Clears what the steps above left in the first two materials (2048 and 5), so the sums below
  // start from 0.
  m.SetPartUvOffset(0, 0, 0);
  m.ScrollPartUv(0, 10, 0);
  EXPECT_EQ(mats[0].u, 10);
  EXPECT_EQ(mats[1].u, 20);
  EXPECT_EQ(mats[2].u, 0);
}

}  // namespace
