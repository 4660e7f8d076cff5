// What the screens share: the decide and cancel masks by language, centred and bottom-line texts,
// and the layout file's chunks.
#include "game/ui/UIDCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/ui/CUIDLayout.h"
#include "high/work/CLoad.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "low/CPad.h"
#include "low/GraphEnv.h"
#include "low/Kernel.h"
#include "low/LittleEndian.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "tests/support/LayoutRecord.h"
#include "formats/MessageWriter.h"
#include "tests/support/TestLanguage.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinGlyph.h"

namespace {

TEST(UIDCommonTest, DecideAndCancelFollowTheLanguage) {
  struct Case {
    int language;
    uint16_t decide;
    uint16_t cancel;
  };
  const Case cases[] = {{0, 0x20, 0x40}, {3, 0x40, 0x10}};
  for (const Case& c : cases) {
    test::TestLanguage language(c.language);
    CPad::Init(0);
    EXPECT_TRUE(UidIsDecide(c.decide)) << c.language;
    EXPECT_FALSE(UidIsDecide(c.cancel)) << c.language;
    EXPECT_TRUE(UidIsCancel(c.cancel)) << c.language;
    EXPECT_FALSE(UidIsCancel(c.decide)) << c.language;
    CPad::Close();
  }
  CPad::Init(0);
  CPad::Close();
}

class UIDTextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gMessageMgr.Exit();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
  }
  void Register(const std::vector<formats::MessageItem>& items) {
    ASSERT_TRUE(gMessageMgr.Init());
    text_ = formats::WriteMessageFile(items);
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  }

  test::ScreenEnv env;
  rigs::TempInstall install_;
  std::string text_;
};

TEST_F(UIDTextTest, ATextIsCentredOnTheScreenAndTheGuideLineFollowsTheDisplay) {
  test::TestLanguage english(1);
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSolidSystemFont(install_));
  // At the language's size eight pixels a character and 22 a button icon: 100 pixels wide.
  Register({{7, {"AAAAAAA<BTN 0><BTN 0>"}}});
  const int width = UidTextWidth(gMessage.DrawMessageNoUpload(7, 0));
  ASSERT_EQ(width, 100);
  EXPECT_EQ(UidCentredX(7), 206);
  EXPECT_EQ(UidCentredX(99), 256) << "not registered: nothing to measure";

  // The bottom line is row 206 - v of the 224-line screen and row 413 - v of the 448-line one, so
  // that its letters show whole above the display's last row, v being the drawing's vertical
  // offset; a row placed apart for each height (170 or 324) goes the same way. The game's display
  // (entry 1, double buffered) hands the options' screen offset to the copy instead, so there the
  // bottom line stays where it is; the centred form of entry 0 moves the drawing. A text given a
  // row has its letters' tops on that row of the display plus the offset (which the bottom line
  // takes off again), half as tall in field mode: the display's rows start the start-up drawing
  // origin's 16 lines into the drawing area. A box behind it has its height (in the font's 448-line
  // layout) halved in field mode.
  const GraphEnv saved = gGraphEnv;
  struct Case {
    int displayMode;   // of the first table: 0 and 1 the 224-line field modes, 2 the 448-line one
    int screenOffset;  // the vertical screen offset the options hand over
    int drawnOffset;   // what of it moves the drawing
    int y;
    int help;
    int letterHeight;
    int boxHeight;  // of a 30-line text
  };
  const Case cases[] = {{1, 0, 0, 206, 170, 8, 15},   {1, 3, 0, 206, 170, 8, 15},
                        {0, 3, 3, 203, 167, 8, 15},   {0, 16, 16, 190, 154, 8, 15},
                        {2, 0, 0, 413, 324, 16, 30},  {2, -2, -2, 415, 326, 16, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "display mode " << c.displayMode << ", offset " << c.screenOffset);
    KernelSetDisplayMode(c.displayMode, false);
    GraphSetScreenOffset(0, c.screenOffset);
    EXPECT_EQ(UidBottomLineY(), c.y);
    EXPECT_EQ(UidFieldRowY(170, 324), c.help);
    EXPECT_EQ(UidDisplayHeight(30), c.boxHeight);
    WinGlyphResetForTest();
    UidDrawMessage(7, 30, c.help, 16);
    WinGlyphWork glyph{};
    ASSERT_TRUE(WinGlyphTakeWork(1, &glyph));
    // The glyph cache's rectangles, back to rows of the 256-line drawing area of the field modes
    // (the 224 lines about its middle fill the screen).
    const auto row = [](float y) { return static_cast<int>(std::lround(y / 1.142f * 128.0f + 128.0f)); };
    EXPECT_EQ(row(glyph.y1) - row(glyph.y0), c.letterHeight);
    if (c.displayMode != 2) EXPECT_EQ(row(glyph.y0), 16 + c.help + c.drawnOffset);
  }
  gGraphEnv = saved;
}

TEST(UIDLayoutFileTest, ChunksAreFoundThroughTheTableAndCheckedAgainstTheFile) {
  test::ScreenEnv env;
  const formats::Bytes model = formats::LayoutModel(1, 1);
  test::LayoutRecord file({formats::Bytes(40, 7), formats::Bytes{}, model});
  uint32_t size = 0;
  ASSERT_NE(file.record.GetChunk(0, &size), nullptr);
  EXPECT_GE(size, 40u);
  EXPECT_EQ(file.record.GetChunk(1), nullptr) << "absent";
  EXPECT_EQ(file.record.GetChunk(3), nullptr) << "the index equal to the count";
  EXPECT_EQ(file.record.GetChunk(-1), nullptr);

  // An offset that points beyond the file, and a count larger than the table the file holds.
  auto* bytes = static_cast<uint8_t*>(file.record.data);
  const uint32_t owned = file.record.GetDataSize();
  WriteU32LE(bytes + 8, owned);
  EXPECT_EQ(file.record.GetChunk(0), nullptr);
  WriteU32LE(bytes + 4, owned);
  EXPECT_EQ(file.record.GetChunk(owned / 4), nullptr);

  // A single file (descriptor flag not 0) stands for every chunk.
  file.desc.flag = 1;
  EXPECT_EQ(file.record.GetChunk(5, &size), file.record.data);
  EXPECT_EQ(size, owned);

  // A layout refuses a model chunk too short for a model header.
  test::LayoutRecord tiny({formats::Bytes(8, 1)});
  CUIDLayout layout;
  EXPECT_FALSE(layout.SetModel(tiny.get(), 0, -1, 255));
}

}  // namespace
