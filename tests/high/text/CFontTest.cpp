/*
 * These tests drive the global gFont from loading through drawing to flushing, with font files
 * built in memory and written to a temporary install. A load needs LoadFont and AfsUpdate called
 * in turn, since the request is served between two calls; the fixture's Load does that. The tests
 * then check the pen position, the glyph counters and the work left in the Windows glyph queue,
 * either as placed glyphs or as a page of pixels. The font, the loader and the queue are globals
 * shared between tests, so SetUp and TearDown reset them.
 */
#include "high/text/CFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "high/work/CLoad.h"
#include "high/work/HighStatics.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinFileTable.h"
#include "win32/WinGlyph.h"

namespace {

// Glyph indices of the Shift-JIS font: "A" is code 0x8560, row 0x29 cell 0x41; code 0x889F is
// row 0x30, cell 0x21.
constexpr int kGlyphA = 8 * 94 + 0x20;
// Rows and cells both count from 0x21 with 94 cells a row: 0x30 - 0x21 = 15 gives 15 x 94 + 0 =
// 1410, and "A" gives 8 x 94 + 32 = 784.
constexpr int kGlyph889F = 15 * 94;

// Characters of the UTF-8 font (glyph indices below 192 are half width).
constexpr int kTableA = 10;
constexpr int kTableB = 11;
// Also the glyph expected for characters that the table lacks.
constexpr int kTableQuestion = 5;
// Not below 192, so this one is full width while the three above are half width.
constexpr int kTableOmega = 195;

// Gives each test freshly reset globals and its own temporary install, so a font kind loaded by
// one test does not count as loaded in the next.
class CFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
    WinGlyphResetForTest();
    WinAfsReset();
    AfsInit();
  }
  void TearDown() override {
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
    HighInitStatics();
  }

  void Install(const std::vector<formats::DataFile>& files) { rigs::WriteDataFiles(install_, files); }
  void InstallDefaultFonts() {
    formats::TableFontSpec table;
    table.characters = {{'A', kTableA}, {'B', kTableB}, {'?', kTableQuestion}, {0x3A9, kTableOmega}};
    table.solidGlyphs = {kTableA, kTableQuestion};
    Install({{260, "fontj.bin", formats::WriteSjisFont({kGlyphA, kGlyph889F})},
             {261, "fonte.bin", formats::WriteTableFont(table)},
             {263, "fontx.bin", std::vector<uint8_t>(64, 1)}});
  }
  // Calls LoadFont once a frame (the loader served in between) until it returns true.
  static bool Load(int kind, int capacity = 450) {
    // A true result means that LoadFont has finished, not that the font can be used: a missing or
    // damaged file ends the wait as well, and IsReady tells the two apart. The limit of 200 frames
    // turns a load that hangs into a failed test instead of an endless loop.
    for (int frame = 0; frame < 200; ++frame) {
      if (gFont.LoadFont(kind, capacity, 16380)) return true;
      AfsUpdate();
    }
    return false;
  }
  // Empties the glyph queue and returns the glyphs in drawing order. The queue hands out the
  // latest glyph first, so each one is inserted at the front.
  static std::vector<WinGlyphWork> Queued() {
    std::vector<WinGlyphWork> glyphs;
    WinGlyphWork w{};
    while (WinGlyphTakeWork(1, &w)) glyphs.insert(glyphs.begin(), w);
    return glyphs;
  }

  rigs::TempInstall install_;
};

TEST_F(CFontTest, AFontLoadsInTwoStepsAndTheLoadedKindAtOnce) {
  InstallDefaultFonts();
  // These two kinds have nothing to load, so the caller is not made to wait a frame.
  EXPECT_TRUE(gFont.LoadFont(-1, 450, 16380));
  EXPECT_TRUE(gFont.LoadFont(FONT_KIND_NONE, 450, 16380));
  EXPECT_FALSE(gFont.LoadFont(1, 450, 16380)) << "requested";
  EXPECT_EQ(gFont.GetLoadStep(), 1);
  EXPECT_TRUE(gLoad.IsBusy());
  ASSERT_TRUE(Load(1));
  EXPECT_TRUE(gFont.IsReady());
  EXPECT_EQ(gFont.GetLoadedKind(), 1);
  EXPECT_EQ(gFont.GetCharWidth(), 20);
  EXPECT_EQ(gFont.GetCharHeight(), 20);
  EXPECT_EQ(gFont.GetColor(), 0x80808080u);
  EXPECT_EQ(gFont.GetShadowColor(), 0x80000000u);
  EXPECT_EQ(gFont.GetPriority(), 0xFFFFFF);
  EXPECT_TRUE(gFont.LoadFont(1, 450, 16380)) << "the kind already loaded";
  // An idle loader shows that the repeated call made no new request.
  EXPECT_FALSE(gLoad.IsBusy());
  // Another kind replaces it in the same buffer.
  ASSERT_TRUE(Load(3));
  EXPECT_EQ(gFont.GetLoadedKind(), 3);
  EXPECT_EQ(gFont.GetCharWidth(), 28);
}

TEST_F(CFontTest, SingleByteCharactersAreShiftJisCodesOfHalfWidth) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1));
  EXPECT_EQ(gFont.FindGlyph(0x8560), kGlyphA);
  EXPECT_EQ(gFont.FindGlyph(0x889F), kGlyph889F);
  gFont.SetPos(100, 200);
  gFont.DrawString("A\x88\x9F");
  // The single byte "A" advances by half of the 20-pixel width and the two-byte 0x889F by the
  // whole of it, so the pen ends at 130.
  EXPECT_EQ(gFont.GetPosX(), 100 + 10 + 20);
  const std::vector<WinGlyphWork> glyphs = Queued();
  ASSERT_EQ(glyphs.size(), 2u);
  // Pen y 200 of the 448-line layout is line 100 of the field, which starts at the drawing
  // origin, 16 lines into the 256-line drawing area; the glyph is 10 lines high.
  EXPECT_FLOAT_EQ(glyphs[0].x0, (100.0f - 256.0f) / 256.0f);
  // Positions are scaled around the centre at 256: pixel 110 becomes -146 / 256, about -0.570.
  EXPECT_FLOAT_EQ(glyphs[0].x1, (110.0f - 256.0f) / 256.0f);
  EXPECT_FLOAT_EQ(glyphs[0].y0, (116.0f - 128.0f) / 128.0f * 1.142f);
  EXPECT_FLOAT_EQ(glyphs[0].y1, (126.0f - 128.0f) / 128.0f * 1.142f);
  EXPECT_FLOAT_EQ(glyphs[1].x1, (130.0f - 256.0f) / 256.0f);
  EXPECT_EQ(glyphs[1].color, 0x80808080u);
  // A code beyond the font's glyphs draws nothing; the pen still moves.
  gFont.DrawString("\xFC\xFC");
  EXPECT_EQ(gFont.GetPosX(), 150);
  // Queued has emptied the queue above, so a length of 0 shows that 0xFCFC added nothing.
  EXPECT_EQ(WinGlyphQueueLength(), 0);
}

TEST_F(CFontTest, WithDrawingOffAStringMovesThePenExactlyAsWhenDrawn) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1));
  const char* text = "AB\x88\x9F\nA \x82";
  struct Pen {
    int x;
    int y;
  };
  Pen pens[2];
  // The pass with drawing on comes first and fills pens[1]; the pass with drawing off fills
  // pens[0] from the same start position.
  for (int enable = 1; enable >= 0; --enable) {
    gFont.SetDrawEnable(enable != 0);
    gFont.SetPos(50, 60);
    gFont.DrawString(text);
    pens[enable] = {gFont.GetPosX(), gFont.GetPosY()};
  }
  // "A", "B", 0x889F; the line feed returns to x 50; "A", " "; a lead byte with the string's
  // end behind it ends the string.
  EXPECT_EQ(pens[1].x, 50 + 10 + 10);
  // One line feed adds the character height: 60 + 20 = 80.
  EXPECT_EQ(pens[1].y, 80);
  EXPECT_EQ(pens[0].x, pens[1].x);
  EXPECT_EQ(pens[0].y, pens[1].y);
  // "A", "B", 0x889F, "A" and the space make five: the space is queued as a glyph too, and the
  // lone lead byte adds none. Glyphs queued by the second pass would raise the count.
  EXPECT_EQ(Queued().size(), 5u) << "drawn only while enabled";
}

TEST_F(CFontTest, SetHeightMakesTheWidthEightTenths) {
  gFont.SetHeight(20);
  EXPECT_EQ(gFont.GetCharWidth(), 16);
  EXPECT_EQ(gFont.GetCharHeight(), 20);
  // The far ends of the int range: -2^31 x 8 / 10 and (2^31 - 1) x 8 / 10, truncated.
  gFont.SetHeight(INT32_MIN);
  // The product with 8 does not fit 32 bits, so it has to be formed in a wider type before the
  // division. Truncation toward zero drops .4 here and .6 in the case below.
  EXPECT_EQ(gFont.GetCharWidth(), -1717986918);
  gFont.SetHeight(INT32_MAX);
  EXPECT_EQ(gFont.GetCharWidth(), 1717986917);
  gFont.SetHeight(20);
  gFont.SetColor(0x40112233u);
  EXPECT_EQ(gFont.GetShadowColor(), 0x40000000u) << "the shadow takes the alpha";
}

TEST_F(CFontTest, PackedTwoBitGlyphsBecomeOpaqueWhiteCells) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1));
  gFont.DrawString("A");
  WinGlyphWork page{};
  // Work taken with 0 carries a page image of four bytes a pixel; Queued takes with 1 to get the
  // placed glyphs.
  ASSERT_TRUE(WinGlyphTakeWork(0, &page));
  // Value 3 of CLUT row 0: intensity 0xFF, alpha 0x80.
  for (int x : {0, 19}) {
    // Pixels 0 and 19 are the two ends of the cell's first row. The CLUT's alpha of 0x80 arrives
    // in the image as 255.
    const uint8_t* p = page.image + x * 4;
    EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{255, 255, 255, 255})) << x;
  }
  // This is the alpha byte of pixel 20, the first one right of the 20-pixel cell, so a row
  // unpacked too wide would show here.
  EXPECT_EQ(page.image[20 * 4 + 3], 0) << "beyond the cell";
}

TEST_F(CFontTest, AHalfFullOfGlyphsStopsTheStringAndLaterOnesUntilTheFlush) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1, 2));
  gFont.DrawString("AAA");
  EXPECT_EQ(gFont.GetPosX(), 20) << "stopped at the third";
  gFont.DrawString("A");
  // A full half stops the pen as well as the glyphs, unlike drawing switched off, where the pen
  // still runs through the whole string.
  EXPECT_EQ(gFont.GetPosX(), 20);
  EXPECT_EQ(gFont.GetGlyphsThisHalf(), 2);
  EXPECT_EQ(WinGlyphQueueLength(), 2);
  gFont.Flush();
  EXPECT_EQ(gFont.GetGlyphsLastHalf(), 2);
  EXPECT_EQ(gFont.GetGlyphsThisHalf(), 0);
  EXPECT_EQ(gFont.GetCurrentHalf(), 1);
  gFont.DrawString("A");
  // The pen position survives the flush: 20 + 10 = 30.
  EXPECT_EQ(gFont.GetPosX(), 30);
}

TEST_F(CFontTest, TheFlushLinksAHalfWithGlyphsIntoBucketTwentyFour) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1));
  // The second word of a bucket's tag is the address that follows it in the chain. In an empty
  // bucket that is the tag of the next bucket.
  auto bucketEmpty = [] { return ReadU32LE(GraphPointer(GraphBucketTag(24), 16) + 4) == GraphBucketTag(25); };
  gFont.Flush();
  EXPECT_TRUE(bucketEmpty()) << "no glyphs: nothing linked";
  gFont.DrawString("AA");
  gFont.Flush();
  ASSERT_FALSE(bucketEmpty());
  EXPECT_EQ(ReadU32LE(GraphPointer(GraphBucketTag(24), 16) + 4), GraphAddress(GraphArenaFontPackets(1)))
      << "half 1 was current: the halves swapped at the first flush";
  bool ends = false;
  for (const rigs::ChainRun& run : rigs::WalkBucketChain()) ends = ends || run.quadwords > 0;
  EXPECT_TRUE(ends) << "the chain still reaches its end";
}

TEST_F(CFontTest, UtfEightCharactersFindTheirGlyphsThroughTheTable) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(2));
  struct Case {
    int code;
    int glyph;
  };
  // 0x3AA directly follows the omega's code, so a lookup that settled for the nearest entry would
  // fail here. -1 is what decoding yields for a malformed sequence.
  const Case cases[] = {{'A', kTableA}, {0x3A9, kTableOmega}, {'Z', kTableQuestion}, {0x3AA, kTableQuestion},
                        {-1, kTableQuestion}};
  for (const Case& c : cases) EXPECT_EQ(gFont.FindGlyph(c.code), c.glyph) << std::hex << c.code;

  gFont.SetPos(0, 0);
  // The bytes 0xCE 0xA9 decode to (0x0E << 6) | 0x29 = 0x3A9, the omega.
  gFont.DrawString("A \xCE\xA9");
  EXPECT_EQ(gFont.GetPosX(), 14 + 14 + 28) << "half, space, full";
  // A two-byte lead byte before a non-continuation byte: character -1, then decoding goes on
  // after both bytes.
  gFont.SetPos(0, 0);
  // Drops the glyphs of the first string, so that the count below covers the second string alone.
  WinGlyphResetForTest();
  // The literal is split because a hex escape takes in as many hex digits as follow it, and "A"
  // and "B" are hex digits.
  gFont.DrawString("\xC3" "AB");
  EXPECT_EQ(gFont.GetPosX(), 14 + 14);
  const std::vector<WinGlyphWork> glyphs = Queued();
  EXPECT_EQ(glyphs.size(), 2u) << "-1 as \"?\", then B";
}

TEST_F(CFontTest, AFontWithoutAQuestionMarkDrawsGlyphZeroForAbsentCharacters) {
  formats::TableFontSpec table;
  table.characters = {{'A', kTableA}};
  Install({{261, "fonte.bin", formats::WriteTableFont(table)}});
  ASSERT_TRUE(Load(2));
  // With "?" absent too there is no substitute to find, and the lookup falls back to index 0
  // rather than to a failure value.
  EXPECT_EQ(gFont.FindGlyph('Z'), 0);
  EXPECT_EQ(gFont.FindGlyph('A'), kTableA);
}

TEST_F(CFontTest, OneBitRowsBecomeValueThreePixels) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(2));
  gFont.DrawString("A");
  WinGlyphWork page{};
  ASSERT_TRUE(WinGlyphTakeWork(0, &page));
  EXPECT_EQ(page.image[3], 255);
  // "A" advances the pen by 14, yet its image fills the full 28-pixel cell.
  EXPECT_EQ(page.image[27 * 4 + 3], 255) << "the 28th pixel of the row";
  EXPECT_EQ(page.image[28 * 4 + 3], 0);
}

TEST_F(CFontTest, GlyphTableFontsAreHalfWidthByKind) {
  formats::FoxFontSpec fox;
  fox.glyphSize = 28;
  fox.codes = {'A', 0x414};
  fox.solidGlyphs = {0, 1};
  const std::vector<uint8_t> file = formats::WriteFoxFont(fox);
  // Both files hold the same bytes, so the different advances below come from the kind alone.
  Install({{10000, "fontc.fox", file}, {10002, "fontr.fox", file}});
  struct Case {
    int kind;
    int advance;  // "A" and then 0x414
  };
  const Case cases[] = {{7, 14 + 28}, {9, 14 + 14}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.kind)) << c.kind;
    ASSERT_TRUE(gFont.IsReady()) << c.kind;
    EXPECT_EQ(gFont.GetDesc().glyphCount, 2);
    EXPECT_EQ(gFont.GetDesc().cellWidth, 28);
    gFont.SetPos(0, 0);
    // The bytes 0xD0 0x94 decode to (0x10 << 6) | 0x14 = 0x414, which is full width in kind 7 (42
    // in all) and half width in kind 9 (28 in all).
    gFont.DrawString("A\xD0\x94");
    EXPECT_EQ(gFont.GetPosX(), c.advance) << c.kind;
  }
  WinGlyphWork page{};
  ASSERT_TRUE(WinGlyphTakeWork(0, &page));
  EXPECT_EQ(page.image[27 * 4 + 3], 255) << "28 pixels a row, whole glyphs in their cells";
}

TEST_F(CFontTest, PrintfDrawsAtMostTwoHundredFiftyFiveCharacters) {
  InstallDefaultFonts();
  ASSERT_TRUE(Load(1));
  const std::string many(300, 'A');
  gFont.SetPos(0, 0);
  gFont.Printf("%s", many.c_str());
  // The capacity of 450 glyphs is not reached, so the stop at 2550 comes from the limit of Printf
  // itself.
  EXPECT_EQ(gFont.GetPosX(), 255 * 10);
  gFont.SetPos(0, 0);
  gFont.Printf("A%dA", 12);
  EXPECT_EQ(gFont.GetPosX(), 4 * 10);
}

TEST_F(CFontTest, MissingOrDamagedFontsAreReportedOnceAndNeverHoldTheCaller) {
  formats::TableFontSpec table;
  formats::TableFontSpec cutTable = table;
  cutTable.size = 23855;
  formats::TableFontSpec noHeader = table;
  noHeader.size = 1000;
  formats::FoxFontSpec fox;
  fox.codes = {'A', 'B'};
  formats::FoxFontSpec foxCount = fox;
  foxCount.countField = 5000;
  formats::FoxFontSpec foxBitmaps = fox;
  // This offset lies 255 below the largest signed 32-bit value, so adding a larger size to it
  // overflows; a range check has to hold up against that too.
  foxBitmaps.bitmapOffsetField = 0x7FFFFF00;
  struct Case {
    const char* name;
    int kind;
    int file;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"no font file", 1, 0, {}},
      {"Shift-JIS font shorter than its description", 1, 260, formats::WriteSjisFont({}, 3, 789599)},
      {"glyphs past the end", 2, 261, formats::WriteTableFont(cutTable)},
      {"character table past the end", 2, 261, formats::WriteTableFont(noHeader)},
      {"code table past the end", 8, 10001, formats::WriteFoxFont(foxCount)},
      {"bitmaps past the end", 8, 10001, formats::WriteFoxFont(foxBitmaps)},
  };
  for (const Case& c : cases) {
    // Forgets the kind given up in the pass before. The first two cases both use kind 1, and the
    // second would otherwise be answered without its file being read.
    HighInitStatics();
    WinDebugLogClear();
    WinFileTableReset();
    Install(c.file != 0 ? std::vector<formats::DataFile>{{c.file, "font.bin", c.bytes}} : std::vector<formats::DataFile>{});
    AssertRecorder reports;
    EXPECT_TRUE(Load(c.kind)) << c.name;
    EXPECT_FALSE(gFont.IsReady()) << c.name;
    // Asked before the log and the report count are checked, so that a second attempt at the file
    // would show up in both.
    EXPECT_TRUE(gFont.LoadFont(c.kind, 450, 16380)) << c.name << ": not asked for again";
    EXPECT_NE(WinDebugLogText().find("CFont: font file"), std::string::npos) << c.name;
    EXPECT_EQ(WinDebugLogText().find("\r\n"), std::string::npos) << c.name << ": logged once";
    EXPECT_EQ(reports.Count(), 1u) << c.name;
    gFont.SetPos(0, 0);
    gFont.DrawString("AB");
    EXPECT_EQ(gFont.GetPosX(), 0) << c.name << ": no text";
  }
}

TEST_F(CFontTest, CapacitiesAboveTheGlyphPacketAreaAreTakenAsItsSize) {
  InstallDefaultFonts();
  AssertRecorder reports;
  ASSERT_TRUE(Load(1, 1000));
  EXPECT_TRUE(gFont.IsReady());
  EXPECT_EQ(reports.Count(), 1u);
  // 460 characters are enough to fill the half to its last place, the hardest case for the flush
  // that follows.
  const std::string many(460, 'A');
  gFont.DrawString(many.c_str());
  EXPECT_EQ(gFont.GetGlyphsThisHalf(), FONT_CAPACITY_MAX);
  gFont.Flush();
  EXPECT_EQ(reports.Count(), 1u) << "the packets fit their half";
}

}  // namespace
