// The head-up display drawn by the real rendering layer, headless, and read back: the layouts
// without a texture package of their own take the display's picture sheet, so the timer shows its
// digits and the vitality bar its colour, whatever was drawn before them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "gs/GsDevice.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "formats/Tim2Writer.h"
#include "rigs/FakeRoom.h"
#include "tests/support/ScreenEnv.h"
#include "win32/WinDebugLog.h"

namespace {

using HUD = CUIDCockpit00;
using formats::Bytes;

// The sheet's digit glyph cells (24 x 40 texels in a 256 x 256 picture) and the colour each is
// filled with here, as levels 0, 1 (half) and 2 (full) of red, green and blue.
constexpr int kCell[10][2] = {{0, 0}, {24, 0}, {48, 0}, {72, 0}, {96, 0}, {0, 40}, {24, 40}, {48, 40}, {72, 40}, {96, 40}};
constexpr int kDigitLevels[10][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 0}, {2, 0, 2},
                                     {0, 2, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
// Palette indices the console's block order leaves in place (blocks 0 and 3 of 32); index 0 is
// the neutral grey of the rest of the sheet.
constexpr uint8_t kDigitIndex[10] = {1, 2, 3, 4, 5, 6, 7, 24, 25, 26};

// A 256 x 256 sheet: the glyph cells in their colours on neutral grey (0x80, which leaves a colour
// as it is).
Bytes GlyphSheet() {
  formats::Tim2Spec picture;
  picture.width = 256;
  picture.height = 256;
  picture.imageType = 5;
  picture.clutType = 3;
  picture.clutColours = 256;
  picture.image.assign(256 * 256, 0);
  picture.clut = formats::SolidPixels32(16, 16, 0x80808080);
  for (int d = 0; d < 10; ++d) {
    uint8_t* entry = &picture.clut[4 * kDigitIndex[d]];
    for (int c = 0; c < 3; ++c) entry[c] = static_cast<uint8_t>(kDigitLevels[d][c] * 0x40);
    for (int y = kCell[d][1]; y < kCell[d][1] + 40; ++y) {
      for (int x = kCell[d][0]; x < kCell[d][0] + 24; ++x) picture.image[static_cast<size_t>(y) * 256 + x] = kDigitIndex[d];
    }
  }
  formats::PtxSpec package;
  package.pictures.push_back(formats::WriteTim2(picture));
  return formats::WritePtx(package);
}

// A layout model of `parts` 16-unit quads from (x0, y0), 24 apart, each showing the texels (u0, v0)
// to (u1, v1) of its texture.
Bytes QuadModel(int joints, int parts, float x0, float y0, int u0, int v0, int u1, int v1) {
  formats::MdlSpec spec = formats::LayoutModelSpec(joints, parts, 16.0f, x0, y0, 24.0f);
  for (formats::MdlPartSpec& part : spec.parts) {
    part.materials[0].uvList = {{static_cast<int16_t>(u0 * 16), static_cast<int16_t>(v0 * 16)},
                                {static_cast<int16_t>(u1 * 16), static_cast<int16_t>(v0 * 16)},
                                {static_cast<int16_t>(u0 * 16), static_cast<int16_t>(v1 * 16)},
                                {static_cast<int16_t>(u1 * 16), static_cast<int16_t>(v1 * 16)}};
  }
  return formats::WriteModel(spec).bytes;
}

// Where a layout point lands in the 640 x 480 frame.
int ScreenX(float x) { return static_cast<int>((x / 512.0f + 0.5f) * 640.0f); }
int ScreenY(float y) { return static_cast<int>((0.5f - y * 0.0026138392f) * 480.0f); }

// The timer's six quads, above the rest of the display, each over the middle of glyph cell 0.
constexpr float kTimerX = -180.0f;
constexpr float kTimerY = 120.0f;
// The vitality bar's quad and the charge overlay's, below the rest, over neutral grey of the sheet.
constexpr float kBarX = -180.0f;
constexpr float kBarY = -120.0f;
constexpr float kChargeX = 60.0f;
constexpr float kChargeY = -120.0f;

class CUIDCockpit00PixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    gSystemData.SetFrameRate(60);
    room_ = std::make_unique<rigs::Room>();
    room_->player->mDamageResult.hp = 6000.0f;
    room_->player->mStatusBlock.calc.hp = 6000.0f;
    env_ = std::make_unique<test::ScreenEnv>();
    Gs_RenderFrame();
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    env_.reset();
    room_.reset();
    gSystemData = CSystemData();
    GsDeviceTest::TearDown();
  }
  // The display file: the glyph sheet as the shared texture package (chunk 0); every other
  // texture package of the file red, so that a layout drawn with one of them shows it.
  static std::vector<Bytes> Chunks() {
    std::vector<Bytes> chunks = formats::HudChunks();
    const Bytes red = formats::SolidTexturePackage(1, 0x800000ff);
    for (int chunk : {7, 9, 18, 20, 22, 24, 26, 28, 53}) chunks[static_cast<size_t>(chunk)] = red;
    chunks[0] = GlyphSheet();
    chunks[52] = QuadModel(1, 6, kTimerX, kTimerY, 6, 10, 18, 30);
    chunks[5] = QuadModel(2, 1, kBarX, kBarY, 200, 200, 240, 240);
    chunks[57] = QuadModel(8, 10, kChargeX, kChargeY, 200, 200, 240, 240);
    return chunks;
  }
  std::vector<uint32_t> Frame() {
    Gs_BeginFrame();
    env_->Frame();
    Gs_RenderFrame();
    return ReadBackBuffer();
  }
  // The digit a timer part shows: the glyph colour at its middle, read back as levels.
  static int DigitAt(const std::vector<uint32_t>& pixels, int part) {
    const uint32_t p = At(pixels, ScreenX(kTimerX + 24.0f * static_cast<float>(part)), ScreenY(kTimerY));
    int levels[3];
    for (int c = 0; c < 3; ++c) {
      const int value = static_cast<int>(p >> (16 - 8 * c) & 0xFF);
      levels[c] = value < 0x30 ? 0 : (value < 0xA0 ? 1 : 2);
    }
    for (int d = 0; d < 10; ++d) {
      if (levels[0] == kDigitLevels[d][0] && levels[1] == kDigitLevels[d][1] && levels[2] == kDigitLevels[d][2]) return d;
    }
    return -1;
  }

  std::unique_ptr<rigs::Room> room_;
  std::unique_ptr<test::ScreenEnv> env_;
};

TEST_F(CUIDCockpit00PixelTest, TheTimerShowsTheClockInTheGlyphsOfTheSheet) {
  test::LayoutRecord file(Chunks());
  HUD* hud = HUD::Create(file.get(), nullptr);
  ASSERT_NE(hud, nullptr);
  // 375 frames counting down: 6 seconds and 15 frames, the clock 000615.
  hud->SetTimer(HUD::TIMER_DOWN, 375, HUD::TIMER_NEUTRAL, 0);
  hud->mTimerShown = 1;
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 3; ++i) pixels = Frame();
  const int expected[6] = {5, 1, 6, 0, 0, 0};  // least significant first
  for (int part = 0; part < 6; ++part) EXPECT_EQ(DigitAt(pixels, part), expected[part]) << "part " << part;
}

// The charge overlay is drawn right after the style icon, whose texture is red here.
TEST_F(CUIDCockpit00PixelTest, TheVitalityBarAndTheChargeOverlayShowTheirColours) {
  test::LayoutRecord file(Chunks());
  HUD* hud = HUD::Create(file.get(), nullptr);
  ASSERT_NE(hud, nullptr);
  room_->player->mDtChargeDisplay = 1.0f;  // charging, one orb
  room_->player->mDtChargeUnits = 1;
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 4; ++i) pixels = Frame();
  // The overlay's neutral parts at their pulsing alpha: grey, not red.
  const uint32_t charge = At(pixels, ScreenX(kChargeX), ScreenY(kChargeY));
  EXPECT_GT(charge & 0xFF, 0x20u) << std::hex << charge;
  EXPECT_TRUE(Near(charge, (charge & 0xFF) * 0x010101, 4)) << std::hex << charge;
  // 0x0060ff40 (0xBBGGRR) over neutral grey: the screen-space draw doubles a part colour (0x40
  // gives 0x80), green saturates.
  const uint32_t bar = At(pixels, ScreenX(kBarX), ScreenY(kBarY));
  EXPECT_TRUE(Near(bar, 0x80ffc0, 4)) << std::hex << bar;
}

TEST_F(CUIDCockpit00PixelTest, ADirectColourSheetIsRefusedWithAReport) {
  std::vector<Bytes> chunks = Chunks();
  chunks[0] = formats::SolidTexturePackage(1, 0x80808080, true);
  test::LayoutRecord file(chunks);
  AssertRecorder asserts;
  EXPECT_EQ(HUD::Create(file.get(), nullptr), nullptr);
  EXPECT_NE(WinDebugLogText().find("head-up display: texture chunk 0"), std::string::npos) << WinDebugLogText();
}

}  // namespace
