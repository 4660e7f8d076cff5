/*
 * Drives the shop's gun-upgrade page with pad presses and checks what a purchase changes: orbs,
 * learned-skill bits, message number, sounds and flash. The fixture owns the customize data and
 * hands its address to the page, so a test sets orbs and skills before opening the page and reads
 * the same object afterwards. The page takes its levels from the skill bits when it opens and
 * writes them back at a purchase and on leaving.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "formats/MessageWriter.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CLoad.h"
#include "rigs/FontInstall.h"
#include "rigs/TempInstall.h"
#include "tests/support/BottomLineGlyphs.h"
#include "tests/support/CustomizeLayouts.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/TestLanguage.h"
#include "win32/WinAfs.h"
#include "win32/WinGlyph.h"

namespace {

using Pad = test::MenuPad;

// Skills 51, 52 and 53: bits 19, 20 and 21 of the second word of the learned-skill set.
constexpr uint32_t kSkill51 = 1u << 19;
constexpr uint32_t kSkill52 = 1u << 20;
constexpr uint32_t kSkill53 = 1u << 21;

class CUIDCustomGunVTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The texts and font a test gave the page.
    gMessageMgr.Exit();
    gLoad.Init();
    WinAfsReset();
    WinGlyphResetForTest();
  }
  // Sounds made while opening are dropped, so a later TakeSoundNumbers lists just those of the
  // test's own presses.
  CUIDCustomGunV* Open() {
    CUIDCustomGunV* page = CUIDCustomGunV::Create(file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    pad.Frames(3);
    env.TakeSounds();
    return page;
  }
  // Decide, then Yes on the prompt when it asks.
  void Buy() {
    pad.Press(Pad::DECIDE);
    pad.Frames(1);
    // The prompt does not start on Yes, so the cursor has to step there before the second decide.
    pad.Press(Pad::LEFT);
    pad.Press(Pad::DECIDE);
  }

  // Declared before the pad, which is built from it: members are initialised in declaration order.
  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{test::PageLayouts({{1, 1}, {1, 1}, {1, 3}, {1, 1}, {1, 1}, {1, 4}, {1, 3}})};
  CCustomizeData custom_;
};

// Skill 51 alone is level 1 of entry 0. The 15000 orbs are exactly the next price, so the purchase
// is allowed and leaves 0, and skill 52 makes level 2, the last.
TEST_F(CUIDCustomGunVTest, TheLevelsAreLearnedSkillsAndTheLastPurchaseSetsTheLastBit) {
  custom_.mStatus.ability[1] = kSkill51;
  custom_.mRedOrb = 15000;
  CUIDCustomGunV* page = Open();
  EXPECT_EQ(page->GetLevel(0), 1);
  EXPECT_EQ(page->GetLevel(1), 0);
  Buy();
  EXPECT_EQ(page->GetMessage(), 20003);
  EXPECT_EQ(custom_.mRedOrb, 0);
  EXPECT_EQ(page->GetLevel(0), 2);
  EXPECT_NE(custom_.mStatus.ability[1] & kSkill52, 0u) << "written at the purchase";
  pad.Press(Pad::DECIDE);  // closes the message: no flash
  pad.Frames(1);
  EXPECT_FALSE(page->IsFlashing());
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{4, 2, 25, 3}));
  EXPECT_EQ(page->GetEntryColor(0), 0x808080E0u) << "the maximum colour at the cursor";
}

TEST_F(CUIDCustomGunVTest, AnEntryWithoutAFurtherLevelOrWithTooFewOrbsIsRefused) {
  // The first case has plenty of orbs, so the refusal can come just from the level. The last
  // guards the signed comparison: read as unsigned, -1 would be 4294967295 and pay for anything.
  struct Case {
    const char* name;
    uint32_t learned;
    int32_t orbs;
    int message;
  } cases[] = {
      {"entry 1 at level 1", kSkill53, 999999, 20002},
      {"too few orbs", 0, 19999, 20001},
      {"a damaged negative orb count", 0, -1, 20001},
  };
  for (const Case& c : cases) {
    custom_.mStatus.ability[1] = c.learned;
    custom_.mRedOrb = c.orbs;
    CUIDCustomGunV* page = Open();
    pad.Press(Pad::DOWN);
    pad.Press(Pad::DECIDE);
    pad.Frames(1);
    EXPECT_EQ(page->GetMessage(), c.message) << c.name;
    // 2 is the step down and 19 the refusal. The 4 of an opening prompt is absent.
    EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{2, 19})) << c.name;
    EXPECT_EQ(custom_.mRedOrb, c.orbs) << c.name;
    // The page is removed before the next case opens its own on the same pad.
    page->RequestKill();
    pad.Frames(1);
  }
}

TEST_F(CUIDCustomGunVTest, AnUpgradeBelowTheLastLevelFlashesForThirtyFramesAndLeavingWritesTheLevels) {
  custom_.mRedOrb = 7500;
  CUIDCustomGunV* page = Open();
  Buy();
  EXPECT_EQ(page->GetMessage(), 20004);
  EXPECT_EQ(custom_.mRedOrb, 0);
  pad.Press(Pad::DECIDE);
  EXPECT_TRUE(page->IsFlashing());
  pad.Frames(30);
  EXPECT_FALSE(page->IsFlashing());
  custom_.mStatus.ability[1] = 0;  // the copy loses the bit: leaving writes it again
  pad.Frames(1);
  pad.Press(Pad::R2);
  pad.Frames(3);
  EXPECT_EQ(page->mResult, 4);
  // An exact match: the level the page kept comes back as skill 51, and no bit of an unbought
  // level is set with it.
  EXPECT_EQ(custom_.mStatus.ability[1], kSkill51);
}

// The bottom line (message 12550) is drawn in size 16 right-aligned to x = 472 whatever the
// language's own text size (20 in language 1).
TEST_F(CUIDCustomGunVTest, TheBottomLineIsDrawnInSize16InEveryLanguage) {
  test::TestLanguage language(1);
  rigs::TempInstall install;
  WinGlyphResetForTest();
  ASSERT_TRUE(rigs::LoadSolidSystemFont(install));
  ASSERT_TRUE(gMessageMgr.Init());
  std::string text = formats::WriteMessageFile({{12550, {"BBBB"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text.data(), static_cast<uint32_t>(text.size())));
  CUIDCustomGunV* page = Open();
  // Discards the rectangles drawn while opening, so the comparison covers a single frame.
  test::TakeGlyphRects();
  pad.Frames(1);
  const std::vector<test::GlyphRect> drawn = test::TakeGlyphRects();
  const std::vector<test::GlyphRect> line = test::Size16BottomLine(12550);
  // With no expected rectangles the comparison below could pass without anything having been
  // drawn.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(test::OnTheRowsOf(drawn, line), line);
  // Closed here while the local language, install and text still exist.
  page->RequestKill();
  pad.Frames(1);
}

}  // namespace
