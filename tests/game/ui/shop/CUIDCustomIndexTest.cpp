/*
 * Tests the shop's index, a menu of six entries numbered from 1, by pressing buttons and reading
 * its public state. A decide or cancel leaves its outcome in mResult and mChoice for the shop to
 * read, and the index then waits in step 4 until it is killed. The other tests cover how the
 * cursor, the missing-page mask and the character in the global system data change colours, bone
 * scales, help texts and part visibility.
 */
#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "game/ui/shop/CUIDCustom.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CustomizeLayouts.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

class CUIDCustomIndexTest : public ::testing::Test {
 protected:
  // The character is kept in a global, so a value set by one test would otherwise reach the next.
  void TearDown() override { gSystemData = CSystemData(); }
  // One frame is enough for the index to count as opened. The opening sounds are then thrown away
  // so that the tests compare just their own.
  CUIDCustomIndex* Open(int entry) {
    CUIDCustomIndex* index = CUIDCustomIndex::Create(file_.get(), entry);
    EXPECT_NE(index, nullptr);
    pad.Frames(1);
    EXPECT_TRUE(index->IsOpened());
    env.TakeSounds();
    return index;
  }
  // Packs component 0 into the low byte and component 2 into the highest. The components are not
  // masked, so the result is meaningful while they lie in 0..255. For greys, a smaller number is a
  // darker colour, which the EXPECT_LT checks rely on.
  static uint32_t Colour(CUIDLayout& layout, int part) {
    const int32_t* c = layout.GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{test::CustomIndexLayouts()};
};

TEST_F(CUIDCustomIndexTest, TheCursorWrapsAndDecideOrCancelEndTheIndex) {
  // A result of 0 means still open, 1 decided and 2 cancelled. Moving leaves mChoice at 0; a
  // decide copies the cursor into it, as in 3, 4, 5 and then choice 5. A cancel puts the cursor
  // itself to 0, outside the entries.
  struct Case {
    const char* name;
    int entry;
    std::vector<Pad::Button> presses;
    int cursor;
    int result;  // what the shop reads
    int choice;
    std::vector<int> sounds;
  } cases[] = {
      {"leave entry decided", 6, {Pad::DECIDE}, 6, 1, 6, {4}},
      {"down wraps 6 to 1", 6, {Pad::DOWN}, 1, 0, 0, {2}},
      {"R2 wraps 6 to 1", 6, {Pad::R2}, 1, 0, 0, {2}},
      {"up wraps 1 to 6", 1, {Pad::UP}, 6, 0, 0, {2}},
      {"L2 wraps 1 to 6", 1, {Pad::L2}, 6, 0, 0, {2}},
      {"down twice then decide", 3, {Pad::DOWN, Pad::DOWN, Pad::DECIDE}, 5, 1, 5, {2, 2, 4}},
      {"cancel", 4, {Pad::CANCEL}, 0, 2, 0, {3}},
  };
  for (const Case& c : cases) {
    CUIDCustomIndex* index = Open(c.entry);
    for (Pad::Button button : c.presses) pad.Press(button);
    EXPECT_EQ(index->GetCursor(), c.cursor) << c.name;
    EXPECT_EQ(index->mResult, c.result) << c.name;
    EXPECT_EQ(index->mChoice, c.choice) << c.name;
    EXPECT_EQ(env.TakeSoundNumbers(), c.sounds) << c.name;
    if (c.result == 2) {
      EXPECT_EQ(index->GetHelpMessage(), 0) << "no help text after a cancel";
    }
    if (c.result != 0) {
      EXPECT_EQ(index->mStep[0], 4) << c.name;
    }
    index->RequestKill();
    pad.Frames(1);
  }
}

// The style, weapons, skills and guns pages when the installation lacks their files: their entries
// are darker than the others and the cursor passes them by, at the start too.
TEST_F(CUIDCustomIndexTest, EntriesWhosePagesTheInstallationLacksAreDarkAndPassedBy) {
  // Created without Open, because the mask has to be set before the first frame places the cursor.
  CUIDCustomIndex* index = CUIDCustomIndex::Create(file_.get(), 1);
  ASSERT_NE(index, nullptr);
  // Bit n stands for entry n, so bits 1, 2, 4 and 5 leave entries 3 and 6 to stop at.
  index->mMissing = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 5;
  pad.Frames(1);
  EXPECT_EQ(index->GetCursor(), 3) << "the style entry is passed by at the start";
  pad.Press(Pad::DOWN);
  EXPECT_EQ(index->GetCursor(), 6);
  pad.Press(Pad::DOWN);
  EXPECT_EQ(index->GetCursor(), 3) << "round past the first two";
  pad.Press(Pad::UP);
  EXPECT_EQ(index->GetCursor(), 6);
  // The cursor is on 6 here, so entry 3 serves as the unlit but present entry to compare with.
  CUIDLayout& entries = index->GetLayout(1);
  for (int entry : {1, 2, 4, 5}) EXPECT_LT(Colour(entries, entry), Colour(entries, 3)) << entry;
  EXPECT_LT(Colour(entries, 3), Colour(entries, 6)) << "the leave entry under the cursor is lit";
}

TEST_F(CUIDCustomIndexTest, DecideWinsOverCancelInTheSameFrame) {
  CUIDCustomIndex* index = Open(2);
  // Both buttons go down before a single frame runs; two Press calls would put them in different
  // frames. A cancel that won would show as result 2 and cursor 0.
  pad.Hold(Pad::DECIDE, true);
  pad.Hold(Pad::CANCEL, true);
  pad.Frame();
  EXPECT_EQ(index->mResult, 1);
  EXPECT_EQ(index->mChoice, 2);
  EXPECT_EQ(index->GetCursor(), 2);
}

TEST_F(CUIDCustomIndexTest, TheEntryUnderTheCursorIsLitAndEnlarged) {
  CUIDCustomIndex* index = Open(3);
  for (int e = 1; e <= 6; ++e) {
    EXPECT_EQ(Colour(index->GetLayout(1), e), e == 3 ? 0xC0C0C0u : 0x404040u) << e;
    // The two bone sets are offset by one: entry 3 is scaled through bone 4 of A and bone 3 of B.
    const CBone* a = index->GetBoneA(e + 1);
    const CBone* b = index->GetBoneB(e);
    EXPECT_FLOAT_EQ(a->mCurve[BONE_CURVE_SX].mValue, e == 3 ? 1.2f : 1.0f) << e;
    EXPECT_FLOAT_EQ(a->mCurve[BONE_CURVE_SY].mValue, e == 3 ? 1.5f : 1.0f) << e;
    EXPECT_FLOAT_EQ(b->mCurve[BONE_CURVE_SX].mValue, e == 3 ? 1.2f : 1.0f) << e;
    EXPECT_FLOAT_EQ(b->mCurve[BONE_CURVE_SY].mValue, e == 3 ? 1.5f : 1.0f) << e;
  }
  // The old entry must return to the dim colour as well as the new one light up.
  pad.Press(Pad::UP);
  EXPECT_EQ(Colour(index->GetLayout(1), 2), 0xC0C0C0u);
  EXPECT_EQ(Colour(index->GetLayout(1), 3), 0x404040u);
}

TEST_F(CUIDCustomIndexTest, TheCharacterChoosesTheHelpTextsAndTheRivalHidesLayoutThree) {
  struct Case {
    int character;
    int help1;
    int help2;
    bool pieceShown;
  } cases[] = {{0, 20004, 20003, true}, {1, 20007, 20006, true}, {2, 20007, 20006, true}, {3, 20007, 20006, false}};
  for (const Case& c : cases) {
    // Set before the index is created, so that each opening sees its own character.
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    CUIDCustomIndex* index = Open(1);
    EXPECT_EQ(index->GetHelpMessage(), c.help1) << c.character;
    EXPECT_EQ(index->GetLayout(3).GetModel()->IsPartVisible(0), c.pieceShown) << c.character;
    pad.Press(Pad::DOWN);
    EXPECT_EQ(index->GetHelpMessage(), c.help2) << c.character;
    pad.Press(Pad::DOWN);
    EXPECT_EQ(index->GetHelpMessage(), 20000) << c.character;
    index->RequestKill();
    pad.Frames(1);
  }
}

TEST_F(CUIDCustomIndexTest, ABoneLayoutWithMoreJointsThanBonesStopsTheIndexUndrawn) {
  test::LayoutRecord bad{test::CustomIndexLayouts(9)};
  // Must exist before the index runs, so that the failed assertion is recorded.
  AssertRecorder asserts;
  CUIDCustomIndex* index = CUIDCustomIndex::Create(bad.get(), 1);
  ASSERT_NE(index, nullptr);
  pad.Frames(2);
  EXPECT_TRUE(asserts.Saw("false"));
  // The failure is reported with the same result as a cancel, so the shop leaves by the same
  // route; mFailed tells the two apart.
  EXPECT_EQ(index->mResult, 2);
  EXPECT_EQ(index->mFailed, 1);
  EXPECT_EQ(index->mStep[0], 4);
  EXPECT_FALSE(test::ScreenEnv::Drawn(index));
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 1) << "the shop removes it";
}

}  // namespace
