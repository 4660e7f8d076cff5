// The continue dialog after a death, read on screen and answered through the pad.
#include "tests/e2e/SampleGameTest.h"

#include "sample/SampleContinue.h"

namespace sample_e2e {
namespace {

// The boxes of a row's words and of its YES and NO.
std::array<float, 4> RowBox(int row, float left, float right) {
  const sample::SampleContinueBox at = sample::SampleContinueRowBox(row, left, right);
  return {at.box[0], at.box[1], at.box[2], at.box[3]};
}
std::array<float, 4> Words(int row) { return RowBox(row, sample::SAMPLE_CONTINUE_ROW_LEFT, sample::SAMPLE_CONTINUE_ROW_RIGHT); }
std::array<float, 4> Yes(int row) { return RowBox(row, sample::SAMPLE_CONTINUE_YES_LEFT, sample::SAMPLE_CONTINUE_YES_RIGHT); }
std::array<float, 4> No(int row) { return RowBox(row, sample::SAMPLE_CONTINUE_NO_LEFT, sample::SAMPLE_CONTINUE_NO_RIGHT); }

// The dialog, once its animation has settled (the waiting task's alpha override gone).
const CUIDGoldOrb* Settled(rigs::GameRun& game) {
  for (int i = 0; i < 20; ++i) game.Frame();
  return rigs::GameRun::Room() != nullptr ? rigs::GameRun::Room()->GetContinueDialog() : nullptr;
}

// A new game holds no yellow orb: the dialog offers the two ways out, RETRY MISSION and QUIT
// MISSION, the chosen one lit; decide asks YES or NO beside it, starting on NO; A (the stick's
// left) moves to YES, and decide retries the mission from its card.
TEST_F(SampleGameTest, TheContinueDialogShowsItsRowsAndItsYesAndNoAndRetriesTheMission) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  SteerTo(game, player, [] { return FVECTOR{sample::SAMPLE_ENEMY_X, 0.0f, sample::SAMPLE_ENEMY_Z, 1.0f}; }, 300.0f, 200);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::ContinueDialog() != nullptr; }, 4000), 0) << WinDebugLogText();
  ASSERT_NE(Settled(game), nullptr);
  const auto expectRows = [&game](int chosen) {
    const Shot shot(game);
    EXPECT_EQ(rigs::GameRun::ContinueDialog()->mRowMask, 3) << "no orb to continue with: two rows";
    for (int row = 1; row <= 2; ++row) {
      ExpectMenuWord(shot, Words(row).data(), sample::SAMPLE_CONTINUE_ROWS[row], row == chosen, kMenuSelected, kMenuInk);
      EXPECT_EQ(shot.Read(Yes(row).data(), kMenuInk).letters, 0) << "no answer asked yet";
    }
  };
  WriteDocsPicture(game, "sample-continue");
  expectRows(1);
  // The keys' line under the rows.
  EXPECT_EQ(Shot(game).Read(sample::SAMPLE_CONTINUE_KEYS_BOX, kMenuInk).letters, Letters(sample::SAMPLE_CONTINUE_KEYS_WORDS));
  Press(game, 0, kHatDown);
  ASSERT_NE(Settled(game), nullptr);
  expectRows(2);
  Press(game, 0, 0);  // the hat's up
  ASSERT_NE(Settled(game), nullptr);
  expectRows(1);
  if (HasFatalFailure()) return;

  Press(game, kDecideButton);
  const CUIDGoldOrb* dialog = Settled(game);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->mYesNo, 1);
  const auto expectAnswer = [&game](bool yes) {
    const Shot shot(game);
    ExpectMenuWord(shot, Yes(1).data(), "YES", yes, kMenuSelected, kMenuInk);
    ExpectMenuWord(shot, No(1).data(), "NO", !yes, kMenuSelected, kMenuInk);
    EXPECT_EQ(shot.Read(Yes(2).data(), kMenuInk).letters, 0) << "asked for the chosen row only";
  };
  expectAnswer(false);
  game.pad().Keys({'A'});
  game.Frame();
  game.pad().Keys({});
  ASSERT_NE(Settled(game), nullptr);
  expectAnswer(true);
  Press(game, kDecideButton);
  EXPECT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 600), 0)
      << "the retry starts at the mission's card\n" << WinDebugLogText();
}

}  // namespace
}  // namespace sample_e2e
