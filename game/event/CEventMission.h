#pragma once
// The mission event object: the script runner that drives the mission over the event state of
// CEventMissionLight (game/core/CEventMissionLight.h): block selection, event search, conditions,
// commands, sub scripts, in-game scenes with skipping and scene transitions.
#include <cstdint>

#include "game/core/CEventMissionLight.h"
#include "game/event/EventScript.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEnemySetCtrl;
class CGameBgmMgr;
class CGameLoader;
class CGameW;
class CSceneGameMain;
class CStaffRoll;
class CUIDCockpit00;
class CWork;

constexpr int IF_NEST_MAX = 4;
constexpr int SUB_SCRIPT_MAX = 2;

// Next-scene kinds.
enum : int32_t {
  NEXT_SCENE_ROOM = 0,
  NEXT_SCENE_DEMO = 1,
  NEXT_SCENE_MISSION_START = 2,
  NEXT_SCENE_RESULT = 3,
};

// Event block kinds (SetScene).
enum : int {
  EVS_ROOM = 0,
  EVS_DEMO = 1,
  EVS_MISSION_START = 2,
};

class CEventMission : public CEventMissionLight {
 public:
  struct SubScript {
    uint8_t* start = nullptr;  // null: idle
    uint8_t* current = nullptr;
    float clock = 0.0f;        // frames
    uint8_t phase = 0;
    float wait = 0.0f;         // its own frame wait (commands 88 and 140), apart from the event's
  };

  CEventMission();

  // The mission's event file (checked; false and nothing attached when refused) and the loader.
  bool AttachEventFile(uint8_t* file, uint32_t size);
  void SetGameLoader(CGameLoader* loader) { mpGameLoader = loader; }
  CGameLoader* GetGameLoader() const { return mpGameLoader; }
  void NumberEvents(bool useCommon);

  void SetScene(int kind, int key);
  void EnterBlock();
  // The cursor back to the selected block's start (after its set-up event once it was entered).
  void RewindBlock();
  void RunScript();
  void StartMission();
  void ReadTransition();
  void StartTransition();
  void SetNext(int32_t kind, int number, int position);
  void GoRoom(int room, int position);
  void GoDemo(int cutscene);
  void GoSecretMission(int n);
  void GoRetry() { SetNext(NEXT_SCENE_MISSION_START, -1, 0); }
  void Restart();
  void RequestLeave(int door, uint8_t mapA, uint8_t mapB, int fade);
  // Collects the load groups of the room's enemies and asks the loader for them.
  void RequestRoomEnemies(int room, const void* enemySetData, uint32_t enemySetSize, CGameLoader* loader);

  void SetLinks(CSceneGameMain* gameMain, CEnemySetCtrl* enemySetCtrl, CGameBgmMgr* music);
  void SetHud(CUIDCockpit00* hud) { mpHud = hud; }
  void SetStaffRoll(CStaffRoll* staffRoll);
  void ClearLinks();

  // One line: -1 not an action, 0 done, 1 wait, 2 the event finishes here.
  int ExecCommand(uint8_t* line);
  // The run of flow lines at the cursor.
  void EvalFlow();
  // Passes lines until command 14 or 76, running only those with lasting effects.
  void FastForward(uint8_t** cursor);

  int32_t GetNextKind() const { return mNextKind; }
  int16_t GetNextNo() const { return mNextNo; }
  int16_t GetNextPos() const { return mNextPos; }
  int GetCurrentEventNo() const { return mCurrentEvent; }
  uint8_t* GetCursor() const { return mpScriptCur; }
  uint8_t GetRunState() const { return mRunState; }
  uint8_t GetSkipState() const { return mSkipState; }
  const SubScript& GetSubScript(int i) const { return mSub[i & 1]; }
  // The reward orb while its work is in the room (it may be ending), else null.
  class CItemOrb* GetRewardItem() const;
  const FMATRIX* GetAttachMatrix() const { return mpAttachMatrix; }

 private:
  int EvalCondition(uint8_t* line);
  bool SearchEvent();
  bool RunEvent();
  void RunSubScripts();
  void SkipScene();
  void PushIf(int32_t value);
  void PopIf();
  // Skips to the next case line of this IF (forCase) or to its ENDIF.
  void SkipIf(bool forCase);
  // Ends the current event here without marking it done.
  void AbortEvent();
  void BeginScene(int mode, bool skippable);
  void EndScene();
  void Watch(CWork* work);
  void UpdateWatched();
  void SetRewardItem(class CItemOrb* item, bool hidden);
  uint8_t* FindBlock(uint8_t* script, uint8_t opener, int key) const;
  int ExecStageSetCommand(uint8_t command, uint8_t* line);
  int ExecItemCommand(uint8_t command, uint8_t* line);
  int ExecSceneCommand(uint8_t command, uint8_t* line);
  int ExecHudCommand(uint8_t command, uint8_t* line);
  void MissionSpecial(int n);
  void EnemyReaction(int n);
  bool IsEnemySetOver(bool withHold);

  uint8_t* mpEventFile = nullptr;
  uint8_t* mpMissionScript = nullptr;
  uint8_t* mpCommonScript = nullptr;
  uint8_t* mpScriptCur = nullptr;
  CGameLoader* mpGameLoader = nullptr;

  int32_t mIfValue = 0;
  uint8_t mCaseTaken = 0;
  int8_t mScriptIfStackLevel = -1;
  int32_t mIfStack[IF_NEST_MAX] = {};
  uint8_t mCaseStack[IF_NEST_MAX] = {};

  uint8_t* mpBlockStart = nullptr;
  uint8_t mBlockEnd = 0;
  int32_t mCurrentEvent = -1;  // the done-bit number of the event run last
  uint8_t mCurrentKind = 0;
  uint8_t mRunState = 0;
  uint8_t mPhase = 0;
  uint8_t mSkipping = 0;  // lines run by a fast-forward

  uint8_t mSkippable = 0;
  uint8_t mSkipState = 0;
  int8_t mSkipEnemySet = -1;
  uint8_t mMusicChanged = 0;
  uint8_t mPlayerMoved = 0;
  uint8_t mRestorePosition = 0;
  FVECTOR mSavedPos{};
  int16_t mSavedYaw = 0;
  SubScript mSub[SUB_SCRIPT_MAX];
  float mWaitTimer = 0.0f;

  int32_t mNextKind = NEXT_SCENE_ROOM;
  int16_t mNextNo = -1;
  int16_t mNextPos = 0;

  float mLastVitality = -1.0f;
  int32_t mLastItem5 = -1;

  CSceneGameMain* mpGameMain = nullptr;
  CEnemySetCtrl* mpEnemySetCtrl = nullptr;
  CGameBgmMgr* mpMusic = nullptr;
  CUIDCockpit00* mpHud = nullptr;
  // The credits roll removes itself once it has ended: a later command finds it gone.
  TWorkRef<CStaffRoll> mpStaffRoll;
};
