/*
 * Checks result and assertion reporting, then pixel shaders from assembling their text to the
 * pixels they leave in the back buffer. Failures show up as text in one shared debug log, so tests
 * that compare the whole log clear it first, while others only search it for a phrase. Drawing
 * tests queue a callback between Gs_BeginFrame and Gs_RenderFrame, and the shader is bound inside
 * that callback.
 */
#include "gs/GsShader.h"

#include "gs/GsLayer.h"
#include "gs/GsReport.h"
#include "gs/GsState.h"
#include "gs/GsTexture.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

namespace {

TEST(GsReport, ResultsAndAssertionsGoToTheLog) {
  WinDebugLogClear();
  Gs_CheckResult(0, "quiet");
  // Positive results count as success too, so 1 stays as silent as 0.
  Gs_CheckResult(1, "quiet");
  Gs_Assert(1, "quiet");
  Gs_Assert(0x101, "quiet");
  EXPECT_EQ(WinDebugLogText(), "");
  Gs_CheckResult(host::GFX_DEVICE_LOST, "Label");
  EXPECT_EQ(WinDebugLogText(), "Label\r\nD3DERR_DEVICELOST");
  WinDebugLogClear();
  // Only the low byte of the condition decides: 0x100 is non-zero but its low byte is 0, so it
  // fails, while 0x101 above passes.
  Gs_Assert(0x100, "Message");
  EXPECT_EQ(WinDebugLogText(), "Assertion Failed:\r\nMessage");
  struct Case {
    int32_t result;
    const char* text;
  };
  const Case cases[] = {
      {host::GFX_FAIL, "E_FAIL"},
      {host::GFX_INVALID_ARGUMENT, "E_INVALIDARG"},
      {host::GFX_OUT_OF_MEMORY, "E_OUTOFMEMORY"},
      {host::GFX_DEVICE_NOT_RESET, "D3DERR_DEVICENOTRESET"},
      {host::GFX_INVALID_CALL, "D3DERR_INVALIDCALL"},
      {host::GFX_NOT_AVAILABLE, "D3DERR_NOTAVAILABLE"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Gs_ResultText(c.result), c.text);
}

TEST_F(GsDeviceTest, TheFourShadersAssembleWithTheDevice) {
  EXPECT_EQ(WinDebugLogText().find("Shader assembling failed."), std::string::npos);
  GsPixelShader shader;
  shader.device = Gs_GetDevice();
  shader.SetSource(GS_SHADER_EDGE_DETECT);
  EXPECT_EQ(shader.Assemble("_edge_detect"), 0);
  EXPECT_STREQ(shader.name, "_edge_detect");
  EXPECT_NE(shader.shader, nullptr);
  shader.Release();
  EXPECT_EQ(shader.source, nullptr);
  // Release dropped the source along with the shader, so a further Assemble needs SetSource again.
  EXPECT_EQ(shader.Assemble("none"), host::GFX_FAIL);  // no text
}

TEST_F(GsDeviceTest, UntranslatableTextFailsLikeAFailedAssembly) {
  WinDebugLogClear();
  GsPixelShader shader;
  shader.device = Gs_GetDevice();
  shader.SetSource("ps_1_1\r\ntex t0\r\nlrp r0, v0, t0, v1\r\n");
  // The caller gets the general GFX_FAIL, while the log names the more specific
  // D3DERR_INVALIDCALL. A failed Assemble also leaves the shader null and the name empty.
  EXPECT_EQ(shader.Assemble("_bad"), host::GFX_FAIL);
  EXPECT_EQ(shader.shader, nullptr);
  EXPECT_STREQ(shader.name, "");
  EXPECT_EQ(WinDebugLogText(), "Shader assembling failed.\r\nD3DERR_INVALIDCALL");
}

TEST_F(GsDeviceTest, CreatingTheDeviceAgainReplacesTheShaders) {
  GsDeviceConfig config{0, 640, 480, 1, window};
  ASSERT_EQ(Gs_CreateDevice(&config), 0);
  Gs_BeginFrame();
  // Binding a shader in a frame after the second Gs_CreateDevice exercises the replacements, not
  // just their assembly.
  Gs_AddLayerCallback(10, [](void*) { Gs_SetNegaShader(); }, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(WinDebugLogText().find("Shader assembling failed."), std::string::npos);
}

// A 2 x 1 texture drawn with the negative shader through the frame: black becomes white and
// a light grey becomes a dark grey.
void Picture(uint32_t* destination, const void*, const GsTexture*) {
  destination[0] = 0xFF000000u;
  destination[1] = 0xFFC08040u;
}

void NegaCallback(void*) {
  // A failed ASSERT returns from this callback only; the test body carries on to its pixel checks.
  ASSERT_TRUE(Gs_BindTexture(2001));
  Gs_SetScreenPassStates(1);
  Gs_SetNegaShader();
  GsScreenRect r{0, 640, 0, 480, 0, 0x80808080u, 0, 0, 1, 0, 1};
  Gs_DrawStaticVertexRect(&r);
  // Unbinds the shader so that later draws, such as the copy to the back buffer, are not inverted
  // as well.
  Gs_SetPixelShaderOff();
}

TEST_F(GsDeviceTest, NegativeShaderInvertsATexture) {
  const GsTextureDesc desc{1, 2, 1};
  ASSERT_EQ(Gs_LoadTexture(2001, Picture, nullptr, &desc), 1);
  Gs_BeginFrame();
  Gs_AddLayerCallback(10, NegaCallback, nullptr);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // Read at the texel centres (a quarter and three quarters across).
  EXPECT_TRUE(Near(At(pixels, 160, 100), 0xFFFFFF, 3)) << std::hex << At(pixels, 160, 100);
  // Each channel becomes 0xFF minus itself: C0, 80, 40 turn into 3F, 7F, BF.
  EXPECT_TRUE(Near(At(pixels, 480, 100), 0x3F7FBF, 4)) << std::hex << At(pixels, 480, 100);
  Gs_UnloadTexture(2001);
}

}  // namespace
