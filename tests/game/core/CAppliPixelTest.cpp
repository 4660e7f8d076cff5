/*
 * Renders a mid-grey picture on a device and reads one pixel back to check that the brightness
 * overlay lightens it, darkens it or leaves it alone. Each reading is a complete frame, begun,
 * filled, overlaid and rendered before the back buffer is read, so the readings can be compared
 * with each other.
 */
#include "game/core/CAppli.h"

#include <gtest/gtest.h>

#include "gs/GsDevice.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/HighStatics.h"
#include "low/GraphPacket.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/GraphTestEnv.h"

namespace {

class CAppliPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    HighInitStatics();
    rigs::StartGraphics();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
  }
  void TearDown() override {
    HighInitStatics();
    GsDeviceTest::TearDown();
  }
  // The centre pixel of a mid-grey picture under the brightness overlay.
  uint32_t Frame(int brightness) {
    Gs_BeginFrame();
    GraphResetOtLists();
    // The fill's 0x40 per channel is expected back between 100 and 156, not as 64.
    CDrawPrim::FillScreen(0x80404040u, 0x7FFFFF);
    CAppli::DrawBrightness(brightness);
    Gs_RenderFrame();
    return At(ReadBackBuffer(), 320, 240);
  }
  static int Level(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
};

TEST_F(CAppliPixelTest, PositiveBrightnessLightensAndNegativeDarkens) {
  const int plain = Level(Frame(0));
  const int lighter = Level(Frame(40));
  const int darker = Level(Frame(-40));
  EXPECT_GT(plain, 100);
  EXPECT_LT(plain, 156) << "mid-grey";
  EXPECT_GT(lighter, plain + 20);
  EXPECT_LT(darker, plain - 20);
  // The multiplication repeats the level in three colour bytes, so 128 becomes 0x808080; each may
  // be off by 2.
  EXPECT_TRUE(Near(Frame(0), (static_cast<uint32_t>(plain) * 0x010101u), 2)) << "0 leaves the picture";
}

}  // namespace
