/*
 * Checks the texture scroll animation of a model: Setup gives the model its scroll entries from a
 * script, Update steps them at a rate, and Release takes them away again. The fixture's Bind must
 * run first, as it supplies the model. The global work rate is reset around each test because a
 * negative update rate falls back on it.
 */
#include "game/world/CDrawUV.h"

#include <gtest/gtest.h>

#include <string>

#include "game/world/CDraw.h"
#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/work/CWorkRate.h"
#include "high/model/MdlFile.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"

namespace {

class CDrawUVTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    gWorkRate = CWorkRate{};
  }
  void TearDown() override {
    draw.Release();
    Gs_TextureResetForTest();
    gWorkRate = CWorkRate{};
  }
  // The number of scroll entries is written into the model file before relocation, so it must fit
  // in a byte. The returned model belongs to the fixture's drawing object and goes with its
  // release.
  CModel* Bind(int entries) {
    formats::MdlSpec spec = formats::ChainSpec(2);
    spec.scrollEntries = static_cast<uint8_t>(entries);
    file = formats::WriteModel(spec);
    EXPECT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
    EXPECT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
    return draw.GetModel();
  }

  const std::string text = ".TSC\n# RELATIVE\n<Start ScrlNo 0 ScrlType 0  End>\n<Finish>\n";
  formats::MdlBytes file;
  CDraw draw;
};

TEST_F(CDrawUVTest, TheAnimationRunsAtTheGivenRateOrTheGameRate) {
  CModel* model = Bind(2);
  CDrawUV uv;
  // Updating before Setup must do nothing, as there is no model yet.
  uv.Update(1.0f);
  ASSERT_TRUE(uv.Setup(model, text.c_str()));
  EXPECT_EQ(model->mScrollWorkSize, 240) << "2 x 116 rounded up to 16";
  uv.Update(0.5f);
  EXPECT_EQ(model->mTimeRate, 0.5f);
  EXPECT_EQ(model->GetScroll(1)->stepRate, 0.5f) << "the entries stepped at that rate";
  gWorkRate.mRate[0] = 1.2f;
  uv.Update(-1.0f);
  EXPECT_EQ(model->mTimeRate, 1.2f) << "a negative rate restores the first work rate";
  uv.Release();
  EXPECT_FALSE(uv.IsReady());
  EXPECT_EQ(model->GetScroll(0), nullptr) << "the entries went with the work";
  // After Release the model is no longer touched: its rate stays at 1.2 instead of becoming 0.25.
  uv.Update(0.25f);
  EXPECT_EQ(model->mTimeRate, 1.2f);
}

TEST_F(CDrawUVTest, AModelWithoutEntriesNeedsNoMemory) {
  CModel* model = Bind(0);
  CDrawUV uv;
  ASSERT_TRUE(uv.Setup(model, text.c_str()));
  EXPECT_TRUE(uv.IsReady());
  uv.Update(1.0f);
  uv.Release();
}

}  // namespace
