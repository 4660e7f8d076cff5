/*
 * Checks how a model's colour changes over time and how it reaches the data that is drawn. Each
 * update advances a fade factor; the draw then moves the colour toward the target by that factor
 * and writes it to the colour record, the part's fog and the packet of the current buffer. The
 * other tests swap programs and textures for drawing through the screen texture, and tint palettes
 * into a separate copy for each buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gs/GsDevice.h"
#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "low/CPtxManager.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"

namespace {

using rigs::BuiltModel;
using formats::MdlSpec;
using rigs::ModelBuild;

class CModelColorTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
  void TearDown() override {
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    Gs_TextureResetForTest();
  }
};

TEST_F(CModelColorTest, APulseRisesHoldsAndFallsAndWithoutAHoldAlternates) {
  BuiltModel model(formats::ChainSpec(1));
  CModel& m = model.model;
  struct Case {
    float hold;
    std::vector<float> factors;
  };
  // With a step of 0.5 the factor needs two updates to reach 1. A hold of 2 keeps it there for two
  // more, and the same hold applies at 0 before the next rise.
  const Case cases[] = {
      {0.0f, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f}},
      {2.0f, {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    m.StartColorPulse(0x80FF0000, 0.5f, c.hold);
    EXPECT_TRUE(m.mFlags & MDL_FLAG_COLOR_FADE);
    for (size_t i = 0; i < c.factors.size(); ++i) {
      m.UpdateColorFade();
      EXPECT_EQ(m.mFadeFactor, c.factors[i]) << "hold " << c.hold << ", update " << i + 1;
    }
  }
  // Both rows end at 0.5 in the middle of a rise, so an update that ignored the pause would show
  // 1.0.
  m.PauseColorFade();
  m.UpdateColorFade();
  EXPECT_EQ(m.mFadeFactor, 0.5f) << "paused";

  m.StartColorFadeIn(0, 0.75f);
  // Two steps of 0.75 overshoot, and the factor is cut to exactly 1.0.
  m.UpdateColorFade();
  m.UpdateColorFade();
  EXPECT_EQ(m.mFadeFactor, 1.0f);
  EXPECT_EQ(m.mFadeResult, 1);
  EXPECT_TRUE(m.mFlags & MDL_FLAG_COLOR_FADE) << "a fade-in holds its target";
  m.StartColorFadeOut(0, 0.75f);
  m.UpdateColorFade();
  m.UpdateColorFade();
  EXPECT_FALSE(m.mFlags & MDL_FLAG_COLOR_FADE) << "a fade-out ends the fade";
}

TEST_F(CModelColorTest, TheDrawStepMovesTheColourTowardTheFadeTarget) {
  BuiltModel model(formats::ChainSpec(1));
  CModel& m = model.model;
  m.SetColor(0x102030);
  EXPECT_EQ(m.mpColorRecord->fogColor, 0x102030u);
  // Red starts at 0x30 = 48 and moves by trunc(-48 x 0.5) = -24 to 0x18. Blue moves from 16 by
  // trunc(119.5) = 119, and alpha from 255 by trunc(-63.5) = -63: both are cut toward zero.
  m.StartColorPulse(0x80FF0000, 0.5f, 0.0f);
  m.UpdateColorFade();
  m.DrawNoUpdate();
  // current + trunc((target - current) x 0.5), target (0, 0, 255, 128).
  EXPECT_EQ(m.mColor[0], 0x18);
  EXPECT_EQ(m.mColor[1], 0x10);
  EXPECT_EQ(m.mColor[2], 0x10 + 119);
  EXPECT_EQ(m.mColor[3], 255 - 63);
  EXPECT_EQ(m.mpColorRecord->fogColor, 0x18u | 0x10u << 8 | (0x10u + 119) << 16);
  // Fog is the alpha times 16, here 192 x 16 = 3072, and 4080 for a full 255.
  EXPECT_EQ(m.GetPart(0)->fog, m.mColor[3] * 16);
  const int b = gGraphEnv.bufferIndex & 1;
  EXPECT_EQ(m.mpRegPacket[b]->fog[0], m.mpColorRecord->fogColor);
  EXPECT_EQ(m.GetPart(0)->buffer[b].color[3], m.mColor[3] * 16);
}

TEST_F(CModelColorTest, DrawingThroughTheScreenTextureSwapsProgramsAndTextures) {
  ModelBuild build;
  build.textures = formats::SolidTexturePackage(1, 0x80808080);
  BuiltModel model(formats::ChainSpec(1), build);
  CModel& m = model.model;
  SMdlPart& part = *m.GetPart(0);
  // Kept from before BeginStx replaces it, to show that EndStx puts the same word back.
  const uint64_t ownTex0 = part.materials[0].texRegs[0];
  m.GetPart(0)->fog = 100;
  EXPECT_EQ(m.BeginStx(2 | 1), 0u);
  EXPECT_EQ(m.mFlags & (MDL_FLAG_STX | MDL_FLAG_STX_LIST | MDL_FLAG_STX_KEEP_FOG),
            MDL_FLAG_STX | MDL_FLAG_STX_LIST | MDL_FLAG_STX_KEEP_FOG);
  EXPECT_EQ(part.fog, 100) << "flags bit 1 keeps the fog values";
  EXPECT_EQ(part.program, MDL_PROGRAM_STX_MOD);
  EXPECT_EQ(part.savedProgram, MDL_PROGRAM_MOD);
  const GraphEnv& env = gGraphEnv;
  EXPECT_EQ(part.materials[0].texRegs[0], GsTex0(env.workBase, env.width / 64, 1, 9, 8, 0, 0, false));
  // One bit for each buffer, 1 + 2 = 3: both copies have to take the new texture word.
  EXPECT_EQ(part.materials[0].texDirty, 3);
  m.EndStx();
  EXPECT_EQ(part.program, MDL_PROGRAM_MOD);
  EXPECT_EQ(part.materials[0].texRegs[0], ownTex0);
  EXPECT_FALSE(m.mFlags & (MDL_FLAG_STX | MDL_FLAG_STX_LIST | MDL_FLAG_STX_KEEP_FOG));
  // Without the keep-fog flag the fog goes to its full value, 255 x 16 = 4080, instead of staying
  // at 100.
  m.BeginStx(0);
  EXPECT_EQ(part.fog, 4080);
  EXPECT_EQ(m.mColor[3], 255);
}

TEST_F(CModelColorTest, CustomPalettesAreTintedIntoTheBuffersCopyAndDecodedAgain) {
  const std::vector<uint8_t> package = formats::SolidTexturePackage(1, 0x80102030);
  SPtxTable* table = gPtxManager.Entry(package.data(), static_cast<uint32_t>(package.size()));
  ASSERT_NE(table, nullptr);
  {
    // The inner block destroys the model before the textures are counted and before the package it
    // draws from is released.
    ModelBuild build;
    build.textures = package;
    build.table = table;
    build.textureFlags = MDL_TEX_CUSTOM_CLUT;
    BuiltModel model(formats::ChainSpec(1), build);
    CModel& m = model.model;
    ASSERT_NE(m.mpCluts, nullptr);
    m.SetClutFromAlpha(0, 255);
    m.SetClutToColor(0, 0x0000FF);
    m.SetClutToAlpha(0, 255);
    m.SetClutFromColor(5, 0x123456);  // no such texture: nothing
    m.DrawNoUpdate();
    const int b = gGraphEnv.bufferIndex & 1;
    const SMdlClut& clut = m.mpCluts[0];
    // grey 32, e 255: red 48 + 255 x (255 x 32 / 128 - 48) / 128, green and blue below 0.
    const uint8_t* entry = clut.palette[b];
    EXPECT_EQ(entry[0], 77);
    EXPECT_EQ(entry[1], 0);
    EXPECT_EQ(entry[2], 0);
    EXPECT_EQ(entry[3], 0x80) << "alpha stays";
    EXPECT_EQ(clut.source[0], 0x30) << "the texture's own palette is never changed";
    EXPECT_EQ(clut.dirty, 1 << (b ^ 1)) << "only this buffer's copy was rebuilt";
    const SVramTex& record = m.mpTextures[0];
    EXPECT_EQ(record.clut, clut.palette[b]);
    // The address of the model's own texture record is the key, which keeps the tinted texture
    // apart from the one of the package.
    EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(&record)), nullptr);

    // Both alphas 0: a plain copy.
    m.SetClutFromAlpha(0, 0);
    m.SetClutToAlpha(0, 0);
    // The buffer index has not moved, so this draw rebuilds the same copy, from the unchanged
    // source palette and not from the tinted colours.
    m.DrawNoUpdate();
    EXPECT_EQ(clut.palette[b][0], 0x30);
    EXPECT_EQ(clut.palette[b][1], 0x20);
  }
  EXPECT_EQ(Gs_GetTextureCount(), 1) << "the instance's palette texture leaves with it; the package's stays";
  gPtxManager.Release(package.data());
}

}  // namespace
