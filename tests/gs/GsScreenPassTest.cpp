#include "gs/GsScreenPass.h"

#include "gs/GsLayer.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

namespace {

void FillGrey(void*) { GsTestFill(0, 0, 640, 480, 0x80606060u); }  // 0xC0 once doubled

void FillHalves(void*) {
  GsTestFill(0, 0, 320, 480, 0x80000000u);
  GsTestFill(320, 0, 640, 480, 0x80808080u);
}

uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }

TEST_F(GsDeviceTest, BloomWithoutSpreadingAddsTheExtractedPictureBack) {
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_RenderFrame();
  const uint32_t plain = At(ReadBackBuffer(), 100, 100);
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddBloomPass(0, 0x00FFFFFFu);
  Gs_RenderFrame();
  const uint32_t bloomed = At(ReadBackBuffer(), 100, 100);
  EXPECT_TRUE(Near(plain, 0xC0C0C0, 3)) << std::hex << plain;
  // 0.75 + 4 x 0.25 x 0.75^4 = 1.07: full white.
  EXPECT_GE(Red(bloomed), 0xF8u) << std::hex << bloomed;
  // Spreading passes keep the picture bright and report nothing.
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddBloomPass(2, 0x00FFFFFFu);
  Gs_RenderFrame();
  EXPECT_GE(Red(At(ReadBackBuffer(), 320, 240)), 0xF8u);
  EXPECT_EQ(WinDebugLogText(), "");
  Gs_SetBloomOn(0);
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddBloomPass(0, 0x00FFFFFFu);
  Gs_RenderFrame();
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 100, 100), 0xC0C0C0, 3));
  Gs_SetBloomOn(1);
}

TEST_F(GsDeviceTest, ColourCorrectionModesBlendOrDrawNothing) {
  Gs_SetColorCorrection(0x80000040u, 1);  // red 0x40 (0xAABBGGRR), alpha 0x80: doubled to 0x80, opaque
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddColorCorrectionPass();
  Gs_RenderFrame();
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 10, 10), 0xFFC0C0, 3)) << std::hex << At(ReadBackBuffer(), 10, 10);

  Gs_SetColorCorrection(0x80000040u, 3);
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddColorCorrectionPass();
  const uint64_t before = Gs_GetDevice()->DrawCount();
  Gs_RenderFrame();
  // The fill and the back-buffer copy (no shadow is queued): nothing for mode 3.
  EXPECT_EQ(Gs_GetDevice()->DrawCount() - before, 2u);
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 10, 10), 0xC0C0C0, 3));
}

TEST_F(GsDeviceTest, TwoMistPassesBuildTheMistPictureOnce) {
  const int builds = Gs_GetMistBuildCount();
  Gs_SetMistNoise(3, 1.0f, 1.0f, 0.1f, 0.1f);
  Gs_SetMistColor(0x80808080u);
  const uint8_t record[4] = {1, 0, 0, 0};
  Gs_BeginFrame();
  Gs_AddMistPass(record);
  Gs_AddMistPass(record);
  Gs_RenderFrame();
  EXPECT_EQ(Gs_GetMistBuildCount(), builds + 1);
  EXPECT_EQ(WinDebugLogText().find("Assertion"), std::string::npos);
  Gs_SetMistNoise(3, 1.0f, 1.0f, 0.2f, 0.2f);
  Gs_BeginFrame();
  Gs_AddMistPass(record);
  Gs_RenderFrame();
  EXPECT_EQ(Gs_GetMistBuildCount(), builds + 2);
}

TEST_F(GsDeviceTest, EdgeDetectionLightsTheBoundaryOnly) {
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillHalves, nullptr);
  Gs_QueueScreenPass();
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_GE(Red(At(pixels, 320, 240)), 0xF0u) << std::hex << At(pixels, 320, 240);
  EXPECT_LE(Red(At(pixels, 100, 240)), 2u);
  EXPECT_LE(Red(At(pixels, 500, 240)), 2u);
  EXPECT_EQ(WinDebugLogText().find("Dg_EdgeDetectSub"), std::string::npos);
}

TEST_F(GsDeviceTest, AntiFlickerAndDepthStepsDrawOverTheFrame) {
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_RenderFrame();
  // The previous frame (grey) re-drawn at half alpha over a black frame.
  Gs_BeginFrame();
  Gs_AddAntiFlickerPass(0, 0, 1, 1, 0x40808080u);
  Gs_RenderFrame();
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 50, 50), 0x606060, 4)) << std::hex << At(ReadBackBuffer(), 50, 50);
  // Depth 0 is the far plane (z 1.0) and 16,777,215 the near one (z 0.0): both pass over a
  // cleared depth buffer; the half-size copy of a grey frame lands on the frame again.
  Gs_BeginFrame();
  Gs_AddLayerCallback(2, FillGrey, nullptr);
  Gs_AddDepthOfFieldBegin();
  Gs_AddDepthOfFieldStep(0, 16777215, 0x808080u);
  Gs_RenderFrame();
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 300, 200), 0xC0C0C0, 4)) << std::hex << At(ReadBackBuffer(), 300, 200);
  EXPECT_EQ(WinDebugLogText().find("Assertion"), std::string::npos);
}

}  // namespace
