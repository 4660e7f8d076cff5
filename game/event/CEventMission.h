#pragma once
// The mission event object. CEventMissionLight holds the mission's event state that every
// subsystem reads and writes (flags, variables, signals, event-done bits, area flags, item
// flags, unique numbers, secret missions, palace mode, the door used and the restart point);
// CEventMission adds the script runner that drives the mission: block selection, event search,
// conditions, commands, sub scripts, in-game scenes with skipping and scene transitions.
#include <cstdint>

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

constexpr int EVENT_FLAG_NUM = 32;
constexpr int EVENTROOM_FLAG_NUM = 32;
constexpr int EVENT_VAR_NUM = 5;
constexpr int EVENTROOM_VAR_NUM = 4;
constexpr int EVENT_SIGNAL_NUM = 8;
constexpr int EVENT_DATA_MAX = 32;
constexpr int SECRETMISSION_NUM = 12;
constexpr int PALACE_ZAKO_SET_NUM = 20;
constexpr int ITEM_ID_NUM = 62;
constexpr int GAME_FLAG_ONCE_ITEM_NUM = 64;
constexpr int EVENT_FLAG_SSUNIQUE_TOTAL_NUM = 12160;
constexpr int EVENT_FLAG_SSUNIQUE_ROOM_NUM = 64;
constexpr int IF_NEST_MAX = 4;
constexpr int SUB_SCRIPT_MAX = 2;
constexpr int EVENT_WATCH_MAX = 5;
constexpr int EVENT_SPOT_MAX = 48;
constexpr int PICKUP_KEY_NUM = 64;
constexpr int PALACE_COUNTER_MAX = 9999;
// Stage indexes run to 191 (rooms 711, 712): the unique-number bits are sized for 192 of them.
constexpr int STAGE_INDEX_NUM = 192;
constexpr int SSUNIQUE_BITS = STAGE_INDEX_NUM * EVENT_FLAG_SSUNIQUE_ROOM_NUM;
static_assert(SSUNIQUE_BITS >= EVENT_FLAG_SSUNIQUE_TOTAL_NUM);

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

// The save record's event part: game-once flags, item got and seen bits, secret-mission results
// (system data 340..375), then the visited-spot list (376..471).
constexpr int EVENT_RECORD_BYTES = 36;
constexpr int EVENT_SPOT_BYTES = EVENT_SPOT_MAX * 2;
// Marker bits of a visited-spot entry over the stage index: a room entered, a room whose orb
// crystal was struck.
constexpr int EVENT_SPOT_VISITED = 0x300;
constexpr int EVENT_SPOT_CRYSTAL = 0x100;

// The stage index of a room (area base + room within the area), -1 outside areas 0..9.
int GetStageIndex(int room);
// The restart point a room sets (false when the room has none).
bool FindRestartRow(int room, int16_t* restartRoom, int16_t* restartPos);
// The page of a secret mission's start screen: 13 shows page 6.
int SecretMissionPage(int n);
// The key byte of a secret mission's once-only reward (missions 1..12: 201..212).
int GetRewardKey(int secretMission);

// The [pickup-keys] section of the game tables file: "index key" (index 0..63).
class GameTablesLine;
bool PickupKeyParseLine(const GameTablesLine& line);
void PickupKeyReset();

class CEventMissionLight {
 public:
  CEventMissionLight();

  // ---- Flags 0..63 (32 mission, 32 room), variables 0..8, signals 0..7 ----
  bool IsFlag(int f) const;
  void SetFlag(int f);
  void ClearFlag(int f);
  void SendSignal(int n);
  // The signal's value; it is cleared.
  bool TakeSignal(int n);
  int32_t GetVar(int v) const;
  void SetVar(int v, int32_t value);
  bool IsAreaFlag(int b) const { return b >= 0 && b < EVENT_DATA_MAX && (mAreaFlag >> b & 1u) != 0; }
  void SetAreaFlag(int b);
  void ClearAreaFlags() { mAreaFlag = 0; }
  // Done bits: mission events 0..111 and fixed events as 112..127; room events 0..31.
  bool IsDone(int kind, int number) const;
  void SetDone(int kind, int number, bool on);

  // ---- Items ----
  void TakeItem(int kind, int key);
  void QueueItemNotice(int kind, int form);
  int FindItemKey(int kind, int key);
  // The once-only item of that kind and key was taken already: the pickup table holds the key and
  // every entry of it is taken (items of their own kind: the kind was got). A key the table lacks,
  // or no table, was never taken.
  bool IsItemKeyTaken(int kind, int key);
  bool IsItemGot(int kind) const;
  void SetItemGot(int kind, bool on);
  // The once-only pickup of index 0..63 (the pickup keys' order) has been taken.
  bool IsOnceTaken(int index) const { return index >= 0 && index < 64 && (mOnceFlag >> index & 1u) != 0; }
  bool IsItemSeen(int kind) const;
  int NextSSUniqueNo();
  bool IsSSUnique(int id) const;
  // Marks a stage set as used up for good (a broken breakable).
  void SetSSUniqueFlag(int id);
  void GiveOnceNotice(int n);
  void ApplyContinueItems();

  // ---- Rooms, restart, secret missions ----
  // A room starts: room state cleared, the room's unique numbers from the start.
  void BeginRoom(int room);
  // The room's stage-set unique numbers from the start, as when the room begins (a cutscene
  // builds the stage sets of its room this way).
  void SetStageSetBase(int room);
  void SetRestartPoint(int room, int position);
  int16_t GetRestartRoomNo() const { return mRestartRoomNo; }
  int16_t GetRestartPosNo() const { return mRestartPosNo; }
  int16_t GetRoomNo() const { return mRoomNo; }
  int16_t GetPreviousRoomNo() const { return mPrevRoomNo; }
  int16_t GetDoorNo() const { return mDoorNo; }
  uint8_t GetDoorMap(int i) const { return mDoorMap[i & 1]; }
  void SetDoorMap(uint8_t a, uint8_t b) { mDoorMap[0] = a, mDoorMap[1] = b; }
  // The visited-spot list: whether a stage index with its marker bits is in it, and adding one
  // (true when it is there already; false when the list is full).
  bool IsSpotVisited(int stageIndex, int marker = EVENT_SPOT_VISITED) const;
  bool AddSpot(int stageIndex, int marker = EVENT_SPOT_VISITED);
  int GetSecretResult(int n) const;

  // ---- Palace mode ----
  void ChoosePalaceSet();
  int16_t GetPalaceCounter() const { return mPalaceCounter; }
  void AddPalaceCounter(int n);
  // The palace set to start now (used bits cleared when the counter crossed a thousand).
  int TakePalaceSet();

  // ---- Mission-specific queries ----
  int GetMapVariant(int mission) const;
  int GetAreaVariant(int mission) const;
  bool IsFinalRoomOpen(int mission, int room) const;
  bool IsMission3Variant(int mission) const { return mission == 3 && GetVar(1) == 1; }
  bool IsMission9Variant(int mission) const { return mission == 9 && IsFlag(1); }
  bool IsMission5Early(int mission) const { return mission == 5 && !IsFlag(0) && !IsFlag(2); }
  // The music to start early when entering the room: false when none.
  bool GetEarlyMusic(int mission, int room, int32_t music[4]) const;

  // ---- The save record ----
  void LoadRecord(const uint8_t record[EVENT_RECORD_BYTES], const uint8_t spots[EVENT_SPOT_BYTES]);
  void StoreRecord(uint8_t record[EVENT_RECORD_BYTES], uint8_t spots[EVENT_SPOT_BYTES]) const;

  // The room's flags, done bits, variables, signals and continue items, and every work or matrix
  // of the room the script holds (the room's works end with it).
  void ClearRoomState();

  // Collaborators.
  CGameW* mpGameW = nullptr;  // the mission record (item counts, notice words)

  uint8_t mSceneActive = 0;  // 1 while an in-game scene plays: attacks are not resolved
  uint8_t mDrawSuppress = 0;  // 1: the character's extra swords are not drawn
  int16_t mNowStage = -1;    // the room whose stage sets are being built, -1 outside the build
  uint8_t mItemRemove = 255;  // removed on a continue
  uint8_t mItemGrant = 255;   // granted on a continue
  int32_t mRewardOrb = 0;     // paid by command 123
  float mRewardStyle = 0.0f;
  uint8_t mSecretMission = 0;  // 1..12 while one runs
  int8_t mRewardMarker = -1;   // -1 none, 0 a once-only item, 1 an orb

 protected:
  uint32_t mFlag = 0;
  uint32_t mDone[4] = {};
  uint32_t mAreaFlag = 0;
  int32_t mVar[EVENT_VAR_NUM] = {};
  uint32_t mRoomFlag = 0;
  uint32_t mRoomDone = 0;
  int32_t mRoomVar[EVENTROOM_VAR_NUM] = {};
  uint8_t mSignal = 0;

  int16_t mPrevRoomNo = -1;
  int16_t mDoorNo = -1;
  uint8_t mDoorMap[2] = {255, 255};
  int16_t mRestartRoomNo = -1;
  int16_t mRestartPosNo = -1;

  uint32_t mSSUnique[SSUNIQUE_BITS / 32] = {};
  int16_t mNextUnique = 0;
  int16_t mNowNum = 0;
  int16_t mRoomNo = -1;

  uint64_t mOnceFlag = 0;
  int16_t mSpot[EVENT_SPOT_MAX] = {};
  uint64_t mItemGot = 0;
  uint64_t mItemSeen = 0;
  uint8_t mSecretResult[SECRETMISSION_NUM] = {};

  uint32_t mPalaceUsed = 0;
  int16_t mPalaceCounter = 0;
  int16_t mPalacePrev = 0;
  uint8_t mPalaceSet = 0;

  // Forgets the works and matrices below.
  void ForgetRoomWorks();
  // Works and matrices of the room the script created or named; a room's end frees them all.
  CWork* mpWatch[EVENT_WATCH_MAX] = {};
  class CItemOrb* mpRewardItem = nullptr;
  uint8_t mRewardTaken = 0;  // the reward item's work ended
  const FMATRIX* mpAttachMatrix = nullptr;
  CWorkRef mTruckEnemy;  // the last enemy cart made, while it lives
};

class CEventMission : public CEventMissionLight {
 public:
  struct SubScript {
    uint8_t* start = nullptr;  // null: idle
    uint8_t* current = nullptr;
    float clock = 0.0f;        // frames
    uint8_t phase = 0;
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
  void SetStaffRoll(CStaffRoll* staffRoll) { mpStaffRoll = staffRoll; }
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
  class CItemOrb* GetRewardItem() const { return mpRewardItem; }
  const FMATRIX* GetAttachMatrix() const { return mpAttachMatrix; }

  uint8_t mResultEnd = 0;  // the result scene ends the game (palace mode, character type 3)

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
  CStaffRoll* mpStaffRoll = nullptr;
};
