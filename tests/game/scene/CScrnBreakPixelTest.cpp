// A screen-break layer on the real rendering layer: after the last picture was captured, a quad
// bound as a break layer shows that picture, over a frame drawn in another colour.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/CDraw.h"
#include "gs/GsLayer.h"
#include "gs/GsSurface.h"
#include "high/work/HighStatics.h"
#include "high/model/MdlFile.h"
#include "low/GraphPacket.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

// The captured last picture: dark enough that no channel saturates, with green and blue 3 and 6
// times its red.
constexpr uint32_t kPicture = 0xFF081830;
constexpr uint32_t kFrame = 0xFF404040;    // the frame drawn under the layer

void FillPicture(void*) { GsTestFill(0.0f, 0.0f, 640.0f, 480.0f, kPicture); }
void FillFrame(void*) { GsTestFill(0.0f, 0.0f, 640.0f, 480.0f, kFrame); }

class ScrnBreakPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    HighInitStatics();
    rigs::StartGraphics();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
    ASSERT_TRUE(rigs::EnsureGameHeaps());
  }
  void TearDown() override {
    HighInitStatics();
    GsDeviceTest::TearDown();
  }
};

TEST_F(ScrnBreakPixelTest, ABreakLayerShowsTheCapturedPicture) {
  // The picture to be frozen, presented, then captured at the start of the next frame.
  GraphResetOtLists();
  Gs_BeginFrame();
  Gs_AddLayerCallback(0, FillPicture, nullptr);
  Gs_RenderFrame();
  Gs_RequestMovieCopy();

  rigs::TestView view;
  formats::MdlBytes file = formats::WriteModel(rigs::StandingQuad());
  ASSERT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
  const std::vector<uint8_t> textures = formats::SolidTexturePackage(1, 0x80808080);
  CDrawBreak layer;
  ASSERT_TRUE(layer.SetModelScreen(file.bytes.data(), textures.data(), static_cast<uint32_t>(textures.size())));
  layer.SetFlatLightFront();

  GraphResetOtLists();
  Gs_BeginFrame();
  Gs_AddLayerCallback(0, FillFrame, nullptr);
  FMATRIX root;
  Vu0UnitMatrix(&root);
  EXPECT_EQ(layer.Draw(&root), 1);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // In the front list the quad lies in screen units: x -10..10 and y 10..30 above the centre
  // cover pixels 310..330 and 202..228 of the 640 x 480 frame. Lit flat, it shows the captured
  // picture (its channels in the picture's proportions) over the new, grey frame.
  const uint32_t quad = At(pixels, 320, 215);
  const float red = static_cast<float>(quad >> 16 & 0xFF);
  const float green = static_cast<float>(quad >> 8 & 0xFF);
  const float blue = static_cast<float>(quad & 0xFF);
  ASSERT_GT(red, 0.0f) << std::hex << quad;
  EXPECT_NEAR(green / red, 3.0f, 0.3f) << std::hex << quad;
  EXPECT_NEAR(blue / red, 6.0f, 0.6f) << std::hex << quad;
  const uint32_t corner = At(pixels, 4, 4);
  EXPECT_EQ(corner >> 16 & 0xFF, corner & 0xFF) << std::hex << corner << ": the frame's grey";
  layer.Release();
}

}  // namespace
