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

// ---- A yellow orb held ----

// The shop's items page's last row sells a yellow orb (item 6).
constexpr int kYellowOrbItem = 6;
constexpr int kYellowOrbRow = 6;
constexpr int kResultNextMission = 2;

CUIDResult* ResultMenu() {
  CUIDResult* screen = FindScreen<CUIDResult>();
  return screen != nullptr && screen->mPhase == kResultMenuPhase ? screen : nullptr;
}

// A yellow orb bought in the shop with the first room's orbs is held into the next mission; when
// the room's enemy has taken the player's vitality there, the dialog offers CONTINUE first, and
// its orb panel counts the orb held: "01" beside the orb and left of its ORBS caption.
TEST_F(SampleGameTest, TheContinueDialogCountsTheYellowOrbBoughtInTheShop) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  // Through the first room's orbs and its door: the second room starts the player on the shop's
  // mark, where the interact button opens the shop.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0) << WinDebugLogText();
  game.pad().Release();
  const int32_t orbs = gAppli.mpGameW->mRedOrb;
  ASSERT_GE(OpenShopOnItsMark(game), 0) << WinDebugLogText();
  // ITEMS; up from the first row to the last, the yellow orb's; bought; the page and the shop left.
  const CUIDCustomItem* items = OpenShopItems(game);
  ASSERT_NE(items, nullptr) << WinDebugLogText();
  for (int i = 0; i < 30; ++i) game.Frame();
  Press(game, 0, kHatUp);
  ASSERT_EQ(items->GetCursor(), kYellowOrbRow);
  ASSERT_EQ(items->ItemId(items->RowEntry(kYellowOrbRow)), kYellowOrbItem);
  const int32_t price = items->Price(items->RowEntry(kYellowOrbRow));
  ASSERT_LE(price, orbs) << "the first room's orbs buy it";
  BuyChosenShopRow(game);
  if (HasFatalFailure()) return;
  LeaveShopItems(game, sample::SAMPLE_SECOND_ROOM);
  if (HasFatalFailure()) return;
  ASSERT_EQ(gAppli.mpGameW->GetItemCount(kYellowOrbItem), 1);
  EXPECT_EQ(gAppli.mpGameW->mRedOrb, orbs - price);

  // Through the last door: the result, read up to its menu; NEXT MISSION, its card, its first room.
  const CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
  SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
  ASSERT_GE(game.RunUntil([] { return FindScreen<CUIDResult>() != nullptr; }, 300), 0) << WinDebugLogText();
  ASSERT_GE(Drive(game, [] { return ResultMenu() != nullptr; }, 1500, [&game] { AnswerPage(game); }), 0) << WinDebugLogText();
  ASSERT_EQ(ResultMenu()->GetCursor(), kResultNextMission);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 2000), 0) << WinDebugLogText();
  ASSERT_EQ(gAppli.mpGameW->GetItemCount(kYellowOrbItem), 1) << "the orb is held into the next mission";

  // Up to the room's enemy, which takes the player's vitality.
  CPlayer* fighter = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  SteerTo(game, fighter, [] { return FVECTOR{sample::SAMPLE_ENEMY_X, 0.0f, sample::SAMPLE_ENEMY_Z, 1.0f}; }, 300.0f, 200);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::ContinueDialog() != nullptr; }, 4000), 0) << WinDebugLogText();
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::ContinueDialog()->mRowMask == 7; }, 300), 0) << "three rows: CONTINUE first";
  ASSERT_NE(Settled(game), nullptr);
  WriteDocsPicture(game, "sample-continue-orb");
  const Shot shot(game);
  EXPECT_EQ(shot.Read(sample::SAMPLE_CONTINUE_TENS_BOX, kMenuInk).letters, 1) << "0";
  EXPECT_EQ(shot.Read(sample::SAMPLE_CONTINUE_ONES_BOX, kMenuInk).letters, 1) << "1";
  EXPECT_EQ(shot.Read(sample::SAMPLE_CONTINUE_ORBS_CAPTION_BOX, kMenuInk).letters, Letters("ORBS"));
  EXPECT_EQ(rigs::GameRun::ContinueDialog()->mMenuCursor, 0);
}

}  // namespace
}  // namespace sample_e2e
