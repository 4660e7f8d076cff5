#include "game/core/MenuText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gs/GsDevice.h"
#include "high/screen/CDrawPrim.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/work/HighStatics.h"
#include "host/Window.h"
#include "formats/FontWriter.h"
#include "low/EngineDma.h"
#include "rigs/FontInstall.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/PlatformReset.h"
#include "rigs/TempInstall.h"
#include "tests/support/TestLanguage.h"
#include "win32/WinAfs.h"
#include "win32/WinFrame.h"
#include "win32/WinGlyph.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

namespace {

intptr_t NoWindowProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// The system font of Japanese and English (Shift-JIS) with every glyph solid, so that every
// character shows as a block.
class MenuTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::ResetPlatform();
    HighInitStatics();
    rigs::StartGraphics();
    WinGlyphResetForTest();
    ASSERT_TRUE(rigs::LoadSolidSystemFont(install_));
  }
  void TearDown() override {
    language_.reset();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
    HighInitStatics();
    rigs::ResetPlatform();
  }
  void SetLanguage(int index) {
    language_.reset();
    language_ = std::make_unique<test::TestLanguage>(index);
  }
  // The queued glyphs, first queued first, as rectangles of the field (whose first line is the
  // drawing area's 16th).
  struct Quad {
    int x0, x1, y0, y1;
    uint32_t colour;
  };
  static std::vector<Quad> Queued() {
    std::vector<Quad> quads;
    WinGlyphWork w{};
    while (WinGlyphTakeWork(1, &w)) {
      auto pixel = [](float n, float half, float stretch) { return static_cast<int>(n / stretch * half + half + 0.5f); };
      quads.insert(quads.begin(), Quad{pixel(w.x0, 256, 1), pixel(w.x1, 256, 1), pixel(w.y0, 128, 1.142f) - 16,
                                       pixel(w.y1, 128, 1.142f) - 16, w.color});
    }
    return quads;
  }

  rigs::TempInstall install_;
  std::unique_ptr<test::TestLanguage> language_;
};

TEST_F(MenuTextTest, MenuTextIsAShadowThenTheTextBrightWhenSelected) {
  DrawMenuText(100, 200, 22, 36, "A", true);
  DrawMenuText(100, 200, 22, 36, "A", false);
  DrawShadowText(10, 20, 22, 36, 0x80FF0000u, "A");
  DrawPlainText(10, 20, 22, 36, 0x80FF0000u, "A");
  const std::vector<Quad> q = Queued();
  ASSERT_EQ(q.size(), 7u);
  // (x x 1.01, y x 1.01): (101, 202) is line 101 of the field; the text at (100, 200): line 100.
  EXPECT_EQ(q[0].x0, 101);
  EXPECT_EQ(q[0].y0, 101);
  EXPECT_EQ(q[0].colour, 0x80121212u);
  EXPECT_EQ(q[1].x0, 100);
  EXPECT_EQ(q[1].x1, 111) << "half of 22 for a single-byte character";
  EXPECT_EQ(q[1].y1, 118) << "36 layout lines are 18 lines of the field";
  EXPECT_EQ(q[1].colour, 0x80808080u);
  EXPECT_EQ(q[3].colour, 0x80414141u);
  EXPECT_EQ(q[4].x0, 12) << "the other shadow lies 2 to the right and down";
  EXPECT_EQ(q[4].colour, 0x80121212u);
  EXPECT_EQ(q[5].colour, 0x800000FFu) << "0xAARRGGBB of red";
  EXPECT_EQ(q[6].x0, 10);
}

TEST_F(MenuTextTest, TheQuitPromptPlacesItsTextsByLanguage) {
  struct Case {
    int language;
    int questionX;  // of the question's shadow: (210 + dx) x 1.01
    int noX;        // 210 + 3w
    int textHeight; // h / 2 lines of the field
  };
  const Case cases[] = {{1, 183, 276, 18}, {0, 183, 252, 12}, {7, 202, 276, 18}, {9, 50, 270, 16}};
  for (const Case& c : cases) {
    SetLanguage(c.language);
    WinGlyphResetForTest();
    DrawQuitPrompt(1);
    const std::vector<Quad> q = Queued();
    ASSERT_GE(q.size(), 4u) << c.language;
    EXPECT_EQ(q[0].x0, c.questionX) << c.language;
    EXPECT_EQ(q[0].y0, 106) << c.language << ": line 212 of the layout";
    EXPECT_EQ(q[1].y1 - q[1].y0, c.textHeight) << c.language;
    // The last glyph is the last character of "No", not selected; "Yes" is.
    int yesColour = 0;
    int noStart = -1;
    for (size_t i = 0; i < q.size(); ++i) {
      if (q[i].y0 == 145 && q[i].colour != 0x80121212u && noStart < 0 && q[i].x0 >= c.noX) noStart = static_cast<int>(i);
      if (q[i].y0 == 145 && q[i].x0 == 210) yesColour = static_cast<int>(q[i].colour);
    }
    EXPECT_EQ(static_cast<uint32_t>(yesColour), 0x80808080u) << c.language;
    ASSERT_GE(noStart, 0) << c.language;
    EXPECT_EQ(q[static_cast<size_t>(noStart)].x0, c.noX) << c.language;
    EXPECT_EQ(q.back().colour, 0x80414141u) << c.language;
  }
  EXPECT_EQ(QuitPromptQuestion(11), nullptr);
  EXPECT_STREQ(QuitPromptYes(10), "TAK");
  EXPECT_STREQ(QuitPromptNo(9), "НЕТ");
}

TEST_F(MenuTextTest, FlushSystemFontFlushesTheSystemFont) {
  DrawPlainText(0, 0, 20, 20, 0x80808080u, "AB");
  EXPECT_EQ(gFont.GetGlyphsThisHalf(), 2);
  FlushSystemFont();
  EXPECT_EQ(gFont.GetGlyphsLastHalf(), 2);
  EXPECT_EQ(gFont.GetGlyphsThisHalf(), 0);
}

// Text and a 2D shape placed on the same line of the field start on the same row of the window,
// at either display size (windowed and full screen).
TEST_F(MenuTextTest, TextAndATileOnTheSameLineShareTheirTopRow) {
  SetLanguage(1);
  struct Mode {
    int width;
    int height;
    bool windowed;
  };
  const Mode modes[] = {{640, 480, true}, {1024, 768, false}};
  const int lines[] = {0, 60, 150};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.width);
    WinSetDisplaySettings(m.width, m.height, m.windowed);
    host::WindowHandle window = host::CreateMainWindow("Test", m.width, m.height, NoWindowProc);
    ASSERT_NE(window, nullptr);
    host::ShowMainWindow(window, true);
    host::Message message;
    while (host::PeekWindowMessage(&message)) {
    }
    ASSERT_GE(Gs_Startup(window), 0);
    Gs_RenderFrame();
    Gs_BeginFrame();
    // Each line: a tile at x 40 of the field and the text's solid block at x 300, both grey.
    int32_t xyz[3][4];
    const int16_t size[2] = {32, 24};
    for (int i = 0; i < 3; ++i) {
      xyz[i][0] = 40;
      xyz[i][1] = lines[i];
      xyz[i][2] = 1;
      xyz[i][3] = 0;
      SDrawPrimParam tile;
      tile.xyz = xyz[i];
      tile.size = size;
      tile.rgba = 0x80808080u;
      tile.otType = 5;
      ASSERT_EQ(gDrawPrim.DrawTile(&tile), 1);
      DrawPlainText(300, 2 * lines[i], 22, 36, 0x80808080u, "A");  // the layout's 448 lines
    }
    gFont.Flush();
    DmaUpdate();
    WinGlyphFlush();
    Gs_RenderFrame();
    std::vector<uint32_t> pixels(static_cast<size_t>(m.width) * m.height);
    host::GfxSurface* back = nullptr;
    Gs_GetDevice()->GetBackBuffer(&back);
    ASSERT_EQ(Gs_GetDevice()->ReadPixels(back, 0, 0, m.width, m.height, pixels.data()), 0);
    back->Release();
    Gs_Shutdown();
    host::DestroyMainWindow(window);
    // The first lit row of a column at or below `from`.
    const auto top = [&](int fieldX, int from) {
      const int x = fieldX * m.width / 512;
      for (int y = from; y < m.height; ++y) {
        if ((pixels[static_cast<size_t>(y) * m.width + x] & 0xFFFFFF) > 0x404040) return y;
      }
      return -1;
    };
    for (int line : lines) {
      SCOPED_TRACE(line);
      const int expected = line * m.height / 224;
      const int from = std::max(0, expected - m.height / 10);
      EXPECT_NEAR(top(48, from), expected, 1) << "the tile";
      EXPECT_NEAR(top(304, from), expected, 1) << "the text";
    }
  }
  WinSetDisplaySettings(640, 480, true);
}

// The game's window and device, read back after the prompt's frame.
class QuitPromptPixelTest : public MenuTextTest {
 protected:
  void SetUp() override {
    MenuTextTest::SetUp();
    SetLanguage(1);
    WinSetDisplaySettings(640, 480, true);
    window_ = WinCreateMainWindow(640, 480);
    ASSERT_NE(window_, nullptr);
    host::ShowMainWindow(window_, true);
    host::Message m;
    while (host::PeekWindowMessage(&m)) {
    }
    ASSERT_GE(Gs_Startup(window_), 0);
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
  }
  void TearDown() override {
    Gs_Shutdown();
    MenuTextTest::TearDown();
  }
  static uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * 640 + x] & 0xFFFFFF; }
  static bool Near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
      const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
      if (d < -4 || d > 4) return false;
    }
    return true;
  }
  host::WindowHandle window_ = nullptr;
};

TEST_F(QuitPromptPixelTest, AfterAWindowCloseThePromptShowsTheQuestionAndTheSelectedAnswerBrighter) {
  EXPECT_EQ(host::SendWindowMessage(window_, host::MSG_CLOSE, 0, 0), 0);
  ASSERT_EQ(WinQuitPrompt(), WIN_QUIT_ASKING);
  std::vector<uint32_t> pixels(640 * 480);
  host::GfxSurface* back = nullptr;
  Gs_GetDevice()->GetBackBuffer(&back);
  ASSERT_EQ(Gs_GetDevice()->ReadPixels(back, 0, 0, 640, 480, pixels.data()), 0);
  back->Release();
  // Unselected text is 0x41 doubled, selected 0x80 doubled: white.
  struct Spot {
    const char* what;
    int x;
    int y;
    uint32_t rgb;
  };
  const Spot spots[] = {
      {"the question", 234, 244, 0x828282},
      {"\"Yes\", not selected", 283, 329, 0x828282},
      {"\"No\", selected", 358, 329, 0xFFFFFF},
      {"above the question", 300, 184, 0x000000},
      {"right of \"No\"", 420, 329, 0x000000},
  };
  for (const Spot& s : spots) {
    EXPECT_TRUE(Near(Pixel(pixels, s.x, s.y), s.rgb)) << s.what << ": " << std::hex << Pixel(pixels, s.x, s.y);
  }
}

}  // namespace
