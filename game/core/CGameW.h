#pragma once
// The mission's game world: the play record of the running mission (orbs, item counts,
// counters, equipment, map and results, copied from and to the system data) and the links to
// the mission's event object, loader, music manager, difficulty and map data.
#include <cstdint>

#include "game/player/SPlayerStatus.h"
#include "low/Vu0.h"

class CDifficult;
class CEventMission;
class CGameBgmMgr;
class CGameLoader;
class CMapData;
class CScrnBreak;
class CSystemData;

// Item ids 0..69: the bytes at system data 80..149 (ids 60..69 are the customize bytes there).
constexpr int GAME_ITEM_NUM = 70;
constexpr int GAME_EQUIP_BYTES = 172;
constexpr int MISSION_NUM = 21;

// Steps of the screen break's control record.
enum : uint8_t {
  SCRN_BREAK_WAIT = 0,    // until the start flag is set
  SCRN_BREAK_CRACK = 1,   // a crack every few frames
  SCRN_BREAK_HOLD = 2,    // the cracked picture stands for 60 frames
  SCRN_BREAK_FALL = 3,    // the pieces fall away
  SCRN_BREAK_DONE = 4,
};

constexpr int SCRN_BREAK_TYPE_NUM = 4;

// The break's control record, owned by the game world.
struct SScrnBreakCtrl {
  uint8_t start = 0;
  uint8_t done = 0;
  uint8_t type = 0;  // 0..3: the row of the break-type table
  uint8_t step = SCRN_BREAK_WAIT;
  FMATRIX baseMatrix{};  // the crack layer's matrix before a crack moves it
  float timer = 0.0f;
  uint8_t crackCount = 0;
  uint8_t crack = 0;  // the next crack to show
  CScrnBreak* work = nullptr;  // cleared when the work ends
};

class CGameW {
 public:
  CGameW() = default;
  // Removes a screen break still in the lists.
  virtual ~CGameW();
  CGameW(const CGameW&) = delete;
  CGameW& operator=(const CGameW&) = delete;

  // Copies the mission record from the system data into itself, the event object and (outside
  // the palace mode) the map data and results of the current difficulty class; StoreRecord is
  // the reverse.
  void LoadRecord(const CSystemData& record);
  void StoreRecord(CSystemData* record) const;
  // Key items and the orbs-gained total at the start, for the current mission.
  void InitMission();
  // The screen-break data of stay slot 2, fetched once; false (reported) when it is not loaded.
  bool GetBreakData();
  // The screen break over the frozen last picture (a work of list 63): made from the screen-break
  // data at its first use and reset before each; the type (0..3) chooses the crack pattern.
  // False when it cannot be made; then no break runs.
  bool PrepareBreak(int type);
  // Starts the prepared break; the cracks begin with the next move of list 63.
  void StartBreak();
  // True once the started break has finished, or when no break runs.
  bool IsBreakDone() const;
  // Removes the break work.
  void RemoveBreak();
  [[nodiscard]] bool LoadMessage(int language);
  bool SetMessage();
  bool ReleaseMessage();

  // Counts: item 0 is the red orbs; the others are bytes (0..255).
  int32_t GetItemCount(int id) const;
  void SetItemCount(int id, int32_t count);
  void AddItemCount(int id, int32_t delta);
  // count within the int32 range, the nearest limit when outside.
  static int32_t SaturatedCount(int64_t count);
  // The red orbs gained since the mission started (the lifetime total less its value then).
  int32_t OrbsGainedInMission() const { return SaturatedCount(int64_t{mOrbTotal} - mOrbTotalAtStart); }

  CEventMission* mpEventMission = nullptr;
  CGameLoader* mpGameLoader = nullptr;
  CGameBgmMgr* mpBgmMgr = nullptr;
  CDifficult* mpDifficult = nullptr;
  CMapData* mpMapData = nullptr;
  void* mpBreakData = nullptr;
  // The screen break's control record; its work is made at the first PrepareBreak.
  SScrnBreakCtrl mBreakCtrl;

  // The mission record (system data offsets in brackets).
  int32_t mRedOrb = 0;                 // [76]
  uint8_t mItemNum[GAME_ITEM_NUM] = {};  // [80..149]
  uint32_t mProgress = 0;              // [152] bit 0x800: condition 43 starts at random
  uint32_t mNotice = 0;                // [156] help notices shown
  int32_t mOrbTotal = 0;               // [160] red orbs gained in every mission played
  // The orbs-gained total as this mission started: the result grades what the mission added.
  int32_t mOrbTotalAtStart = 0;
  uint8_t mCreditFlag = 0;             // [164]
  // The player's equipment, the one record of it the mission keeps: each room's player is made
  // from it and writes itself back into it when it leaves the room or the game is saved.
  uint8_t mEquip[GAME_EQUIP_BYTES] = {};   // [168..339]
  uint8_t mMissionResult[MISSION_NUM] = {};  // [1720 + 21 x class]

  // Items used in the mission, for the result: 200 or 400 a pickup, 500 an orb at the continue dialog.
  int32_t mItemUseTotal = 0;
  // Frames played in the mission's rooms (outside event scenes and the staff roll).
  uint32_t mPlayTime = 0;
  // 1: the weapon sound bank holds another set than the equipment's and is loaded again in the
  // next room.
  uint8_t mWeaponSePending = 0;
  // Vitality the main player lost in the mission, for the result.
  float mDamageTotal = 0.0f;
  // Enemies removed in play (not in the staff roll, not while the room is torn down), at most
  // 9999999; the survival result shows it.
  int32_t mKillTotal = 0;
  // The enemy ids met: bit id % 32 of word id / 32, ids 0..63; the file flags that open the
  // status menu's enemy file.
  uint32_t mEnemyMet[2] = {};
  // The style counter's average state (the average is sum / weight), kept while no room's player
  // holds it: written when a room's player ends, given to the next room's player, and graded at
  // the mission's end.
  float mStyleSum = 0.0f;
  float mStyleWeight = 0.0f;
  // The result picture chosen for the clear: [0] for character type 0 (0-5), [1] for the others
  // (0-2).
  int32_t mResultPicture[2] = {};
  // The rival swordsman's fights met: bits 0..2 for fights 0..2, which open three entries of the
  // status menu's record pages.
  uint8_t mExtraFlag = 0;
};
static_assert(sizeof(CGameW::mItemNum) == 149 - 80 + 1, "the item bytes mirror system data 80..149");

// The mission data of the game context; null outside a mission.
CGameW* GameGetMissionData();
