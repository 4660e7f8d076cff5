/*
 * Drives the six-entry page behind CUIDStatusFile with simulated pad presses and checks its
 * cursor, highlight, sounds, result and text. The fixture builds a five-layout file in memory, and
 * Open creates a page on it, runs one frame and throws away the sounds made so far, so a test
 * counts only those of its own presses. A test that opens several pages kills each one and runs
 * two frames before the next. TearDown puts the global system data, messages, loader and glyph
 * state back.
 */
#include "game/ui/status/CUIDStatusFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "game/core/CSystemData.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/TestLanguage.h"
#include "formats/MessageWriter.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CLoad.h"
#include "rigs/FontInstall.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinGlyph.h"

namespace {

using Pad = test::MenuPad;
using Bytes = std::vector<uint8_t>;

// Five layouts: model chunk 2i, textures chunk 2i + 1; layouts 1 and 4 with 8 joints, 7 parts.
std::vector<Bytes> FileIndexChunks() {
  std::vector<Bytes> chunks;
  for (int i = 0; i < 5; ++i) {
    const bool boned = i == 1 || i == 4;
    // Eight joints and seven parts cover the highest indices the tests read: entry bone 7 and part
    // 6, both for entry 5.
    chunks.push_back(formats::LayoutModel(boned ? 8 : 1, boned ? 7 : 2));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return chunks;
}

class CUIDStatusFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gSystemData = CSystemData();
    // The texts and font a test gave the page.
    gMessageMgr.Exit();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
  }

  CUIDStatusFile* Open(int cursor, int directTab) {
    // Set before Create, because the page is handed a pointer to custom_ and must find the tab
    // there from its first frame.
    custom_.mDirectTab = directTab;
    CUIDStatusFile* page = CUIDStatusFile::Create(file_.get(), &custom_, cursor);
    EXPECT_NE(page, nullptr);
    pad.Frame();
    env.TakeSounds();
    return page;
  }

  test::ScreenEnv env;
  // Holds on to env, so env has to stay declared above it: members are built in declaration order.
  Pad pad{env};
  test::LayoutRecord file_{FileIndexChunks()};
  CCustomizeData custom_;
  WinGlyphWork glyph_{};
};

TEST_F(CUIDStatusFileTest, TheCursorEntryIsLitAndEnlargedAndWraps) {
  CUIDStatusFile* page = Open(3, 0);
  CModel* entries = page->GetLayout(1).GetModel();
  for (int i = 0; i < 6; ++i) {
    const int32_t* c = entries->GetPart(i + 1)->color;
    // The first channel goes into the low byte. Entry 3 is read from part 4, entry bone 5 and icon
    // bone 4.
    EXPECT_EQ(static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16), i == 3 ? 0xC0C0C0u : 0x404040u) << i;
    const float x = i == 3 ? 1.2f : 1.0f;
    const float y = i == 3 ? 1.5f : 1.0f;
    EXPECT_EQ(page->GetEntryBone(i + 2)->CurveValue(BONE_CURVE_SX), x) << i;
    EXPECT_EQ(page->GetEntryBone(i + 2)->CurveValue(BONE_CURVE_SY), y) << i;
    EXPECT_EQ(page->GetIconBone(i + 1)->CurveValue(BONE_CURVE_SX), x) << i;
    EXPECT_EQ(page->GetIconBone(i + 1)->CurveValue(BONE_CURVE_SY), y) << i;
  }
  // From 3, two presses reach 5, the last entry; the third wraps to 0, and UP wraps back to 5. A
  // wrap makes the same sound 2 as a plain move.
  pad.Press(Pad::DOWN);
  pad.Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), 5);
  pad.Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), 0);
  pad.Press(Pad::UP);
  EXPECT_EQ(page->GetCursor(), 5);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 2, 2, 2}));
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(page->GetResult(), 1);
  EXPECT_EQ(page->GetCursor(), 5);
}

TEST_F(CUIDStatusFileTest, TheShoulderButtonsSwitchTabsUnlessOpenedDirectly) {
  struct Case {
    const char* name;
    int directTab;
    Pad::Button button;
    int result;  // 0: still running
  } cases[] = {
      {"L2 from the index", 0, Pad::L2, 3},
      {"R2 from the index", 0, Pad::R2, 4},
      {"L2 opened directly", 4, Pad::L2, 0},
      {"R2 opened directly", 4, Pad::R2, 0},
  };
  for (const Case& c : cases) {
    CUIDStatusFile* page = Open(2, c.directTab);
    pad.Press(c.button);
    EXPECT_EQ(page->GetResult(), c.result) << c.name;
    EXPECT_EQ(env.TakeSoundNumbers(), c.result != 0 ? std::vector<int>{3} : std::vector<int>{}) << c.name;
    pad.Press(Pad::CANCEL);
    // A page that already has a result keeps it when CANCEL follows. One opened directly still
    // runs here, so CANCEL gives 2, which shows that the shoulder button was ignored and the page
    // still takes input.
    EXPECT_EQ(page->GetResult(), c.result != 0 ? c.result : 2) << c.name;
    page->RequestKill();
    pad.Frames(2);
  }
}

// The bottom line is drawn in size 16 whatever the language's own text size (20 in language 1):
// its letters are as tall as those of the help text above it, which is drawn in size 16.
TEST_F(CUIDStatusFileTest, TheBottomLineIsDrawnInSize16InEveryLanguage) {
  test::TestLanguage language(1);
  rigs::TempInstall install;
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSolidSystemFont(install));
  ASSERT_TRUE(gMessageMgr.Init());
  std::string text = formats::WriteMessageFile({{20000, {"AA"}}, {12550, {"BBBB"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text.data(), static_cast<uint32_t>(text.size())));
  CUIDStatusFile* page = Open(0, 0);
  // Empties the glyph work queued by the frame in Open, so that the heights below come from a
  // single later frame.
  while (WinGlyphTakeWork(1, &glyph_)) {
  }
  pad.Frames(1);
  // The letters' heights by their row: two rows, the help text and the bottom line.
  std::map<float, float> heights;
  while (WinGlyphTakeWork(1, &glyph_)) heights[glyph_.y0] = std::fabs(glyph_.y1 - glyph_.y0);
  // With one row, begin and rbegin would be the same element and the comparison below would pass
  // without comparing anything.
  ASSERT_GE(heights.size(), 2u) << "the help text and the bottom line";
  EXPECT_FLOAT_EQ(heights.rbegin()->second, heights.begin()->second) << "the bottom line as the help text";
  page->RequestKill();
  pad.Frames(2);
}

}  // namespace
