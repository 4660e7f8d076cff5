/*
 * Drives the status screen's weapon page by button presses and checks what it shows, plays and
 * returns. The page tests prepare the shared custom_ data, open a page on it with Open(), press
 * buttons and step frames until the page settles. mStep[0] at 2 is the sign that the page is idle,
 * both after opening and after a page turn. Tests that open several pages kill each one before
 * opening the next. The last test calls the model file lookup directly, without a page.
 */
#include "game/ui/status/CUIDStatusWeapon.h"

#include <gtest/gtest.h>

#include "game/player/CCustomizeData.h"
#include "game/ui/UIDCommon.h"
#include "high/model/CModel.h"
#include "high/screen/CFadeControl.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using Pad = test::MenuPad;

class CUIDStatusWeaponTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    InstallStatus();
    file_ = gLoadCtrl.LoadFileById(6000, 0, LANGUAGE_CURRENT);
    RunFrames(3);
    SPlayerStatus& status = custom_.mStatus;
    // Melee slots: weapons 0 and 1; guns: weapons 5 and 6, level 1 and 2; style 1 level 2.
    for (int i = 0; i < 5; ++i) status.weaponId[i] = 255;
    // GetWeaponSlot turns a weapon number into the byte a slot stores. Slot 4 keeps the 255
    // written above, which stands for an empty slot.
    status.weaponId[0] = CCustomizeData::GetWeaponSlot(0);
    status.weaponId[1] = CCustomizeData::GetWeaponSlot(1);
    status.weaponId[2] = CCustomizeData::GetWeaponSlot(5);
    status.weaponId[3] = CCustomizeData::GetWeaponSlot(6);
    status.weaponLevel[2] = 1;
    status.weaponLevel[3] = 2;
    status.meleeSlot = 0;
    status.gunSlot = 2;
    status.style = 1;
    status.styleLevel = 2;
  }
  void TearDown() override {
    // Pages were created on file_, so the works end before the file is released.
    test::ScreenEnv::EndAllWorks();
    if (file_ != nullptr) gLoadCtrl.ReleaseLoadOne(file_);
    test::StatusFixture::TearDown();
  }

  CUIDStatusWeapon* Open() {
    CUIDStatusWeapon* page = CUIDStatusWeapon::Create(file_, &custom_);
    EXPECT_NE(page, nullptr);
    // Opening takes several frames, so this waits at most 60 for the idle step. The sounds of
    // opening are dropped afterwards, which leaves later sound checks with those of the test's own
    // presses.
    for (int i = 0; i < 60 && page->mStep[0] != 2; ++i) RunFrames(1);
    EXPECT_EQ(page->mStep[0], 2) << "the page has opened";
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }
  static bool Visible(CUIDLayout& layout, int part) { return layout.GetModel()->IsPartVisible(part); }

  SLoadOne* file_ = nullptr;
  CCustomizeData custom_;
};

TEST_F(CUIDStatusWeaponTest, R1TurnsToTheMeleePageBehindABlackFadeOfEightFramesEachWay) {
  CUIDStatusWeapon* page = Open();
  EXPECT_EQ(page->mShownPage, 0);
  EXPECT_TRUE(Visible(page->GetLayout(5), 5) && Visible(page->GetLayout(5), 6)) << "the guns in slots 2 and 3 marked";
  EXPECT_TRUE(Visible(page->GetLayout(2), 10) && Visible(page->GetLayout(2), 6)) << "levels 1 and 2 of the two guns";
  Press(Pad::R1);
  int darker = 0;
  int lighter = 0;
  // The top byte of the fade colour is its alpha. Frames where it stands still count neither way,
  // so a hold at full black does not disturb the two counts of 8.
  uint32_t previous = gFadeControl.GetColor() >> 24;
  for (int i = 0; i < 80 && page->mStep[0] != 2; ++i) {
    RunFrames(1);
    const uint32_t alpha = gFadeControl.GetColor() >> 24;
    darker += alpha > previous ? 1 : 0;
    lighter += alpha < previous ? 1 : 0;
    previous = alpha;
  }
  EXPECT_EQ(page->mShownPage, 1);
  EXPECT_EQ(darker, 8);
  EXPECT_EQ(lighter, 8);
  // Part numbers of layout 5 match weapon numbers here: guns 5 and 6 lit parts 5 and 6, melee
  // weapons 0 and 1 light parts 0 and 1.
  EXPECT_TRUE(Visible(page->GetLayout(5), 0) && Visible(page->GetLayout(5), 1));
  EXPECT_FALSE(Visible(page->GetLayout(5), 5));
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{12});
  Press(Pad::R1);
  RunFrames(2);
  EXPECT_EQ(page->mStep[0], 2) << "already on the melee page";
  EXPECT_TRUE(env_.TakeSoundNumbers().empty());
}

TEST_F(CUIDStatusWeaponTest, TheMeleePageShowsTheModelsOfTheWeaponsHeld) {
  struct Case {
    const char* name;
    uint8_t second;       // slot byte 1
    uint8_t flag;         // the equipment flag
    bool secondShown;
    int firstFile;
  } cases[] = {
      {"two weapons", CCustomizeData::GetWeaponSlot(1), 0, true, 6033},
      {"one weapon", 255, 0, false, 6033},
      {"with the equipment flag", 255, 1, false, 6038},
  };
  for (const Case& c : cases) {
    custom_.mStatus.weaponId[1] = c.second;
    custom_.mStatus.costumeExtra = c.flag;
    custom_.mDirectTab = 0;
    CUIDStatusWeapon* page = Open();
    Press(Pad::R1);
    // Both conditions are needed, because step 2 alone also holds on the gun page before the turn.
    for (int i = 0; i < 80 && !(page->mStep[0] == 2 && page->mShownPage == 1); ++i) RunFrames(1);
    EXPECT_EQ(page->GetModelSlot(0).shown, 1) << c.name;
    EXPECT_EQ(page->GetModelSlot(1).shown, c.secondShown ? 1 : 0) << c.name;
    const std::vector<int> held = HeldFiles();
    EXPECT_NE(std::find(held.begin(), held.end(), c.firstFile), held.end()) << c.name;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST_F(CUIDStatusWeaponTest, StylesWithoutLevelsHideThePanel) {
  for (int style : {0, 3, 4, 5}) {
    custom_.mStatus.style = style;
    CUIDStatusWeapon* page = Open();
    // The style level stays 2 from SetUp, so styles 0 and 3 light parts 0 and 1 but not part 2.
    // Styles 4 and 5 light none of the three.
    const bool levels = style < 4;
    EXPECT_EQ(Visible(page->GetLayout(3), 0), levels) << style;
    EXPECT_EQ(Visible(page->GetLayout(3), 1), levels) << style;
    EXPECT_FALSE(Visible(page->GetLayout(3), 2)) << style;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST_F(CUIDStatusWeaponTest, DecideClosesLikeCancelAndTheShouldersFollowTheDirectTab) {
  struct Case {
    int directTab;
    Pad::Button button;
    int result;  // 0: still open
  } cases[] = {{0, Pad::DECIDE, 2}, {0, Pad::CANCEL, 2}, {0, Pad::L2, 3}, {0, Pad::R2, 4},
               {2, Pad::L2, 0},     {2, Pad::R2, 0},     {2, Pad::DECIDE, 2}};
  for (const Case& c : cases) {
    custom_.mDirectTab = c.directTab;
    CUIDStatusWeapon* page = Open();
    Press(c.button);
    RunFrames(2);
    EXPECT_EQ(page->GetResult(), c.result) << c.directTab << " " << c.button;
    // A press that closes the page plays sound 3 once; an ignored shoulder button under direct tab
    // 2 stays silent.
    EXPECT_EQ(env_.TakeSoundNumbers(), c.result != 0 ? std::vector<int>{3} : std::vector<int>{}) << c.button;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST(CUIDStatusWeaponFiles, ModelFilesByWeaponNumber) {
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(0, false), 6033);
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(0, true), 6038);
  // The flag swaps the model of weapon 0 but does not shift weapon 4, which keeps 6033 + 4 = 6037.
  // Weapons 5 to 10 count from 6027, and numbers outside 0 to 10 give -1.
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(4, true), 6037);
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(5, false), 6027);
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(10, false), 6032);
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(11, false), -1);
  EXPECT_EQ(CUIDStatusWeapon::ModelFile(-1, false), -1);
}

}  // namespace
