#include "game/core/GameMain.h"

#include <new>

#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/StgEfc.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGame.h"
#include "high/text/CFont.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CMcAppli.h"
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

namespace {

// Every work but the door's ends; killed works are destroyed two passes later.
void EndWorks() {
  gWorkMove.KillAll();
  for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
  EffectSystemTerm();
  StgEfcReleaseTexture();
}

}  // namespace

void GameExit() {
  CSceneMgr& root = gAppli.GetRootScene();
  // A mission left running ends as its own chain would end it: the room, then the in-mission
  // scene. The mission-start card's scene takes its own screens away, so it goes before the works.
  if (root.GetScene() != nullptr && root.GetScene()->mSceneId == SCENE_GAME) {
    CSceneMgr& missionScenes = static_cast<CSceneGame*>(root.GetScene())->GetSceneMgr();
    if (missionScenes.GetScene() != nullptr && missionScenes.GetScene()->mSceneId == SCENE_MISSTART) {
      missionScenes.Release();
    }
    EndWorks();
    if (missionScenes.GetScene() != nullptr) missionScenes.Release();
  }
  if (root.GetScene() != nullptr) root.Release();
  // The menus' screens and whatever else the scenes left running.
  EndWorks();
  // The queue is emptied first: no read is left to land in the memory given back after it.
  gLoadCtrl.ReleaseEverything();
  gMcAppli.ReleaseHeap();
  gMessageMgr.Exit();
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
