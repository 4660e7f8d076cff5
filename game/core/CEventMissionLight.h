#pragma once
// The mission's event state that every subsystem reads and writes: flags, variables, signals,
// event-done bits, area flags, item flags, stage-set unique numbers, secret missions, palace mode,
// the door used and the restart point. The mission's script runner (game/event/CEventMission.h)
// builds on it; objects of the room see only this part, through RoomEvent() and MissionEvent().
#include <cstdint>

#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CGameW;
class CItemOrb;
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
constexpr int EVENT_WATCH_MAX = 5;
constexpr int EVENT_SPOT_MAX = 48;
constexpr int PICKUP_KEY_NUM = 64;
constexpr int PALACE_COUNTER_MAX = 9999;
// Stage indexes run to 191 (rooms 711, 712): the unique-number bits are sized for 192 of them.
constexpr int STAGE_INDEX_NUM = 192;
constexpr int SSUNIQUE_BITS = STAGE_INDEX_NUM * EVENT_FLAG_SSUNIQUE_ROOM_NUM;
static_assert(SSUNIQUE_BITS >= EVENT_FLAG_SSUNIQUE_TOTAL_NUM);

// Event kinds (of the done bits) and their number limits.
enum : int {
  EVENT_KIND_MISSION = 0,
  EVENT_KIND_ROOM = 1,
  EVENT_KIND_FIXED = 2,
};
constexpr int EVENT_MISSION_USER = 112;
constexpr int EVENTROOM_MISSION_MAX = 32;
constexpr int EVENT_FIXED_NUM = 16;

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
  // The scene's effects and the reward orb may also end on their own while the script does not
  // run (it waits while the character is down, and the works go on), so they are held by checked
  // reference. The attach matrix is a stage set's or the character's, which live as long as the room.
  CWorkRef mWatch[EVENT_WATCH_MAX];
  TWorkRef<CItemOrb> mRewardItem;
  uint8_t mRewardTaken = 0;  // the reward item's work ended
  const FMATRIX* mpAttachMatrix = nullptr;
  CWorkRef mTruckEnemy;  // the last enemy cart made, while it lives
};

// The event state of the running room (the game mediator's), null outside a room.
CEventMissionLight* RoomEvent();
// The event state of the mission record, null without a mission.
CEventMissionLight* MissionEvent();
// An in-game scene of the room's event plays (attacks are not resolved); false outside a room.
bool RoomEventScenePlaying();
// The room's event hides the character's extra swords; false outside a room.
bool RoomEventDrawSuppressed();
// The orbs and style points the room's event pays (command 123) when the room's boss falls;
// nothing outside a room.
void SetRoomEventReward(int32_t orbs, float style);
