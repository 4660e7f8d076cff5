#include "win32/WinGlyph.h"

#include <gtest/gtest.h>

#include <vector>

#include "gs/GsDevice.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/MovieFixture.h"
#include "win32/WinMovie.h"

namespace {

// A 4-bit glyph of 20 x 20 pixels of value 3, and a CLUT whose value 3 is opaque white.
struct Glyph {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(200, 0x33);
  uint32_t clut[16] = {};
  Glyph() { clut[3] = 0x80FFFFFFu; }
};

// Queues the glyph at a rectangle of drawing-area pixels.
void Draw(const Glyph& g, uint16_t key, int x0, int y0, int x1, int y1, uint32_t colour = 0x80808080u) {
  WinGlyphDraw(key, (x0 + WIN_GLYPH_ORIGIN_X) * 16, (y0 + WIN_GLYPH_ORIGIN_Y) * 16, (x1 + WIN_GLYPH_ORIGIN_X) * 16,
               (y1 + WIN_GLYPH_ORIGIN_Y) * 16, colour, 0, g.clut, WIN_GLYPH_PSM_4BIT, g.pixels.data());
}

// The presenter's end of a frame: every changed page, then every queued glyph (last first).
struct PresenterFrame {
  std::vector<int> pages;
  std::vector<WinGlyphWork> glyphs;
  PresenterFrame() {
    WinGlyphWork w{};
    while (WinGlyphTakeWork(0, &w)) pages.push_back(w.page);
    while (WinGlyphTakeWork(1, &w)) glyphs.push_back(w);
  }
};

class WinGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinGlyphResetForTest();
    WinGlyphSetCellSize(20, 20);
  }
  void TearDown() override { WinGlyphResetForTest(); }
  Glyph glyph_;
};

TEST_F(WinGlyphTest, OneCharacterTwiceInAFrameTakesOneCellAndTwoQuads) {
  Draw(glyph_, 'A', 0, 0, 10, 10);
  Draw(glyph_, 'A', 30, 0, 40, 10);
  EXPECT_EQ(WinGlyphQueueLength(), 2);
  EXPECT_EQ(WinGlyphEntryState(0), 2);
  EXPECT_EQ(WinGlyphEntryState(1), 0);
  const PresenterFrame frame;
  EXPECT_EQ(frame.pages, std::vector<int>{0});
  ASSERT_EQ(frame.glyphs.size(), 2u);
  for (const WinGlyphWork& w : frame.glyphs) {
    EXPECT_EQ(w.page, 0);
    EXPECT_FLOAT_EQ(w.u1, 20.0f / 256.0f);
  }
  EXPECT_FLOAT_EQ(frame.glyphs[0].x0, (30.0f - 256.0f) / 256.0f) << "the last queued comes first";
}

TEST_F(WinGlyphTest, ACellIsFreedAfterAFrameWithoutItsGlyphAndWrittenAgainLater) {
  Draw(glyph_, 'A', 0, 0, 10, 10);
  EXPECT_EQ(PresenterFrame().pages, std::vector<int>{0});
  EXPECT_EQ(WinGlyphEntryState(0), 1) << "drawn";
  // Frame N + 1 without it: its cell is free at the end of the frame.
  EXPECT_TRUE(PresenterFrame().pages.empty());
  EXPECT_EQ(WinGlyphEntryState(0), 0);
  // Frame N + 2: written again, so its page is uploaded again.
  Draw(glyph_, 'A', 0, 0, 10, 10);
  EXPECT_EQ(PresenterFrame().pages, std::vector<int>{0});
  // Drawn in every frame, it keeps its cell and its page stays as it was.
  Draw(glyph_, 'A', 0, 0, 10, 10);
  EXPECT_TRUE(PresenterFrame().pages.empty());
  EXPECT_EQ(WinGlyphEntryState(0), 1);
}

TEST_F(WinGlyphTest, TwentyPixelCellsHoldAllTheEntriesOnTwoPagesAndNoMore) {
  for (int key = 0; key < 244; ++key) Draw(glyph_, static_cast<uint16_t>(1000 + key), 0, 0, 10, 10);
  EXPECT_EQ(WinGlyphQueueLength(), 243) << "the 244th distinct glyph is not drawn";
  WinGlyphWork last{};
  ASSERT_TRUE(WinGlyphTakeWork(1, &last));
  // Entry 242: 12 x 12 cells a page, so cell 98 of page 1: column 2, row 8.
  EXPECT_EQ(last.page, 1);
  EXPECT_FLOAT_EQ(last.u0, 40.0f / 256.0f);
  EXPECT_FLOAT_EQ(last.v0, 160.0f / 256.0f);
  EXPECT_FLOAT_EQ(last.v1, 180.0f / 256.0f);
  EXPECT_TRUE(WinGlyphPageChanged(0));
  EXPECT_TRUE(WinGlyphPageChanged(1));
  EXPECT_FALSE(WinGlyphPageChanged(2));
}

TEST_F(WinGlyphTest, TheQueueDropsGlyphsBeyondFiveHundredTwelve) {
  for (int i = 0; i < 600; ++i) Draw(glyph_, 'A', 0, 0, 10, 10);
  EXPECT_EQ(WinGlyphQueueLength(), WIN_GLYPH_QUEUE_SIZE);
  EXPECT_EQ(PresenterFrame().glyphs.size(), 512u);
}

TEST_F(WinGlyphTest, OnlyFourBitGlyphsWithFlagZeroAreDrawn) {
  WinGlyphDraw('A', 0, 0, 16, 16, 0, 0, glyph_.clut, 19, glyph_.pixels.data());
  WinGlyphDraw('A', 0, 0, 16, 16, 0, 1, glyph_.clut, WIN_GLYPH_PSM_4BIT, glyph_.pixels.data());
  EXPECT_EQ(WinGlyphQueueLength(), 0);
  EXPECT_FALSE(WinGlyphPageChanged(0));
}

TEST_F(WinGlyphTest, PixelsTakeTheirClutColourWithTheAlphaDoubledAndOpaqueAtEightyHex) {
  Glyph g;
  g.pixels[0] = 0x31;                // pixel 0 takes value 1, pixel 1 value 3
  g.clut[1] = 0x20112233u;           // alpha 0x20, blue 0x11, green 0x22, red 0x33
  Draw(g, 'B', 0, 0, 10, 10, 0x80102030u);
  WinGlyphWork page{};
  ASSERT_TRUE(WinGlyphTakeWork(0, &page));
  EXPECT_EQ(page.size, 256);
  const uint8_t* p = page.image;
  EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x40}));
  EXPECT_EQ((std::vector<uint8_t>{p[4], p[5], p[6], p[7]}), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  WinGlyphWork w{};
  ASSERT_TRUE(WinGlyphTakeWork(1, &w));
  EXPECT_EQ(w.color, 0x80302010u) << "blue, green, red, alpha bytes";
}

TEST_F(WinGlyphTest, QueuedRectanglesAreNormalizedWithTheFieldStretched) {
  Draw(glyph_, 'C', 256, 128, 384, 192);
  WinGlyphWork w{};
  ASSERT_TRUE(WinGlyphTakeWork(1, &w));
  EXPECT_FLOAT_EQ(w.x0, 0.0f);
  EXPECT_FLOAT_EQ(w.x1, 0.5f);
  EXPECT_FLOAT_EQ(w.y0, 0.0f);
  EXPECT_FLOAT_EQ(w.y1, 0.5f * 1.142f);
  EXPECT_FALSE(WinGlyphTakeWork(1, &w)) << "taken";
}

class WinGlyphPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    WinGlyphResetForTest();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
  }
  void TearDown() override {
    WinGlyphResetForTest();
    GsDeviceTest::TearDown();
  }
};

TEST_F(WinGlyphPixelTest, TheFlushDrawsTheQueueWithItsPagesInLayerTwentyThree) {
  Glyph g;
  for (int frame = 0; frame < 2; ++frame) {
    Gs_BeginFrame();
    WinGlyphSetCellSize(20, 20);
    Draw(g, 'A', 128, 64, 160, 96);
    WinGlyphFlush();
    EXPECT_EQ(WinGlyphQueueLength(), 0);
    Gs_RenderFrame();
    // Drawing x 128 to 160 is screen x 160 to 200; lines 64 to 96 are y 103 to 171.
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_TRUE(Near(At(pixels, 180, 137), 0xFFFFFF, 3)) << frame << std::hex << " " << At(pixels, 180, 137);
    EXPECT_TRUE(Near(At(pixels, 180, 95), 0x000000, 3)) << frame;
    EXPECT_TRUE(Near(At(pixels, 210, 137), 0x000000, 3)) << frame;
  }
}

class WinGlyphMovieTest : public test::MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    WinGlyphResetForTest();
  }
  void TearDown() override {
    WinGlyphResetForTest();
    MovieFixture::TearDown();
  }
};

uint32_t gGameFrames = 0;

// A game frame that writes a subtitle glyph, as the font does.
uint32_t GameFrameWithAGlyph() {
  static const Glyph g;
  WinGlyphSetCellSize(20, 20);
  Draw(g, 'S', 128, 64, 160, 96);
  WinGlyphFlush();  // the presenter takes the queue while the movie plays
  return ++gGameFrames;
}

TEST_F(WinGlyphMovieTest, AGlyphOfTheMoviesGameFrameIsDrawnOverTheVideo) {
  test::MovieClip clip;
  clip.colors = {0x0000FF, 0x0000FF};
  WriteClip("clip", clip);
  gGameFrames = 0;
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), dir_.File("mov/clip.mpg").c_str(), GameFrameWithAGlyph);
  ASSERT_TRUE(ServeUntil([] { return gGameFrames >= 1; }, test::kPatience, MovieServeGraph));
  EXPECT_TRUE(Near(BackBufferPixel(180, 137), 0xFFFFFF)) << std::hex << BackBufferPixel(180, 137);
  EXPECT_TRUE(Near(BackBufferPixel(320, 240), 0x0000FF)) << "the video around it";
  EXPECT_EQ(WinGlyphQueueLength(), 0) << "the presenter took it";
}

}  // namespace
