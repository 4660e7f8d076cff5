#pragma once
// The mission scene (scene 4 of the root chain): it holds a whole mission. It owns the mission's
// world (the game world record, the event object, the game loader, the music manager, the
// difficulty and the map data), loads what lasts for the mission (the stay files, the player's data
// and sound banks, the mission's event script), asks the event script which scene starts the
// mission and then runs the in-mission scene manager (game main, cutscene, mission start, result)
// until it reports the mission's end, which becomes the scene's result for the root chain.
#include <cstdint>

#include "game/core/CDifficult.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadSE.h"
#include "game/event/CMapData.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneMgrRoot.h"
#include "game/core/SFileDesc.h"
#include "high/work/CScene.h"

struct SLoadOne;

// Results for the root chain: the same mission again (next mission or restart, stay files kept),
// the mission select, the start menu, the ending, the same mission from its restart point.
enum : int16_t {
  SCENE_GAME_AGAIN = 1,
  SCENE_GAME_MISSION_SELECT = 2,
  SCENE_GAME_START_MENU = 4,
  SCENE_GAME_ENDING = 5,
  SCENE_GAME_RETRY = 6,
};

constexpr uint8_t SCENE_GAME_FINISHED = 100;
// The mission's event script file: this number + the mission number.
constexpr int SCENE_GAME_EVENT_FILE = 238;
// The stay sound package (stay slot 0).
constexpr int SCENE_GAME_STAY_SOUND_FILE = 172;

// Kept across the destruction and re-creation of the mission scene.
// 1: the mission starts again (result 1 or 6): the next mission scene keeps the stay files.
extern uint8_t gSceneGameRestart;
// 1: the mission is retried (result 6): it starts at the mission start screen.
extern uint8_t gSceneGameRetry;
// Written by the pause screen's quit and by the cutscene and result scenes; read by the
// mission-select scene.
extern int32_t gMisSelectReturnCode;

class CSceneGame : public CScene {
 public:
  CSceneGame() = default;
  ~CSceneGame() override = default;

  void Init() override;
  void Term() override;
  int Update() override;
  void Draw() override;

  uint8_t GetStep() const { return mStep; }
  CSceneMgrGame& GetSceneMgr() { return mSceneMgr; }
  CGameW& GetGameW() { return mGameW; }
  CEventMission& GetEventMission() { return mEvent; }
  CGameLoader& GetGameLoader() { return mGameLoader; }
  const SPlayerStatus& GetStatus() const { return mStatus; }

 private:
  void Prepare();
  void RequestStayFiles();
  void RequestPlayer();
  // The event file is read: true when the event object took it.
  bool TakeEventFile();
  void ChooseStart();
  // The in-mission manager's code as the mission's result (0 while the mission goes on).
  int16_t MissionResult(int code);
  int Finish(int16_t result);

  uint8_t mStep = 0;
  int16_t mResult = 0;
  CSceneMgrGame mSceneMgr;
  CGameW mGameW;
  SPlayerStatus mStatus{};  // the player's equipment for this mission, made from the stored record
  CEventMission mEvent;
  CGameLoader mGameLoader;
  CGameBgmMgr mBgmMgr;
  CDifficult mDifficult;
  CMapData mMapData;
  SFileDesc mEventDesc{};   // the descriptor a load keeps while it runs
  SLoadOne* mpEventData = nullptr;
  CLoadSE mLoadSE;
};

CScene* CreateSceneGame(CHeapFrame* frame);
