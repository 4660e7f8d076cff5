/*
 * Follows the break-apart of a model part from setup through its steps to release, after which the
 * same part can be prepared again. Update returns 0 for an object that is not ready, 2 while
 * pieces fly and 3 once done.
 */
#include "game/world/CDrawCrush.h"

#include <gtest/gtest.h>

#include "game/world/CDraw.h"
#include "gs/GsTexture.h"
#include "high/model/MdlFile.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"

namespace {

class CDrawCrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    formats::MdlSpec spec = formats::ChainSpec(2);
    spec.parts[0].materials[0].vertices = 6;
    file = formats::WriteModel(spec);
    ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
    ASSERT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
  }
  void TearDown() override {
    draw.Release();
    Gs_TextureResetForTest();
  }

  // The drawing object is built on a pointer into these bytes, so they are declared first and
  // destroyed last.
  formats::MdlBytes file;
  CDraw draw;
};

TEST_F(CDrawCrushTest, APreparedPartBreaksRunsAndEndsWithItsRelease) {
  CDrawCrush crush;
  EXPECT_EQ(crush.Update(), 0) << "not ready";
  ASSERT_TRUE(crush.SetupStart(draw.GetModel(), 0, 1, 0, MDL_CRUSH_MOVE | MDL_CRUSH_GRAVITY));
  EXPECT_GT(draw.GetModel()->GetPart(0)->crushUsed, 0);
  EXPECT_EQ(crush.Update(), 2) << "the pieces fly";
  // The part itself carries the claim, so a second object is refused until the first is released.
  CDrawCrush again;
  EXPECT_FALSE(again.Setup(draw.GetModel(), 0, 0)) << "the part is prepared already";
  EXPECT_FALSE(again.IsReady());
  crush.Release();
  EXPECT_FALSE(crush.IsReady());
  EXPECT_EQ(draw.GetModel()->GetPart(0)->crushUsed, 0) << "the part's break-apart ended";
  EXPECT_EQ(crush.Update(), 0);

  // Without the move option the break-apart is done at its first step.
  ASSERT_TRUE(crush.Setup(draw.GetModel(), 0, 0));
  // The options are 0 here, so the first Update already returns 3.
  crush.Start(1, 0, nullptr);
  EXPECT_EQ(crush.Update(), 3);
  crush.Release();
  EXPECT_FALSE(crush.Setup(draw.GetModel(), 5, 0)) << "a part the model lacks";
}

}  // namespace
