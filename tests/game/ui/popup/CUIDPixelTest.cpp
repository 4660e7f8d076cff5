// Screens drawn by the real rendering layer, headless, and read back: the pause menu's items in
// their states, and the item-get popup's emblem, caption, box and picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/popup/CUIDExtraInfo.h"
#include "game/ui/popup/CUIDItemGet.h"
#include "game/ui/popup/CUIDPause.h"
#include "game/ui/UIDCommon.h"
#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "rigs/EffectEnv.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "tests/support/GamePack.h"
#include "formats/PackWriter.h"
#include "tests/support/GsTestDevice.h"
#include "tests/support/LayoutRecord.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ReferencePicture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/TestLanguage.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinGlyph.h"

namespace {

constexpr int WIDTH = 640;

// Where a layout point of the 2D screens lands in the 640 x 480 frame: x from the centre of the
// 512-wide drawing area, y upward in units of 1 / 0.5833 of a line of the 224 shown.
int ScreenX(float x) { return static_cast<int>((256.0f + x) * 640.0f / 512.0f); }

class CUIDPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    env = std::make_unique<test::ScreenEnv>();
    Gs_RenderFrame();
  }
  void TearDown() override {
    gMessageMgr.Exit();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
    env.reset();
    GsDeviceTest::TearDown();
  }
  // One frame of the screens drawn and read back; `counter` the display frame counter the pulse
  // colour reads.
  std::vector<uint32_t> Frame(int32_t counter = 0x10) {
    gGraphEnv.frameCounter = counter;
    Gs_BeginFrame();
    if (pad != nullptr) {
      pad->Frame();
    } else {
      env->Frame();
    }
    // The frame's end: the font's packets run, their glyphs go to the glyph cache and are drawn.
    gFont.Flush();
    DmaUpdate();
    WinGlyphFlush();
    Gs_RenderFrame();
    return ReadBackBuffer();
  }
  static uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) { return At(pixels, x, y, WIDTH); }

  std::unique_ptr<test::ScreenEnv> env;
  test::MenuPad* pad = nullptr;
};

// The menu's fifteen parts in a row across the screen, part p at x = 32 p - 224, on a grey
// texture: the dim items (0x40) come out at half the lit ones, whose pulse grey (above the neutral
// 0x80) saturates.
TEST_F(CUIDPixelTest, ThePauseMenuLightsTheItemUnderTheCursorAndShowsTheConfirmationAfterDecide) {
  test::LayoutRecord file({formats::SolidTexturePackage(1, 0x80808080), formats::WriteModel(formats::LayoutModelSpec(3, 15, 20.0f, -224.0f, 0.0f, 32.0f)).bytes,
                           formats::PackageOfItems({formats::LayoutMotion(40.0f)})});
  test::MenuPad menuPad(*env);
  pad = &menuPad;
  CUIDPause* menu = CUIDPause::Create(file.get(), 2);
  ASSERT_NE(menu, nullptr);
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 13; ++i) pixels = Frame();
  pixels = Frame(0x10);  // pulse 0xB0
  const auto part = [&](int p) { return Pixel(pixels, ScreenX(-224.0f + 32.0f * static_cast<float>(p)), 240); };
  // Item 2 (part 4) lit, the other items (parts 2, 3, 5, 6, 7) dim, 8 to 14 hidden.
  EXPECT_TRUE(Near(part(4), 0xffffff, 6)) << std::hex << part(4);
  for (int p : {2, 3, 5, 6, 7}) EXPECT_TRUE(Near(part(p), 0x7f7f7f, 6)) << p << " " << std::hex << part(p);
  for (int p = 8; p <= 14; ++p) EXPECT_EQ(part(p), 0u) << p;
  EXPECT_TRUE(test::MatchesReference("pause-menu-list", test::Sample(pixels, WIDTH, 0, 224, 640, 32, 8), 80, 4, 6));

  // Decide: confirmation 1 (the item's part 4 as its title, 13 its question, 8 yes, 9 no).
  menuPad.Hold(test::MenuPad::DECIDE, true);
  Frame();
  menuPad.Hold(test::MenuPad::DECIDE, false);
  pixels = Frame();
  for (int p : {2, 3, 5, 6, 7, 10, 11}) EXPECT_EQ(part(p), 0u) << p;
  EXPECT_TRUE(Near(part(8), 0x7f7f7f, 6)) << "yes dim: " << std::hex << part(8);
  EXPECT_TRUE(Near(part(9), 0xffffff, 6)) << "no lit: " << std::hex << part(9);
  EXPECT_NE(part(13), 0u);
  EXPECT_TRUE(test::MatchesReference("pause-menu-confirm", test::Sample(pixels, WIDTH, 0, 224, 640, 32, 8), 80, 4, 6));
  pad = nullptr;
}

TEST_F(CUIDPixelTest, TheItemGetPopupShowsItsCaptionOnABoxOfThePicture) {
  test::TestLanguage english(1);
  rigs::TempInstall install;
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSolidSystemFont(install));
  ASSERT_TRUE(gMessageMgr.Init());
  const std::string text = formats::WriteMessageFile({{11025, {"ITEM"}}, {11059, {"AAAAAAAAAAAA"}}});
  ASSERT_TRUE(gMessageMgr.Entry(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size())));
  // The emblem: two parts left of the centre, above the caption; the picture red.
  test::LayoutRecord file({formats::SolidTexturePackage(1, 0x80808080), formats::WriteModel(formats::LayoutModelSpec(5, 2, 24.0f, -200.0f, 60.0f, 40.0f)).bytes,
                           formats::LayoutMotion(60.0f), rigs::SolidPicture(16, 16, 0x800000ff)});
  CUIDItemGet* popup = CUIDItemGet::Create(file.get(), 25, 1);
  ASSERT_NE(popup, nullptr);
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 52; ++i) pixels = Frame();
  ASSERT_TRUE(popup->IsMessageShown());
  // The caption's grey glyphs over the red box of the picture, under the emblem: both on row 184
  // of the 224-line field, in the lower fifth of the picture.
  int red = 0;
  int grey = 0;
  for (int y = 330; y < 430; y += 2) {
    for (int x = 120; x < 400; x += 2) {
      const uint32_t p = Pixel(pixels, x, y);
      const int r = static_cast<int>(p >> 16), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
      red += r > 0x60 && g < 0x10 && b < 0x10;
      grey += g > 0x30 && std::abs(r - g) < 8 && std::abs(b - g) < 8;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(grey, 100);
  EXPECT_NE(Pixel(pixels, ScreenX(-200.0f), 176), 0u) << "the emblem";
  EXPECT_TRUE(test::MatchesReference("item-get-caption", test::Sample(pixels, WIDTH, 0, 0, 640, 480, 8), 80, 60, 6));
}

// The items page's price digits in a row across the screen (six a row, part 6 r + place, 10 apart)
// on a texture of grey 0x40, so that a part comes out in its colour: the row under the cursor lit
// grey, the others 0x80, a row too dear at the cursor 0x203050; leading zeros hidden.
TEST_F(CUIDPixelTest, TheItemsPageLightsThePriceOfTheRowUnderTheCursor) {
  const auto model = [](int joints, int parts, float y) {
    return formats::WriteModel(formats::LayoutModelSpec(joints, parts, 6.0f, -240.0f, y, 10.0f)).bytes;
  };
  std::vector<formats::Bytes> chunks;
  const std::pair<int, int> layouts[7] = {{1, 1}, {9, 8}, {8, 7}, {8, 42}, {2, 5}, {2, 2}, {2, 3}};
  for (int i = 0; i < 7; ++i) {
    chunks.push_back(model(layouts[i].first, layouts[i].second, i == 3 ? 0.0f : 200.0f));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80404040));
  }
  test::LayoutRecord file(chunks);
  // The item pictures are asked for and never read: the page stays on its list, drawing it.
  rigs::TempInstall install;
  std::string tables = "[file-ids]\n517 row";
  for (int language = 0; language < 11; ++language) tables += " 0:5";
  install.WriteText("data2/gametables.txt", tables + "\n");
  GameTablesReset();
  const SFileDesc* picture = GetFileIdDesc(517, LANGUAGE_CURRENT);
  ASSERT_NE(picture, nullptr);
  formats::PackWriter pack;
  for (int i = 0; i <= picture->fileNo; ++i) pack.AddEntry(formats::PackageOfItems({formats::Bytes(16, 1)}));
  test::MountGamePack(install, pack);
  gLoadCtrl.Init();
  CCustomizeData custom;
  custom.mStatus.costumeExtra = 1;
  custom.mRedOrb = 1000;
  CUIDCustomItem* page = CUIDCustomItem::Create(file.get(), nullptr, &custom);
  ASSERT_NE(page, nullptr);
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 3; ++i) pixels = Frame();
  ASSERT_EQ(page->mFailed, 0);
  const auto part = [&](int p) { return Pixel(pixels, ScreenX(-240.0f + 10.0f * static_cast<float>(p)), 240); };
  // Row 0 (500 orbs, buyable, at the cursor): places 3 to 5 lit, 0 to 2 hidden.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(part(p), 0u) << p;
  // The lit grey 0xC0 comes out at least as bright as the others' 0x80 (the device clips vertex
  // colours above the neutral grey on this texture).
  for (int p = 3; p < 6; ++p) {
    const uint32_t lit = part(p);
    EXPECT_TRUE(Near(lit, (lit & 0xff) * 0x010101u, 2)) << p << " grey: " << std::hex << lit;
    EXPECT_GE(lit & 0xff, 0x7cu) << p << " " << std::hex << lit;
  }
  // Row 1 (2000 orbs): places 2 to 5 in the other rows' grey.
  EXPECT_EQ(part(6 + 1), 0u);
  for (int p = 6 + 2; p < 12; ++p) EXPECT_TRUE(Near(part(p), 0x808080, 8)) << p << " " << std::hex << part(p);
  // Too few orbs for row 0: its digits at the cursor turn 0x203050 (red 0x50, green 0x30, blue 0x20).
  custom.mRedOrb = 100;
  pixels = Frame();
  for (int p = 3; p < 6; ++p) EXPECT_TRUE(Near(part(p), 0x503020, 8)) << p << " " << std::hex << part(p);
  page->RequestKill();
  Frame();
  gLoadCtrl.Init();
  GameTablesReset();
}

// The shaded band behind a line of the extra-information popup runs across the whole screen: dark
// at both edges, its grey from a fifth of the width to four fifths. (The line's message is not
// registered: only the band is drawn.)
TEST_F(CUIDPixelTest, TheExtraInformationBandSpansTheScreenWidth) {
  test::LayoutRecord file(formats::ExtraInfoChunks(""));
  CUIDExtraInfo* popup = CUIDExtraInfo::Create(file.get());
  ASSERT_NE(popup, nullptr);
  Frame();
  popup->mMessage[0] = 20007;
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 17; ++i) pixels = Frame();
  ASSERT_EQ(popup->GetLineAlpha(0), 128);
  // The band's rows: lit at a quarter of the width.
  std::vector<int> rows;
  for (int y = 0; y < 480; ++y) {
    if (Pixel(pixels, 160, y) != 0) rows.push_back(y);
  }
  ASSERT_FALSE(rows.empty());
  const int y = rows[rows.size() / 2];
  const uint32_t grey = Pixel(pixels, 160, y);
  EXPECT_TRUE(Near(Pixel(pixels, 320 + 160, y), grey, 4)) << "three quarters across: " << std::hex << Pixel(pixels, 480, y);
  const uint32_t right = Pixel(pixels, 600, y);
  EXPECT_NE(right, 0u) << "darkening towards the right edge";
  EXPECT_LT(right & 0xff, grey & 0xff);
  EXPECT_LT(Pixel(pixels, 20, y) & 0xff, grey & 0xff) << "and towards the left edge";
  popup->RequestKill();
  Frame();
}

}  // namespace
