/*
 * Checks that a shadow can be built for a bound model, drawn and let go, and that one naming a
 * joint outside the model is turned down. The fixture relocates a two-joint chain model and binds
 * it to a drawing object, whose model is then handed to the shadow's Setup. The relocated file
 * bytes are kept in variables that live as long as the objects bound to them.
 */
#include "game/world/CDrawShadow.h"

#include <gtest/gtest.h>

#include "game/world/CDraw.h"
#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

class CDrawShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    file = formats::WriteModel(formats::ChainSpec(2));
    ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
    ASSERT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
  }
  void TearDown() override {
    draw.Release();
    Gs_TextureResetForTest();
  }

  // All three corners of the single triangle hang on the given joint, so the argument alone
  // decides whether the model can carry the shadow.
  static formats::MdlBytes Shadow(uint8_t joint) {
    formats::ShwSpec spec;
    spec.parts = {formats::ShwPartSpec{{{0, 1, 2}}, {joint, joint, joint}, {}}};
    formats::MdlBytes shw = formats::WriteShadow(spec);
    EXPECT_TRUE(MdlRelocShw(shw.bytes.data(), static_cast<uint32_t>(shw.bytes.size())));
    return shw;
  }

  formats::MdlBytes file;
  CDraw draw;
};

TEST_F(CDrawShadowTest, AShadowBuildsInItsWorkFollowsItsModelAndGoesWithItsRelease) {
  formats::MdlBytes shw = Shadow(1);
  CDrawShadow shadow;
  ASSERT_TRUE(shadow.Setup(draw.GetModel(), shw.bytes.data()));
  EXPECT_TRUE(shadow.IsReady());
  EXPECT_EQ(draw.GetModel()->EnableShadow(), shadow.GetShadow()) << "the model keeps the shadow";
  EXPECT_EQ(shadow.GetShadow()->GetUnusedWorkSize(shadow.GetShadow()->CalcWorkSize()), 0);
  rigs::TestView view;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  draw.Draw(&at);
  shadow.Draw();
  shadow.Release();
  EXPECT_FALSE(shadow.IsReady());
}

TEST_F(CDrawShadowTest, AShadowOfJointsTheModelLacksIsRefused) {
  // The chain has joints 0 and 1, so 4 is out of range. After the refusal, Draw and Release must
  // still be callable on the shadow.
  formats::MdlBytes shw = Shadow(4);
  CDrawShadow shadow;
  AssertRecorder asserts;
  EXPECT_FALSE(shadow.Setup(draw.GetModel(), shw.bytes.data()));
  EXPECT_FALSE(shadow.IsReady());
  EXPECT_GE(asserts.Count(), 1u);
  shadow.Draw();
  shadow.Release();
}

}  // namespace
