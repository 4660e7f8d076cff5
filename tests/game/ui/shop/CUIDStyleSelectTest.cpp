/*
 * Checks the shop's two style pages: the first character's, which can change the equipped style,
 * and the second character's, which only shows. The page displays the levels and experience kept
 * for each style in custom_.mEquip, while custom_.mStatus names the equipped style and is written
 * when the list is left, not at the moment of choosing. GetView is 0 for the list, 1 for the
 * details and 2 for the explanation. Two numberings must be kept apart: positions 0, 1 and 2 of
 * the list hold styles 2, 0 and 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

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

class CUIDStyleSelectTest : public test::StatusFixture {
 protected:
  void SetUp() override {
    std::vector<File> pictures;
    for (int file = 320; file <= 367; ++file) pictures.push_back({file, 0, test::CustomStylePicture()});
    for (int file = 6501; file <= 6504; ++file) pictures.push_back({file, 0, test::CustomStylePicture()});
    InstallStatus(pictures);
    custom_.mStatus.style = 0;  // position 1
    for (int style = 0; style < 6; ++style) SetStyle(style, 1, 5000.0f);
  }
  void SetStyle(int style, int32_t level, float exp) {
    WriteU32LE(custom_.mEquip + EQUIP_OFS_STYLE_LEVEL + 4 * style, static_cast<uint32_t>(level));
    WriteF32LE(custom_.mEquip + EQUIP_OFS_STYLE_EXP + 4 * style, exp);
  }

  CUIDStyleSelect* Open(uint8_t firstVisit = 0) {
    CUIDStyleSelect* page = CUIDStyleSelect::Create(file_.get(), &custom_, firstVisit);
    EXPECT_NE(page, nullptr);
    RunFrames(20);
    env_.TakeSounds();
    return page;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }
  void Close(CUIDCustomPage* page) {
    page->RequestKill();
    RunFrames(2);
  }

  test::LayoutRecord file_{test::CustomStyleLayouts()};
  test::LayoutRecord fileV_{test::CustomStyleVLayouts()};
  CCustomizeData custom_;
};

// Up from position 0 wraps round to the last unlocked position: 5 and 4 are passed over and the
// cursor lands on 3. There is one sound for a move, not one for each position skipped.
TEST_F(CUIDStyleSelectTest, TheCursorSkipsTheLockedStyles) {
  custom_.mStatus.style = 2;  // position 0
  CUIDStyleSelect* page = Open();
  EXPECT_EQ(page->GetCursor(), 0);
  Press(Pad::UP);
  EXPECT_EQ(page->GetCursor(), 3) << "styles 4 and 5 locked";
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), 0);
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{2, 2}));
  // Index 0 belongs to style 4. Position 5 is still locked, so the wrap now stops at 4.
  custom_.mStyleAvailable[0] = 1;
  Close(page);
  page = Open();
  Press(Pad::UP);
  EXPECT_EQ(page->GetCursor(), 4) << "style 4 available";
  Close(page);
}

// Styles 4 and 5 come with their items (34 and 35) in the mission's record, as the shop copies it.
TEST_F(CUIDStyleSelectTest, TheStyleItemsHeldInTheMissionMakeTheirStylesAvailable) {
  struct Case {
    std::vector<int> items;
    int cursor;  // after up from position 0
  } cases[] = {{{}, 3}, {{34}, 4}, {{35}, 5}, {{34, 35}, 5}};
  for (const Case& c : cases) {
    SetDefaultEquip(room_.world.mEquip);  // style 2: position 0
    for (int item : {34, 35}) room_.world.mItemNum[item] = 0;
    for (int item : c.items) room_.world.mItemNum[item] = 1;
    // A fresh object drops the styles made available in the case before, so what the page sees
    // comes from the mission's record alone.
    custom_ = CCustomizeData();
    custom_.CopyInFromGameW();
    CUIDStyleSelect* page = Open();
    ASSERT_EQ(page->GetCursor(), 0);
    Press(Pad::UP);
    EXPECT_EQ(page->GetCursor(), c.cursor) << c.items.size() << " items";
    Close(page);
  }
}

// The cases fit a level that needs 30000, rounded to the nearest tenth: 15000 gives 5, 29800 is
// 9.93 tenths and shows 10, 2400 is 0.8 and shows 1, 200 is 0.07 and shows 0. A gauge can
// therefore look full shortly before the level is reached.
TEST_F(CUIDStyleSelectTest, TheGaugeShowsTenthsOfTheExperienceTheLevelNeeds) {
  struct Case {
    float exp;
    int segments;
  } cases[] = {{15000.0f, 5}, {29800.0f, 10}, {0.0f, 0}, {200.0f, 0}, {2400.0f, 1}};
  for (const Case& c : cases) {
    SetStyle(0, 0, c.exp);
    CUIDStyleSelect* page = Open();
    EXPECT_EQ(page->GetGaugeSegments(1), c.segments) << c.exp;
    // The equipped row's gauge (layout 11 + position) shows that many segments.
    for (int part = 0; part < 10; ++part) {
      EXPECT_EQ(page->GetLayout(12).GetModel()->IsPartVisible(part), part < c.segments) << c.exp << " part " << part;
    }
    EXPECT_TRUE(page->GetLayout(12).GetModel()->IsPartVisible(11)) << "the level 0 mark";
    EXPECT_FALSE(page->GetLayout(12).GetModel()->IsPartVisible(12));
    Close(page);
  }
}

TEST_F(CUIDStyleSelectTest, LeavingWithTheShouldersOrCancelWritesTheEquippedStyleBack) {
  struct Case {
    Pad::Button button;
    int choice;
  } cases[] = {{Pad::L2, 3}, {Pad::R2, 4}, {Pad::CANCEL, 2}};
  for (const Case& c : cases) {
    // Leaving the page writes to custom_, so each case sets the old state again. The copy's level
    // 0 differs from the 2 in the style's own entry, which makes the write visible.
    custom_.mStatus.style = 0;
    custom_.mStatus.styleLevel = 0;
    SetStyle(0, 2, 1234.0f);
    CUIDStyleSelect* page = Open();
    Press(Pad::DOWN);
    Press(c.button);
    EXPECT_EQ(custom_.mStatus.style, 0) << "the equipped style, not the cursor's";
    EXPECT_EQ(custom_.mStatus.styleLevel, 2);
    EXPECT_FLOAT_EQ(custom_.mStatus.styleExp, 1234.0f);
    // The copy is written on the press, but an owner that waits for mResult learns of the choice
    // only after the fade: 3, 4 or 2 for L2, R2 and cancel.
    EXPECT_EQ(page->mResult, 0) << "the page fades out first";
    RunFrames(30);
    EXPECT_TRUE(page->IsEnd());
    EXPECT_EQ(page->mResult, 1);
    EXPECT_EQ(page->mChoice, c.choice);
    Close(page);
  }
}

// The level label of the list picture fades in with the picture: alpha 4, 8, ... 124, then full;
// on both characters' pages.
TEST_F(CUIDStyleSelectTest, TheLevelLabelFadesInWithTheStylePicture) {
  std::vector<int> expected;
  for (int a = 4; a <= 124; a += 4) expected.push_back(a);
  expected.push_back(-1);
  // Each frame the label's level-1 part shows: its alpha, -1 full (no override).
  const auto labelAlphas = [this](CUIDCustomPage* page, CUIDLayout& layout) {
    std::vector<int> alphas;
    for (int frame = 0; frame < 60; ++frame) {
      RunFrames(1);
      CModel* label = layout.GetModel();
      if (label == nullptr || !label->IsPartVisible(1)) continue;
      const SMdlPart* part = label->GetPart(1);
      alphas.push_back((part->flags & MDL_PART_SEMI) != 0 ? part->alpha : -1);
    }
    Close(page);
    // The expected list is 31 alphas and the full mark, 32 entries. Cutting to that length drops
    // the later frames at full alpha, while a list that is too short stays short and fails the
    // comparison.
    alphas.resize(std::min(alphas.size(), static_cast<size_t>(32)));
    return alphas;
  };
  // Created directly, because the 20 frames that Open runs would swallow the start of the fade.
  CUIDStyleSelect* first = CUIDStyleSelect::Create(file_.get(), &custom_, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(labelAlphas(first, first->GetLayout(17)), expected) << "position 1 at level 1";
  CUIDStyleSelectV* second = CUIDStyleSelectV::Create(fileV_.get(), &custom_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(labelAlphas(second, second->GetLayout(5)), expected) << "style 2 at level 1";
}

TEST_F(CUIDStyleSelectTest, TheExplanationShowsOnlyOnTheFirstVisitAndHoldsTheList) {
  CUIDStyleSelect* page = Open(1);
  EXPECT_EQ(page->GetView(), 2);
  const int cursor = page->GetCursor();
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetCursor(), cursor) << "no list input under the explanation";
  RunFrames(40);
  Press(Pad::DECIDE);
  RunFrames(40);
  EXPECT_EQ(page->GetView(), 0);
  Close(page);
  page = Open(0);
  EXPECT_EQ(page->GetView(), 0);
  Close(page);
}

// GetEquipped gives a position and mStatus.style a style number, so position 2 here becomes style
// 1 in the copy. Deciding changes only what the page itself remembers; leaving the list with R2
// carries it over, and cancel in the details does not.
TEST_F(CUIDStyleSelectTest, DecideInTheDetailsEquipsButTheCopyChangesWhenTheListIsLeft) {
  CUIDStyleSelect* page = Open();
  Press(Pad::DOWN);  // position 2, style 1
  Press(Pad::INFO);
  RunFrames(30);
  EXPECT_EQ(page->GetView(), 1);
  Press(Pad::DECIDE);
  EXPECT_EQ(page->GetEquipped(), 2);
  EXPECT_EQ(custom_.mStatus.style, 0) << "not yet";
  Press(Pad::CANCEL);
  RunFrames(30);
  EXPECT_EQ(page->GetView(), 0);
  Press(Pad::R2);
  EXPECT_EQ(custom_.mStatus.style, 1);
  Close(page);
}

// The rows are filled without gaps: weapons 0 and 3 light parts 0 and 1, not 0 and 3. The picture
// follows the weapon in the row, 331 and then 350, and the cursor goes round over the two filled
// rows only.
TEST_F(CUIDStyleSelectTest, TheMoveListsShowTheMovesOfTheWeaponsOwned) {
  custom_.SetItemNum(22, 1);  // the Sword, weapon 0
  custom_.SetItemNum(26, 1);  // the Guitar, weapon 3
  CUIDStyleSelect* page = Open();  // style 0 at position 1: the melee weapons' moves
  Press(Pad::INFO);
  RunFrames(30);
  CModel* melee = page->GetLayout(2).GetModel();
  EXPECT_TRUE(melee->IsPartVisible(0));
  EXPECT_TRUE(melee->IsPartVisible(1));
  for (int part = 2; part < 5; ++part) EXPECT_FALSE(melee->IsPartVisible(part)) << part;
  EXPECT_EQ(page->GetWantedPicture(), 331) << "the Sword's move";
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetWantedPicture(), 350) << "the Guitar's move";
  Press(Pad::DOWN);
  EXPECT_EQ(page->GetWantedPicture(), 331) << "round to the Sword";
  Press(Pad::CANCEL);
  RunFrames(30);
  Close(page);

  custom_.mStatus.style = 1;  // position 2: the guns' moves, and no gun is owned
  page = Open();
  Press(Pad::INFO);
  RunFrames(30);
  EXPECT_EQ(page->GetView(), 1);
  for (int part = 0; part < 5; ++part) EXPECT_FALSE(page->GetLayout(1).GetModel()->IsPartVisible(part)) << part;
  Press(Pad::CANCEL);
  RunFrames(30);
  Close(page);
}

// For a level 0 style, layout 3 shows part 30 alone and the page buttons stay silent. For style 4
// none of its 33 parts show, and the details gauge is hidden too.
TEST_F(CUIDStyleSelectTest, TheDetailsOfLevelZeroAndOfTheLastStylesShowNoPages) {
  SetStyle(0, 0, 100.0f);
  CUIDStyleSelect* page = Open();
  Press(Pad::INFO);
  RunFrames(30);
  env_.TakeSounds();
  Press(Pad::RIGHT);
  Press(Pad::LEFT);
  EXPECT_TRUE(env_.TakeSoundNumbers().empty()) << "no page to turn";
  CModel* pages = page->GetLayout(3).GetModel();
  for (int part = 0; part < 30; ++part) EXPECT_FALSE(pages->IsPartVisible(part)) << part;
  EXPECT_TRUE(pages->IsPartVisible(30)) << "the level 0 mark";
  Press(Pad::CANCEL);
  RunFrames(30);
  Close(page);

  // Style 4 is locked by default, so it is made available before it is equipped.
  custom_.mStyleAvailable[0] = 1;
  custom_.mStatus.style = 4;
  page = Open();
  Press(Pad::INFO);
  RunFrames(30);
  EXPECT_EQ(page->GetView(), 1);
  for (int part = 0; part < 33; ++part) EXPECT_FALSE(page->GetLayout(3).GetModel()->IsPartVisible(part)) << part;
  EXPECT_FALSE(page->GetLayout(4).GetModel()->IsPartVisible(0)) << "no details gauge";
  Press(Pad::CANCEL);
  RunFrames(30);
  EXPECT_EQ(page->GetView(), 0);
  Close(page);
}

// The buttons that equip and leave on the first character's page are pressed here too. The copy
// taken beforehand is compared byte by byte, so a change to a field that no check names is found
// as well.
TEST_F(CUIDStyleSelectTest, TheSecondCharactersPageNeverChangesTheCopy) {
  SetStyle(2, 1, 50000.0f);
  const CCustomizeData before = custom_;
  CUIDStyleSelectV* page = CUIDStyleSelectV::Create(fileV_.get(), &custom_);
  ASSERT_NE(page, nullptr);
  RunFrames(20);
  Press(Pad::DECIDE);
  Press(Pad::INFO);
  RunFrames(10);
  EXPECT_EQ(page->GetView(), 1);
  env_.TakeSounds();
  Press(Pad::RIGHT);
  EXPECT_EQ(page->GetPage(), 1);
  EXPECT_EQ(page->GetWantedPicture(), 6503);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{2});
  Press(Pad::CANCEL);
  RunFrames(2);
  EXPECT_EQ(page->GetView(), 0);
  EXPECT_EQ(page->GetWantedPicture(), 6501);
  Press(Pad::L2);
  RunFrames(30);
  EXPECT_TRUE(page->IsEnd());
  EXPECT_EQ(page->mChoice, 3);
  EXPECT_EQ(std::memcmp(&before.mStatus, &custom_.mStatus, sizeof before.mStatus), 0);
  EXPECT_EQ(std::memcmp(before.mEquip, custom_.mEquip, sizeof before.mEquip), 0);
  Close(page);
}

// With chunk 7 empty the page ends by itself, without being drawn. It reports the same result 1
// and choice 2 as a cancel, so its owner goes back to the index in the usual way.
TEST_F(CUIDStyleSelectTest, ALayoutThatCannotBeSetEndsThePageBackToTheIndex) {
  std::vector<formats::Bytes> chunks = test::CustomStyleLayouts();
  chunks[7].clear();
  test::LayoutRecord bad{chunks};
  AssertRecorder asserts;
  CUIDStyleSelect* page = CUIDStyleSelect::Create(bad.get(), &custom_, 0);
  RunFrames(2);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_TRUE(page->IsEnd());
  EXPECT_EQ(page->mResult, 1);
  EXPECT_EQ(page->mChoice, 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(page));
  Close(page);
}

}  // namespace
