/*
 * Exercises the graphics device on a real 64 by 32 window and judges it mainly by the pixels read
 * back from the render target. The fixture creates window, system and device in that order and
 * takes them down in reverse. TearDown expects the device's last reference to go there, so tests
 * release the objects they obtain. Drawing tests set stage states, draw screen-space rectangles
 * between BeginScene and EndScene and compare what Read returns; the others look at result codes
 * or at counts of driver calls.
 */
#include "host/GraphicsDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/CommaDecimalLocale.h"

namespace {

intptr_t NoProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// The memory layout that goes with vertex format 0x1C4, which is set before the draws: 32 bytes,
// so a rectangle of four vertices takes 128. Members cannot be moved or added without changing the
// format too. Positions are already in pixels.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

// A default-pool texture filled through a system-memory one, as the layer above loads pictures.
host::GfxTexture* UploadedTexture(host::GfxDevice* device, uint32_t width, uint32_t height, const uint32_t* texels) {
  host::GfxTexture* staging = nullptr;
  host::GfxTexture* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(width, height, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_SYSTEM_MEMORY,
                                  &staging),
            host::GFX_OK);
  EXPECT_EQ(device->CreateTexture(width, height, 1, 0, host::GFX_FORMAT_A8R8G8B8, host::GFX_POOL_DEFAULT, &texture),
            host::GFX_OK);
  void* bits = nullptr;
  int32_t pitch = 0;
  EXPECT_EQ(staging->LockRect(0, &bits, &pitch), host::GFX_OK);
  std::memcpy(bits, texels, size_t{width} * height * 4);
  staging->UnlockRect(0);
  EXPECT_EQ(device->UpdateTexture(staging, texture), host::GFX_OK);
  // The staging texture has done its work once UpdateTexture has copied it. The returned texture
  // belongs to the caller, who must release it.
  staging->Release();
  return texture;
}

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
    // Presenting at once keeps the tests from waiting for the display's refresh.
    p.presentationInterval = host::GFX_PRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(system->CreateDevice(window, &p, &device), host::GFX_OK);
    // Vertices carry their final colours, and the winding of a rectangle should not matter.
    // StatesSetAgainReachNoDriverCall sets these same two values again and relies on them being in
    // force already.
    device->SetRenderState(host::GFX_RS_LIGHTING, 0);
    device->SetRenderState(host::GFX_RS_CULL_MODE, host::GFX_CULL_NONE);
  }
  // Runs after a failed SetUp too, hence the null checks.
  void TearDown() override {
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (system != nullptr) system->Release();
    host::DestroyMainWindow(window);
  }
  // Returns the target row by row, so pixel (x, y) is at y * 64 + x, as 0xAARRGGBB.
  // GetRenderTarget hands out a reference that has to be given back.
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> pixels(64 * 32);
    host::GfxSurface* target = nullptr;
    device->GetRenderTarget(0, &target);
    EXPECT_EQ(device->ReadPixels(target, 0, 0, 64, 32, pixels.data()), host::GFX_OK);
    target->Release();
    return pixels;
  }
  // The first pixel of a rectangle of the colour drawn through a pixel shader of the text on a
  // black target (0 when the text is refused).
  uint32_t DrawWithPixelShader(const char* text, uint32_t colour) {
    host::GfxShaderCode* code = nullptr;
    host::GfxShaderCode* messages = nullptr;
    const host::GfxResult assembled =
        host::GfxAssemblePixelShader(text, static_cast<uint32_t>(std::strlen(text)), &code, &messages);
    // The messages are printed as part of a failure, so they are released only after this check.
    EXPECT_EQ(assembled, host::GFX_OK) << (messages != nullptr ? messages->Text() : "");
    if (messages != nullptr) messages->Release();
    // An ASSERT macro returns without a value and cannot be used in a function that returns one;
    // this check stops the helper by hand instead.
    if (code == nullptr) return 0;
    host::GfxPixelShader* shader = nullptr;
    EXPECT_EQ(device->CreatePixelShader(code, &shader), host::GFX_OK);
    code->Release();
    device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetPixelShader(shader);
    device->BeginScene();
    DrawRect(0, 0, 64, 32, colour);
    device->EndScene();
    // Unbound before the release, and so that later draws go back to the texture stages.
    device->SetPixelShader(nullptr);
    if (shader != nullptr) shader->Release();
    return Read()[0];
  }
  // A rectangle of screen vertices as a two-triangle strip.
  void DrawRect(float l, float t, float r, float b, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1) {
    // Strip order: top left, top right, bottom left, bottom right; the two triangles share the
    // middle pair. A failed ASSERT below leaves only DrawRect, and the calling test runs on.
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
  // Argument 2 keeps its default, the current colour, which in the first stage is the vertex's
  // diffuse one. The rectangle therefore comes out in its own colour without a texture.
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG2);
  device->SetTextureStageState(0, host::GFX_TSS_ALPHA_OP, host::GFX_TOP_SELECT_ARG2);
  device->BeginScene();
  // Pixel centres sit on whole coordinates: 10..20 covers columns 10 to 19, 4..8.5 rows 4 to 8.
  DrawRect(10.0f, 4.0f, 20.0f, 8.5f, 0xFFFFFFFF);
  device->EndScene();
  std::vector<uint32_t> pixels = Read();
  // Each edge is probed just inside and just outside. The bottom edge at 8.5 lies past the centre
  // of row 8 but short of row 9, and the right edge at exactly 20 leaves column 20 out.
  EXPECT_EQ(pixels[4 * 64 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[8 * 64 + 19], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[4 * 64 + 9], 0xFF000000u);
  EXPECT_EQ(pixels[4 * 64 + 20], 0xFF000000u);
  EXPECT_EQ(pixels[3 * 64 + 10], 0xFF000000u);
  EXPECT_EQ(pixels[9 * 64 + 10], 0xFF000000u);
}

TEST_F(GraphicsDeviceTest, DrawsOutsideTheSceneAreRefused) {
  ScreenVertex v[3] = {};
  // The format is set as for a valid draw, which leaves the missing BeginScene as the reason for
  // the refusal.
  device->SetVertexFormat(0x1C4);
  EXPECT_EQ(device->DrawPrimitiveUP(host::GFX_TRIANGLE_LIST, 1, v, sizeof(ScreenVertex)), host::GFX_INVALID_CALL);
}

TEST_F(GraphicsDeviceTest, HalfTexelOffsetCopiesATextureExactly) {
  const uint32_t texels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                              0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  host::GfxTexture* texture = UploadedTexture(device, 4, 2, texels);
  device->SetTexture(0, texture);
  device->SetSamplerState(0, host::GFX_SAMP_MIN_FILTER, host::GFX_FILTER_LINEAR);
  device->SetSamplerState(0, host::GFX_SAMP_MAG_FILTER, host::GFX_FILTER_LINEAR);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG1);
  device->BeginScene();
  // Pixel centres sit on whole coordinates, so without an offset pixel 0 would sample u = 0, the
  // edge of a texel, where the linear filter blends neighbours. Half a texel, 0.5 / 4 = 0.125
  // across and 0.5 / 2 = 0.25 down, makes pixel x sample (x + 0.5) / 4, the centre of texel x,
  // which the filter returns unchanged.
  const float du = 0.5f / 4;
  const float dv = 0.5f / 2;
  DrawRect(0, 0, 4, 2, 0xFFFFFFFF, du, dv, 1 + du, 1 + dv);
  device->EndScene();
  std::vector<uint32_t> pixels = Read();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pixels[i], texels[i]) << i;
    EXPECT_EQ(pixels[64 + i], texels[4 + i]) << i;
  }
  // Unbound first, so that the test's own reference is the last one and Release returns 0.
  device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(GraphicsDeviceTest, ModulateTwiceDoublesHalfIntensity) {
  device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Adds the vertex colour to itself: 0x40, 0x20 and 0x10 become 0x80, 0x40 and 0x20. None of them
  // passes 0xFF, so clamping plays no part, and the comparison masks the alpha off.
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
  // Computes one minus the vertex colour: 0x20, 0x40 and 0x80 become 0xDF, 0xBF and 0x7F.
  const char good[] = "ps_1_1\r\ndef c0, 1.0, 1.0, 1.0, 0.0\r\nmov r0, v0\r\nadd r0.rgb, c0, -r0\r\n";
  EXPECT_EQ(DrawWithPixelShader(good, 0xFF204080) & 0xFFFFFF, 0xDFBF7Fu);

  host::GfxShaderCode* code = nullptr;
  host::GfxShaderCode* messages = nullptr;
  const char bad[] = "ps_1_1\r\nlrp r0, v0, v1, t0\r\n";
  // The length leaves out the terminating zero, as strlen does in DrawWithPixelShader. A refusal
  // is a negative result, with a message that names the instruction at fault.
  EXPECT_LT(host::GfxAssemblePixelShader(bad, sizeof(bad) - 1, &code, &messages), 0);
  ASSERT_NE(messages, nullptr);
  EXPECT_NE(std::strstr(messages->Text(), "lrp"), nullptr);
  messages->Release();
}

// Shader constants are written the C way ("0.2") whatever the user's locale says.
TEST_F(GraphicsDeviceTest, PixelShaderConstantsReadTheSameUnderAnyLocale) {
  // Must live until the shader has been assembled, since the locale in force during that step is
  // what the test is about. Where no such locale can be made the test would prove nothing, so it
  // skips.
  test::CommaDecimalLocale comma;
  if (!comma.Active()) {
    GTEST_SKIP() << "no locale compiler to make a comma-decimal locale with";
  }
  // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
  const char text[] = "ps_1_1\ndef c0, 0.2, 4e-1, +0.6, 1\nmov r0, c0\n";
  // In hexadecimal the three are 0x33, 0x66 and 0x99. The shader ignores the black vertex colour,
  // so the result comes from the constants alone, including the forms with an exponent and a plus
  // sign.
  EXPECT_EQ(DrawWithPixelShader(text, 0xFF000000) & 0xFFFFFF, 0x336699u);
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
  // Nothing has cleared or drawn to this surface, so the load has to fill it unaided. The two rows
  // of the picture differ, so reading them back in the same order also rules out a vertical flip.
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
  // MarkLost and MarkScreenRegained stand for events from outside. While the screen is gone even
  // Reset is refused; once it is back the device reports that it needs a reset, and Present goes
  // on failing until Reset succeeds.
  device->MarkLost();
  EXPECT_EQ(device->TestCooperativeLevel(), host::GFX_DEVICE_LOST);
  host::GfxPresentParameters p{};
  // Half the size used in SetUp, so the back buffer's width shows at the end that Reset applied
  // the new parameters.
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

TEST_F(GraphicsDeviceTest, StageChainsDrawAlikePreparedOrNot) {
  // Texture (128, 64, 32), diffuse (64, 128, 192), specular (32, 32, 32); the first stage's
  // current colour is the diffuse one. Expected red, green, blue of the fixed-function stages.
  using namespace host;
  const uint32_t diffuse = 0x804080C0u;
  const uint32_t specular = 0x40202020u;
  const uint32_t texel = 0xFF804020u;
  host::GfxTexture* texture = UploadedTexture(device, 1, 1, &texel);
  device->SetTexture(0, texture);
  struct Case {
    const char* name;
    GfxStageSetup stages[2];
    uint32_t count;
    int rgb[3];
  };
  const uint32_t keep = GFX_TOP_SELECT_ARG1, current = GFX_TA_CURRENT;
  // Expected values treat a byte as a fraction of 255. Modulate 2x on red is 2 x 128 x 64 / 255 =
  // 64; add signed on blue is 32 + 192 - 128 = 96; subtract on green is 64 - 128, which stops at
  // 0.
  const Case cases[] = {
      {"texture", {{GFX_TOP_SELECT_ARG1, GFX_TA_TEXTURE, 0, keep, current, 0}}, 1, {128, 64, 32}},
      {"diffuse", {{GFX_TOP_SELECT_ARG2, 0, GFX_TA_DIFFUSE, keep, current, 0}}, 1, {64, 128, 192}},
      {"modulate 2x", {{GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, keep, current, 0}}, 1, {64, 64, 48}},
      {"modulate 4x", {{GFX_TOP_MODULATE4X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, keep, current, 0}}, 1, {128, 128, 96}},
      {"add signed", {{GFX_TOP_ADD_SIGNED, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, keep, current, 0}}, 1, {64, 64, 96}},
      {"subtract", {{GFX_TOP_SUBTRACT, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, keep, current, 0}}, 1, {64, 0, 0}},
      {"specular plus current", {{GFX_TOP_ADD, GFX_TA_SPECULAR, GFX_TA_CURRENT, keep, current, 0}}, 1, {96, 160, 224}},
      {"an argument without a source reads one", {{GFX_TOP_MODULATE, GFX_TA_TEXTURE, 3, keep, current, 0}}, 1,
       {128, 64, 32}},
      {"two stages",
       {{GFX_TOP_SELECT_ARG1, GFX_TA_DIFFUSE, 0, keep, current, 0},
        {GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_CURRENT, keep, current, 0}},
       2, {64, 64, 48}},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < 2; ++i) {
      const GfxStageSetup& st = c.stages[i];
      // A disabled stage ends the chain, so a one-stage case is not affected by whatever stage 1
      // would do.
      device->SetTextureStageState(i, GFX_TSS_COLOR_OP, i < c.count ? st.colorOp : uint32_t{GFX_TOP_DISABLE});
      device->SetTextureStageState(i, GFX_TSS_COLOR_ARG1, st.colorArg1);
      device->SetTextureStageState(i, GFX_TSS_COLOR_ARG2, st.colorArg2);
      device->SetTextureStageState(i, GFX_TSS_ALPHA_OP, st.alphaOp);
      device->SetTextureStageState(i, GFX_TSS_ALPHA_ARG1, st.alphaArg1);
    }
    // Each stage samples the texture bound to its own index, so the second stage needs the binding
    // as well.
    if (c.count == 2) device->SetTexture(1, texture);
    // The first round draws before PrepareStages has been given the chain and must go through the
    // general program; the second must not. Both are held to the same colours, so preparing a
    // chain may not change the picture.
    for (const bool prepared : {false, true}) {
      if (prepared) {
        ASSERT_EQ(device->PrepareStages(c.stages, c.count), GFX_OK) << c.name;
      }
      // The counter keeps running from draw to draw, so only the difference over this one means
      // anything.
      const uint64_t general = device->GeneralProgramDrawCount();
      device->BeginScene();
      // Built by hand because DrawRect sets the specular colour to 0, and one case adds it in.
      ScreenVertex v[4] = {{0, 0, 0, 1, diffuse, specular, 0, 0}, {64, 0, 0, 1, diffuse, specular, 1, 0},
                           {0, 32, 0, 1, diffuse, specular, 0, 1}, {64, 32, 0, 1, diffuse, specular, 1, 1}};
      ASSERT_EQ(device->SetVertexFormat(0x1C4), GFX_OK);
      ASSERT_EQ(device->DrawPrimitiveUP(GFX_TRIANGLE_STRIP, 2, v, sizeof(ScreenVertex)), GFX_OK);
      device->EndScene();
      EXPECT_EQ(device->GeneralProgramDrawCount() - general, prepared ? 0u : 1u) << c.name;
      const uint32_t pixel = Read()[100];
      const int got[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                          static_cast<int>(pixel & 0xFF)};
      for (int k = 0; k < 3; ++k) {
        // Two steps of tolerance leave room for rounding in the shader arithmetic and in the
        // target.
        EXPECT_NEAR(got[k], c.rgb[k], 2) << c.name << (prepared ? ", prepared" : ", general") << ", channel " << k;
      }
    }
  }
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  texture->Release();
}

TEST_F(GraphicsDeviceTest, StatesSetAgainReachNoDriverCall) {
  device->BeginScene();
  // This first draw brings the driver up to date, so the counted part starts with no state left to
  // send.
  DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
  host::GfxCountDriverCalls(true);
  // The same states again, and a state switched on and back off before the draw.
  device->SetRenderState(host::GFX_RS_CULL_MODE, host::GFX_CULL_NONE);
  device->SetRenderState(host::GFX_RS_LIGHTING, 0);
  // Switched on and off again, the state ends where the last draw left it. Zero state calls are
  // possible only if changes are held back and compared at the draw, not forwarded as they are
  // set.
  device->SetRenderState(host::GFX_RS_ALPHA_BLEND_ENABLE, 1);
  device->SetRenderState(host::GFX_RS_ALPHA_BLEND_ENABLE, 0);
  device->SetTexture(0, nullptr);
  DrawRect(8, 0, 16, 8, 0xFFFFFFFF);
  const host::GfxCallCounts calls = host::GfxDriverCallCounts();
  host::GfxCountDriverCalls(false);
  device->EndScene();
  EXPECT_EQ(calls.byKind[host::GFX_CALL_STATE], 0u);
  EXPECT_EQ(calls.byKind[host::GFX_CALL_DRAW], 1u);
  EXPECT_EQ(calls.byKind[host::GFX_CALL_DATA], 2u) << "one range of the ring mapped and unmapped";
  EXPECT_EQ(calls.byKind[host::GFX_CALL_OBJECT], 0u);
}

TEST_F(GraphicsDeviceTest, CallerVerticesStreamThroughTheRingAndWrapAround) {
  // Every pixel of the target drawn twice, one 128-byte rectangle at a time: 512 KB of
  // vertices, twice the ring, in one scene. The second colour must win everywhere.
  device->Clear(host::GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG2);
  device->BeginScene();
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 64 * 32; ++i) {
      const float x = static_cast<float>(i % 64);
      const float y = static_cast<float>(i / 64);
      // In the second pass pixel i gets its own number as its colour. Vertices overwritten too
      // early when the ring wraps would put a wrong number at a known pixel, and a lost rectangle
      // would leave the white of the first pass.
      DrawRect(x, y, x + 1, y + 1, pass == 0 ? 0xFFFFFFFFu : 0xFF000000u | static_cast<uint32_t>(i));
    }
  }
  device->EndScene();
  const std::vector<uint32_t> pixels = Read();
  // ASSERT stops at the first wrong pixel instead of reporting up to 2048 of them.
  for (int i = 0; i < 64 * 32; ++i) ASSERT_EQ(pixels[i], 0xFF000000u | static_cast<uint32_t>(i)) << i;
}

TEST_F(GraphicsDeviceTest, VertexBufferLocksDropOrKeepTheContents) {
  // Two rectangles of four vertices; the first drawn red, the second green.
  host::GfxVertexBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), host::GFX_USAGE_WRITE_ONLY | host::GFX_USAGE_DYNAMIC,
                                       0x1C4, host::GFX_POOL_DEFAULT, &buffer),
            host::GFX_OK);
  auto rectangle = [](ScreenVertex* v, float left, uint32_t colour) {
    const float xs[4] = {left, left + 16, left, left + 16};
    const float ys[4] = {0, 0, 16, 16};
    for (int i = 0; i < 4; ++i) v[i] = ScreenVertex{xs[i], ys[i], 0, 1, colour, 0, 0, 0};
  };
  void* data = nullptr;
  // A size of 0 locks the whole buffer, so both rectangles can be written in one go.
  ASSERT_EQ(buffer->Lock(0, 0, &data, host::GFX_LOCK_DISCARD), host::GFX_OK);
  rectangle(static_cast<ScreenVertex*>(data), 0, 0xFFFF0000u);
  rectangle(static_cast<ScreenVertex*>(data) + 4, 32, 0xFF00FF00u);
  device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
  device->SetVertexFormat(0x1C4);
  device->SetTextureStageState(0, host::GFX_TSS_COLOR_OP, host::GFX_TOP_SELECT_ARG2);
  device->BeginScene();
  // Scene, stream and format are all set by now, so the open lock is what makes this draw fail.
  EXPECT_EQ(device->DrawPrimitive(host::GFX_TRIANGLE_STRIP, 0, 2), host::GFX_INVALID_CALL) << "still locked";
  ASSERT_EQ(buffer->Unlock(), host::GFX_OK);
  // A lock without discarding, of the first rectangle only: the second keeps its vertices.
  ASSERT_EQ(buffer->Lock(0, 4 * sizeof(ScreenVertex), &data, 0), host::GFX_OK);
  // Blue replaces the red, so a draw that used the old contents would be noticed.
  rectangle(static_cast<ScreenVertex*>(data), 0, 0xFF0000FFu);
  ASSERT_EQ(buffer->Unlock(), host::GFX_OK);
  EXPECT_EQ(device->DrawPrimitive(host::GFX_TRIANGLE_STRIP, 0, 2), host::GFX_OK);
  EXPECT_EQ(device->DrawPrimitive(host::GFX_TRIANGLE_STRIP, 4, 2), host::GFX_OK);
  device->EndScene();
  const std::vector<uint32_t> pixels = Read();
  // Column 8 lies in the rewritten rectangle and must be blue. Column 40 lies in the second, which
  // covers 32 to 47, and must still be the green written under the first lock.
  EXPECT_EQ(pixels[8 * 64 + 8], 0xFF0000FFu);
  EXPECT_EQ(pixels[8 * 64 + 40], 0xFF00FF00u);
  device->SetStreamSource(0, nullptr, 0, 0);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(GraphicsDeviceTest, AlphaTestKeepsThePixelsThatPassTheComparison) {
  // Three columns of alpha 127, 128 and 129 against the reference 128; white where drawn.
  using namespace host;
  const GfxStageSetup diffuse = {GFX_TOP_SELECT_ARG1, GFX_TA_DIFFUSE, 0, GFX_TOP_SELECT_ARG1, GFX_TA_DIFFUSE, 0};
  // The chain prepared here matches the states set below, so the alpha test is checked on draws
  // that have a prepared chain to use.
  ASSERT_EQ(device->PrepareStages(&diffuse, 1), GFX_OK);
  device->SetTextureStageState(0, GFX_TSS_COLOR_OP, GFX_TOP_SELECT_ARG1);
  device->SetTextureStageState(0, GFX_TSS_COLOR_ARG1, GFX_TA_DIFFUSE);
  device->SetTextureStageState(0, GFX_TSS_ALPHA_OP, GFX_TOP_SELECT_ARG1);
  device->SetTextureStageState(0, GFX_TSS_ALPHA_ARG1, GFX_TA_DIFFUSE);
  device->SetRenderState(GFX_RS_ALPHA_TEST_ENABLE, 1);
  device->SetRenderState(GFX_RS_ALPHA_REF, 128);
  struct Case {
    const char* name;
    GfxCompare func;
    bool drawn[3];  // alpha 127, 128, 129
  };
  const Case cases[] = {
      {"never", GFX_CMP_NEVER, {false, false, false}},
      {"less", GFX_CMP_LESS, {true, false, false}},
      {"equal", GFX_CMP_EQUAL, {false, true, false}},
      {"less or equal", GFX_CMP_LESS_EQUAL, {true, true, false}},
      {"greater", GFX_CMP_GREATER, {false, false, true}},
      {"not equal", GFX_CMP_NOT_EQUAL, {true, false, true}},
      {"greater or equal", GFX_CMP_GREATER_EQUAL, {false, true, true}},
      {"always", GFX_CMP_ALWAYS, {true, true, true}},
  };
  for (const Case& c : cases) {
    device->SetRenderState(GFX_RS_ALPHA_FUNC, c.func);
    // Rejected pixels keep what the target held, so each case needs a fresh black one; otherwise
    // white from the case before would pass for drawn.
    device->Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (uint32_t i = 0; i < 3; ++i) {
      // Column i is 8 pixels wide and carries alpha 127 + i in the top byte over white.
      DrawRect(static_cast<float>(i * 8), 0, static_cast<float>(i * 8 + 8), 8, ((127u + i) << 24) | 0xFFFFFFu);
    }
    device->EndScene();
    const std::vector<uint32_t> pixels = Read();
    for (int i = 0; i < 3; ++i) {
      // Samples the middle of each column, at x = 8i + 4 in row 4. The X8R8G8B8 target stores no
      // alpha, so a drawn pixel reads 0xFFFFFFFF whatever alpha it was drawn with.
      EXPECT_EQ(pixels[4 * 64 + i * 8 + 4], c.drawn[i] ? 0xFFFFFFFFu : 0xFF000000u) << c.name << ", alpha " << 127 + i;
    }
  }
}

}  // namespace
