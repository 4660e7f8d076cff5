#include "gs/GsPrim.h"

#include "gs/GsLayer.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

namespace {

GsTileRecord Tile(int x, int y, int w, int h, uint32_t rgba) {
  GsTileRecord t{};
  t.colour = rgba;
  t.x = static_cast<int16_t>(x * 16);
  t.y = static_cast<int16_t>(y * 16);
  t.z = 0x7FFFFF;  // nearest
  t.width = static_cast<int16_t>(w);
  t.height = static_cast<int16_t>(h);
  return t;
}

TEST_F(GsDeviceTest, TileCoversItsMappedRectangle) {
  Gs_BeginFrame();
  const GsTileRecord tile = Tile(256, 112, 16, 8, 0x80808080u);  // white once doubled
  // Alpha mode 1 blends by the (opaque) alpha; mode 0 would keep the blend of whatever drew before.
  const GsPrimParams params{1, 0, 1, nullptr};
  Gs_DrawTile(&tile, &params, 0x44);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // x 320 to 340 and y 240 to 257.1 on 640 x 480.
  EXPECT_TRUE(Near(At(pixels, 320, 240), 0xFFFFFF, 3));
  EXPECT_TRUE(Near(At(pixels, 339, 257), 0xFFFFFF, 3));
  EXPECT_EQ(At(pixels, 319, 245), 0u);
  EXPECT_EQ(At(pixels, 340, 245), 0u);
  EXPECT_EQ(At(pixels, 330, 239), 0u);
  EXPECT_EQ(At(pixels, 330, 258), 0u);
  EXPECT_EQ(WinDebugLogText(), "");
}

TEST_F(GsDeviceTest, UnsortedTwoDimensionalPrimitivesDrawNewestFirst) {
  Gs_BeginFrame();
  const GsPrimParams params{4, 0, 1, nullptr};  // no depth test, no depth write
  const GsTileRecord red = Tile(0, 0, 64, 64, 0x80000080u);
  const GsTileRecord green = Tile(0, 0, 64, 64, 0x80008000u);
  Gs_DrawTile(&red, &params, 0x44);
  Gs_DrawTile(&green, &params, 0x44);
  const GsPrimParams nowhere{6, 0, 0, nullptr};
  const GsTileRecord blue = Tile(0, 0, 64, 64, 0x80800000u);
  Gs_DrawTile(&blue, &nowhere, 0x44);  // OT type 6: nothing
  Gs_RenderFrame();
  // Green was added last, so drawn first; red then covers it.
  EXPECT_TRUE(Near(At(ReadBackBuffer(), 10, 10), 0xFF0000, 3)) << std::hex << At(ReadBackBuffer(), 10, 10);
}

void White(uint32_t* destination, const void*, const GsTexture* entry) {
  for (uint32_t i = 0; i < entry->width * entry->height; ++i) destination[i] = 0xFF808080u;
}

TEST_F(GsDeviceTest, GlyphQuadWithKeyZeroKeepsTheTextureBoundBefore) {
  const GsTextureDesc desc{1, 4, 4};
  ASSERT_EQ(Gs_LoadTexture(3001, White, nullptr, &desc), 1);
  Gs_BeginFrame();
  // Layer 23 draws newest first: the textured quad (top-left quarter), then the key-0 quad.
  Gs_DrawGlyphQuad(0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 1, 1, 0, 0xFF808080u);
  Gs_DrawGlyphQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0, 0, 1, 1, 3001, 0xFF808080u);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Near(At(pixels, 100, 100), 0x808080, 3)) << std::hex << At(pixels, 100, 100);
  EXPECT_TRUE(Near(At(pixels, 500, 400), 0x808080, 3)) << std::hex << At(pixels, 500, 400);
  EXPECT_EQ(At(pixels, 500, 100), 0u);
  Gs_UnloadTexture(3001);
}

TEST_F(GsDeviceTest, ParticleTrianglesAllDraw) {
  Gs_BeginFrame();
  // Three triangles in clip space (no view is current: identity matrices), left to right.
  static const float positions[3 * 3 * 3] = {
      -0.9f, -0.2f, 0.5f, -0.7f, -0.2f, 0.5f, -0.9f, 0.2f, 0.5f,
      -0.1f, -0.2f, 0.5f, 0.1f, -0.2f, 0.5f, -0.1f, 0.2f, 0.5f,
      0.7f, -0.2f, 0.5f, 0.9f, -0.2f, 0.5f, 0.7f, 0.2f, 0.5f,
  };
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GsParticleDesc desc{};
  desc.blend = '*';
  desc.primitive = 0;
  desc.matrix = identity;
  desc.primitiveCount = 3;
  desc.verticesPerPrimitive = 3;
  for (int i = 0; i < 4; ++i) desc.colours[i] = 0xFFFFFFFFu;  // halved to 0x7F, doubled by the stage
  Gs_SetParticleVertices(positions);
  Gs_DrawParticles(&desc);
  Gs_DrawParticles(&desc);  // the slot was taken: nothing more
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // Left edge of each triangle, a little above the bottom (y up in clip space).
  for (int x : {48 + 4, 288 + 4, 544 + 4}) {
    EXPECT_TRUE(Near(At(pixels, x, 280), 0xFEFEFE, 3)) << x << " " << std::hex << At(pixels, x, 280);
  }
  EXPECT_EQ(At(pixels, 200, 280), 0u);
}

}  // namespace
