#include "game/GameMain.h"

#include <new>

#include "game/CAppli.h"
#include "game/CLoadCtrl.h"
#include "game/CSystemData.h"
#include "game/GameMemory.h"
#include "game/GameTables.h"
#include "game/UtilityFunc.h"
#include "high/CFont.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/Kernel.h"

void GameInitStatics() {
  gSystemData = CSystemData();
  // The application and the load control are rebuilt in place (neither is copied); at program
  // start both are fresh, and their destructors do nothing that shows.
  gAppli.~CAppli();
  new (&gAppli) CAppli();
  gLoadCtrl.~CLoadCtrl();
  new (&gLoadCtrl) CLoadCtrl();
  gBossCameraRequest = BossCameraRequest{};
  GameTablesReset();
}

void GameInit() {
  KernelBoot();
  GameMemInit();
  KernelInitMiddleware();
  gAppli.Init();
  KernelPollClock();
  KernelSetVsyncHook(1);
  KernelSetGameRunning(true);
}

void GameUpdate() {
  KernelWaitFrame();
  KernelBeginFrame();
  gAppli.Update();
  gFont.Flush();
  KernelEndFrame();
  cpDmaAddQueue(GraphBucketChainAddress(), 1);
  gGraphEnv.frameSubmitted = 1;
}

void GameFrameTick() { ++gGraphEnv.verticalBlanks; }

void GameFrameDone() { gGraphEnv.frameSubmitted = 0; }
