/*
 * Checks how the shop's weapon page trades weapons between the equipped slots and the other owned
 * ones, and which sounds, pictures and descriptions go with it. The fixture fills a CCustomizeData
 * with owned items, slot contents and slot values, and the page works directly on that object, so
 * a test reads the outcome of an exchange from custom_.mStatus. Changes to custom_ are made before
 * Open, which runs the page until it takes input and drops its opening sounds. Close ends a page
 * before the next one is opened.
 */
#include <gtest/gtest.h>

#include "game/core/GameFileId.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "low/LittleEndian.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CustomizeLayouts.h"
#include "tests/support/LayoutRecord.h"

namespace {

using Pad = test::MenuPad;

// Weapons 0..9: their items; a weapon's customize slot is its number.
constexpr int kItem[10] = {22, 23, 24, 26, 27, 28, 29, 30, 31, 33};
constexpr uint8_t kNoSlot = 255;

// The list is brought to 17 chunks first, so that indexes 12 to 15 exist when the motions are
// written there. The parameters let a test spoil one thing at a time: five slot joints instead of
// four, or no motions.
std::vector<formats::Bytes> WeaponPageLayouts(int slotJoints = 4, bool withMotions = true) {
  std::vector<formats::Bytes> chunks = test::PageLayouts({{1, 1}, {slotJoints, 4}, {5, 5}, {6, 5}, {1, 12}, {3, 1}});
  chunks.resize(17);
  if (withMotions) {
    for (int chunk = 12; chunk <= 15; ++chunk) chunks[chunk] = formats::LayoutMotion(20.0f);
  }
  return chunks;
}

class CUIDCustomWeaponTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    std::vector<File> pictures;
    for (int file : {627, 628, 629, 630, 631, 633, 634, 635, 636, 637, 642}) pictures.push_back({file, 0, test::WeaponModel(1)});
    InstallStatus(pictures);
    // Owned are melee weapons 0 and 1 and guns 5, 6 and 7, so entries 0, 1 and 2 of the gun list
    // are weapons 5, 6 and 7. The entry numbers in the tests rest on this.
    for (int weapon : {0, 1, 5, 6, 7}) custom_.SetItemNum(kItem[weapon], 1);
    uint8_t* record = custom_.mStatus.weaponId;
    record[0] = 0;
    record[1] = 1;
    record[2] = 5;
    record[3] = 6;
    record[4] = kNoSlot;
    // The remainders give guns 5, 6 and 7 the values 2, 0 and 1. As these differ, a value left
    // behind after an exchange shows up.
    for (int slot = 0; slot < 10; ++slot) SetValue(slot, slot % 3);
    custom_.mStatus.costumeExtra = 0;
  }
  void SetValue(int slot, int32_t value) { WriteU32LE(custom_.mEquip + EQUIP_OFS_LEVEL + 4 * slot, value); }

  CUIDCustomWeapon* Open(SLoadOne* file = nullptr) {
    CUIDCustomWeapon* page = CUIDCustomWeapon::Create(file != nullptr ? file : file_.get(), &custom_);
    EXPECT_NE(page, nullptr);
    RunFrames(12);
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }
  void Close(CUIDCustomWeapon* page) {
    page->RequestKill();
    RunFrames(2);
  }

  test::LayoutRecord file_{WeaponPageLayouts()};
  CCustomizeData custom_;
};

// In the third case gun 5 is in slot 2 and also in hand. Entries 0 and 2 stand for guns 5 and 7,
// so slot 2 becomes 7, the weapon in hand becomes 7, and the slot's value goes from 5 % 3 = 2 to 7
// % 3 = 1.
TEST_F(CUIDCustomWeaponTest, TheExchangeMovesSlotsValuesAndTheSelectedWeapon) {
  struct Case {
    const char* name;
    uint8_t s1, s2, selected;
    int first, second;  // gun entries
    uint8_t s1After, s2After, selectedAfter;
  } cases[] = {
      {"a free gun takes the equipped one's slot", 5, 6, 0, 2, 0, 7, 6, 0},
      {"both equipped swap their slots", 5, 6, 0, 0, 1, 6, 5, 0},
      {"the equipped first choice leaves its slot to the free second", 5, 6, 5, 0, 2, 7, 6, 7},
      {"the second slot equipped with the first choice", 5, 6, 6, 1, 2, 5, 7, 7},
      {"an empty second slot stays empty", 5, kNoSlot, 0, 2, 0, 7, kNoSlot, 0},
  };
  for (const Case& c : cases) {
    custom_.mStatus.weaponId[2] = c.s1;
    custom_.mStatus.weaponId[3] = c.s2;
    custom_.mStatus.weaponInHand = c.selected;
    custom_.mStatus.weaponLevel[2] = c.s1 % 3;
    custom_.mStatus.weaponLevel[3] = c.s2 % 3;
    CUIDCustomWeapon* page = Open();
    ASSERT_EQ(page->GetFrontList(), CUIDCustomWeapon::kGunList);
    page->Exchange(c.first, c.second);
    EXPECT_EQ(custom_.mStatus.weaponId[2], c.s1After) << c.name;
    EXPECT_EQ(custom_.mStatus.weaponId[3], c.s2After) << c.name;
    EXPECT_EQ(custom_.mStatus.weaponInHand, c.selectedAfter) << c.name;
    EXPECT_EQ(custom_.mStatus.weaponLevel[2], c.s1After % 3) << c.name << ": the slot value follows";
    // 255 % 3 would give 0, which says nothing about an empty slot, so its value is not compared.
    if (c.s2After != kNoSlot) {
      EXPECT_EQ(custom_.mStatus.weaponLevel[3], c.s2After % 3) << c.name;
    }
    Close(page);
  }
}

TEST_F(CUIDCustomWeaponTest, DecideOnTheOnlyEquippedEntryIsRefused) {
  custom_.mStatus.weaponId[3] = kNoSlot;
  for (int weapon : {6, 7}) custom_.SetItemNum(kItem[weapon], 0);
  CUIDCustomWeapon* page = Open();
  Press(Pad::DECIDE);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{19});
  EXPECT_EQ(page->mStep[1], 3) << "still the first choice";
  Close(page);
}

// Gun 7 at entry 2 is in no slot, so the second choice has to name the gun it replaces, and the
// cursor goes to entry 0, gun 5. Deciding there puts 7 into slot 2, and the cursor ends on entry 2
// again.
TEST_F(CUIDCustomWeaponTest, PickingAFreeGunThenAnEquippedOnePutsItInThatSlot) {
  CUIDCustomWeapon* page = Open();
  Press(Pad::DOWN);
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), 2);
  Press(Pad::DECIDE);
  EXPECT_EQ(page->GetCursor(), 0) << "the cursor jumps to an equipped gun";
  Press(Pad::DECIDE);
  RunFrames(2);
  EXPECT_EQ(custom_.mStatus.weaponId[2], 7);
  EXPECT_EQ(custom_.mStatus.weaponId[3], 6);
  EXPECT_EQ(page->GetCursor(), 2);
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{26, 2, 4, 26, 25}));
  Close(page);
}

TEST_F(CUIDCustomWeaponTest, CancelInTheSecondChoiceReturnsToTheFirstChoicesEntry) {
  CUIDCustomWeapon* page = Open();
  Press(Pad::DOWN);
  Press(Pad::DOWN);
  Press(Pad::DECIDE);
  // The cursor is now on entry 1, neither the first choice's entry nor the one where the second
  // choice began, so only a restored cursor gives 2.
  Press(Pad::DOWN);
  env_.TakeSounds();
  Press(Pad::CANCEL);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{3}) << "the cancel's sound alone: the cursor was put back";
  EXPECT_EQ(page->GetCursor(), 2);
  EXPECT_EQ(page->mStep[1], 3);
  EXPECT_EQ(custom_.mStatus.weaponId[2], 5) << "nothing exchanged";
  Close(page);
}

TEST_F(CUIDCustomWeaponTest, TheDescriptionWindowTakesEveryOtherInput) {
  CUIDCustomWeapon* page = Open();
  Press(Pad::INFO);
  RunFrames(2);
  EXPECT_TRUE(page->IsDescriptionOpen());
  EXPECT_EQ(page->GetDescriptionMessage(), 11028);
  for (Pad::Button button : {Pad::DOWN, Pad::L2, Pad::R1}) Press(button);
  EXPECT_EQ(page->GetCursor(), 0);
  EXPECT_EQ(page->mResult, 0);
  EXPECT_EQ(page->GetFrontList(), CUIDCustomWeapon::kGunList);
  Press(Pad::CANCEL);
  EXPECT_FALSE(page->IsDescriptionOpen());
  EXPECT_EQ(page->mStep[0], 2) << "the page stays";
  Close(page);
}

TEST_F(CUIDCustomWeaponTest, R1BringsTheMeleeListToTheFrontAfterThirteenFrames) {
  CUIDCustomWeapon* page = Open();
  // Leaves entry 0 first, so that the 0 found later shows the melee list starting on its own first
  // entry.
  Press(Pad::DOWN);
  env_.TakeSounds();
  Press(Pad::R1);
  const std::vector<rigs::PlayedSound> sounds = env_.TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].entry, 12);
  EXPECT_LT(sounds[0].request.pan, 64) << "on the left";
  EXPECT_EQ(page->GetFrontList(), CUIDCustomWeapon::kGunList);
  // The press's frame, then 13 frames of the exchange; the next frame sets up the melee list.
  RunFrames(11);
  EXPECT_EQ(page->GetFrontList(), CUIDCustomWeapon::kGunList) << "the exchange runs";
  RunFrames(2);
  EXPECT_EQ(page->GetFrontList(), CUIDCustomWeapon::kMeleeList);
  EXPECT_EQ(page->GetCursor(), 0);
  EXPECT_TRUE(env_.TakeSounds().empty()) << "the list opens on its first entry without a cursor sound";
  Close(page);
}

TEST_F(CUIDCustomWeaponTest, TheEquipmentFlagChoosesTheFirstSwordsPictureAndDescription) {
  struct Case {
    uint8_t flag;
    int file;
    int description;
  } cases[] = {{0, 633, 11022}, {1, 642, 11025}};
  for (const Case& c : cases) {
    custom_.mStatus.costumeExtra = c.flag;
    CUIDCustomWeapon* page = Open();
    Press(Pad::R1);
    RunFrames(30);
    ASSERT_EQ(page->GetFrontList(), CUIDCustomWeapon::kMeleeList);
    ASSERT_NE(page->GetPictureRecord(0), nullptr);
    EXPECT_EQ(page->GetPictureRecord(0)->desc, GetFileIdDesc(c.file, LANGUAGE_CURRENT)) << int(c.flag);
    Press(Pad::INFO);
    RunFrames(2);
    EXPECT_EQ(page->GetDescriptionMessage(), c.description) << int(c.flag);
    Press(Pad::CANCEL);
    Close(page);
  }
}

// Create still returns a page for a layout it cannot set up. The failure shows as an assert,
// result 2 and step 4 within two frames, so an owner has to read the result rather than test the
// pointer.
TEST_F(CUIDCustomWeaponTest, DamagedLayoutFilesStopThePageUndrawn) {
  struct Case {
    const char* name;
    std::vector<formats::Bytes> chunks;
  } cases[] = {
      {"more joints than the slot frame's bones", WeaponPageLayouts(5)},
      {"no motion chunks", WeaponPageLayouts(4, false)},
  };
  for (const Case& c : cases) {
    test::LayoutRecord bad{c.chunks};
    AssertRecorder asserts;
    CUIDCustomWeapon* page = CUIDCustomWeapon::Create(bad.get(), &custom_);
    RunFrames(2);
    EXPECT_TRUE(asserts.Saw("false")) << c.name;
    EXPECT_EQ(page->mResult, 2) << c.name;
    EXPECT_EQ(page->mStep[0], 4) << c.name;
    EXPECT_FALSE(test::ScreenEnv::Drawn(page)) << c.name;
    Close(page);
  }
}

}  // namespace
