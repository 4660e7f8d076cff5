/*
 * Runs the message display through the globals gMessage and gMessageMgr: a test registers tagged
 * texts, starts one by number and calls Update once per frame, then compares the display text, the
 * state, the queued glyphs or the drawn sprite. Typing carries state from frame to frame, while
 * DrawText and DrawMessage lay a whole text out in one call and return its size. Register has to
 * run before Start, and LoadFont before glyphs are counted. The globals outlive each test, so the
 * fixture resets them on both sides.
 */
#include "high/text/CMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/ScriptedPad.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "formats/MessageWriter.h"
#include "rigs/TempInstall.h"
#include "tests/support/TestLanguage.h"
#include "formats/Tim2Writer.h"
#include "win32/WinAfs.h"
#include "win32/WinGlyph.h"

namespace {

class CMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
    ASSERT_TRUE(rigs::EnsureGameHeaps());
    WinGlyphResetForTest();
  }
  // The test framework calls this before it destroys the fixture, so Exit runs while iconFile_ and
  // text_ still hold the bytes that were handed to the manager.
  void TearDown() override {
    gMessageMgr.Exit();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
    HighInitStatics();
    rigs::ResetGameMemory();
  }

  // Registers the messages (the file text must outlive them) and an icon texture.
  void Register(const std::vector<formats::MessageItem>& items) {
    formats::Tim2Spec icons;
    icons.width = 128;
    icons.height = 128;
    icons.image = formats::SolidPixels32(128, 128, 0x80808080u);
    iconFile_ = formats::WriteTim2(icons);
    ASSERT_TRUE(gMessageMgr.Init(iconFile_.data(), static_cast<uint32_t>(iconFile_.size())));
    ASSERT_NE(gMessageMgr.GetIconTexture(), nullptr);
    text_ = formats::WriteMessageFile(items);
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  }
  // The system font, with every glyph of the Shift-JIS font solid.
  void LoadFont() { ASSERT_TRUE(rigs::LoadSolidSystemFont(install_)); }
  static std::string Shown() { return gMessage.GetDisplayText(); }
  // The texture rectangle (texels) of the sprite the next draw builds first.
  template <typename Draw>
  static std::vector<int> FirstSpriteUv(Draw draw) {
    // Asking for zero bytes gives the place where the next packet will begin without using any of
    // it, so the sprite can be read there after the draw.
    auto* at = static_cast<uint8_t*>(GraphAllocPacket(0));
    const uint32_t free = GraphPacketFreeBytes();
    draw();
    // Unchanged free space means the draw built no packet. The bytes at the pointer would then be
    // stale, so an empty vector is returned instead.
    if (GraphPacketFreeBytes() == free) return {};
    // Texture coordinates are stored in sixteenths of a texel: a stored 320 reads as 20. The first
    // pair is one corner of the rectangle, the second pair the opposite one.
    return {ReadU16LE(at + 28) / 16, ReadU16LE(at + 30) / 16, ReadU16LE(at + 40) / 16, ReadU16LE(at + 42) / 16};
  }

  rigs::TempInstall install_;
  std::vector<uint8_t> iconFile_;
  std::string text_;
};

TEST_F(CMessageTest, AMessageWithoutNeEndsWithItsTextAndOneWithNeStays) {
  // An interval of 0 types the whole text in one Update. Both messages therefore reach their end
  // in the first frame and differ only in what happens there.
  Register({{1, {"<IT 0>ab"}}, {2, {"<IT 0>ab<NE>"}}});
  EXPECT_FALSE(gMessage.Start(3)) << "not registered";
  ASSERT_TRUE(gMessage.Start(1));
  gMessage.Update();
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_IDLE) << "no longer drawn";
  ASSERT_TRUE(gMessage.Start(2));
  gMessage.Update();
  gMessage.Update();
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_TYPING);
  EXPECT_TRUE(gMessage.IsEnded());
  EXPECT_EQ(Shown(), "ab");
}

TEST_F(CMessageTest, AnIntervalOfAHalfTypesTwoCharactersAFrame) {
  // Half a frame per character gives 2, 4 and 6 characters after three frames. Two of the eight
  // are still untyped then, so the missing <NE> has not ended the display yet.
  Register({{1, {"<IT 0.5>abcdefgh"}}});
  ASSERT_TRUE(gMessage.Start(1));
  const char* expected[] = {"ab", "abcd", "abcdef"};
  for (const char* text : expected) {
    gMessage.Update();
    EXPECT_EQ(Shown(), text);
  }
}

TEST_F(CMessageTest, TheSpeedUpFlagMakesWaitsRunTwiceAsFast) {
  Register({{1, {"<IT 2>abcdefgh<NE>"}}});
  struct Case {
    int speedUp;
    const char* afterFourFrames;
  };
  // At two frames a character, four frames type 4 / 2 = 2 characters. With the flag each frame
  // counts double and gives 4. The second pass also shows that Start drops the text typed by the
  // first.
  for (const Case& c : {Case{0, "ab"}, Case{1, "abcd"}}) {
    ASSERT_TRUE(gMessage.Start(1));
    for (int frame = 0; frame < 4; ++frame) {
      CMessage::SetSpeedUp(c.speedUp);
      gMessage.Update();
    }
    EXPECT_EQ(Shown(), c.afterFourFrames) << c.speedUp;
  }
}

TEST_F(CMessageTest, CancelCompletesTheMessageInOneFrameUnlessTheButtonsMayNotHurryIt) {
  test::TestLanguage english(1);
  rigs::ScriptedPad pad;
  // With no <IT> tag the text types one character a frame, so "a" and then "ab" is the normal
  // pace. Completing it at once also has to pass over the 30-frame wait.
  Register({{1, {"abcdef<WT 30>gh<NE>"}}});
  for (bool noSkip : {false, true}) {
    gMessageMgr.SetNoSkip(noSkip);
    ASSERT_TRUE(gMessage.Start(1));
    pad.Frame();
    gMessage.Update();
    EXPECT_EQ(Shown(), "a");
    pad.Button(1, true);  // TRIANGLE: cancel in English
    pad.Frame();
    gMessage.Update();
    EXPECT_EQ(Shown(), noSkip ? "ab" : "abcdefgh") << noSkip;
    // The button goes up and a frame passes, so that the second round starts unpressed and its
    // press counts as a new one.
    pad.Release();
    pad.Frame();
  }
}

TEST_F(CMessageTest, ClearLeavesOnlyTheTextAfterItVisible) {
  LoadFont();
  Register({{1, {"<IT 0>abc<CL>de<NE>"}}});
  ASSERT_TRUE(gMessage.Start(1));
  gMessage.Update();
  EXPECT_EQ(Shown(), "abc<CL>de");
  // The mark is an offset into the display text: "abc" takes bytes 0 to 2, so the tag begins at 3.
  EXPECT_EQ(gMessage.GetClearMark(), 3);
  // "d" and "e", each with its shadow.
  EXPECT_EQ(WinGlyphQueueLength(), 4);
}

TEST_F(CMessageTest, TheMenuButtonsOfChineseAreCircleWhenTypedAndCrossWhenDrawnAtOnce) {
  test::TestLanguage chinese(7);
  Register({{1, {"<IT 0><BTN 16><NE>"}}});
  ASSERT_TRUE(gMessage.Start(1));
  // Icons are 20 texels wide in a row, so the rectangle tells which one was chosen: 0 to 20 is the
  // first, 60 to 80 the fourth. The same button number gives a different icon on each path.
  EXPECT_EQ(FirstSpriteUv([] { gMessage.Update(); }), (std::vector<int>{0, 0, 20, 20})) << "circle";
  EXPECT_EQ(FirstSpriteUv([] { gMessage.DrawText("<BTN 16>", 0, 0, 0, 0, 0, false); }),
            (std::vector<int>{60, 0, 80, 20}))
      << "cross";
}

TEST_F(CMessageTest, ButtonsBeyondTheIconsDrawNothing) {
  Register({{1, {"<IT 0><BTN 23><NE>"}}});
  ASSERT_TRUE(gMessage.Start(1));
  EXPECT_TRUE(FirstSpriteUv([] { gMessage.Update(); }).empty());
  EXPECT_TRUE(FirstSpriteUv([] { gMessage.DrawText("<BTN -1>", 0, 0, 0, 0, 0, false); }).empty());
}

TEST_F(CMessageTest, WaitsAndFadesHoldTheTyping) {
  test::TestLanguage english(1);
  rigs::ScriptedPad pad;
  Register({{1, {"<IT 0>a<WI>b<FO 4>c<NE>"}}});
  ASSERT_TRUE(gMessage.Start(1));
  pad.Frame();
  gMessage.Update();
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_WAIT_BUTTON);
  // No button is pressed in this frame, so the wait holds and "b" stays untyped.
  gMessage.Update();
  EXPECT_EQ(Shown(), "a");
  pad.Button(2, true);
  pad.Frame();
  // One Update leaves the wait, types "b" and runs into the fade, which stops the typing again
  // before "c".
  gMessage.Update();
  EXPECT_EQ(Shown(), "ab");
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_FADE_OUT);
  // <FO 4> lasts four frames. The fourth brings the level to 0 and typing resumes within that same
  // Update, so "c" is already there.
  for (int frame = 0; frame < 4; ++frame) gMessage.Update();
  EXPECT_EQ(gMessage.GetFadeLevel(), 0.0f);
  EXPECT_EQ(Shown(), "abc");
}

TEST_F(CMessageTest, BadTextsAreReportedAndNothingRunsPastTheBuffers) {
  const std::string tooMany(2001, 'x');
  Register({
      {1, {"<IT 0>ab<FC 1 2"}},                                 // ends inside a tag
      {2, {"<FC 1111111111111111111111111111>x<NE>"}},          // a 31-character tag
      {3, {"<IT 0>" + tooMany + "<NE>"}},                       // 2,001 typed bytes
      {4, {"<IT 0>a<JP 5>"}},                                   // a jump loop
      {5, {"b<JP 4>"}},
  });
  struct Case {
    int number;
    const char* shown;  // null: the display ended
    size_t length;
  };
  // Message 2 loses its overlong tag and goes on to "x", and message 3 is cut to what the display
  // buffer takes. Message 4 jumps to 5 and 5 back to 4, which would never leave Update if the loop
  // were not ended.
  const Case cases[] = {{1, nullptr, 0}, {2, "x", 1}, {3, "", MSG_DISP_BUFF_SIZE - 2}, {4, nullptr, 0}};
  for (const Case& c : cases) {
    AssertRecorder reports;
    ASSERT_TRUE(gMessage.Start(c.number));
    gMessage.Update();
    EXPECT_GE(reports.Count(), 1u) << c.number;
    if (c.shown == nullptr) {
      EXPECT_EQ(gMessage.GetState(), MSG_STATE_IDLE) << c.number;
    } else {
      EXPECT_EQ(Shown().size(), c.length) << c.number;
      // Message 3 is checked by its length alone, so its empty string is never compared.
      if (c.length == 1) {
        EXPECT_EQ(Shown(), c.shown);
      }
    }
  }
}

TEST_F(CMessageTest, ATagWithAnArgumentOutOfRangeIsReportedAndIgnored) {
  test::TestLanguage english(1);
  LoadFont();
  // Five tags are out of range: the huge size, the huge position, the alpha that is not a number,
  // the infinite wait and the alpha of 200. Only <SZ 30> is valid.
  Register({{1, {"<IT 0>a<SZ 99999999999>b<PS 2147483000 0>c<AL nan><WT inf>d<AL 200><SZ 30>e<NE>"}}});
  AssertRecorder reports;
  ASSERT_TRUE(gMessage.Start(1));
  gMessage.Update();
  EXPECT_EQ(reports.Count(), 5u);
  EXPECT_EQ(Shown(), "abcd<SZ 30>e") << "the tags in range are typed in";
  // The level is still 128, so neither bad <AL> changed it.
  EXPECT_EQ(gMessage.GetFadeLevel(), 128.0f);
  EXPECT_EQ(gFont.GetCharHeight(), 30);

  reports.Clear();
  gMessage.DrawText("<BTN 1e10>A<BR 3e38>", 0, 0, 0, 0, 0, false);
  EXPECT_EQ(reports.Count(), 2u);
}

TEST_F(CMessageTest, TheImmediatePathMeasuresLinesAndRefusesLongTexts) {
  test::TestLanguage english(1);
  LoadFont();
  Register({{1, {"AB<BR>ABC<HBR>"}}});
  // Size 20 for English: 16 pixels a character, 8 for single-byte ones. Lines are 20 apart,
  // the height adds 20 and 10 for the field.
  const uint32_t expected = (30 + 20 + 10) | 24u << 16;
  // The result packs the height into the low 16 bits and the width into the high ones. The longer
  // line "ABC" gives 3 * 8 = 24. <BR> adds 20 and <HBR> half of that, so the height is 30 + 20 +
  // 10 = 60.
  EXPECT_EQ(gMessage.DrawText("AB<BR>ABC<HBR>", 10, 20, 0x808080, 0, 0xFFFFFF, true), expected);
  EXPECT_EQ(WinGlyphQueueLength(), 10) << "five characters, each with a shadow";
  // Emptied so that the count of 0 below proves that measuring queues no glyphs.
  WinGlyphResetForTest();
  EXPECT_EQ(gMessage.DrawMessageNoUpload(1, 0), expected) << "measured at (0, 0)";
  EXPECT_EQ(WinGlyphQueueLength(), 0);
  EXPECT_EQ(gMessage.DrawMessage(2, 0, 0, 0, 0, 0, false), 0u);

  AssertRecorder reports;
  const std::string longText(421, 'A');
  // A text of 421 characters is refused: the call gives back the 33 passed in, not a packed size.
  EXPECT_EQ(gMessage.DrawText(longText.c_str(), 0, 33, 0, 0, 0, false), 33u);
  EXPECT_EQ(gMessage.DrawText("<FC 1 2 3>A", 0, 0, 0, 0, 0, false), (20u + 10u) | 8u << 16) << "other tags are skipped";
  EXPECT_EQ(reports.Count(), 2u);
}

}  // namespace
