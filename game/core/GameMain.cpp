#include "game/core/GameMain.h"

#include <new>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "game/core/UtilityFunc.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneOpening.h"
#include "game/scene/CSceneResult.h"
#include "game/scene/CSceneStartMenu.h"
#include "high/text/CFont.h"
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
  // The opening starts from its first list of movies at every start of the program.
  gOpeningListIndex = 0;
  // Nor is anything one scene hands the next pending: a run may end between the continue dialog's
  // answer and the mission scene that reads it (the next start must load its stay files afresh),
  // or between a room's end and the result or the mission select that read its flags.
  gSceneGameRestart = 0;
  gSceneGameRetry = 0;
  gMisSelectReturnCode = 0;
  gSpecialResultFlag = 0;
  gGameOverFlag = 0;
  gGameMainWhiteFade = 0;
  gQuitPromptCursor = 0;
  gQuitPromptStep = QUIT_PROMPT_OPEN;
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
