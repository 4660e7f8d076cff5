#include "host/GraphicsDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

class GraphicsDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = host::CreateMainWindow("Test", 64, 32, NoProc);
    ASSERT_NE(window, nullptr);
    system = host::GfxCreateSystem();
    ASSERT_NE(system, nullptr);
    host::GfxPresentParameters p{};
    p.backBufferWidth = 64;
    p.backBufferHeight = 32;
    p.backBufferFormat = host::GFX_FORMAT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = host::GFX_SWAP_DISCARD;
    p.deviceWindow = window;
    p.windowed = 1;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = host::GFX_FORMAT_D24X8;
    p.presentationInterval = host::GFX_PRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(system->CreateDevice(window, &p, &device), host::GFX_OK);
    device->SetRenderState(host::GFX_RS_LIGHTING, 0);
    device->SetRenderState(host::GFX_RS_CULL_MODE, host::GFX_CULL_NONE);
  }
  void TearDown() override {
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (system != nullptr) system->Release();
    host::DestroyMainWindow(window);
  }
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> pixels(64 * 32);
    host::GfxSurface* target = nullptr;
    device->GetRenderTarget(0, &target);
    EXPECT_EQ(device->ReadPixels(target, 0, 0, 64, 32, pixels.data()), host::GFX_OK);
    target->Release();
    return pixels;
  }
  // A rectangle of screen vertices as a two-triangle strip.
  void DrawRect(float l, float t, float r, float b, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1) {
    ScreenVertex v[4] = {{l, t, 0, 1, colour, 0, u0, v0}, {r, t, 0, 1, colour, 0, u1, v0},
                         {l, b, 0, 1, colour, 0, u0, v1}, {r, b, 0, 1, colour, 0, u1, v1}};
    ASSERT_EQ(device->SetVertexFormat(0x1C4), host::GFX_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(host::GFX_TRIANGLE_STRIP, 2, v, sizeof(ScreenVertex)), host::GFX_OK);
  }
  host::WindowHandle window = nullptr;
  host::GfxSystem* system = nullptr;
  host::GfxDevice* device = nullptr;
};

TEST_F(GraphicsDeviceTest, ClearsAndPresents) {
  ASSERT_EQ(device->Clear(host::GFX_CLEAR_TARGET | host::GFX_CLEAR_DEPTH, 0xFF336699, 1.0f, 0), host::GFX_OK);
  std::vector<uint32_t> pixels = Read();
  EXPECT_EQ(pixels[0], 0xFF336699u);
  EXPECT_EQ(pixels[64 * 32 - 1], 0xFF336699u);
  EXPECT_EQ(device->Present(), host::GFX_OK);
}

TEST_F(GraphicsDeviceTest, ScreenVerticesCoverPixelsWhoseCentresLieInside) {
  device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG2);
  device->SetTextureStageState(0, host::GFX_TSS_ALPHA_OP, host::GFX_TOP_SELECT_ARG2);
  device->BeginScene();
  // Pixel centres sit on whole coordinates: 10..20 covers columns 10 to 19, 4..8.5 rows 4 to 8.
  DrawRect(10.0f, 4.0f, 20.0f, 8.5f, 0xFFFFFFFF);
  device->EndScene();
  std::vector<uint32_t> pixels = Read();
  EXPECT_EQ(pixels[4 * 64 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[8 * 64 + 19], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[4 * 64 + 9], 0xFF000000u);
  EXPECT_EQ(pixels[4 * 64 + 20], 0xFF000000u);
  EXPECT_EQ(pixels[3 * 64 + 10], 0xFF000000u);
  EXPECT_EQ(pixels[9 * 64 + 10], 0xFF000000u);
}

TEST_F(GraphicsDeviceTest, DrawsOutsideTheSceneAreRefused) {
  ScreenVertex v[3] = {};
  device->SetVertexFormat(0x1C4);
  EXPECT_EQ(device->DrawPrimitiveUP(host::GFX_TRIANGLE_LIST, 1, v, sizeof(ScreenVertex)), host::GFX_INVALID_CALL);
}

TEST_F(GraphicsDeviceTest, HalfTexelOffsetCopiesATextureExactly) {
  host::GfxTexture* staging = nullptr;
  host::GfxTexture* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_SYSTEM_MEMORY, &staging),
            host::GFX_OK);
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_DEFAULT, &texture), host::GFX_OK);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(staging->LockRect(0, &bits, &pitch), host::GFX_OK);
  const uint32_t texels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                              0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  std::memcpy(bits, texels, sizeof(texels));
  staging->UnlockRect(0);
  ASSERT_EQ(device->UpdateTexture(staging, texture), host::GFX_OK);
  staging->Release();
  device->SetTexture(0, texture);
  device->SetSamplerState(0, host::GFX_SAMP_MIN_FILTER, host::GFX_FILTER_LINEAR);
  device->SetSamplerState(0, host::GFX_SAMP_MAG_FILTER, host::GFX_FILTER_LINEAR);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG1);
  device->BeginScene();
  const float du = 0.5f / 4;
  const float dv = 0.5f / 2;
  DrawRect(0, 0, 4, 2, 0xFFFFFFFF, du, dv, 1 + du, 1 + dv);
  device->EndScene();
  std::vector<uint32_t> pixels = Read();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pixels[i], texels[i]) << i;
    EXPECT_EQ(pixels[64 + i], texels[4 + i]) << i;
  }
  device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(GraphicsDeviceTest, ModulateTwiceDoublesHalfIntensity) {
  device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_ADD);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_ARG1, host::GFX_TA_DIFFUSE);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_ARG2, host::GFX_TA_DIFFUSE);
  device->BeginScene();
  DrawRect(0, 0, 64, 32, 0x80402010);
  device->EndScene();
  std::vector<uint32_t> pixels = Read();
  EXPECT_EQ(pixels[100] & 0xFFFFFF, 0x804020u);
}

TEST_F(GraphicsDeviceTest, PixelShaderTextIsTranslatedOrRefused) {
  const char good[] = "ps_1_1\r\ndef c0, 1.0, 1.0, 1.0, 0.0\r\nmov r0, v0\r\nadd r0.rgb, c0, -r0\r\n";
  host::GfxShaderCode* code = nullptr;
  host::GfxShaderCode* messages = nullptr;
  ASSERT_EQ(host::GfxAssemblePixelShader(good, sizeof(good) - 1, &code, &messages), host::GFX_OK);
  host::GfxPixelShader* shader = nullptr;
  ASSERT_EQ(device->CreatePixelShader(code, &shader), host::GFX_OK);
  code->Release();
  device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetPixelShader(shader);
  device->BeginScene();
  DrawRect(0, 0, 64, 32, 0xFF204080);
  device->EndScene();
  device->SetPixelShader(nullptr);
  shader->Release();
  std::vector<uint32_t> pixels = Read();
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xDFBF7Fu);

  const char bad[] = "ps_1_1\r\nlrp r0, v0, v1, t0\r\n";
  EXPECT_LT(host::GfxAssemblePixelShader(bad, sizeof(bad) - 1, &code, &messages), 0);
  ASSERT_NE(messages, nullptr);
  EXPECT_NE(std::strstr(messages->Text(), "lrp"), nullptr);
  messages->Release();
}

TEST_F(GraphicsDeviceTest, PicturesLoadIntoATargetThatWasNeverDrawnTo) {
  host::GfxTexture* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 1, host::GFX_USAGE_RENDER_TARGET, host::GFX_FORMAT_A8R8G8B8,
                                  host::GFX_POOL_DEFAULT, &texture),
            host::GFX_OK);
  host::GfxSurface* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), host::GFX_OK);
  const uint32_t picture[8] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF,
                               0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  ASSERT_EQ(device->LoadSurfaceFromMemory(surface, picture, 4, 2), host::GFX_OK);
  uint32_t back[8] = {};
  ASSERT_EQ(device->ReadPixels(surface, 0, 0, 4, 2, back), host::GFX_OK);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(back[i], picture[i]) << i;
  }
  surface->Release();
  texture->Release();
}

TEST_F(GraphicsDeviceTest, LostDeviceWaitsForTheScreenThenForAReset) {
  EXPECT_EQ(device->TestCooperativeLevel(), host::GFX_OK);
  device->MarkLost();
  EXPECT_EQ(device->TestCooperativeLevel(), host::GFX_DEVICE_LOST);
  host::GfxPresentParameters p{};
  p.backBufferWidth = 32;
  p.backBufferHeight = 16;
  p.backBufferFormat = host::GFX_FORMAT_X8R8G8B8;
  p.deviceWindow = window;
  p.windowed = 1;
  EXPECT_EQ(device->Reset(&p), host::GFX_DEVICE_LOST);
  device->MarkScreenRegained();
  EXPECT_EQ(device->TestCooperativeLevel(), host::GFX_DEVICE_NOT_RESET);
  EXPECT_EQ(device->Present(), host::GFX_DEVICE_LOST);
  EXPECT_EQ(device->Reset(&p), host::GFX_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), host::GFX_OK);
  host::GfxSurface* back = nullptr;
  device->GetBackBuffer(&back);
  EXPECT_EQ(back->Width(), 32u);
  back->Release();
}

}  // namespace
