#pragma once
// The mission's world as the mission scene links it for its in-mission scenes: the game world
// record with its event object, loader and music manager, published as the application's mission;
// the fade, the screen post-effects and the program-wide bytes the in-mission scenes leave for one
// another start cleared.
#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneResult.h"
#include "high/screen/CFadeControl.h"
#include "high/screen/CScrEfcMgr.h"

namespace test {

inline void LinkMissionWorld(CGameW& world, CEventMission& event, CGameLoader& loader, CGameBgmMgr& music) {
  world.mpEventMission = &event;
  world.mpGameLoader = &loader;
  world.mpBgmMgr = &music;
  event.mpGameW = &world;
  event.SetGameLoader(&loader);
  loader.SetEventMission(&event);
  gAppli.mpGameW = &world;
  gFadeControl.Reset();
  gScrEfcMgr.Init();
  gGameMainWhiteFade = 0;
  gSpecialResultFlag = 0;
  gMisSelectReturnCode = 0;
  gAppli.mCaptureRequest = 0;
  gAppli.mCaptureFront = 0;
  gAppli.mFrozen = 0;
}

}  // namespace test
