// Event files as a mission attaches them: the file checked and its events numbered, and, when it
// is taken, its scripts run for some frames in room 100 of the tests' room (a stage
// without sets; the enemy sets answer as nothing there). The input is the event file.
#include <cstdint>

#include "fuzz/FuzzCommon.h"
#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "rigs/FakeRoom.h"
#include "rigs/GameHeaps.h"
#include "rigs/TempInstall.h"

namespace {

constexpr int kFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rigs::TempInstall install;
  static const bool heaps = rigs::EnsureGameHeaps();
  (void)heaps;
  GameTablesReset();
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
  fuzz::InputBytes file(data, size);
  rigs::Room room;
  CGameW gameW;
  CEventMission& event = room.event;
  gAppli.mpGameW = &gameW;
  gameW.mpEventMission = &event;
  event.mpGameW = &gameW;
  if (event.AttachEventFile(file.data(), file.size())) {
    event.BeginRoom(100);
    event.SetScene(EVS_ROOM, 100);
    event.EnterBlock();
    for (int frame = 0; frame < kFrames; ++frame) event.RunScript();
  }
  gAppli.mpGameW = nullptr;
  return 0;
}
