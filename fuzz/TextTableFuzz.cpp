// The text tables of the installation's data2 folder as the game reads them: the game tables
// (every section), the player effects, the weapon holds, the still pictures and the data-file
// table, each written into a fresh installation, read, and looked up. The input's first byte
// picks the table; the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/core/CDifficult.h"
#include "game/effect/CEfcPub.h"
#include "game/scene/CExtraInfo.h"
#include "game/player/CPlayerWeapon.h"
#include "game/scene/CStaffRoll.h"
#include "game/event/EventScript.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/core/MovieTable.h"
#include "game/event/RoomData.h"
#include "rigs/TempInstall.h"
#include "win32/WinFileTable.h"
#include "win32/WinStill.h"

namespace {

const char* const kFiles[] = {"data2/gametables.txt", "data2/player_effects.txt", "data2/weapon_holds.txt",
                              "data2/stilltable.txt", "data2/filetable.txt"};
constexpr int kTables = 5;

void Look(int table) {
  switch (table) {
    case 0:
      GameTablesRead();
      for (int i = -1; i < 300; i += 7) {
        GetMovieEntry(i);
        GetRewardRow(i);
        GetStaffRollPage(i);
        GetDemoFileRecord(i);
        GetEnemyGroupDesc(i);
        GetRoomEffectMode(100 + i);
      }
      for (int mission = 0; mission < 24; ++mission) GetMissionRankRecord(mission % 2, mission, mission % 4);
      GetCommonScript();
      break;
    case 1:
      for (int number = -1; number < 1100; number += 3) EfcPubFindRow(number);
      break;
    case 2:
      for (int k = 0; k < PLWP_CLASS_NUM; ++k) PlWpGetHoldTable(k);
      break;
    case 3:
      WinStillInit();
      WinStillLoad(STILL_ID_FIRST);
      WinStillLoad(STILL_ID_LAST);
      WinStillTableCount();
      break;
    default:
      WinFileTablePrepare();
      for (int id = 0; id < FILE_TABLE_SLOT_COUNT + 2; id += 13) {
        char name[FILE_TABLE_NAME_SIZE];
        WinFileTableFind(0, id, nullptr, name, nullptr);
      }
      break;
  }
}

void Forget() {
  GameTablesReset();
  EfcPubResetTable();
  PlWpResetHoldTables();
  WinStillInit();
  WinFileTableReset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static rigs::TempInstall install;
  const int table = data[0] % kTables;
  install.WriteFile(kFiles[table], std::vector<uint8_t>(data + 1, data + size));
  Forget();
  Look(table);
  Forget();
  return 0;
}
