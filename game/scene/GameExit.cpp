// The game's end, which reaches down through the scene chain: it lives with the scenes.
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMain.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/StgEfc.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGame.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "low/CMcAppli.h"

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
  // The screen effects still running (the pause menu's background, a room's set) give back the
  // packets they built: no frame comes to end them.
  gScrEfcMgr.Init();
  // The load queue is emptied first: no read is left to land in the memory given back after it,
  // so the files whose reads were still queued are freed at once.
  gLoad.Init();
  gLoadCtrl.ReleaseAll();
  gLoadCtrl.ReleasePlayerHeap();
  gMcAppli.ReleaseHeap();
  gMessageMgr.Exit();
}

