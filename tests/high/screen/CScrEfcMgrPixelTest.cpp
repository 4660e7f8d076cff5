// The screen effects on the real Gs_ layer: a fixture scene drawn, the effects rendered through
// their hooks, the back buffer read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gs/GsLayer.h"
#include "high/screen/CScrEfcMgr.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/ReferencePicture.h"
#include "rigs/ScreenEffectEnv.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// A dark ground, black and white stripes in the middle, a white square top right and a red one
// bottom left (0x80 is full intensity).
void Scene(void*) {
  GsTestFill(0, 0, WIDTH, HEIGHT, 0x80302010u);
  for (int x = 160; x < 480; x += 32) {
    GsTestFill(static_cast<float>(x), 120, static_cast<float>(x + 16), 360, 0x80808080u);
    GsTestFill(static_cast<float>(x + 16), 120, static_cast<float>(x + 32), 360, 0x80000000u);
  }
  GsTestFill(540, 40, 600, 100, 0x80808080u);
  GsTestFill(40, 380, 100, 440, 0x80800000u);
}

void Halves(void*) {
  GsTestFill(0, 0, 320, HEIGHT, 0x80000000u);
  GsTestFill(320, 0, WIDTH, HEIGHT, 0x80808080u);
}

class ScrEfcPixelTest : public GsDeviceTest {
 protected:
  // One frame: the scene, the manager's frame (its hooks queue the Gs_ passes), the Gs_ frame.
  std::vector<uint32_t> Frame(GsLayerFunction scene = Scene) {
    Gs_BeginFrame();
    Gs_AddLayerCallback(2, scene, nullptr);
    env.Frame();
    Gs_RenderFrame();
    return ReadBackBuffer();
  }

  std::vector<uint32_t> Frames(int count, GsLayerFunction scene = Scene) {
    std::vector<uint32_t> last;
    for (int i = 0; i < count; ++i) last = Frame(scene);
    return last;
  }

  static int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) ? 1 : 0;
    return count;
  }

  // The whole frame at every 16th pixel (40 x 30), or a window of it at every `step`th.
  ::testing::AssertionResult Reference(const char* name, const std::vector<uint32_t>& pixels, int x = 0, int y = 0,
                                       int width = WIDTH, int height = HEIGHT, int step = 16) {
    return test::MatchesReference(name, test::Sample(pixels, WIDTH, x, y, width, height, step), width / step,
                                  height / step, 4);
  }

  rigs::ScreenEffectEnv env;
};

TEST_F(ScrEfcPixelTest, ColourCorrectionLaysItsCurveColourOverTheFrame) {
  const std::vector<uint32_t> plain = Frame();
  ASSERT_TRUE(Near(At(plain, 168, 200), 0xFFFFFF, 1));
  gScrEfcMgr.Create(SCREFC_COLOR_CORRECTION);
  // On the build frames the renderer queues the overlay as well as the frame's own hook.
  const std::vector<uint32_t> built = Frame();
  const std::vector<uint32_t> cached = Frames(2);
  // The curve colour at 31: 29 per channel at alpha 64, doubled: 58 at half strength. A white
  // stripe: 58 x 0.5 + 255 x 0.5 = 156 once, 58 x 0.5 + 156 x 0.5 = 107 twice.
  EXPECT_TRUE(Near(At(cached, 168, 200), 0x9C9C9C, 3)) << std::hex << At(cached, 168, 200);
  EXPECT_TRUE(Near(At(built, 168, 200), 0x6B6B6B, 3)) << std::hex << At(built, 168, 200);
  EXPECT_TRUE(Reference("screen-effect-colour-correction", cached));
}

TEST_F(ScrEfcPixelTest, BloomGlareSpreadsTheBrightParts) {
  const std::vector<uint32_t> plain = Frame();
  gScrEfcMgr.Create(SCREFC_BLOOM_GLARE);
  const std::vector<uint32_t> bloomed = Frames(3);
  // Around the white square the ground grows brighter.
  EXPECT_GT(Channel(At(bloomed, 536, 70), 16), Channel(At(plain, 536, 70), 16) + 32);
  EXPECT_TRUE(Reference("screen-effect-bloom-glare", bloomed, 520, 20, 100, 100, 2));
}

TEST_F(ScrEfcPixelTest, DepthOfFieldBlursOnTheFramesItsPacketIsBuilt) {
  const std::vector<uint32_t> plain = Frame();
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_DEPTH_FIELD);
  const std::vector<uint32_t> built = Frame();
  EXPECT_GT(Differing(built, plain), 1000);
  EXPECT_TRUE(Reference("screen-effect-depth-of-field", built, 144, 112, 352, 16, 1));
  // Once both packets are cached, nothing feeds the depth-of-field steps until a change.
  Frame();
  EXPECT_EQ(Differing(Frame(), plain), 0);
  effect->param.depthField.Power = 2;
  EXPECT_GT(Differing(Frame(), plain), 1000);
}

TEST_F(ScrEfcPixelTest, HeatHazeWobblesThePicture) {
  const std::vector<uint32_t> plain = Frame();
  gScrEfcMgr.Create(SCREFC_HEAT_HAZE);
  const std::vector<uint32_t> hazy = Frames(3);
  EXPECT_GT(Differing(hazy, plain), 1000);
  // Only moved: the ground keeps its colour.
  EXPECT_TRUE(Near(At(hazy, 40, 40), At(plain, 40, 40), 2)) << std::hex << At(hazy, 40, 40);
  EXPECT_TRUE(Reference("screen-effect-heat-haze", hazy, 144, 232, 352, 16, 1));
  // It moves on from frame to frame.
  EXPECT_GT(Differing(Frame(), hazy), 100);
}

TEST_F(ScrEfcPixelTest, MistCoversThePicture) {
  const std::vector<uint32_t> plain = Frame();
  gScrEfcMgr.Create(SCREFC_PROCEDURAL_MIST);
  const std::vector<uint32_t> misty = Frames(3);
  EXPECT_GT(Differing(misty, plain), WIDTH * HEIGHT / 2);
  EXPECT_TRUE(Reference("screen-effect-procedural-mist", misty));
}

TEST_F(ScrEfcPixelTest, EffectsWithoutAHookLeaveTheFrame) {
  const std::vector<uint32_t> plain = Frame();
  for (const int kind : {SCREFC_EDGE_DETECT, SCREFC_LIGHT_GLARE}) {
    SCOPED_TRACE(kind);
    gScrEfcMgr.Init();
    gScrEfcMgr.Create(kind);
    EXPECT_EQ(Differing(Frames(3), plain), 0);
  }
}

TEST_F(ScrEfcPixelTest, AntiFlickerSlidesThePreviousFrame) {
  Frame(Halves);
  SScrEfc* effect = gScrEfcMgr.Create(SCREFC_ANTI_FLICKER);
  // SlideL 2000: the previous frame from u = -1 at the left edge to 1 at the right, at half
  // strength. At x = 240 it reads u = -0.25, the white half (the texture repeats); at x = 80,
  // u = -0.75, the black half.
  effect->param.antiFlicker.SlideL = 2000;
  const std::vector<uint32_t> slid = Frame(Halves);
  EXPECT_TRUE(Near(At(slid, 240, 240), 0x808080, 4)) << std::hex << At(slid, 240, 240);
  EXPECT_TRUE(Near(At(slid, 80, 240), 0x000000, 4)) << std::hex << At(slid, 80, 240);
  EXPECT_TRUE(Near(At(slid, 400, 240), 0x808080, 4)) << std::hex << At(slid, 400, 240);
}

}  // namespace
