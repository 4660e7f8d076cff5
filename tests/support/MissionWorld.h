#pragma once
// The mission's world as the mission scene links it for its in-mission scenes: the game world
// record with its event object, loader and music manager, published as the application's mission;
// the fade, the screen post-effects and the program-wide bytes the in-mission scenes leave for one
// another start cleared.
#include "game/CAppli.h"
#include "game/CEventMission.h"
#include "game/CGameBgmMgr.h"
#include "game/CGameLoader.h"
#include "game/CGameW.h"
#include "game/CSceneGame.h"
#include "game/CSceneGameMain.h"
#include "game/CSceneResult.h"
#include "high/CFadeControl.h"
#include "high/CScrEfcMgr.h"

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
