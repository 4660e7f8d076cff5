/*
 * Tests the page that sells skills for the melee weapons. The page shows one list at a time, for
 * the weapon under the cursor, and learned skills, owned weapons, style levels and orbs come from
 * the fixture's customize data. A purchase sets the skill's bit and may let a successor take over
 * the slot, which is announced and flashed. Step 1 is the list and step 5 the flash. Weapon
 * changes are delayed, so tests run a set number of frames between presses.
 */
#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "low/LittleEndian.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/CustomizeLayouts.h"
#include "tests/support/LayoutRecord.h"

namespace {

using Pad = test::MenuPad;

// The melee weapons' items: the main character's 0..4, the rival's 11..13.
constexpr int kMainItems[5] = {22, 23, 24, 26, 27};
constexpr int kRivalItems[3] = {59, 60, 61};

class CUIDCustomSkillTest : public test::StatusFixture {
 protected:
  // Installs the pictures for both characters' weapons, then makes the first melee weapon the one
  // owned. Tests that need another weapon add its item before opening the page.
  void SetUp() override {
    std::vector<File> pictures;
    const formats::Bytes weapon = test::CustomWeaponPicture();
    for (int file : {720, 730, 731, 732, 733, 734, 6236, 6237, 6238}) pictures.push_back({file, 0, weapon});
    for (int file = 740; file <= 761; ++file) pictures.push_back({file, 0, test::WeaponModel(1)});
    for (int file = 6220; file <= 6230; ++file) pictures.push_back({file, 0, test::WeaponModel(1)});
    InstallStatus(pictures);
    custom_.SetItemNum(kMainItems[0], 1);
    custom_.mStatus.weaponId[0] = 0;
    custom_.mRedOrb = 100000;
  }
  void TearDown() override {
    gSystemData = CSystemData();
    test::StatusFixture::TearDown();
  }
  // The set is split into 32-bit words: skill 13 is bit 13 of word 0, and skill 51 would be bit 19
  // of word 1.
  void Learn(int skill) { custom_.mStatus.ability[skill / 32] |= 1u << (skill % 32); }
  bool Learned(int skill) { return (custom_.mStatus.ability[skill / 32] & (1u << (skill % 32))) != 0; }
  // The levels are written as four-byte little-endian values, so 8 bytes in is index 2.
  void SetStyleTwoLevel(int32_t level) { WriteU32LE(custom_.mEquip + EQUIP_OFS_STYLE_LEVEL + 8, level); }

  // Waits for the first list, for at most 100 frames so that a page which fails to build it ends
  // in a failed expectation.
  CUIDCustomSkill* Open() {
    CUIDCustomSkill* page = CUIDCustomSkill::Create(file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    for (int i = 0; i < 100 && page->mStep[0] != 1; ++i) RunFrames(1);
    EXPECT_EQ(page->mStep[0], 1) << "the first list is built";
    RunFrames(2);
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }
  void Close(CUIDCustomSkill* page) {
    page->RequestKill();
    RunFrames(2);
  }
  static uint32_t Colour(CUIDLayout& layout, int part) {
    const int32_t* c = layout.GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::LayoutRecord file_{test::PageLayouts({{1, 1}, {1, 5}, {1, 9}})};
  CCustomizeData custom_;
};

// Entries 0 and 1 share slot 0. Learning skill 7 hands the slot to entry 1, and once skill 8 is
// learned too, entry 1 stays there in the learned colour because nothing follows it. The rows
// below must not move in any of the cases.
TEST_F(CUIDCustomSkillTest, ALearnedSkillLeavesItsSlotToItsSuccessor) {
  struct Case {
    const char* name;
    std::vector<int> learned;
    int slot0;
    uint32_t colour;  // entry's label, lit at the cursor
  } cases[] = {
      {"nothing learned", {}, 0, 0xE0E0E0},
      {"skill 7 learned", {7}, 1, 0xE0E0E0},
      {"skills 7 and 8 learned", {7, 8}, 1, 0x6060E0},
  };
  for (const Case& c : cases) {
    // Clears what the case before learned, since the data is shared by the whole loop.
    custom_.mStatus.ability[0] = 0;
    for (int skill : c.learned) Learn(skill);
    CUIDCustomSkill* page = Open();
    EXPECT_EQ(page->GetSlotEntry(0), c.slot0) << c.name;
    EXPECT_EQ(page->GetSlotEntry(1), 2) << c.name;
    EXPECT_EQ(page->GetSlotEntry(2), 3) << c.name;
    EXPECT_EQ(page->GetSlotEntry(3), CUIDCustomSkill::kEmpty) << c.name;
    EXPECT_EQ(Colour(page->GetPictureA(), c.slot0), c.colour) << c.name;
    EXPECT_EQ(page->GetPictureA().GetModel()->IsPartVisible(1 - c.slot0), false) << c.name << ": the other is hidden";
    Close(page);
  }
}

TEST_F(CUIDCustomSkillTest, TheRivalsLockedSkillWaitsForTheStyleLevel) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  custom_.SetItemNum(kRivalItems[0], 1);
  custom_.mStatus.weaponInHand = 11;
  // Puts entry 1 in slot 0, the entry whose lock is tested.
  Learn(4);
  struct Case {
    int32_t level;
    int message;
    int sound;
  } cases[] = {{1, 20004, 19}, {2, 20000, 4}};
  for (const Case& c : cases) {
    SetStyleTwoLevel(c.level);
    CUIDCustomSkill* page = Open();
    EXPECT_EQ(page->GetSlotEntry(0), 1);
    // Bit 1 of the mask, value 2, stands for entry 1: set at style level 1 and clear at level 2.
    // The lock turns the decide into a refusal, sound 19, where the open entry gets the prompt,
    // sound 4.
    EXPECT_EQ(page->GetLockedMask() & 2, c.level < 2 ? 2 : 0);
    Press(Pad::DECIDE);
    RunFrames(2);
    EXPECT_EQ(page->GetMessage(), c.message) << c.level;
    EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{c.sound}) << c.level;
    Close(page);
  }
}

TEST_F(CUIDCustomSkillTest, BuyingASkillThatRevealsAnotherFlashesItsLabel) {
  custom_.mRedOrb = 2500;
  CUIDCustomSkill* page = Open();
  Press(Pad::DECIDE);
  RunFrames(2);
  EXPECT_EQ(page->GetMessage(), 20000);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  RunFrames(2);
  EXPECT_EQ(custom_.mRedOrb, 0) << "a price equal to the orbs leaves none";
  EXPECT_TRUE(Learned(7));
  EXPECT_EQ(page->GetMessage(), 20003);
  EXPECT_EQ(page->GetSlotEntry(0), 1);
  // Closing the reveal message is what starts the flash, so the timer is checked right after this
  // press.
  Press(Pad::DECIDE);
  EXPECT_GT(page->GetFlashTimer(), 0);
  EXPECT_EQ(page->mStep[0], 5);
  // The flash is over after these frames; the page needs a few more to return from step 5 to the
  // list.
  RunFrames(24);
  EXPECT_EQ(page->GetFlashTimer(), 0);
  RunFrames(10);
  EXPECT_EQ(page->mStep[0], 1);
  Close(page);
}

TEST_F(CUIDCustomSkillTest, BuyingASkillThatRevealsNothingReturnsAtOnce) {
  CUIDCustomSkill* page = Open();
  // Row 1 sells skill 13 for 10000 orbs. Its slot has no successor, so the page goes back to the
  // list without a second message, and GetMessage still gives the prompt's number.
  Press(Pad::DOWN);
  RunFrames(30);
  EXPECT_EQ(page->GetListCursor(), 1);
  Press(Pad::DECIDE);
  RunFrames(2);
  EXPECT_EQ(page->GetMessage(), 20000);
  Press(Pad::LEFT);
  Press(Pad::DECIDE);
  RunFrames(3);
  EXPECT_TRUE(Learned(13));
  EXPECT_EQ(custom_.mRedOrb, 90000);
  EXPECT_EQ(page->GetMessage(), 20000) << "no reveal message";
  EXPECT_EQ(page->mStep[0], 1);
  Close(page);
}

TEST_F(CUIDCustomSkillTest, WithOneWeaponOwnedTheShouldersAreSilentAndTheArrowsHidden) {
  CUIDCustomSkill* page = Open();
  for (int part = 1; part <= 4; ++part) EXPECT_FALSE(page->GetLayout(2).GetModel()->IsPartVisible(part)) << part;
  // With nowhere to step, both shoulders must leave the cursor alone and make no sound, not even
  // that of a refusal.
  Press(Pad::R1);
  Press(Pad::L1);
  EXPECT_EQ(page->GetWeaponCursor(), 0);
  EXPECT_TRUE(env_.TakeSoundNumbers().empty());
  Close(page);
}

TEST_F(CUIDCustomSkillTest, AWeaponStepBuildsItsListAfterTheWaitOrAtOnceOnDecide) {
  // Weapons 0 and 2 are owned, so one step from 0 has to pass over weapon 1.
  custom_.SetItemNum(kMainItems[2], 1);
  Learn(13);  // row 0: slot 1 holds entry 2 either way
  CUIDCustomSkill* page = Open();
  Press(Pad::R1);
  EXPECT_EQ(page->GetWeaponCursor(), 2);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{12});
  EXPECT_TRUE(page->IsWeaponChangePending());
  RunFrames(20);
  EXPECT_TRUE(page->IsWeaponChangePending()) << "25 frames after the release";
  // 20 + 6 frames is just past the wait of 25, so the list has been built.
  RunFrames(6);
  EXPECT_FALSE(page->IsWeaponChangePending());
  RunFrames(30);  // the new weapon's pictures

  Press(Pad::L1);
  EXPECT_TRUE(page->IsWeaponChangePending());
  // Pressed during the wait: the list must belong to the weapon under the cursor before a decide
  // can act on it, so the delay is cut short.
  Press(Pad::DECIDE);
  RunFrames(1);
  EXPECT_FALSE(page->IsWeaponChangePending()) << "decide builds the list at once";
  EXPECT_EQ(page->GetWeaponCursor(), 0);
  Close(page);
}

}  // namespace
