// The game's particles and trails on the real Gs_ layer: a burst of textured sprites spreading from
// the centre, and a ribbon swept by an edge whose matrix climbs the screen; the back buffer is read
// back and compared with small reference pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/effect/CAfterImage.h"
#include "game/core/CAppli.h"
#include "game/effect/CPtcl.h"
#include "gs/GsDevice.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTextureMgr.h"
#include "tests/support/EffectDeviceTest.h"
#include "formats/GameParticleWriter.h"
#include "tests/support/ReferencePicture.h"

namespace {

constexpr int WIDTH = 640;

class CEffectWorksPixelTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    Gs_RenderFrame();
  }
};

TEST_F(CEffectWorksPixelTest, ASpriteBurstSpreadsFromTheCentre) {
  // An orange 16 x 16 picture.
  std::vector<uint8_t> picture = rigs::SolidPicture(16, 16, 0x800080FFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 2, 0, 0));
  // Twelve sprites from a box 20 wide toward one three times as wide: each flies twice its start
  // offset a frame.
  const formats::GameParticleBoxes boxes{{320, 320, 16}, {960, 960, 48}, {0, 0, 0}, {0, 0, 0}};
  const std::vector<uint8_t> file = formats::GameParticle(formats::kSprt00)
                                        .Facing(1)
                                        .Flags('D' << 8 | 1)
                                        .Boxes(boxes)
                                        .Sprites(2, -1, 128, 128)
                                        .Write();
  ASSERT_TRUE(gPtclMgr.Entry(const_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), 1));
  FMATRIX matrix;
  Vu0UnitMatrix(&matrix);
  ASSERT_NE(CParticle::Create(&matrix, nullptr, 1, nullptr), nullptr);
  Frame();
  const std::vector<uint32_t> early = Frame();
  for (int i = 0; i < 4; ++i) Frame();
  const std::vector<uint32_t> late = Frame();
  EXPECT_TRUE(Reference("ptcl-sprite-burst-early", early));
  EXPECT_TRUE(Reference("ptcl-sprite-burst-late", late));
}

TEST_F(CEffectWorksPixelTest, ARibbonFollowsAMatrixUpTheScreen) {
  // Record 5: an edge from (-15, 0, 0) to (30, 0, 0), a sample every frame, alpha up to 64.
  FMATRIX matrix;
  Vu0UnitMatrix(&matrix);
  matrix.m[3][1] = -80.0f;
  CAfterImage* trail = CAfterImage::Create(5, &matrix);
  ASSERT_NE(trail, nullptr);
  Frame();
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 12; ++i) {
    matrix.m[3][1] += 10.0f;
    trail->Restart();
    pixels = Frame();
  }
  EXPECT_EQ(trail->GetAlpha(), 64);
  EXPECT_TRUE(Reference("afterimage-ribbon", pixels));
  // Each triangle is drawn once: across the ribbon every row is one shade (a triangle drawn twice
  // would stand out at double the brightness), and the shades fade from the head to the tail.
  const std::vector<uint32_t> grid = test::Sample(pixels, WIDTH, 160, 120, 320, 240, 8);
  int rows = 0;
  uint32_t previous = 0x100;
  for (int y = 0; y < 30; ++y) {
    uint32_t low = 0xFF;
    uint32_t high = 0;
    for (int x = 0; x < 40; ++x) {
      const uint32_t red = grid[static_cast<size_t>(y * 40 + x)] & 0xFF;
      if (red == 0) continue;
      low = std::min(low, red);
      high = std::max(high, red);
    }
    if (high == 0) continue;
    ++rows;
    EXPECT_LE(high - low, 2u) << "row " << y;
    EXPECT_LT(high, previous) << "row " << y;
    previous = high;
  }
  EXPECT_GE(rows, 20);
}

}  // namespace
