#include "game/GameMain.h"

#include "game/CAppli.h"
#include "game/GameMemory.h"
#include "high/CFont.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/Kernel.h"

void GameInit() {
  KernelStep("KernelBoot");
  KernelBoot();
  KernelStep("GameMemInit");
  GameMemInit();
  KernelStep("KernelInitMiddleware");
  KernelInitMiddleware();
  KernelStep("CAppli::Init");
  gAppli.Init();
  KernelPollClock();
  KernelStep("KernelSetVsyncHook");
  KernelSetVsyncHook(1);
  KernelSetGameRunning(true);
}

void GameUpdate() {
  KernelWaitFrame();
  KernelBeginFrame();
  KernelStep("CAppli::Update");
  gAppli.Update();
  gFont.Flush();
  KernelEndFrame();
  KernelStep("cpDmaAddQueue");
  cpDmaAddQueue(GraphBucketChainAddress(), 1);
  gGraphEnv.frameSubmitted = 1;
}

void GameCountVblank() { ++gGraphEnv.verticalBlanks; }

void GameFrameBegin() { gGraphEnv.frameSubmitted = 0; }
