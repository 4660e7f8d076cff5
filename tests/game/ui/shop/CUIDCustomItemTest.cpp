/*
 * Tests the shop's item page: which rows can be bought, what a purchase changes, the description
 * window, and how the page ends. The page works directly on the fixture's customize data, where
 * the count of item n sits at n and the purchase count of entry e at 62 + e; the latter selects
 * the entry's next price. The page loads pictures over several frames, so tests must wait for step
 * 2, the list, before pressing anything. Step 3 is the description window and step 7 the end. Most
 * tests press buttons, while the one on limits calls Buy directly to skip the prompt.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/CSystemData.h"
#include "game/player/CCustomizeData.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/UIDCommon.h"
#include "formats/MessageWriter.h"
#include "high/model/CModel.h"
#include "high/text/CMessageMgr.h"
#include "win32/WinSettings.h"
#include "rigs/FontInstall.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/BottomLineGlyphs.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CustomizeLayouts.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/TestLanguage.h"
#include "win32/WinGlyph.h"

namespace {

using Pad = test::MenuPad;

// Purchase counts of the shop's entries are kept after the item counts.
constexpr int kCountOf = 62;

class CUIDCustomItemTest : public test::StatusFixture {
 protected:
  // Prepares the files the page loads and a customer who can buy: plenty of orbs, and the
  // equipment flag set, without which rows 2 and 5 are refused. Vitality starts below its maximum
  // so that a purchase can be seen both to raise the maximum and to fill up to it.
  void SetUp() override {
    std::vector<File> pictures;
    for (int item : {5, 6, 7, 8}) pictures.push_back({500 + item, 0, test::CustomItemPicture()});
    // The system font, for the tests that look at the letters drawn.
    const formats::DataFile font = rigs::SolidSystemFontFile();
    pictures.push_back({-1, font.number, font.bytes});
    InstallStatus(pictures);
    custom_.mRedOrb = 100000;
    custom_.mStatus.costumeExtra = 1;
    custom_.mStatus.hp = 5000.0f;
    custom_.mStatus.hpMax = 8000.0f;
  }
  // The globals are reset first; the base version is called by hand because this override replaces
  // it.
  void TearDown() override {
    gSystemData = CSystemData();
    WinGlyphResetForTest();
    test::StatusFixture::TearDown();
  }

  // Runs until the page reaches its list. The limit of 100 frames turns a picture that does not
  // arrive into a failed expectation instead of an endless loop. Sounds up to this point are
  // dropped.
  CUIDCustomItem* Open() {
    CUIDCustomItem* page = CUIDCustomItem::Create(file_.get(), nullptr, &custom_);
    EXPECT_NE(page, nullptr);
    for (int i = 0; i < 100 && page->mStep[0] != 2; ++i) RunFrames(1);
    EXPECT_EQ(page->mStep[0], 2) << "the first picture has come";
    RunFrames(10);
    env_.TakeSounds();
    return page;
  }
  // The base version also takes a callable, which these tests have no use for, so an empty one is
  // passed.
  void Press(Pad::Button button) {
    test::StatusFixture::Press(button, [] {});
  }
  void Close(CUIDCustomItem* page) {
    page->RequestKill();
    RunFrames(2);
  }
  // Component 0 ends up in the low byte: 0x203050 means 0x50, 0x30 and 0x20 for components 0, 1
  // and 2.
  static uint32_t Colour(CUIDLayout& layout, int part) {
    const int32_t* c = layout.GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::LayoutRecord file_{test::CustomItemLayouts()};
  CCustomizeData custom_;
  std::string text_;
};

TEST_F(CUIDCustomItemTest, DecideOnARowThatCannotBeBoughtNamesTheReason) {
  // Each case leaves one reason to refuse. Six earlier purchases put row 0 on its seventh price,
  // which 4999 orbs do not cover, whereas the same count on row 4 is the limit and is refused even
  // with 999999 orbs. The -1 case needs a signed comparison, since as unsigned it would be a huge
  // sum.
  struct Case {
    const char* name;
    int row;
    int32_t orbs;
    int item;  // held count set for it
    int held;
    int entryBought;  // purchase count set for it
    int bought;
    uint8_t equipment;
    int message;
    uint32_t rowDigits;  // colour of the row's last price digit at the cursor
  } cases[] = {
      {"too few orbs for the seventh price", 0, 4999, 17, 0, 0, 6, 1, 20102, 0x203050},
      {"limit reached, whatever the orbs", 4, 999999, 7, 0, 4, 6, 1, 20103, 0x203050},
      {"holding the most", 0, 999999, 17, 30, 0, 0, 1, 11059, 0x203050},
      {"not offered without the equipment flag: row 2", 2, 999999, 18, 0, 2, 0, 0, 20104, 0x203050},
      {"not offered without the equipment flag: row 5", 5, 999999, 8, 0, 5, 0, 0, 20104, 0x203050},
      {"a damaged negative orb count buys nothing", 0, -1, 17, 0, 0, 0, 1, 20102, 0x203050},
  };
  for (const Case& c : cases) {
    // Starts from empty data so that counts from the case before do not add a second reason. This
    // also wipes what SetUp stored, hence the flag is set again below.
    custom_ = CCustomizeData();
    custom_.mRedOrb = c.orbs;
    custom_.mStatus.costumeExtra = c.equipment;
    custom_.SetItemNum(c.item, c.held);
    custom_.SetItemNum(kCountOf + c.entryBought, c.bought);
    CUIDCustomItem* page = Open();
    for (int i = 0; i < c.row; ++i) Press(Pad::DOWN);
    RunFrames(10);
    // A row's price has six digit parts, the last at offset 5, so row 4 is looked up at part 6 * 4
    // + 5 = 29.
    EXPECT_EQ(Colour(page->GetLayout(3), 6 * c.row + 5), c.rowDigits) << c.name;
    // Drops the sounds of the steps down, leaving just the refusal to compare.
    env_.TakeSounds();
    Press(Pad::DECIDE);
    RunFrames(1);
    EXPECT_EQ(page->GetMessage(), c.message) << c.name;
    EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{19}) << c.name;
    EXPECT_EQ(custom_.mRedOrb, c.orbs) << c.name;
    // Holding the most also recolours these parts of layout 4, which is checked in this one case.
    if (c.item == 17 && c.held == 30) {
      for (int part : {0, 1, 3, 4}) EXPECT_EQ(Colour(page->GetLayout(4), part), 0x2040B0u) << c.name;
    }
    Close(page);
  }
}

TEST_F(CUIDCustomItemTest, APurchaseTakesThePriceAndCountsTheItemAndThePurchase) {
  // The first price is 500, so 500 orbs remain, less than the 750 the entry costs next.
  custom_.mRedOrb = 1000;
  CUIDCustomItem* page = Open();
  EXPECT_EQ(Colour(page->GetLayout(3), 5), 0xC0C0C0u) << "a buyable row at the cursor";
  // Row 1 is not under the cursor: its last digit is part 6 + 5 = 11.
  EXPECT_EQ(Colour(page->GetLayout(3), 6 + 5), 0x808080u) << "another row";
  EXPECT_FALSE(page->GetLayout(3).GetModel()->IsPartVisible(2)) << "500 has no thousands";
  EXPECT_TRUE(page->GetLayout(3).GetModel()->IsPartVisible(3));
  Press(Pad::DECIDE);
  RunFrames(1);
  EXPECT_EQ(page->GetMessage(), 20101);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  RunFrames(3);
  // 4 opens the prompt, 2 is the step to Yes and 25 the purchase.
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{4, 2, 25}));
  EXPECT_EQ(custom_.mRedOrb, 500);
  EXPECT_EQ(custom_.GetItemNum(17), 1);
  EXPECT_EQ(custom_.GetItemNum(kCountOf + 0), 1);
  EXPECT_EQ(page->Price(0), 750) << "the second price";
  EXPECT_EQ(page->mStep[0], 2);
  Close(page);
}

// Unlike the other items, row 4 is paid for after a flash: nothing may change on the confirming
// press, and 14 frames later orbs, maximum and current vitality have all changed. The price is
// 5000 and the gain 1000, so 8000 becomes 9000.
TEST_F(CUIDCustomItemTest, AVitalityPurchaseFallsOnTheFrameTheGreyFlashHasFaded) {
  CUIDCustomItem* page = Open();
  for (int i = 0; i < 4; ++i) Press(Pad::DOWN);
  RunFrames(10);
  Press(Pad::DECIDE);
  RunFrames(1);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  EXPECT_EQ(custom_.mRedOrb, 100000) << "not yet: the flash runs";
  EXPECT_FLOAT_EQ(custom_.mStatus.hpMax, 8000.0f);
  RunFrames(14);
  EXPECT_EQ(custom_.mRedOrb, 95000);
  EXPECT_FLOAT_EQ(custom_.mStatus.hpMax, 9000.0f);
  EXPECT_FLOAT_EQ(custom_.mStatus.hp, 9000.0f) << "filled to the new maximum";
  EXPECT_EQ(custom_.GetItemNum(7), 1);
  Close(page);
}

TEST_F(CUIDCustomItemTest, PurchaseCountsStopAt254AndThePriceStaysTheEighth) {
  CUIDCustomItem* page = Open();
  // One below the ceiling: the first Buy reaches 254 and the second leaves it there, yet both are
  // charged, 2 * 3000 orbs. The price index must also stop at the eighth price rather than follow
  // the count.
  custom_.SetItemNum(kCountOf + 7, 253);
  page->Buy(7);
  EXPECT_EQ(custom_.GetItemNum(kCountOf + 7), 254);
  page->Buy(7);
  EXPECT_EQ(custom_.GetItemNum(kCountOf + 7), 254);
  EXPECT_EQ(page->Price(7), 3000);
  EXPECT_EQ(custom_.mRedOrb, 100000 - 6000);
  // Adding 1000 to 19500 would give 20500, so the cap decides the result.
  custom_.mStatus.hpMax = 19500.0f;
  page->Buy(4);
  EXPECT_FLOAT_EQ(custom_.mStatus.hpMax, 20000.0f) << "the maximum vitality stops at 20000";
  Close(page);
}

// The variant is the game's orb mode (gold or yellow orbs), not the difficulty flag beside it: a
// gold-orb game sells and counts gold orbs whatever that flag holds.
TEST_F(CUIDCustomItemTest, TheOrbModeChoosesTheLastRowsEntryAndTheCountedItem) {
  struct Case {
    uint8_t orbMode;
    int entry;
    int item;
    int countedOnes;  // the ones digit of the counted item: 12 of item 5, 34 of item 6
  } cases[] = {{0, 7, 6, 4}, {1, 6, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbMode);
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, c.orbMode);
    // The neighbouring flag gets the opposite value, so a page reading the wrong one would show
    // the other variant and fail.
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1 - c.orbMode);
    // The two counts differ in their ones digit so that the counter tells which item it shows: 34
    // gives u = 24 * 4 * 16 = 1536, and 12 gives 24 * 2 * 16 = 768.
    custom_.SetItemNum(5, 12);
    custom_.SetItemNum(6, 34);
    CUIDCustomItem* page = Open();
    EXPECT_EQ(page->RowEntry(6), c.entry);
    // Entry 6 sells item 5 in language 0 and item 6 in the others.
    const int item = c.entry == 6 && WinGetLanguage() != 0 ? 6 : c.item;
    EXPECT_EQ(page->ItemId(page->RowEntry(6)), item);
    // The counter's ones (part 0) show the small digit's cell: 24 texels a digit, 16 units a texel.
    EXPECT_EQ(page->GetLayout(5).GetModel()->GetPart(0)->materials[0].u, 24 * c.countedOnes * 16);
    Close(page);
  }
}

TEST_F(CUIDCustomItemTest, InfoOnThePromptShowsTheDescriptionThenReopensThePrompt) {
  const std::string text = formats::WriteMessageFile({{11017, {"d"}}});
  ASSERT_TRUE(gMessageMgr.Entry(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size())));
  CUIDCustomItem* page = Open();
  // The second step number tells the two windows apart: 21 is the purchase prompt and 31 the
  // description opened from it.
  Press(Pad::DECIDE);
  RunFrames(1);
  Press(Pad::INFO);
  RunFrames(1);
  EXPECT_TRUE(UidIsMessageShown());
  EXPECT_EQ(page->mStep[1], 31);
  // Cancel closes just the description. The prompt comes back with the same message and nothing
  // has been paid.
  Press(Pad::CANCEL);
  RunFrames(1);
  EXPECT_FALSE(UidIsMessageShown());
  EXPECT_EQ(page->mStep[1], 21) << "the prompt again";
  EXPECT_EQ(page->GetMessage(), 20101);
  EXPECT_EQ(custom_.mRedOrb, 100000);
  Close(page);
  // The message is released while the local text it was entered from still exists.
  gMessageMgr.ReleaseRange(11017, 11017);
}

// Info while the row's picture fades out (the cursor went away and came back): the window closes
// on the list again, with the row's picture, and the list takes the pad.
TEST_F(CUIDCustomItemTest, TheDescriptionOpenedWhileThePictureFadesOutClosesOnTheList) {
  const std::string text = formats::WriteMessageFile({{11017, {"d"}}});
  ASSERT_TRUE(gMessageMgr.Entry(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size())));
  CUIDCustomItem* page = Open();
  ASSERT_TRUE(page->IsPictureLoaded());
  // Leaving row 0 and coming straight back starts the picture's fade without changing the selected
  // row, and Info is then pressed in the middle of it.
  Press(Pad::UP);
  Press(Pad::DOWN);
  Press(Pad::INFO);
  EXPECT_EQ(page->mStep[0], 3) << "the description window";
  // The window opens some frames after the press, so the wait is bounded and the assertion below
  // reports a window that does not come.
  for (int i = 0; i < 10 && !UidIsMessageShown(); ++i) RunFrames(1);
  ASSERT_TRUE(UidIsMessageShown());
  Press(Pad::INFO);
  EXPECT_FALSE(UidIsMessageShown());
  for (int i = 0; i < 120 && page->mStep[0] != 2; ++i) RunFrames(1);
  ASSERT_EQ(page->mStep[0], 2) << "back on the list";
  EXPECT_EQ(page->GetCursor(), 0);
  RunFrames(30);
  EXPECT_TRUE(page->IsPictureLoaded()) << "with the row's picture";
  // A page left waiting for the old picture could look right and still ignore the pad, so a real
  // step is tried.
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), 1) << "the list answers the pad";
  Close(page);
  gMessageMgr.ReleaseRange(11017, 11017);
}

TEST_F(CUIDCustomItemTest, TheShoulderButtonsAndCancelLeaveWithTheirResults) {
  // The result tells the shop how the page was left; the sound and the final step are the same for
  // all three.
  struct Case {
    Pad::Button button;
    int result;
  } cases[] = {{Pad::CANCEL, 2}, {Pad::L2, 3}, {Pad::R2, 4}};
  for (const Case& c : cases) {
    CUIDCustomItem* page = Open();
    Press(c.button);
    RunFrames(3);
    EXPECT_EQ(page->mResult, c.result) << c.button;
    EXPECT_EQ(page->mStep[0], 7) << c.button;
    EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{3}) << c.button;
    Close(page);
  }
}

TEST_F(CUIDCustomItemTest, ALayoutWithMoreJointsThanBonesStopsThePageUndrawn) {
  test::LayoutRecord bad{test::CustomItemLayouts(9)};
  AssertRecorder asserts;
  // Created without Open, which would wait for a list this page does not reach: it ends in step 7
  // with the result of a cancel.
  CUIDCustomItem* page = CUIDCustomItem::Create(bad.get(), nullptr, &custom_);
  ASSERT_NE(page, nullptr);
  RunFrames(2);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(page->mResult, 2);
  EXPECT_EQ(page->mStep[0], 7);
  EXPECT_FALSE(test::ScreenEnv::Drawn(page));
  Close(page);
}

// The bottom line (message 12551) is drawn in size 16 right-aligned to x = 472 whatever the
// language's own text size (20 in language 1).
TEST_F(CUIDCustomItemTest, TheBottomLineIsDrawnInSize16InEveryLanguage) {
  test::TestLanguage language(1);
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSystemFont());
  // Kept in the fixture, so the bytes given to the message manager outlast TearDown.
  text_ = formats::WriteMessageFile({{12551, {"BBBB"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  CUIDCustomItem* page = Open();
  test::TakeGlyphRects();
  RunFrames(1);
  const std::vector<test::GlyphRect> drawn = test::TakeGlyphRects();
  // The expected rectangles are computed apart from the page, then compared with what it drew on
  // the same rows.
  const std::vector<test::GlyphRect> line = test::Size16BottomLine(12551);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(test::OnTheRowsOf(drawn, line), line);
  Close(page);
}

}  // namespace
