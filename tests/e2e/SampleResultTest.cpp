// The mission's result on screen, and where its menu leads: the next mission, and past the
// sample's last mission back to the mission select.
#include "tests/e2e/SampleGameTest.h"

namespace sample_e2e {
namespace {

constexpr int kOrbsRow = 1;
constexpr int kNextMission = 2;

// The result screen once its menu takes input, else null.
CUIDResult* ResultMenu() {
  CUIDResult* screen = FindScreen<CUIDResult>();
  return screen != nullptr && screen->mPhase == kResultMenuPhase ? screen : nullptr;
}

struct Missions : SampleGameTest {
  // From the first room of a mission: through its orbs and both doors to the result, whose pages
  // are read with decide up to its menu. The orbs picked up on the way.
  static int32_t ClearTheMission(rigs::GameRun& game);
};

int32_t Missions::ClearTheMission(rigs::GameRun& game) {
  const int32_t before = gAppli.mpGameW->mRedOrb;
  game.pad().LeftStick(0, -kWalkTilt);
  EXPECT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0) << WinDebugLogText();
  game.pad().Release();
  const CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
  SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
  EXPECT_GE(game.RunUntil([] { return FindScreen<CUIDResult>() != nullptr; }, 300), 0) << WinDebugLogText();
  // The wallet before the result pays its bonus.
  const int32_t picked = gAppli.mpGameW->mRedOrb - before;
  EXPECT_GE(Drive(game, [] { return ResultMenu() != nullptr; }, 1500, [&game] { AnswerPage(game); }), 0) << WinDebugLogText();
  return picked;
}

// Two clears in a row: each result grades and shows the orbs of its own mission, whatever the
// missions before gathered. NEXT MISSION (the menu's first offer) leads from mission 1 to the
// sample's second mission; past it, the mission without a script comes back to the mission
// select, the orbs and the clears kept, and so does choosing it there.
TEST_F(SampleGameTest, EachClearShowsItsOwnOrbsAndNextMissionLeadsOnOrBackToTheMissionSelect) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  const int32_t first = Missions::ClearTheMission(game);
  ASSERT_NE(ResultMenu(), nullptr);
  EXPECT_EQ(first, FirstRoomOrbs());
  EXPECT_EQ(ResultMenu()->GetRecord(kOrbsRow).value, first);
  ASSERT_EQ(ResultMenu()->GetCursor(), kNextMission);

  // NEXT MISSION: the second mission's card, then its rooms.
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 900), 0) << WinDebugLogText();
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();
  const int32_t second = Missions::ClearTheMission(game);
  ASSERT_NE(ResultMenu(), nullptr);
  EXPECT_EQ(second, FirstRoomOrbs()) << "the rooms' orbs lie there again";
  EXPECT_EQ(ResultMenu()->GetRecord(kOrbsRow).value, second) << "this mission's orbs, not the game's";
  // The menu opens once the bonus is paid.
  const int32_t wallet = gAppli.mpGameW->mRedOrb;

  // NEXT MISSION again: the sample holds no third mission; the mission select comes back, offering
  // it, with the orbs of both clears and their bonuses.
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return MisSelectReady() != nullptr; }, 1500), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(gSystemData.GetI32(kRecordRedOrb), wallet);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_LAST_MISSION + 1);
  const int row = MisSelectReady()->mRow;
  ASSERT_LT(row, 6) << "the cursor starts on the difficulty played";
  ASSERT_GE(game.RunUntil([] { return gFadeControl.IsEnd() != 0; }, 120), 0);
  const Word mission = Shot(game).Read(sample::SampleMisSelectBox(row, sample::SAMPLE_MIS_SELECT_NUMBER_LEFT,
                                                                sample::SAMPLE_MIS_SELECT_NUMBER_RIGHT).data(), kMenuInk);
  EXPECT_EQ(mission.letters, Letters("MISSION " + std::to_string(sample::SAMPLE_LAST_MISSION + 1)));

  // Its first offer chosen: back to the mission select again, nothing lost.
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return MisSelectReady() == nullptr; }, 300), 0);
  ASSERT_GE(game.RunUntil([] { return MisSelectReady() != nullptr; }, 1500), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(gSystemData.GetI32(kRecordRedOrb), wallet);
  EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & kMissionCleared, 0);

  // Leaving it asks first ("Return to the title screen?"): its YES and NO stand on their box, and
  // nothing of the question is drawn over the mission's row; J answers no and the mission select
  // stays.
  ASSERT_GE(game.RunUntil([] { return gFadeControl.IsEnd() != 0; }, 120), 0);
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return gAppli.mYesNoActive != 0; }, 60), 0) << "the mission select asks first";
  for (int i = 0; i < 10; ++i) game.Frame();
  const Shot prompt(game);
  const PopupBox box = FindPopupBox(prompt);
  EXPECT_GT(box.pixels, 10000) << "the question's box";
  EXPECT_GT(InkOnBox(prompt, box, ChosenInk), 20) << "NO, chosen, on the box";
  EXPECT_EQ(prompt.Read(sample::SampleMisSelectBox(row, sample::SAMPLE_MIS_SELECT_NUMBER_LEFT, sample::SAMPLE_MIS_SELECT_NUMBER_RIGHT).data(),
                        kMenuInk)
                .letters,
            Letters("MISSION 3"))
      << "the mission's row stays clear of the question";
  Press(game, kCancelButton);
  EXPECT_GE(game.RunUntil([] { return MisSelectReady() != nullptr && gAppli.mYesNoActive == 0; }, 120), 0);
}

// The result picture's panel in the last frame: its pixels of the panel's colour.
int PicturePanel(const rigs::GameRun& game) {
  const Shot shot(game);
  const HudScreen screen{shot.width, shot.height};
  const float* box = sample::SAMPLE_RESULT_PICTURE_BOX;
  int panel = 0;
  for (int row = screen.Row(box[3]); row < screen.Row(box[1]); ++row) {
    for (int column = screen.Column(box[0]); column < screen.Column(box[2]); ++column) {
      const uint32_t p = shot.pixels[static_cast<size_t>(row) * shot.width + column];
      panel += Red8(p) > Green8(p) + 40 && Green8(p) > Blue8(p) + 20 ? 1 : 0;
    }
  }
  return panel;
}

// The result's rows as drawn: the time reads as three pairs of digits with a colon in each gap,
// and the clear's picture fills its panel. SAVE runs the memory card's page over the result, which
// hides meanwhile: the card asks, is answered with A and K, and says the game is saved; then the
// result's menu comes back.
TEST_F(SampleGameTest, TheResultShowsItsTimesColonsAndItsPictureAndHidesWhileItsSaveRuns) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  Missions::ClearTheMission(game);
  ASSERT_NE(ResultMenu(), nullptr);
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_RESULT_LABEL_BOXES[0], kMenuInk));
  const Shot shot(game);
  WriteDocsPicture(game, "sample-result");
  EXPECT_EQ(shot.Read(sample::SAMPLE_RESULT_TIME_BOX, kMenuInk).letters, Letters("00:00:00"));
  // Each colon stands alone in the middle of its gap.
  const float* time = sample::SAMPLE_RESULT_TIME_BOX;
  for (const float colon : sample::SAMPLE_RESULT_TIME_COLONS) {
    const float gap[4] = {colon - 3.0f, time[1], colon + 3.0f, time[3]};
    EXPECT_EQ(shot.Read(gap, kMenuInk).letters, 1) << colon;
  }
  // The picture: its panel over most of its box, and its words.
  const HudScreen screen{shot.width, shot.height};
  const float* box = sample::SAMPLE_RESULT_PICTURE_BOX;
  const int area = (screen.Row(box[1]) - screen.Row(box[3])) * (screen.Column(box[2]) - screen.Column(box[0]));
  EXPECT_GT(PicturePanel(game), area / 2) << "the picture fills its box";
  EXPECT_GT(shot.Read(box, 150).brightest, 200) << "the picture's words";

  // SAVE, two to the left of NEXT MISSION.
  const std::string save = install_.File("save0.sav");
  Press(game, 0, kHatLeft);
  Press(game, 0, kHatLeft);
  ASSERT_EQ(ResultMenu()->GetCursor(), 0);
  Press(game, kDecideButton);
  int cardFrames = 0;
  int resultUnderCard = 0;
  int savedInk = 0;
  ASSERT_GE(AnswerCardWithKeys(game, [&save] { return std::filesystem::exists(save) && ResultMenu() != nullptr; }, 1500,
                               [&] {
                                 if (gMcAppli.GetMessage() < 0) return;
                                 ++cardFrames;
                                 resultUnderCard += PicturePanel(game) > 0 ? 1 : 0;
                                 if (gMcAppli.GetMessage() != 20051) return;
                                 if (savedInk == 0) WriteDocsPicture(game, "sample-save");
                                 savedInk = std::max(savedInk, CardMessageInk(game));
                               }),
            0)
      << "card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
  EXPECT_GT(cardFrames, 20);
  EXPECT_EQ(resultUnderCard, 0) << "the result does not show through the card's page";
  EXPECT_GT(savedInk, 150) << "The game is saved.";
  for (int i = 0; i < 60; ++i) game.Frame();
  EXPECT_GT(PicturePanel(game), area / 2) << "the result is back";
}

}  // namespace
}  // namespace sample_e2e
