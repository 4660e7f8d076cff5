#include "game/GameMain.h"

#include "game/CAppli.h"
#include "game/GameMemory.h"
#include "high/CFont.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/Kernel.h"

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

void GameCountVblank() { ++gGraphEnv.verticalBlanks; }

void GameFrameBegin() { gGraphEnv.frameSubmitted = 0; }
