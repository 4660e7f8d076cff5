// The player's equipment kept by the mission record: from the new game through the card's shop,
// the rooms and the result to the save and the next mission's start.
#include "tests/e2e/SampleGameTest.h"

#include "game/scene/CSceneGame.h"

namespace sample_e2e {
namespace {

// Where the system data keeps the stored equipment record.
constexpr int kRecordEquip = 168;

std::array<uint8_t, GAME_EQUIP_BYTES> StoredEquipment() {
  std::array<uint8_t, GAME_EQUIP_BYTES> record{};
  gSystemData.CopyOut(kRecordEquip, record.data(), GAME_EQUIP_BYTES);
  return record;
}

TEST_F(SampleGameTest, TheShopTheRoomsTheResultAndTheSaveKeepThePlayersEquipment) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ChooseNewGame(game);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 1200), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  // A new game's equipment: the sword and the pistols, 6000 of vitality, the third style.
  const std::array<uint8_t, GAME_EQUIP_BYTES> equipment = StoredEquipment();
  const uint8_t carried[PL_WEAPON_SLOTS] = {0, 255, 5, 255, 255};
  ASSERT_EQ(std::memcmp(equipment.data() + EQUIP_OFS_WEAPON_ID, carried, sizeof carried), 0);
  ASSERT_EQ(ReadF32LE(equipment.data() + EQUIP_OFS_HP_MAX), 6000.0f);
  ASSERT_EQ(ReadI32LE(equipment.data() + EQUIP_OFS_STYLE), 2);

  // SHOP on the card opens the shop; cancel on its index leaves it, back on the card.
  ASSERT_GE(Drive(game, [] { return rigs::GameRun::MissionStartCard() == nullptr; }, 60,
                  [&game] {
                    const CUIDMissionStart* card = rigs::GameRun::MissionStartCard();
                    if (card != nullptr && card->mChoice != 2) {
                      game.pad().Hat(kHatRight);
                    } else {
                      game.pad().Button(kDecideButton, true);
                    }
                  }),
            0);
  game.pad().Release();
  ASSERT_GE(game.RunUntil([] { return ShopIndex() != nullptr; }, 600), 0) << "the shop's index opens\n" << WinDebugLogText();
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 600), 0)
      << "the card comes back after the shop\n" << WinDebugLogText();
  EXPECT_EQ(gAppli.mpGameW != nullptr ? std::memcmp(gAppli.mpGameW->mEquip, equipment.data(), GAME_EQUIP_BYTES) : -1, 0)
      << "the shop gives the equipment back as it was";

  // START: the player arrives with its weapons and a full vitality gauge, and the room plays on.
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  CPlayer* player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  float vitality = 0.0f;
  float maximum = 0.0f;
  player->GetHp(&vitality);
  player->GetHpMax(&maximum);
  EXPECT_EQ(maximum, 6000.0f);
  EXPECT_EQ(vitality, 6000.0f);
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    EXPECT_EQ(player->mWeaponId[slot], static_cast<int8_t>(carried[slot])) << "slot " << slot;
  }
  for (int i = 0; i < 60; ++i) game.Frame();
  ASSERT_EQ(rigs::GameRun::Room()->GetState(), GAME_MAIN_MAIN) << "the room plays on";

  // Through the door into the second room, and through its far door to the result.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << WinDebugLogText();
  game.pad().Release();
  player = rigs::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
  SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionScene() == SCENE_RESULT; }, 300), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();

  // The result's pages read and its "mission select" chosen; the mission select's save entry.
  ASSERT_GE(Drive(game, MisSelectReady, 1500,
                  [&game] {
                    CUIDResult* screen = FindScreen<CUIDResult>();
                    if (screen != nullptr && screen->mPhase == kResultMenuPhase && screen->GetCursor() != kResultMissionSelect) {
                      game.pad().Hat(kHatLeft);
                    } else {
                      AnswerPage(game);
                    }
                  }),
            0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(StoredEquipment(), equipment) << "the cleared mission's record keeps the equipment";
  const int difficultyRow = MisSelectReady()->mRow;  // it offers the next mission
  ASSERT_LT(difficultyRow, 6);
  ASSERT_GE(Drive(game, [] { return MisSelectReady() != nullptr && MisSelectReady()->mRow == kSaveRow; }, 60,
                  [&game] { game.pad().Hat(kHatDown); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 120, [] {}), 0) << WinDebugLogText();
  const std::string save = install_.File("save0.sav");
  ASSERT_GE(Drive(game, [&save] { return std::filesystem::exists(save) && MisSelectReady() != nullptr; }, 1500,
                  [&game] { AnswerPage(game); }),
            0)
      << "card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
  EXPECT_EQ(StoredEquipment(), equipment) << "the save keeps it";

  // The next mission chosen: whatever the sample offers for it, the equipment goes with it, and a
  // start that cannot be made leaves no loading banner behind.
  ASSERT_GE(Drive(game, [&] { return MisSelectReady() != nullptr && MisSelectReady()->mRow == difficultyRow; }, 60,
                  [&game] { game.pad().Hat(kHatUp); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  game.pad().Release();
  // The mission scene has read the record (its first step).
  ASSERT_GE(game.RunUntil(
                [] {
                  return GameRunScene() == SCENE_GAME &&
                         static_cast<CSceneGame*>(gAppli.GetRootScene().GetScene())->GetStep() != 0;
                },
                600),
            0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);
  EXPECT_EQ(std::memcmp(gAppli.mpGameW->mEquip, equipment.data(), GAME_EQUIP_BYTES), 0) << "the next mission's record";
  ASSERT_GE(game.RunUntil([] { return TitleUp() || rigs::GameRun::MissionStartCard() != nullptr; }, 1500), 0)
      << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  if (TitleUp()) {
    EXPECT_FALSE(gAppli.GetNowLoading().IsActive()) << "no loading banner over the title\n" << WinDebugLogText();
  }
}

// A record without vitality (a damaged save's maximum of 0): the player arrives and falls at
// once, and the continue dialog opens and answers; its retry takes the player out of the room.
TEST_F(SampleGameTest, APlayerArrivingWithoutVitalityFallsAndTheContinueDialogAnswers) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ChooseNewGame(game);
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 1200), 0) << WinDebugLogText();
  WriteF32LE(gAppli.mpGameW->mEquip + EQUIP_OFS_HP_MAX, 0.0f);
  ASSERT_GE(game.RunPastMissionStart([] { return rigs::GameRun::Room() != nullptr; }, 1200), 0) << WinDebugLogText();
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::ContinueDialog() != nullptr; }, 600), 0)
      << "state " << (rigs::GameRun::Room() != nullptr ? rigs::GameRun::Room()->GetState() : -1) << "\n" << WinDebugLogText();
  EXPECT_EQ(rigs::GameRun::Room()->GetState(), GAME_MAIN_DEAD);
  EXPECT_GT(Lit(game).count, 0) << "the dialog is drawn";
  // The first row, then "yes".
  ASSERT_GE(Drive(game, [] { return rigs::GameRun::Room() == nullptr; }, 600,
                  [&game] {
                    const CUIDGoldOrb* dialog = rigs::GameRun::Room()->GetContinueDialog();
                    if (dialog != nullptr && dialog->mYesNo == 1 && dialog->mYesNoCursor != 0) {
                      game.pad().Hat(kHatLeft);
                    } else {
                      game.pad().Button(kDecideButton, true);
                    }
                  }),
            0)
      << "the dialog answers\n" << WinDebugLogText();
}

}  // namespace
}  // namespace sample_e2e
