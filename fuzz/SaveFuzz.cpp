// Save records as the game takes them back: a save image holding the given header block and slot
// (sealed with good checksums, so that the records themselves are what is tried) goes through the
// start-up check and a load of the newest slot by the memory-card screens, and the game record
// it fills is then used the way a mission starts: the game state's record, the equipment set
// and the mission's rank record. Input pieces: the header block (up to 308 bytes), the slot
// header (56), the slot data (1,800).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "game/core/CDifficult.h"
#include "game/core/CGameW.h"
#include "game/player/CPlayerWeapon.h"
#include "game/core/CSystemData.h"
#include "high/work/CLoad.h"
#include "low/CMcAppli.h"
#include "low/KernelCConfigData.h"
#include "low/Mcs.h"
#include "rigs/GameHeaps.h"
#include "formats/SaveImageWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinMemCard.h"
#include "win32/WinSettings.h"

namespace {

McAppliInput gInput = {};
int gFrame = 0;
int gLastPress = -10;

McAppliInput TakeInput() {
  const McAppliInput input = gInput;
  gInput = {};
  return input;
}

int FixedClock(uint8_t* record) {
  const uint8_t bcd[8] = {0, 0x58, 0x59, 0x23, 0, 0x31, 0x12, 0x09};
  for (int i = 0; i < 8; ++i) record[i] = bcd[i];
  return 1;
}

// The player answers every question with yes, never on two frames in a row.
void Answer(int message) {
  if (gFrame - gLastPress < 2) return;
  gLastPress = gFrame;
  switch (message) {
    case 20048: case 20061: case 20051: case 20063: case 20047: case 20020: case 20033: case 20034:
      gInput.decide = true;
      break;
    case 20049: case 20050: case 20062:
      gInput.left = true;
      gInput.decide = gMcAppli.GetYesNoCursor() == 0;
      break;
    default:
      gLastPress = -10;
      break;
  }
}

template <typename RunStep>
void Run(RunStep run, bool answer) {
  gMcAppli.Start(-1);
  for (gFrame = 0; gFrame < 2000; ++gFrame) {
    if (answer) Answer(gMcAppli.GetMessage());
    McsUpdate();
    AfsUpdate();
    if (run() != 0) break;
  }
  gMcAppli.ReleaseHeap();
}

void Boot() {
  McsInit();
  AfsInit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rigs::TempInstall install;
  static const bool started = [] {
    install.WriteText("data2/filetable.txt", "234 icon.sys\n235 icon00.ico\n236 icon01.ico\n237 icon02.ico\n");
    install.WriteFile("data2/icon00.ico", std::vector<uint8_t>(109016, 0xA1));
    install.WriteFile("data2/icon01.ico", std::vector<uint8_t>(128088, 0xA2));
    install.WriteFile("data2/icon02.ico", std::vector<uint8_t>(109016, 0xA3));
    install.WriteFile("data2/icon.sys", std::vector<uint8_t>(964, 0xA4));
    return true;
  }();
  (void)started;
  const std::vector<std::vector<uint8_t>> pieces = fuzz::SplitPieces(data, size, 3);
  formats::SaveImageWriter writer;
  writer.SetHeader(std::vector<uint8_t>(pieces[0].begin(), pieces[0].begin() + std::min<size_t>(pieces[0].size(), 308)));
  std::vector<uint8_t> slotHeader(pieces[1].begin(), pieces[1].begin() + std::min<size_t>(pieces[1].size(), 56));
  std::vector<uint8_t> slotData(pieces[2].begin(), pieces[2].begin() + std::min<size_t>(pieces[2].size(), 1800));
  writer.SetSlot(0, slotHeader, slotData);
  install.WriteFile("save0.sav", writer.Build());

  if (!rigs::StartGameHeaps()) return 0;
  WinAfsReset();
  gInput = {};
  gLastPress = -10;
  CMcAppli::SetInputReader(TakeInput);
  CMcAppli::SetClockReader(FixedClock);
  gSystemData.Clear();
  gSystemData.SetU8(SYSTEM_DATA_FRAME_RATE, 60);
  WinSetDisplaySettings(640, 480, true);
  Boot();
  Run([] { return gMcAppli.RunCheck(); }, false);
  Boot();
  Run([] { return gMcAppli.RunLoad(); }, true);

  if (gMcAppli.IsLoaded()) {
    CGameW gameW;
    gameW.LoadRecord(gSystemData);
    SPlayerStatus status;
    MakeEquipSet(&status, gameW.mEquip);
    GetMissionRankRecord(gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 3 ? 1 : 0,
                         gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY));
  }

  CMcAppli::SetInputReader(nullptr);
  CMcAppli::SetClockReader(nullptr);
  McsReset();
  WinMemCardReset();
  gLoad.Init();
  WinAfsReset();
  WinSettingsResetForTest();
  gConfigData = CConfigData{};
  return 0;
}
