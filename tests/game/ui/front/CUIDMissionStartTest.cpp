/*
 * Checks the card shown before a mission: its name animation, the record digits, and the prompt
 * with one or two choices. The card is made from two layout files, and the prompt comes later
 * through TakePage. It counts as opened only when the name has run to its end, and until then a
 * decision has no effect. Tests that are not about the opening therefore go through Open, which
 * waits for it and drops the sounds made so far.
 */
#include "game/ui/front/CUIDMissionStart.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;
using formats::Bytes;

Bytes Texture() { return formats::SolidTexturePackage(1, 0x80808080); }

class CUIDMissionStartTest : public ::testing::Test {
 protected:
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gSystemData = CSystemData();
  }
  // Made and opened (its name's 40 frames at four a frame), the prompt handed over.
  CUIDMissionStart* Open(uint8_t palace, uint8_t twoChoices) {
    CUIDMissionStart* card = CUIDMissionStart::Create(card_.get(), name_.get(), palace);
    EXPECT_NE(card, nullptr);
    card->TakePage(prompt_.get(), twoChoices);
    // The name needs 40 / 4 = 10 frames after the set-up frame, so 12 leaves one to spare.
    pad.Frames(12);
    EXPECT_TRUE(card->IsOpened());
    env.TakeSounds();
    return card;
  }
  int ShownDigits(CUIDMissionStart* card) {
    int shown = 0;
    // The first four parts of layout 1 are the digits of the record, and a leading zero is a part
    // that is not visible.
    for (int part = 0; part < 4; ++part) shown += card->GetLayout(1).GetModel()->IsPartVisible(part) ? 1 : 0;
    return shown;
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord card_{{Texture(), formats::LayoutModel(1, 1), Texture(), formats::LayoutModel(1, 4), Texture(), formats::LayoutModel(1, 1)}};
  // Layouts are numbered on from the card's own three, 0 to 2, so the name is layout 3. Its motion
  // is 40 frames long.
  test::LayoutRecord name_{{Texture(), formats::LayoutModel(3, 1), formats::PackageOfItems({formats::LayoutMotion(40.0f)})}};
  test::LayoutRecord prompt_{{Texture(), formats::LayoutModel(1, 1), Texture(), formats::LayoutModel(1, 2)}};
};

TEST_F(CUIDMissionStartTest, TheNameAdvancesFourFramesAFrameAndThePromptWaitsForItsEnd) {
  CUIDMissionStart* card = CUIDMissionStart::Create(card_.get(), name_.get(), 0);
  ASSERT_NE(card, nullptr);
  card->TakePage(prompt_.get(), 0);
  pad.Frame();  // set-up
  for (int frame = 1; frame <= 3; ++frame) {
    pad.Frame();
    // After the set-up frame the name stands at 4, 8 and 12, well short of 40.
    EXPECT_FLOAT_EQ(card->GetLayout(3).GetFrame(), 4.0f * frame);
  }
  EXPECT_FALSE(card->IsOpened());
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(card->GetResult(), 0) << "no choice before the prompt";
  // Enough to finish the name. The result stays 0, so the early press was not kept for later.
  pad.Frames(8);
  EXPECT_TRUE(card->IsOpened());
  EXPECT_EQ(card->GetResult(), 0);
}

TEST_F(CUIDMissionStartTest, TheRecordIsWrittenWithoutLeadingZeros) {
  struct Case {
    int16_t record;
    // A record of 0 still shows one digit, and the zero inside 1203 is kept.
    int digits;
  } cases[] = {{0, 1}, {7, 1}, {1203, 4}, {9999, 4}, {40, 2}};
  for (const Case& c : cases) {
    gSystemData.SetI16(SYSTEM_DATA_PALACE_FLOOR, c.record);
    CUIDMissionStart* card = Open(1, 0);
    EXPECT_EQ(ShownDigits(card), c.digits) << c.record;
    card->RequestKill();
    pad.Frames(2);
  }
}

TEST_F(CUIDMissionStartTest, TheChoiceMovesWithOneSoundAndOnlyTheSecondChoicePlaysTheDecideSound) {
  struct Case {
    const char* name;
    uint8_t twoChoices;
    std::vector<Pad::Button> moves;
    int choice;
    // A move gives 2 and deciding on the second choice gives 4. The second Left of two finds the
    // cursor already on the first choice and adds nothing, and deciding on the first choice is
    // silent here.
    std::vector<int> sounds;
  } cases[] = {
      {"two choices start on the second", 1, {}, 2, {4}},
      {"left twice", 1, {Pad::LEFT, Pad::LEFT}, 1, {2}},
      {"left, right", 1, {Pad::LEFT, Pad::RIGHT}, 2, {2, 2, 4}},
      {"one choice", 0, {Pad::RIGHT}, 1, {}},
  };
  for (const Case& c : cases) {
    CUIDMissionStart* card = Open(0, c.twoChoices);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      pad.Press(c.moves[i]);
      if (i == 0 && c.twoChoices != 0) {
        // Restarted at 90 in the press frame, one step of 3 since.
        EXPECT_FLOAT_EQ(card->mPulseAngle, 93.0f) << c.name;
      }
    }
    pad.Press(Pad::DECIDE);
    EXPECT_EQ(card->GetResult(), c.choice) << c.name;
    EXPECT_EQ(env.TakeSoundNumbers(), c.sounds) << c.name;
    card->RequestKill();
    pad.Frames(2);
  }
  // The two ends of the pulse: a move restarts it at the bright end, 90 degrees, and half a turn
  // later it is at its lowest, 96.
  EXPECT_EQ(CUIDMissionStart::PulseLevel(90.0f), 255) << "256 held at 255";
  EXPECT_EQ(CUIDMissionStart::PulseLevel(270.0f), 96);
}

TEST_F(CUIDMissionStartTest, APromptThatCannotBeSetCountsAsOneChoiceAndASetUpFailureStartsTheMission) {
  AssertRecorder asserts;
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDMissionStart* card = CUIDMissionStart::Create(card_.get(), name_.get(), 0);
  ASSERT_NE(card, nullptr);
  // Two choices are asked for. A good prompt would start on the second and give 2, so the 1 below
  // shows the fallback to one choice.
  card->TakePage(empty.get(), 1);
  pad.Frames(12);
  pad.Press(Pad::START);
  EXPECT_EQ(card->GetResult(), 1);

  CUIDMissionStart* broken = CUIDMissionStart::Create(empty.get(), name_.get(), 0);
  ASSERT_NE(broken, nullptr);
  pad.Frame();
  EXPECT_TRUE(broken->IsOpened());
  // No button was pressed: the failure itself gives the result that starts the mission.
  EXPECT_EQ(broken->GetResult(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
  EXPECT_TRUE(asserts.Saw("false"));
}

}  // namespace
