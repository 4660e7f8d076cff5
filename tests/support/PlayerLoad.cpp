/*
 * Brackets a test's loads between StartPlayerLoad and EndPlayerLoad. Each loop steps the pack
 * reader before the load control, as one frame.
 */
#include "tests/support/PlayerLoad.h"

#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "win32/WinAfs.h"

namespace test {

void StartPlayerLoad() {
  gWorkRate = CWorkRate();
  gConfigData = CConfigData();
  gSystemData = CSystemData();
  gLoadCtrl.Init();
  gLoadCtrl.InitPlayerHeap();
}

bool LoadUntil(int kind, int number, int frames) {
  // Data already there costs no frame, and with `frames` 0 this only checks.
  for (int i = 0; i < frames && !gLoadCtrl.CheckDataExist(kind, number); ++i) {
    AfsUpdate();
    gLoadCtrl.Update();
  }
  return gLoadCtrl.CheckDataExist(kind, number);
}

void EndPlayerLoad() {
  const auto drain = [] {
    // The cap ends the wait even if the load control never becomes idle.
    for (int i = 0; i < 100 && !gLoadCtrl.IsAllIdle(); ++i) {
      AfsUpdate();
      gLoadCtrl.Update();
    }
  };
  drain();
  gLoadCtrl.ReleaseAll();
  drain();
  gLoadCtrl.ReleasePlayerHeap();
  gLoad.Init();
  WinAfsReset();
}

}  // namespace test
