/*
 * Checks the gun upgrade page of the shop: what an upgrade costs and writes, when the entry
 * flashes, how the cursor skips guns, and what a broken layout does. The fixture installs five
 * pictures and a font and gives the player all five guns; the cases then change levels, orbs or
 * ownership before opening the page. Open waits until mStep[0] is 2, the state in which the page
 * takes input, and discards the sounds so far. A purchase runs as Decide to ask, Yes to buy and
 * one more decide to dismiss the message, and Close must follow before the page's data goes away.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/player/CCustomizeData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "formats/MessageWriter.h"
#include "high/model/CModel.h"
#include "low/LittleEndian.h"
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

// Guns 5..9: their items and their customize slots.
constexpr int kGunItem[5] = {28, 29, 30, 31, 33};
// Gun numbers in these cases are 0 to 4, the index into both tables. The items skip 32, so neither
// an item nor a slot should be taken for a gun number.
constexpr int kGunSlot[5] = {5, 6, 7, 8, 9};

class CUIDCustomGunTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    std::vector<File> pictures;
    for (int file = 3010; file <= 3014; ++file) pictures.push_back({file, 0, test::WeaponModel(1)});
    // The system font, for the tests that look at the letters drawn.
    const formats::DataFile font = rigs::SolidSystemFontFile();
    // The font has no weapon picture's file number, so it goes in under -1 with its own number.
    pictures.push_back({-1, font.number, font.bytes});
    InstallStatus(pictures);
    for (int item : kGunItem) custom_.SetItemNum(item, 1);
  }
  void TearDown() override {
    WinGlyphResetForTest();
    test::StatusFixture::TearDown();
  }
  // Levels are 32-bit values indexed by customize slot: gun 0 is slot 5 and lies 4 x 5 = 20 bytes
  // into the level table.
  void SetLevel(int gun, int32_t level) { WriteU32LE(custom_.mEquip + EQUIP_OFS_LEVEL + 4 * kGunSlot[gun], level); }
  int32_t Level(int gun) { return ReadI32LE(custom_.mEquip + EQUIP_OFS_LEVEL + 4 * kGunSlot[gun]); }

  CUIDCustomGun* Open() {
    CUIDCustomGun* page = CUIDCustomGun::Create(file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    // Gives up after 100 frames, so a picture that never arrives is reported by the check below.
    for (int i = 0; i < 100 && page->mStep[0] != 2; ++i) RunFrames(1);
    EXPECT_EQ(page->mStep[0], 2) << "the first picture has come";
    RunFrames(2);
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }
  void Decide() {
    Press(Pad::DECIDE);
    RunFrames(1);
  }
  // The question has to be open already. Left moves to the answer that buys, which adds a cursor
  // sound before the decide sound.
  void Yes() {
    Press(Pad::LEFT);
    Press(Pad::DECIDE);
  }
  void Close(CUIDCustomGun* page) {
    page->RequestKill();
    RunFrames(2);
  }
  static uint32_t Colour(CUIDLayout& layout, int part) {
    const int32_t* c = layout.GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::LayoutRecord file_{test::CustomGunLayouts()};
  CCustomizeData custom_;
  std::string text_;
};

TEST_F(CUIDCustomGunTest, AGunAtTheLastLevelIsRefusedWhateverTheOrbs) {
  // Level 2 is the last one. With 999999 orbs in hand, the refusal can't be for lack of orbs, and
  // none are taken.
  SetLevel(0, 2);
  custom_.mRedOrb = 999999;
  CUIDCustomGun* page = Open();
  Decide();
  EXPECT_EQ(page->GetMessage(), 20002);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{19});
  EXPECT_EQ(custom_.mRedOrb, 999999);
  Close(page);
}

TEST_F(CUIDCustomGunTest, AnUpgradeToLevelOneTakesEveryOrbAndFlashesTheEntry) {
  custom_.mRedOrb = 5000;
  CUIDCustomGun* page = Open();
  Decide();
  Yes();
  EXPECT_EQ(custom_.mRedOrb, 0);
  EXPECT_EQ(page->GetMessage(), 20004);
  // Read while the message is still up, before the decide that dismisses it: the level doesn't
  // wait for the flash.
  EXPECT_EQ(Level(0), 1) << "written at the purchase";
  Press(Pad::DECIDE);
  EXPECT_TRUE(page->IsFlashing());
  // In order: the question opening, the move to yes, the purchase and the dismissal that starts
  // the flash.
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{4, 2, 25, 25}));
  RunFrames(30);
  EXPECT_FALSE(page->IsFlashing());
  EXPECT_EQ(page->mStep[0], 2);
  Close(page);
}

TEST_F(CUIDCustomGunTest, TheUpgradeToTheLastLevelShowsItsMarksWithoutAFlash) {
  SetLevel(1, 1);
  custom_.mRedOrb = 20000;
  CUIDCustomGun* page = Open();
  Press(Pad::DOWN);
  // Lets the page settle on gun 1 after the cursor has moved, before anything is decided.
  RunFrames(8);
  Decide();
  Yes();
  EXPECT_EQ(page->GetMessage(), 20003);
  EXPECT_EQ(custom_.mRedOrb, 0);
  Press(Pad::DECIDE);
  RunFrames(1);
  EXPECT_FALSE(page->IsFlashing());
  // The first 2 is the move down to gun 1. The dismissal gives 3 here instead of the 25 that goes
  // with a flash.
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{2, 4, 2, 25, 3}));
  EXPECT_TRUE(page->GetLayout(5).GetModel()->IsPartVisible(5));
  EXPECT_FALSE(page->GetLayout(5).GetModel()->IsPartVisible(4));
  EXPECT_TRUE(page->GetLayout(6).GetModel()->IsPartVisible(6));
  // Packed with the first component lowest, so it is 0x50 and the other two are 0x20.
  EXPECT_EQ(Colour(page->GetLayout(6), 6), 0x202050u);
  Close(page);
}

TEST_F(CUIDCustomGunTest, TheCursorStepsOverGunsNotOwnedAndStaysWhenNoneOtherIs) {
  struct Case {
    const char* name;
    std::vector<int> owned;
    int first;
    Pad::Button button;
    int after;
    std::vector<int> sounds;
  } cases[] = {
      {"gun 0 not owned", {2, 4}, 2, Pad::DOWN, 4, {2}},
      {"up wraps over the unowned", {1, 3}, 1, Pad::UP, 3, {2}},
      {"one gun owned: no step, no sound", {3}, 3, Pad::DOWN, 3, {}},
  };
  for (const Case& c : cases) {
    // The same data serves all three cases, so ownership is cleared before the next set is given.
    for (int item : kGunItem) custom_.SetItemNum(item, 0);
    for (int gun : c.owned) custom_.SetItemNum(kGunItem[gun], 1);
    CUIDCustomGun* page = Open();
    EXPECT_EQ(page->GetCursor(), c.first) << c.name;
    Press(c.button);
    EXPECT_EQ(page->GetCursor(), c.after) << c.name;
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds) << c.name;
    EXPECT_FALSE(page->GetLayout(1).GetModel()->IsPartVisible(0)) << c.name << ": gun 0 is not shown";
    Close(page);
  }
}

TEST_F(CUIDCustomGunTest, TheEquippedSecondGunsLevelGoesToTheTablesAndTheRecord) {
  custom_.mStatus.weaponId[2] = kGunSlot[0];
  // Both equipped guns are set, and gun 2 is in the second place. Upgrading it must change
  // weaponLevel[3] and leave weaponLevel[2] at 0.
  custom_.mStatus.weaponId[3] = kGunSlot[2];
  custom_.mRedOrb = 10000;
  CUIDCustomGun* page = Open();
  Press(Pad::DOWN);
  Press(Pad::DOWN);
  RunFrames(8);
  Decide();
  Yes();
  Press(Pad::DECIDE);
  // One more than the 30 frames of the flash, so that cancel comes when the page takes input
  // again.
  RunFrames(31);
  Press(Pad::CANCEL);
  RunFrames(3);
  EXPECT_EQ(page->mResult, 2);
  EXPECT_EQ(Level(2), 1);
  EXPECT_EQ(custom_.mStatus.weaponLevel[3], 1);
  EXPECT_EQ(custom_.mStatus.weaponLevel[2], 0);
  Close(page);
}

TEST_F(CUIDCustomGunTest, AMissingLayoutChunkStopsThePageUndrawn) {
  std::vector<formats::Bytes> chunks = test::CustomGunLayouts();
  chunks[10].clear();
  test::LayoutRecord bad{chunks};
  AssertRecorder asserts;
  CUIDCustomGun* page = CUIDCustomGun::Create(bad.get(), &custom_);
  RunFrames(2);
  EXPECT_TRUE(asserts.Saw("false"));
  // The same result as after a cancel, so the owner gets its usual answer and the step shows the
  // difference: 6, with nothing drawn.
  EXPECT_EQ(page->mResult, 2);
  EXPECT_EQ(page->mStep[0], 6);
  EXPECT_FALSE(test::ScreenEnv::Drawn(page));
  Close(page);
}

// The bottom line (message 12550) is drawn in size 16 right-aligned to x = 472 whatever the
// language's own text size (20 in language 1).
TEST_F(CUIDCustomGunTest, TheBottomLineIsDrawnInSize16InEveryLanguage) {
  test::TestLanguage language(1);
  // Glyphs are reset and the font is loaded after the language has been set, so that both are made
  // under language 1.
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSystemFont());
  text_ = formats::WriteMessageFile({{12550, {"BBBB"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  CUIDCustomGun* page = Open();
  // Empties the record of drawn glyphs, leaving those of the single frame that follows.
  test::TakeGlyphRects();
  RunFrames(1);
  const std::vector<test::GlyphRect> drawn = test::TakeGlyphRects();
  const std::vector<test::GlyphRect> line = test::Size16BottomLine(12550);
  // Without this, two empty lists would compare equal and the case would pass with no line drawn.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(test::OnTheRowsOf(drawn, line), line);
  Close(page);
}

}  // namespace
