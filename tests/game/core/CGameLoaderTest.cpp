#include "game/core/CGameLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameFileId.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "game/player/SPlayerDataRequest.h"
#include "low/KernelCConfigData.h"
#include "high/work/CLoad.h"
#include "formats/PackWriter.h"
#include "rigs/GameHeaps.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSettings.h"

namespace {

class GameLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string languages;
    for (int i = 0; i < LANGUAGE_COUNT; ++i) languages += " 0:401";
    // Cutscene 6 has a text file of its own in every language: 401 + language index.
    std::string texts;
    for (int i = 0; i < LANGUAGE_COUNT; ++i) texts += " 0:" + std::to_string(401 + i);
    install_.WriteText("data2/gametables.txt", "[enemy-groups]\n28 0:117 0:303\n"
                                               "[cutscenes]\n5 0:400 -1" + languages + "\n"
                                               "6 0:400 -1" + texts + "\n");
    GameTablesReset();
    WinDebugLogClear();
    WinAfsReset();
    formats::PackWriter pack;
    for (int i = 0; i < 1100; ++i) pack.AddEntry(100);
    install_.WriteFile("data/GData.pak", pack.Build());
    AfsInit();
    ASSERT_TRUE(rigs::StartGameHeaps());
    gLoadCtrl.Init();
  }
  void TearDown() override {
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    WinAfsReset();
    rigs::ResetGameMemory();
    GameTablesReset();
  }
  // Frames of the load queue, the load control and the loader; the loader's last answer.
  int Frames(int count) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
      result = loader_.Update();
    }
    return result;
  }

  rigs::TempInstall install_;
  CGameLoader loader_;
};

TEST_F(GameLoaderTest, SameRoomTwiceRestartsWithoutRelease) {
  loader_.LoadRoom(100);
  int result = 0;
  for (int i = 0; i < 40 && result != 1; ++i) result = Frames(1);
  ASSERT_EQ(result, 1);
  ASSERT_NE(loader_.Find(GAME_LOAD_STAGE, 100), nullptr);
  loader_.LoadRoom(100);
  EXPECT_EQ(loader_.GetState(), GAME_LOADER_ROOM);
  EXPECT_NE(loader_.GetData(GAME_LOAD_STAGE, 100), nullptr);
  // Another room releases what it does not ask for again.
  Frames(40);
  loader_.LoadRoom(101);
  EXPECT_EQ(loader_.Find(GAME_LOAD_STAGE, 100), nullptr);
}

TEST_F(GameLoaderTest, RoomDuringACutsceneLoadCancelsWaitsAndStarts) {
  EXPECT_TRUE(loader_.LoadDemo(5));
  EXPECT_EQ(loader_.GetState(), GAME_LOADER_DEMO);
  loader_.LoadRoom(100);
  EXPECT_EQ(loader_.GetState(), GAME_LOADER_CANCEL);
  int frames = 0;
  while (loader_.GetState() == GAME_LOADER_CANCEL && frames < 40) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(loader_.GetState(), GAME_LOADER_ROOM);
  EXPECT_EQ(Frames(40), -1);  // the room's steps ran to their end
  EXPECT_NE(loader_.Find(GAME_LOAD_CONFIG, 100), nullptr);
}

// The cutscene's text file is the text language's while subtitles are shown, else the row's first.
TEST_F(GameLoaderTest, ACutscenesTextFileFollowsTheSubtitles) {
  const int8_t language = gConfigData.languageIndex;
  const bool subtitles = WinIsSubtitlesOn();
  gConfigData.languageIndex = 2;  // as the start-up takes it from the installation's language
  struct Case {
    const char* name;
    int subtitles;
    int file;
  };
  const Case cases[] = {
      {"subtitles on: the text language's file", 1, 403},
      {"subtitles off: the first file of the row", 0, 401},
  };
  for (const Case& c : cases) {
    WinSetSubtitles(c.subtitles);
    CGameLoader loader;
    EXPECT_TRUE(loader.LoadDemo(6)) << c.name;
    const SLoadOneGame* text = loader.Find(GAME_LOAD_DEMO_LANG, 6);
    const bool requested = text != nullptr && text->loadOne != nullptr && text->loadOne->desc != nullptr;
    EXPECT_TRUE(requested) << c.name;
    if (requested) EXPECT_EQ(text->loadOne->desc->fileNo, c.file) << c.name;
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
  }
  WinSetSubtitles(subtitles ? 1 : 0);
  gConfigData.languageIndex = language;
}

TEST_F(GameLoaderTest, GroupTwentyEightLoadsGroupZerosPackage) {
  loader_.LoadEnemy(28);
  EXPECT_NE(loader_.Find(GAME_LOAD_ENEMY, 0), nullptr);
  EXPECT_EQ(loader_.Find(GAME_LOAD_ENEMY, 28), nullptr);
  EXPECT_NE(loader_.Find(GAME_LOAD_ENEMY_SE, 28), nullptr);
}

// Room 421 brings the data of character type 1 along, in the general heaps: the set that the
// character's weapon 14 needs (its motion file 31) and that leaving the room releases whole.
TEST_F(GameLoaderTest, TheSecondCharactersRoomLoadsTheDataSetItsEndReleases) {
  constexpr int kRoomWithSecondPlayer = 421;
  loader_.LoadRoom(kRoomWithSecondPlayer);
  int result = 0;
  for (int i = 0; i < 60 && result != 1; ++i) result = Frames(1);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(loader_.HasError(), 0);
  // The room is built once the load control is idle as well.
  for (int i = 0; i < 60 && !gLoadCtrl.IsAllIdle(); ++i) Frames(1);
  ASSERT_TRUE(gLoadCtrl.IsAllIdle());
  EXPECT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 1));
  EXPECT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_WEAPON, LD_WEAPONS_PER_PLAYER + 14));
  EXPECT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_MOTION, LD_MOTIONS_PER_PLAYER + 31));
  EXPECT_TRUE(gLoadCtrl.CheckDataExist(LD_KIND_FORM, LD_FORMS_PER_PLAYER + 0));
  ReleaseKesrinData();
  for (int file = 0; file < LD_MOTIONS_PER_PLAYER; ++file) {
    EXPECT_FALSE(gLoadCtrl.CheckDataExist(LD_KIND_MOTION, LD_MOTIONS_PER_PLAYER + file)) << file;
  }
  EXPECT_FALSE(gLoadCtrl.CheckDataExist(LD_KIND_PLAYER, 1));
  EXPECT_FALSE(gLoadCtrl.CheckDataExist(LD_KIND_WEAPON, LD_WEAPONS_PER_PLAYER + 14));
}

TEST_F(GameLoaderTest, TheThirtyThirdFileOverflows) {
  int loaded = 0;
  for (int room = 0; room < 700 && loaded < 32; ++room) {
    if (GetRoomFileDesc(room, ROOM_FILE_STAGE) == nullptr) continue;
    ASSERT_NE(loader_.Load(GAME_LOAD_STAGE, room), nullptr) << room;
    ++loaded;
  }
  ASSERT_EQ(loaded, 32);
  EXPECT_EQ(loader_.Load(GAME_LOAD_CONFIG, 0), nullptr);
  EXPECT_NE(WinDebugLogText().find("CGameLoader::GetFreeLoadOne overflow."), std::string::npos);
  EXPECT_EQ(loader_.HasError(), 1);
}

}  // namespace
