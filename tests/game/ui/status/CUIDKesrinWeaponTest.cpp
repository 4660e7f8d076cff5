/*
 * Checks a weapon page of the status menu that only displays: the cursor runs round four entries
 * and brightens the pieces of the chosen one, decide has no effect, and leaving is reported
 * through GetResult. What it shows depends on the CCustomizeData that a test fills before Open.
 * The fixture drives the page with its own ScreenEnv and pad instead of building on StatusFixture.
 */
#include "game/ui/status/CUIDKesrinWeapon.h"

#include <gtest/gtest.h>

#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

class CUIDKesrinWeaponTest : public ::testing::Test {
 protected:
  CUIDKesrinWeapon* Open() {
    CUIDKesrinWeapon* page = CUIDKesrinWeapon::Create(file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    pad.Frames(2);
    EXPECT_TRUE(page->IsOpened());
    env.TakeSounds();
    return page;
  }
  // Packs the three components with the first in the lowest byte, so 192, 192, 192 reads as
  // 0xC0C0C0. A component above 255 would spill into the next one.
  static uint32_t Colour(CUIDLayout& layout, int part) {
    const int32_t* c = layout.GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{test::KesrinWeaponLayouts()};
  CCustomizeData custom_;
};

TEST_F(CUIDKesrinWeaponTest, TheCursorWrapsAndTheLastEntryLightsTheSkillPiece) {
  CUIDKesrinWeapon* page = Open();
  pad.Press(Pad::UP);
  EXPECT_EQ(page->mCursor, 3);
  for (int part : {4, 8}) EXPECT_EQ(Colour(page->GetLayout(2), part), 0xC0C0C0u) << part;
  EXPECT_EQ(Colour(page->GetLayout(2), 1), 0x404040u);
  EXPECT_EQ(Colour(page->GetLayout(5), 3), 0xC0C0C0u);
  EXPECT_EQ(Colour(page->GetLayout(6), 3), 0xC0C0C0u);
  // The cursor colours all three parts of the skill piece, although only one of them is visible at
  // a time.
  for (int part = 0; part < 3; ++part) EXPECT_EQ(Colour(page->GetLayout(4), part), 0xC0C0C0u) << part;
  pad.Press(Pad::DOWN);
  EXPECT_EQ(page->mCursor, 0);
  for (int part = 0; part < 3; ++part) EXPECT_EQ(Colour(page->GetLayout(4), part), 0x404040u) << part;
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{12, 12}));
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(page->mCursor, 0);
  EXPECT_EQ(page->GetResult(), 0) << "decide does nothing";
  EXPECT_TRUE(env.TakeSoundNumbers().empty());
  pad.Press(Pad::CANCEL);
  EXPECT_EQ(page->GetResult(), 2);
}

// Bit 20 outranks bit 19: with both learned, part 2 shows alone, and with neither, part 0 does.
TEST_F(CUIDKesrinWeaponTest, TheSkillPieceShowsTheBestSkillLearned) {
  struct Case {
    uint32_t learned;  // second word of the learned-skill set
    int part;
  } cases[] = {{0, 0}, {1u << 19, 1}, {1u << 20, 2}, {1u << 19 | 1u << 20, 2}};
  for (const Case& c : cases) {
    custom_.mStatus.ability[1] = c.learned;
    CUIDKesrinWeapon* page = Open();
    for (int part = 0; part < 3; ++part) {
      EXPECT_EQ(page->GetLayout(4).GetModel()->IsPartVisible(part), part == c.part) << c.learned << " part " << part;
    }
    page->RequestKill();
    pad.Frames(2);
  }
}

// A direct tab of 0 lets L2 and R2 report 3 and 4. With 2 set, both presses leave the result at 0,
// so the page keeps running.
TEST_F(CUIDKesrinWeaponTest, TheShoulderButtonsFollowTheOwnersDirectTab) {
  struct Case {
    int directTab;
    Pad::Button button;
    int result;
  } cases[] = {{0, Pad::L2, 3}, {0, Pad::R2, 4}, {2, Pad::L2, 0}, {2, Pad::R2, 0}};
  for (const Case& c : cases) {
    custom_.mDirectTab = c.directTab;
    CUIDKesrinWeapon* page = Open();
    pad.Press(c.button);
    EXPECT_EQ(page->GetResult(), c.result) << c.directTab << " " << c.button;
    page->RequestKill();
    pad.Frames(2);
  }
}

}  // namespace
