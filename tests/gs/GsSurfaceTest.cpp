#include "gs/GsSurface.h"

#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "tests/support/GsTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

uint32_t gFillColour = 0;
void FillCallback(void*) { GsTestFill(0, 0, 640, 480, gFillColour); }

void DrawPreviousFrameCallback(void*) {
  Gs_BindPreviousFrame();
  Gs_SetScreenPassStates(1);
  GsScreenRect r{0, 640, 0, 480, 0, 0x80808080u, 0, 0.5f / 640, 1 + 0.5f / 640, 0.5f / 480, 1 + 0.5f / 480};
  Gs_DrawStaticVertexRect(&r);
}

void FlipAndFillCallback(void*) {
  Gs_FlipRenderTarget(1);
  float right = 0;
  float bottom = 0;
  Gs_GetScreenRect(nullptr, nullptr, &right, &bottom);
  GsTestFill(0, 0, right, bottom, gFillColour);
}

TEST_F(GsDeviceTest, ConsecutiveFramesRenderIntoAlternatingSurfaces) {
  Gs_BeginFrame();
  gFillColour = 0x80800000;  // red, doubled to full by the untextured stage
  Gs_AddLayerCallback(10, FillCallback, nullptr);
  Gs_RenderFrame();
  GsSurface* first = Gs_GetFrameSurface(0);

  Gs_BeginFrame();
  gFillColour = 0x80000080;  // blue
  Gs_AddLayerCallback(10, FillCallback, nullptr);
  Gs_RenderFrame();
  GsSurface* second = Gs_GetFrameSurface(0);
  ASSERT_NE(first, second);
  EXPECT_EQ(Gs_GetFrameSurface(1), first);
  EXPECT_TRUE(Near(At(ReadSurface(first), 5, 5), 0xFF0000));
  EXPECT_TRUE(Near(At(ReadSurface(second), 5, 5), 0x0000FF));
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 5, 5), 0x0000FF));

  // The third frame draws the previous picture (blue) as a texture.
  Gs_BeginFrame();
  Gs_AddLayerCallback(10, DrawPreviousFrameCallback, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(Gs_GetFrameSurface(0), first);
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 100, 100), 0x0000FF, 3));
}

TEST_F(GsDeviceTest, FrameEndingFlippedIsReportedAndCopiedBack) {
  Gs_BeginFrame();
  gFillColour = 0x80008000;  // green into the half-size surface
  Gs_AddLayerCallback(10, FlipAndFillCallback, nullptr);
  Gs_RenderFrame();
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Assertion Failed:");
  EXPECT_EQ(lines.back(), "The render target is still flipped.");
  EXPECT_FALSE(Gs_IsFlipped());
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 10, 10), 0x00FF00, 3));
  EXPECT_TRUE(Near(At(pixels, 630, 470), 0x00FF00, 3));
}

TEST_F(GsDeviceTest, HalfSurfaceHoldsADownscaledCopyOfTheFrame) {
  Gs_BeginFrame();
  gFillColour = 0x80804000;
  Gs_AddLayerCallback(10, FillCallback, nullptr);
  Gs_AddLayerCallback(11, [](void*) { Gs_CopyFrameToHalf(); }, nullptr);
  Gs_RenderFrame();
  GsSurface* half = Gs_GetHalfSurface(0);
  EXPECT_EQ(half->viewport.width, 320u);
  EXPECT_EQ(half->viewport.height, 240u);
  EXPECT_TRUE(Near(At(ReadSurface(half), 100, 100, 320), 0xFF8000, 3));
}

TEST_F(GsDeviceTest, ResetSurfaceKeepsTheObjectAndMakesItsTextureAgain) {
  Gs_BeginFrame();
  Gs_RenderFrame();
  GsSurface* frame = Gs_GetFrameSurface(0);
  ASSERT_NE(frame->texture, nullptr);
  GsDeviceConfig config{0, 640, 480, 1, window};
  ASSERT_EQ(Gs_ResetDevice(&config), 0);
  EXPECT_EQ(frame->texture, nullptr);
  // Made again at the viewport's size when it is next the target.
  Gs_BeginFrame();
  Gs_RenderFrame();
  Gs_BeginFrame();
  Gs_RenderFrame();
  ASSERT_EQ(Gs_GetFrameSurface(0), frame);
  ASSERT_NE(frame->texture, nullptr);
  EXPECT_EQ(frame->texture->Width(), 640u);
}

TEST_F(GsDeviceTest, NegativePassCallbackOnlyWhenSwitchedOn) {
  // With the switch off, layer 9 holds only the frame copy: the frame keeps its colour.
  for (int on = 0; on < 2; ++on) {
    Gs_SetScreenCopyOn(on);
    Gs_BeginFrame();
    gFillColour = 0x80802000;
    Gs_AddLayerCallback(8, FillCallback, nullptr);
    Gs_AddFrameCallbacks();
    Gs_SetFrameMode(1);
    Gs_RenderFrame();
    const uint32_t pixel = At(ReadBackBuffer(), 50, 50);
    if (on == 0) {
      EXPECT_TRUE(Near(pixel, 0xFF4000, 3)) << std::hex << pixel;
    } else {
      EXPECT_TRUE(Near(pixel, 0x00BFFF, 4)) << std::hex << pixel;
    }
  }
  Gs_SetScreenCopyOn(0);
}

void FillGreyCallback(void*) { GsTestFill(0, 0, 640, 480, 0x80606060u); }  // 0xC0 once doubled

// A frame over grey, with or without a shadow over the left half queued in layer 5; the device
// draws it took.
uint64_t FrameWithShadow(bool shadow) {
  const uint64_t before = Gs_GetDevice()->DrawCount();
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGreyCallback, nullptr);
  if (shadow) {
    GsDrawDesc desc{};
    desc.stateBlock = Gs_NewStateBlock();
    desc.stateBlock->primitivePart = desc.stateBlock->blendPart = 1;
    desc.stateBlock->primitive = 4;  // strip, untextured
    desc.stateBlock->blend = '*';
    EXPECT_NE(Gs_AddCommand(5, &desc, 0, 0), nullptr);
    const uint32_t first = Gs_NextVertexHandle(GS_VERTEX_SCREEN);
    const float corners[4][2] = {{0, 0}, {320, 0}, {0, 480}, {320, 480}};
    for (const auto& c : corners) {
      *static_cast<GsVertexScreen*>(Gs_NewVertex(GS_VERTEX_SCREEN)) =
          GsVertexScreen{c[0], c[1], 0, 1, 0x80202020u, 0, 0, 0};  // 0x40 once doubled
    }
    Gs_AddVertexRun(5, first, 4);
  }
  Gs_RenderFrame();
  return Gs_GetDevice()->DrawCount() - before;
}

TEST_F(GsDeviceTest, TheFrameLosesTwiceTheShadowAndTheShadowPassDrawsOnlyWhenNeeded) {
  // With a shadow: the grey fill, the shadow surface's fill, the shadow, the subtraction and the
  // back-buffer copy; the shadowed half loses twice 0x40.
  EXPECT_EQ(FrameWithShadow(true), 5u);
  std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 100, 240), 0x404040, 3)) << std::hex << At(pixels, 100, 240);
  EXPECT_TRUE(Near(At(pixels, 500, 240), 0xC0C0C0, 3)) << std::hex << At(pixels, 500, 240);
  // The next frame without a shadow fills the shadow surface again (last frame's shadow must
  // not stay) and has nothing to subtract; later frames neither fill nor subtract.
  EXPECT_EQ(FrameWithShadow(false), 3u);
  pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 100, 240), 0xC0C0C0, 3)) << std::hex << At(pixels, 100, 240);
  EXPECT_EQ(FrameWithShadow(false), 2u);
  pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 100, 240), 0xC0C0C0, 3)) << std::hex << At(pixels, 100, 240);
  // A shadow again after the skipped frames.
  EXPECT_EQ(FrameWithShadow(true), 5u);
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 100, 240), 0x404040, 3));
}

}  // namespace
