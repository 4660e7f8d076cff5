// From the mission's end to a save, and the save loaded again in a new start.
#include "tests/e2e/SampleGameTest.h"

#include "sample/SampleCard.h"

namespace sample_e2e {
namespace {

// The result's damage row.
constexpr int kDamageRow = 3;

// The gaps between the runs of inked columns of the last frame over a row of boxes (from the
// first box's left to the last one's right, through their rows), widest first.
std::vector<int> ColumnGaps(const Shot& shot, const float first[4], const float last[4]) {
  constexpr int kInk = 40;  // below the dim items' strokes
  const HudScreen screen{shot.width, shot.height};
  std::vector<int> gaps;
  int lastInked = -1;
  for (int column = screen.Column(first[0]); column < screen.Column(last[2]); ++column) {
    bool inked = false;
    for (int row = screen.Row(first[3]); row <= screen.Row(first[1]) && !inked; ++row) {
      inked = Brightness(shot.pixels[static_cast<size_t>(row) * shot.width + column]) > kInk;
    }
    if (!inked) continue;
    if (lastInked >= 0 && column > lastInked + 1) gaps.push_back(column - lastInked - 1);
    lastInked = column;
  }
  std::sort(gaps.rbegin(), gaps.rend());
  return gaps;
}

// The card's question in the last frame: the rows of its window (a darker blue than the page)
// under the lowest pixel of the chosen answer's white letters, in the ten rows below it; -1 when
// no answer shows.
int WindowUnderTheAnswer(const Shot& shot) {
  const HudScreen screen{shot.width, shot.height};
  const auto at = [&shot](int column, int row) { return shot.pixels[static_cast<size_t>(row) * shot.width + column]; };
  int lowest = -1;
  int lowestColumn = 0;
  for (int row = shot.height / 2; row < shot.height; ++row) {
    for (int column = screen.Column(-200.0f); column < screen.Column(10.0f); ++column) {
      if (Brightness(at(column, row)) <= 240) continue;
      lowest = row;
      lowestColumn = column;
    }
  }
  if (lowest < 0) return -1;
  int window = 0;
  for (int row = lowest + 1; row <= lowest + 10 && row < shot.height; ++row) {
    const uint32_t p = at(lowestColumn, row);
    window += Red8(p) < 24 && Green8(p) < 40 && Blue8(p) > 70 && Blue8(p) < 120 ? 1 : 0;
  }
  return window;
}

TEST_F(SampleGameTest, ASaveFromTheMissionSelectLoadsAgainInANewStartToTheSameOrbsAndProgress) {
  const std::string save = install_.File("save0.sav");
  int32_t orbs = 0;
  AssertRecorder asserts;
  {
    rigs::GameRun game(Folder());
    EnterFirstRoom(game);
    if (HasFatalFailure()) return;
    // Through the orbs to the door, into the second room.
    game.pad().LeftStick(0, -kWalkTilt);
    ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
        << WinDebugLogText();
    game.pad().Release();
    orbs = gAppli.mpGameW->mRedOrb;
    ASSERT_EQ(orbs, FirstRoomOrbs());
    // Its door in the far corner leads to the last room, which ends the mission in the result.
    const CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
    const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
    SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
    ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionScene() == SCENE_RESULT; }, 300), 0)
        << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << " at " << player->mPos.x << ","
        << player->mPos.z << "\n" << WinDebugLogText();

    // The result labels its rows and names its menu's items in the sample's letters; the item
    // under the cursor pulses bright (a grey of 96 to 255 of 0x80), the others dim (0x40); the
    // cursor starts on the last item and Left moves the bright word to the one before.
    const auto resultMenu = [] {
      CUIDResult* screen = FindScreen<CUIDResult>();
      return screen != nullptr && screen->mPhase == kResultMenuPhase ? screen : nullptr;
    };
    ASSERT_GE(Drive(game, [&] { return resultMenu() != nullptr; }, 1500, [&game] { AnswerPage(game); }), 0)
        << "scene " << GameRunScene() << "\n" << WinDebugLogText();
    const auto expectResultCursorOn = [&game](int cursor) {
      ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_RESULT_LABEL_BOXES[0], kMenuInk));
      const Shot shot(game);
      for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(shot.Read(sample::SAMPLE_RESULT_LABEL_BOXES[row], kMenuInk).letters, Letters(sample::SAMPLE_RESULT_LABELS[row]))
            << sample::SAMPLE_RESULT_LABELS[row];
      }
      for (int item = 0; item < 3; ++item) {
        ExpectMenuWord(shot, sample::SAMPLE_RESULT_MENU_BOXES[item], sample::SAMPLE_RESULT_MENU_WORDS[item], item == cursor, kPulseLeast);
      }
    };
    // A clear without a blow taken grades the damage best: below the sample's first damage
    // threshold (1).
    EXPECT_EQ(resultMenu()->GetRecord(kDamageRow).value, 0);
    EXPECT_EQ(resultMenu()->GetRecord(kDamageRow).rank, 4);
    ASSERT_EQ(resultMenu()->GetCursor(), 2);
    expectResultCursorOn(2);
    {
      // The rank bonus is counted in orbs; the menu's row reads as three items: the two gaps
      // between them are each at least three times as wide as any gap inside an item.
      const Shot shot(game);
      EXPECT_EQ(shot.Read(sample::SAMPLE_RESULT_BONUS_UNIT_BOXES[0], kMenuInk).letters, Letters(sample::SAMPLE_RESULT_BONUS_UNIT));
      const std::vector<int> gaps = ColumnGaps(shot, sample::SAMPLE_RESULT_MENU_BOXES[0], sample::SAMPLE_RESULT_MENU_BOXES[2]);
      ASSERT_GE(gaps.size(), 3u);
      EXPECT_GE(gaps[1], 3 * gaps[2]) << "gaps " << gaps[0] << ", " << gaps[1] << ", " << gaps[2];
    }
    game.pad().Release();
    Press(game, 0, kHatLeft);
    ASSERT_EQ(resultMenu()->GetCursor(), kResultMissionSelect);
    expectResultCursorOn(kResultMissionSelect);
    if (HasFatalFailure()) return;

    // The result's pages read, its menu's "mission select" chosen: the mission counts as cleared.
    ASSERT_GE(Drive(game, MisSelectReady, 1500, [&game] {
                CUIDResult* screen = FindScreen<CUIDResult>();
                if (screen != nullptr && screen->mPhase == kResultMenuPhase && screen->GetCursor() != kResultMissionSelect) {
                  game.pad().Hat(kHatLeft);
                } else {
                  AnswerPage(game);
                }
              }),
              0)
        << "scene " << GameRunScene() << "\n" << WinDebugLogText();
    // The result adds its bonus to the orbs picked up.
    EXPECT_GT(gSystemData.GetI32(kRecordRedOrb), orbs);
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);

    EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & kMissionCleared, 0);
    orbs = gSystemData.GetI32(kRecordRedOrb);

    // The mission select names its entries in the sample's letters, a row each: the entries
    // always offered are there, the one under the cursor bright (0xC0 of 0x80) and the others dim
    // (0x40); the cursor's difficulty shows its mission, the one after the cleared mission. THEATRE
    // and RANKING (7 and 8), whose screens the sample lacks, are darker still.
    const auto expectMisSelectCursorOn = [&game](int cursor) {
      ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_MIS_SELECT_HEADING_BOX, kMenuInk));
      const Shot shot(game);
      const auto box = [](int entry) {
        return sample::SampleMisSelectBox(entry, sample::SAMPLE_MIS_SELECT_NAME_LEFT, sample::SAMPLE_MIS_SELECT_NAME_RIGHT);
      };
      const int dim = shot.Read(box(11).data(), kMenuInk).brightest;
      for (int entry : {1, 7, 8, 10, 11}) {
        if (entry == 7 || entry == 8) {
          const Word word = shot.Read(box(entry).data(), 24);
          EXPECT_GT(word.letters, 0) << sample::SAMPLE_MIS_SELECT_NAMES[entry];
          EXPECT_LT(word.brightest + 20, dim) << sample::SAMPLE_MIS_SELECT_NAMES[entry] << " is greyed";
          continue;
        }
        ExpectMenuWord(shot, box(entry).data(), sample::SAMPLE_MIS_SELECT_NAMES[entry], entry == cursor, kMenuSelected);
      }
    };
    ASSERT_GE(game.RunUntil([] { return gFadeControl.IsEnd() != 0; }, 120), 0) << "the mission select fades in";
    const int difficultyRow = MisSelectReady()->mRow;
    ASSERT_LT(difficultyRow, 6) << "the cursor starts on the difficulty played";
    expectMisSelectCursorOn(difficultyRow);
    const Word mission = Shot(game).Read(sample::SampleMisSelectBox(difficultyRow, sample::SAMPLE_MIS_SELECT_NUMBER_LEFT,
                                                                  sample::SAMPLE_MIS_SELECT_NUMBER_RIGHT).data(), kMenuInk);
    EXPECT_EQ(mission.letters, Letters("MISSION " + std::to_string(sample::SAMPLE_MISSION + 1)));
    EXPECT_GT(mission.brightest, kMenuSelected);

    // Down to the save entry and decide: the card's page asks, creates the save and writes it, then
    // the mission select comes back.
    ASSERT_GE(Drive(game, [] { return MisSelectReady() != nullptr && MisSelectReady()->mRow == kSaveRow; }, 60,
                    [&game] { game.pad().Hat(kHatDown); }),
              0);
    expectMisSelectCursorOn(kSaveRow);
    if (HasFatalFailure()) return;
    game.pad().Button(kDecideButton, true);
    game.Frame();
    ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 120, [] {}), 0) << WinDebugLogText();
    // Answered at the keyboard; it says the game is saved. Its question's YES and NO stand inside
    // its window, whichever is chosen.
    int savedInk = 0;
    int answers = 0;
    int leastWindowUnder = 10;
    ASSERT_GE(AnswerCardWithKeys(game, [&save] { return std::filesystem::exists(save) && MisSelectReady() != nullptr; }, 1500,
                                 [&] {
                                   if (gMcAppli.GetMessage() == 20051) savedInk = std::max(savedInk, CardMessageInk(game));
                                   if (gMcAppli.GetMessage() != 20049) return;
                                   const int under = WindowUnderTheAnswer(Shot(game));
                                   if (under < 0) return;
                                   ++answers;
                                   leastWindowUnder = std::min(leastWindowUnder, under);
                                 }),
              0)
        << "card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
    EXPECT_GT(savedInk, 150) << "The game is saved.";
    EXPECT_GT(answers, 0) << "Save here? with its YES and NO";
    EXPECT_GE(leastWindowUnder, 6) << "the answers stand on the window's bottom edge";
  }
  ASSERT_TRUE(std::filesystem::exists(save));

  // A new start on the same installation, with the system data a new process has.
  gSystemData = CSystemData();
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_NE(gSystemData.GetI32(kRecordRedOrb), orbs) << "nothing is loaded before the title's load";
  // "Load" on the title, then the card's page: the first slot, "yes"; the mission select follows.
  ASSERT_GE(Drive(game, [] { return StartMenu() == nullptr || StartMenu()->GetTitle()->mCursor == TITLE_LOAD; }, 20,
                  [&game] { game.pad().Hat(kHatRight); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 300, [] {}), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  // The card lists its saves, the first in use, with its question; answered at the keyboard.
  int listed = 0;
  int chooseInk = 0;
  int cutInk = 0;
  int guideLetters = 0;
  bool guideRowBare = false;
  ASSERT_GE(AnswerCardWithKeys(game, MisSelectReady, 1500,
                               [&] {
                                 if (gMcAppli.GetMessage() != 20061 || listed != 0) return;
                                 for (int i = 0; i < 20; ++i) game.Frame();
                                 WriteDocsPicture(game, "sample-load");
                                 const Shot shot(game);
                                 for (int slot = 0; slot < 10; ++slot) {
                                   const float y = sample::SampleCardSlotY(slot);
                                   const float box[4] = {sample::SAMPLE_CARD_SLOT_LEFT, y - 7.0f, sample::SAMPLE_CARD_SLOT_RIGHT,
                                                         y + 7.0f};
                                   listed += shot.Read(box, kMenuInk).letters == Letters("SLOT " + std::to_string(slot + 1)) ? 1 : 0;
                                 }
                                 // The last slot ends above the screen's bottom edge.
                                 const HudScreen screen{shot.width, shot.height};
                                 for (int row = shot.height - 4; row < shot.height; ++row) {
                                   for (int column = screen.Column(sample::SAMPLE_CARD_SLOT_LEFT);
                                        column < screen.Column(sample::SAMPLE_CARD_SLOT_RIGHT); ++column) {
                                     cutInk += Brightness(shot.pixels[static_cast<size_t>(row) * shot.width + column]) > kMenuInk ? 1 : 0;
                                   }
                                 }
                                 chooseInk = CardMessageInk(game);
                                 // The guide line on the bottom text row, right-aligned to x 472 of
                                 // the 512-wide screen (216 right of the middle), under the slot's
                                 // details: right of its letters the page shows as it does on the
                                 // left, where nothing stands.
                                 const float guide[4] = {40.0f, -180.0f, 216.0f, -158.0f};
                                 guideLetters = shot.Read(guide, kMenuInk).letters;
                                 const auto at = [&](float x, float y) {
                                   return shot.pixels[static_cast<size_t>(screen.Row(y)) * shot.width + screen.Column(x)];
                                 };
                                 guideRowBare = at(230.0f, -168.0f) == at(-240.0f, -168.0f);
                               }),
            0)
      << "scene " << GameRunScene() << " card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
  EXPECT_EQ(listed, 10) << "the ten slots are listed";
  EXPECT_EQ(cutInk, 0) << "no slot runs off the screen's bottom";
  EXPECT_GT(chooseInk, 150) << "Choose a save to load.";
  EXPECT_EQ(guideLetters, Letters(sample::SAMPLE_CARD_GUIDE_TEXT)) << "the guide line";
  EXPECT_TRUE(guideRowBare) << "the slot's details reach down over the guide line's row";
  EXPECT_EQ(gSystemData.GetI32(kRecordRedOrb), orbs);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);
  EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & kMissionCleared, 0);
  // The screen offers the mission after the cleared one, in the difficulty played.
  const int mode = DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  ASSERT_GE(mode, 0);
  EXPECT_EQ(MisSelectReady()->mHighestMission[mode], sample::SAMPLE_MISSION + 1);
  // Every screen on the way set itself up from the sample's files: none took its way out.
  for (const char* source : {"game/CSceneResult", "game/CUIDResult", "game/CSceneMisSelect", "game/CMisSelect",
                             "game/CUIDMisSelect", "game/CUIDMemoryCard"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
}

// CONTINUE on a card without a save: the card screens say so ("No save to load.") and
// give the player back to the title, whichever of decide and cancel takes the message away;
// nothing is loaded.
TEST_F(SampleGameTest, ContinueWithoutASaveLeadsBackToTheTitle) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  for (const int button : {kDecideButton, kCancelButton}) {
    SCOPED_TRACE(button == kDecideButton ? "decide" : "cancel");
    ASSERT_GE(Drive(game, [] { return TitleUp() && StartMenu()->GetTitle()->mCursor == TITLE_LOAD; }, 20,
                    [&game] { game.pad().Hat(kHatRight); }),
              0);
    game.pad().Button(kDecideButton, true);
    game.Frame();
    ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 300, [] {}), 0)
        << "scene " << GameRunScene() << "\n" << WinDebugLogText();
    // A player pressing the button now and then, whatever the screen shows.
    int messages = 0;
    int last = -1;
    int noSaveInk = 0;
    const int frames = Drive(game, TitleUp, 1500, [&] {
      if (gMcAppli.GetMessage() != last && gMcAppli.GetMessage() >= 0) ++messages;
      last = gMcAppli.GetMessage();
      if (last == 20060) noSaveInk = std::max(noSaveInk, CardMessageInk(game));
      game.pad().Button(button, true);
    });
    EXPECT_GT(noSaveInk, 150) << "No save to load.";
    ASSERT_GE(frames, 0) << "scene " << GameRunScene() << " card message " << gMcAppli.GetMessage() << "\n"
                         << WinDebugLogText();
    EXPECT_LT(messages, 6) << "no message comes round again";
    EXPECT_FALSE(std::filesystem::exists(install_.File("save0.sav")));
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SAVED), 0) << "nothing was loaded";
  }
}

}  // namespace
}  // namespace sample_e2e
