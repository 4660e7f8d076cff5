/*
 * Plays the title menu through a simulated pad and checks its cursor, its chain of new-game
 * questions and the choice it leaves for its owner in mChoice. mStep[0] holds the main state and
 * mStep[1] the question being asked. What the menu offers depends on the language and on the
 * progress flags in the global gSystemData, which the title also writes, so the fixture restores
 * that data around each test. The hidden button sequence comes from a table file that one test
 * writes into a temporary install.
 */
#include "game/ui/front/CUIDTitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempInstall.h"
#include "tests/support/TestLanguage.h"

namespace {

using Pad = test::MenuPad;
using formats::Bytes;

// The title file: layout i's textures and model at chunks (0, 1), (2, 3), ..., the two pictures'
// motions (20 frames) at chunks 10 and 13.
std::vector<Bytes> TitleChunks() {
  std::vector<Bytes> chunks;
  for (int layout = 0; layout < 9; ++layout) {
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
    chunks.push_back(formats::LayoutModel(layout == 4 || layout == 5 ? 2 : 1, 8));
    // The extra motion chunk moves later layouts along: layout 4 takes chunks 8 to 10, layout 5
    // takes 11 to 13, and layout 6 starts at 14. The file has 20 chunks.
    if (layout == 4 || layout == 5) chunks.push_back(formats::PackageOfItems({formats::LayoutMotion(20.0f)}));
  }
  return chunks;
}

class CUIDTitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData = CSystemData();
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_HELP, 1);
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    GameTablesReset();
  }
  // The works end before the tables and system data are reset, so no title is left running on data
  // changed beneath it.
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    GameTablesReset();
    gSystemData = CSystemData();
  }

  CUIDTitle* Open() {
    CUIDTitle* title = CUIDTitle::Create(file_.get());
    EXPECT_NE(title, nullptr);
    // The first frame carries out the set-up, so the cursor and flags can be read on return.
    // Sounds from opening are discarded.
    pad.Frame();
    env.TakeSounds();
    return title;
  }
  bool Visible(CUIDTitle* title, int layout, int part) { return title->GetLayout(layout).GetModel()->IsPartVisible(part); }
  // Presses a button and lets the character pictures settle (their motions run 1 or 4 frames).
  void Press(Pad::Button button) {
    pad.Press(button);
    pad.Frames(6);
  }

  rigs::TempInstall install_;
  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{TitleChunks()};
};

// Language 0 has a fourth item, so Right goes 1, 2, 3 and wraps to 0; language 1 wraps after item
// 2. Merely opening the title in language 0 sets bits 0 and 12 of the flags word (0x1001).
TEST_F(CUIDTitleTest, LanguageZeroOffersQuitAndUnlocksTheRivalAndTheFirstMode) {
  struct Case {
    int language;
    bool quitShown;
    std::vector<int> cursorsByRight;  // the cursor after each press of Right
    uint32_t flags;                   // the first progress word afterwards
  } cases[] = {
      {0, true, {1, 2, 3, 0}, 0x1001},
      {1, false, {1, 2, 0}, 0},
  };
  for (const Case& c : cases) {
    test::TestLanguage language(c.language);
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    CUIDTitle* title = Open();
    EXPECT_EQ(title->mCursor, 0) << c.language;
    EXPECT_EQ(Visible(title, 1, 3), c.quitShown) << c.language;
    EXPECT_EQ(static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)), c.flags) << c.language;
    std::vector<int> cursors;
    for (size_t i = 0; i < c.cursorsByRight.size(); ++i) {
      pad.Press(Pad::RIGHT);
      cursors.push_back(title->mCursor);
    }
    EXPECT_EQ(cursors, c.cursorsByRight) << c.language;
    // The old title must be gone before the next case opens one, or both would react to the same
    // presses.
    title->RequestKill();
    pad.Frames(2);
  }
}

// Bit 0 of the flags adds question 2, and bit 12 puts question 1 first. With flags 1 and three
// decides the path is 4, 2, 5, and the last decide leaves mStep[1] at 5 while mChoice becomes
// TITLE_NEW_GAME. Each subSteps list is therefore one longer than its keys.
TEST_F(CUIDTitleTest, ANewGameAsksItsQuestionsByWhatIsUnlockedAndAnswersBusyMeanwhile) {
  struct Case {
    const char* name;
    uint32_t flags;                 // the first progress word
    std::vector<Pad::Button> keys;  // pressed after the decide on item 0
    std::vector<int> subSteps;      // the question after item 0 and after each key
    int difficulty;
    uint8_t assist;
    uint8_t itemsEarned;
    int character;
  } cases[] = {
      {"nothing unlocked: items mode, variant", 0, {Pad::DECIDE, Pad::DECIDE}, {4, 5, 5}, 1, 0, 1, 0},
      {"first mode unlocked, mode 1 ends at the variant", 1, {Pad::DECIDE, Pad::DECIDE, Pad::DECIDE}, {4, 2, 5, 5}, 1, 0, 1, 0},
      {"mode 0 adds the assist question",
       1,
       {Pad::DECIDE, Pad::RIGHT, Pad::DECIDE, Pad::DECIDE, Pad::RIGHT, Pad::DECIDE},
       {4, 2, 2, 5, 3, 3, 3},
       0,
       1,
       1,
       0},
      {"the rival skips the items mode", 0x1001, {Pad::RIGHT, Pad::DECIDE, Pad::DECIDE, Pad::DECIDE}, {1, 1, 2, 5, 5}, 1, 0, 0, 3},
  };
  for (const Case& c : cases) {
    test::TestLanguage language(1);
    // Called again by hand because a case leaves its answers in gSystemData: the assist case ends
    // with difficulty 0 and assist 1. It also zeroes the flags, so the case's own flags have to be
    // stored after it.
    SetUp();
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, static_cast<int32_t>(c.flags));
    CUIDTitle* title = Open();
    Press(Pad::DECIDE);
    std::vector<int> subSteps{title->mStep[1]};
    for (Pad::Button key : c.keys) {
      // From the items mode on the title is busy every frame, so the idle timer never runs out.
      if (subSteps.back() >= 2) {
        EXPECT_EQ(title->mChoice, TITLE_IDLE_RESET) << c.name;
      }
      Press(key);
      subSteps.push_back(title->mStep[1]);
    }
    EXPECT_EQ(subSteps, c.subSteps) << c.name;
    EXPECT_EQ(title->mChoice, TITLE_NEW_GAME) << c.name;
    EXPECT_EQ(title->mCharacter, c.character) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), c.difficulty) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC), c.assist) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_HELP), c.itemsEarned) << c.name;
    title->RequestKill();
    pad.Frames(2);
  }
}

TEST_F(CUIDTitleTest, TheLastQuestionPlaysNoDecideSoundAndTheMainMenuDoes) {
  test::TestLanguage language(1);
  CUIDTitle* title = Open();
  Press(Pad::DECIDE);  // items mode
  Press(Pad::DECIDE);  // variant
  // Taking the sounds also empties the record, so the next check sees just the final press.
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{4, 4}));
  Press(Pad::DECIDE);  // a new game with mode 1: the start menu plays its jingle
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{});
  EXPECT_EQ(title->mChoice, TITLE_NEW_GAME);
}

TEST_F(CUIDTitleTest, AfterASaveTheCursorStartsOnContinueAndTheResetBringsTheMenuBack) {
  test::TestLanguage language(1);
  gSystemData.SetI32(SYSTEM_DATA_SAVED, 1);
  CUIDTitle* title = Open();
  EXPECT_EQ(title->mCursor, TITLE_LOAD);
  EXPECT_EQ(title->mChoice, TITLE_NONE);
  pad.Press(Pad::RIGHT);
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(title->mChoice, TITLE_OPTIONS);
  // The start menu takes the title back after the options: the main menu, the cursor kept.
  title->mChoice = TITLE_RESET;
  pad.Frame();
  EXPECT_EQ(title->mStep[0], 1);
  EXPECT_EQ(title->mStep[1], 0);
  EXPECT_EQ(title->mChoice, TITLE_NONE);
  EXPECT_EQ(title->mCursor, TITLE_OPTIONS);
  pad.Press(Pad::LEFT);
  EXPECT_EQ(title->mCursor, TITLE_LOAD);
}

TEST_F(CUIDTitleTest, TheHiddenSequenceRestartsOnAForeignButtonAndUnlocksEverythingOnce) {
  test::TestLanguage language(1);
  // Lead Up, then 21 entries alternating Down and Up, and the end entry.
  std::string table = "[title-sequence]\n0 4096\n";
  for (int i = 1; i <= 21; ++i) table += std::to_string(i) + (i % 2 == 1 ? " 16384\n" : " 4096\n");
  table += "22 0\n";
  install_.WriteText("data2/gametables.txt", table);
  GameTablesReset();
  CUIDTitle* title = Open();
  // Each button is held for exactly one frame with no idle frame after it, so every call offers
  // the sequence one new button.
  auto step = [&](Pad::Button button) {
    pad.Hold(button, true);
    pad.Frame();
    pad.Hold(button, false);
  };
  // Ten matching presses take the index from 1 to 11. Entry 0 is never pressed here; odd entries
  // want Down and even ones Up, which is why the loop starts with Down.
  for (int i = 0; i < 10; ++i) step(i % 2 == 0 ? Pad::DOWN : Pad::UP);
  EXPECT_EQ(title->mSequenceIndex, 11);
  step(Pad::L3);
  EXPECT_EQ(title->mSequenceIndex, 1) << "L3 belongs to neither entry";
  // After the restart at 1, 21 presses reach index 22, the end entry with value 0. A shorter run
  // would not complete the sequence.
  for (int i = 0; i < 21; ++i) step(i % 2 == 0 ? Pad::DOWN : Pad::UP);
  pad.Frames(3);
  EXPECT_EQ(title->mSequenceDone, 1);
  for (int flag = 0; flag < 128; ++flag) ASSERT_TRUE(UidProgressFlag(flag)) << flag;
  // Exactly one jingle may play, even though further frames ran after the sequence ended. Its
  // number may be any of three, so the test does not pin it down.
  const std::vector<int> jingles = env.TakeSoundNumbers(7);
  ASSERT_EQ(jingles.size(), 1u);
  EXPECT_TRUE(jingles[0] == 0 || jingles[0] == 2 || jingles[0] == 4) << jingles[0];
}

TEST_F(CUIDTitleTest, WithoutTheSequenceTableNothingUnlocksAndASetUpFailureLeavesTheIdleTimerRunning) {
  test::TestLanguage language(1);
  CUIDTitle* title = Open();
  for (int i = 0; i < 30; ++i) pad.Press(i % 2 == 0 ? Pad::DOWN : Pad::UP);
  EXPECT_EQ(title->mSequenceDone, 0);
  EXPECT_FALSE(UidProgressFlag(5));

  // One chunk of filler bytes cannot supply the layouts, so set-up fails. The choice then stays
  // TITLE_NONE, not the TITLE_IDLE_RESET of a busy title.
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDTitle* broken = CUIDTitle::Create(empty.get());
  ASSERT_NE(broken, nullptr);
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(broken->mChoice, TITLE_NONE);
  EXPECT_EQ(broken->mStep[0], 3);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
  // Two works are counted because the first title is still open beside the broken one, which does
  // not remove itself.
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 2) << "the owner removes it";
}

}  // namespace
