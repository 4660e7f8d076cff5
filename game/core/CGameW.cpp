/*
 * Keeps a running mission's state in step with the system data, a flat byte record with fixed
 * places, and sets up what a mission starts with. LoadRecord fills the fields, the event object
 * and the map data, InitMission then adjusts them for the mission number, and StoreRecord writes
 * them back to the same places. The screen break is driven through a control record shared with
 * its work object, and the message file passes through the load controller to the message manager.
 * The free functions at the end answer event queries, with -1 or null when there is no event
 * object.
 */
#include "game/core/CGameW.h"

#include <cstdint>
#include <cstring>

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CLoadCtrl.h"
#include "game/event/CMapData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/scene/CScrnBreak.h"
#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/core/GameFileId.h"
#include "game/core/GameServices.h"
#include "high/text/CMessageMgr.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CGameW";

// The mission record's places in the system data.
enum : int {
  RECORD_RED_ORB = 76,
  RECORD_ITEMS = 80,
  RECORD_PROGRESS = 152,
  RECORD_NOTICE = 156,
  RECORD_ORB_TOTAL = 160,
  RECORD_CREDIT = 164,
  RECORD_EQUIP = 168,
  RECORD_EVENT = 340,
  RECORD_SPOTS = 376,
  // One 104-byte block per difficulty class: six blocks from 472 end at 1096, where the visited
  // blocks begin.
  RECORD_EXPLORED = 472,
  RECORD_VISITED = 1096,
  RECORD_CLASS_BYTES = 104,
};
// These checks tie the places to the array sizes, so a changed size stops the build instead of
// shifting or overlapping a neighbour: 168 + 172 = 340.
static_assert(RECORD_ITEMS + GAME_ITEM_NUM == 150);
static_assert(RECORD_EQUIP + GAME_EQUIP_BYTES == RECORD_EVENT);
static_assert(RECORD_EVENT + EVENT_RECORD_BYTES == RECORD_SPOTS);
static_assert(RECORD_SPOTS + EVENT_SPOT_BYTES == RECORD_EXPLORED);
static_assert(MAP_NUM * 4 == RECORD_CLASS_BYTES);
static_assert(SYSTEM_DATA_RESULT_COLUMNS == MISSION_NUM);

constexpr int kStayBreak = 2;
// The transformation gauge a character starts with once it may transform.
constexpr float kStartGauge = 3000.0f;

// Key items and the mission after which they count as obtained.
struct KeyItemMission {
  uint8_t item;
  // The comparison is strict: {37, 5} counts as obtained from mission 6 on, not in mission 5.
  uint8_t mission;
};
// Items 36 and 40 to 42 follow rules of their own in InitMission.
constexpr KeyItemMission kKeyItems[] = {
    {37, 5}, {39, 5}, {43, 7}, {44, 7},  {45, 7},  {46, 8},  {47, 9},  {48, 10}, {49, 10},
    {50, 12}, {51, 13}, {52, 15}, {53, 15}, {54, 15}, {55, 16}, {56, 16}, {57, 19},
};

// The difficulty class of the game in progress; -1 outside classes 0..5.
int CurrentClass(const CSystemData& record) {
  const int mode = DifficultyToModeNo(record.GetU8(SYSTEM_DATA_DIFFICULTY), record.GetU8(SYSTEM_DATA_ONE_HIT));
  // The -1 makes LoadRecord and StoreRecord skip the per-class blocks, so no offset is computed
  // from a bad class.
  return KernelAssert(mode >= 0 && mode < SYSTEM_DATA_RESULT_ROWS, "false", kSource, __LINE__) ? mode : -1;
}

}  // namespace

// An id out of range reads as 0 without a report, while SetItemCount reports it and stores
// nothing.
int32_t CGameW::GetItemCount(int id) const {
  if (id == 0) return mRedOrb;
  return id > 0 && id < GAME_ITEM_NUM ? mItemNum[id] : 0;
}

void CGameW::SetItemCount(int id, int32_t count) {
  if (id == 0) {
    mRedOrb = count;
  } else if (KernelAssert(id > 0 && id < GAME_ITEM_NUM, "id < GAME_ITEM_NUM", kSource, __LINE__)) {
    // Clamped before the cast, which would otherwise wrap: 300 is stored as 255, not 44.
    mItemNum[id] = static_cast<uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count);
  }
}

int32_t CGameW::SaturatedCount(int64_t count) {
  return count > INT32_MAX ? INT32_MAX : count < INT32_MIN ? INT32_MIN : static_cast<int32_t>(count);
}

// Summed wide: a count from a script near the integer limits saturates instead of wrapping.
void CGameW::AddItemCount(int id, int32_t delta) { SetItemCount(id, SaturatedCount(int64_t{GetItemCount(id)} + delta)); }

void CGameW::LoadRecord(const CSystemData& record) {
  mRedOrb = record.GetI32(RECORD_RED_ORB);
  record.CopyOut(RECORD_ITEMS, mItemNum, GAME_ITEM_NUM);
  mProgress = static_cast<uint32_t>(record.GetI32(RECORD_PROGRESS));
  mNotice = static_cast<uint32_t>(record.GetI32(RECORD_NOTICE));
  mOrbTotal = record.GetI32(RECORD_ORB_TOTAL);
  mCreditFlag = record.GetU8(RECORD_CREDIT);
  record.CopyOut(RECORD_EQUIP, mEquip, GAME_EQUIP_BYTES);
  // Without an event object its two blocks are skipped; the rest of the record still loads.
  if (mpEventMission != nullptr) {
    uint8_t event[EVENT_RECORD_BYTES];
    uint8_t spots[EVENT_SPOT_BYTES];
    record.CopyOut(RECORD_EVENT, event, EVENT_RECORD_BYTES);
    record.CopyOut(RECORD_SPOTS, spots, EVENT_SPOT_BYTES);
    mpEventMission->LoadRecord(event, spots);
  }
  // Everything below belongs to one difficulty class. In this mode the map data and mMissionResult
  // keep what they already hold.
  if (record.GetU8(SYSTEM_DATA_PALACE_MODE) == 1) return;
  const int mode = CurrentClass(record);
  if (mode < 0) return;
  if (mpMapData != nullptr) {
    uint8_t explored[RECORD_CLASS_BYTES];
    uint8_t visited[RECORD_CLASS_BYTES];
    // For class 3 the explored block starts at 472 + 104 * 3 = 784.
    record.CopyOut(RECORD_EXPLORED + RECORD_CLASS_BYTES * mode, explored, RECORD_CLASS_BYTES);
    record.CopyOut(RECORD_VISITED + RECORD_CLASS_BYTES * mode, visited, RECORD_CLASS_BYTES);
    mpMapData->LoadRecord(explored, visited);
  }
  record.CopyOut(SYSTEM_DATA_RESULTS + MISSION_NUM * mode, mMissionResult, MISSION_NUM);
}

// Must use the same places and the same early returns as LoadRecord. Whatever is skipped here
// leaves the record's earlier bytes untouched.
void CGameW::StoreRecord(CSystemData* record) const {
  record->SetI32(RECORD_RED_ORB, mRedOrb);
  record->CopyIn(RECORD_ITEMS, mItemNum, GAME_ITEM_NUM);
  record->SetI32(RECORD_PROGRESS, static_cast<int32_t>(mProgress));
  record->SetI32(RECORD_NOTICE, static_cast<int32_t>(mNotice));
  record->SetI32(RECORD_ORB_TOTAL, mOrbTotal);
  record->SetU8(RECORD_CREDIT, mCreditFlag);
  record->CopyIn(RECORD_EQUIP, mEquip, GAME_EQUIP_BYTES);
  if (mpEventMission != nullptr) {
    uint8_t event[EVENT_RECORD_BYTES];
    uint8_t spots[EVENT_SPOT_BYTES];
    mpEventMission->StoreRecord(event, spots);
    record->CopyIn(RECORD_EVENT, event, EVENT_RECORD_BYTES);
    record->CopyIn(RECORD_SPOTS, spots, EVENT_SPOT_BYTES);
  }
  if (record->GetU8(SYSTEM_DATA_PALACE_MODE) == 1) return;
  const int mode = CurrentClass(*record);
  if (mode < 0) return;
  if (mpMapData != nullptr) {
    uint8_t explored[RECORD_CLASS_BYTES];
    uint8_t visited[RECORD_CLASS_BYTES];
    mpMapData->StoreRecord(explored, visited);
    record->CopyIn(RECORD_EXPLORED + RECORD_CLASS_BYTES * mode, explored, RECORD_CLASS_BYTES);
    record->CopyIn(RECORD_VISITED + RECORD_CLASS_BYTES * mode, visited, RECORD_CLASS_BYTES);
  }
  record->CopyIn(SYSTEM_DATA_RESULTS + MISSION_NUM * mode, mMissionResult, MISSION_NUM);
}

// Has to run after LoadRecord, which would overwrite the orb total, equipment and item counts set
// here.
void CGameW::InitMission() {
  mOrbTotalAtStart = mOrbTotal;
  const int mission = GetMissionNo();
  // The transformation comes with the character of type 3 from the start and with type 0 in
  // mission 8: the stored equipment's may-transform byte is set once, with a gauge of 3000 (a
  // gauge the shop has raised since is kept).
  const int character = gSystemData.GetU8(SYSTEM_DATA_CHARACTER);
  // The change goes into mEquip, so StoreRecord carries it into the system data and the zero test
  // fails from then on.
  if ((character == 3 || (character == 0 && mission == 8)) && mEquip[EQUIP_OFS_COSTUME_EXTRA] == 0) {
    mEquip[EQUIP_OFS_COSTUME_EXTRA] = 1;
    WriteF32LE(mEquip + EQUIP_OFS_GAUGE_MAX, kStartGauge);
  }
  CEventMission* event = mpEventMission;
  if (event == nullptr) return;
  // Counts are cleared and the obtained flags derived from the mission number alone, whatever was
  // loaded. In mission 8, items 43 to 45 are flagged and 46 is not.
  for (const KeyItemMission& key : kKeyItems) {
    mItemNum[key.item] = 0;
    event->SetItemGot(key.item, mission > key.mission);
  }
  // Item 36 is missing up to mission 4, obtained with one in hand in mission 5, and obtained with
  // none in hand later.
  if (mission <= 4) {
    event->SetItemGot(36, false);
    mItemNum[36] = 0;
  } else {
    event->SetItemGot(36, true);
    mItemNum[36] = mission == 5 ? 1 : 0;
  }
  static constexpr int kOrbs[3] = {40, 41, 42};
  if (mission == 6) {
    for (int item : kOrbs) {
      event->SetItemGot(item, false);
      mItemNum[item] = 0;
    }
  }
  if (mission == 7) {
    int held = 0;
    // Counts the items flagged as obtained whose count is zero, not those in hand. With all three
    // flagged and counts 0, 0, 1 the sum is 2 and nothing changes; with 0, 1, 1 it is 1 and all
    // three are set to obtained with count zero.
    for (int item : kOrbs) held += event->IsItemGot(item) && mItemNum[item] == 0 ? 1 : 0;
    if (held < 2) {
      for (int item : kOrbs) {
        mItemNum[item] = 0;
        event->SetItemGot(item, true);
      }
    }
  }
}

bool CGameW::GetBreakData() {
  if (mpBreakData != nullptr) return true;
  // Null until the slot's load has finished. A failed fetch isn't remembered, so a later call
  // tries again.
  mpBreakData = gLoadCtrl.GetData(LD_KIND_STAY, kStayBreak);
  return KernelAssert(mpBreakData != nullptr, "false", kSource, __LINE__);
}

// The work was created with the address of mBreakCtrl, a member, so it must be detached before
// this object goes.
CGameW::~CGameW() { RemoveBreak(); }

bool CGameW::PrepareBreak(int type) {
  // A bad type is reported and replaced by 0 rather than refused.
  if (!KernelAssert(type >= 0 && type < SCRN_BREAK_TYPE_NUM, "false", kSource, __LINE__)) type = 0;
  if (mBreakCtrl.work == nullptr) {
    if (!GetBreakData()) return false;
    if (CScrnBreak::Create(gLoadCtrl.GetLoadedOne(LD_KIND_STAY, kStayBreak), &mBreakCtrl) == nullptr) return false;
  }
  mBreakCtrl.type = static_cast<uint8_t>(type);
  mBreakCtrl.step = SCRN_BREAK_WAIT;
  mBreakCtrl.work->Reset();
  return true;
}

void CGameW::StartBreak() {
  if (mBreakCtrl.work != nullptr) mBreakCtrl.start = 1;
}

// No work counts as done, so a caller waiting after a failed PrepareBreak isn't held up.
bool CGameW::IsBreakDone() const { return mBreakCtrl.work == nullptr || mBreakCtrl.done != 0; }

void CGameW::RemoveBreak() {
  CScrnBreak* work = mBreakCtrl.work;
  if (work == nullptr) return;
  // Cleared first, so IsBreakDone is true at once and the next PrepareBreak creates a new work.
  mBreakCtrl.work = nullptr;
  work->DetachControl();
  work->RequestKill();
}

bool CGameW::LoadMessage(int language) {
  // Only a finished load is refused here; while one is still under way, LoadStay returns true
  // without queuing a second read.
  if (!KernelAssert(!gLoadCtrl.CheckDataExist(LD_KIND_STAY, LD_STAY_MESSAGE),
                    "LoadCtrl.CheckDataExist(LD_KIND_STAY, LD_STAY_MESSAGE) == false", kSource, __LINE__)) {
    return false;
  }
  const SFileDesc* desc = GetMessageFileDesc(language);
  // True means requested, not loaded: SetMessage succeeds only after gLoadCtrl.Update has finished
  // the record.
  return desc != nullptr && gLoadCtrl.LoadStay(LD_STAY_MESSAGE, desc);
}

bool CGameW::SetMessage() {
  KernelStep("CGameW::SetMessage");
  SLoadOne* record = gLoadCtrl.GetLoadedOne(LD_KIND_STAY, LD_STAY_MESSAGE);
  // A read that failed also ends as loaded, but with null data, hence both tests.
  if (!KernelAssert(record != nullptr && record->data != nullptr, "pLoadOne", kSource, __LINE__)) return false;
  const uint32_t size = record->GetDataSize();
  // A nonzero flag marks a file that is one whole text block; otherwise the data is a package
  // whose first three items are entered separately.
  if (record->desc != nullptr && record->desc->flag != 0) return gMessageMgr.Entry(static_cast<char*>(record->data), size);
  bool entered = false;
  for (uint32_t item = 0; item < 3; ++item) {
    uint32_t itemSize = 0;
    uint8_t* text = PackageItem(record->data, size, item, &itemSize);
    // Entry stands left of the || so that it runs for each item present, even after an earlier one
    // succeeded.
    if (text != nullptr) entered = gMessageMgr.Entry(reinterpret_cast<char*>(text), itemSize) || entered;
  }
  return entered;
}

// Uses GetLoadOne, not GetLoadedOne, so a load still in the queue can be cancelled too.
bool CGameW::ReleaseMessage() { return gLoadCtrl.ReleaseLoadOne(gLoadCtrl.GetLoadOne(LD_KIND_STAY, LD_STAY_MESSAGE)); }

// ---- Queries of the current game world ----
namespace {
// Null both outside a mission and in a mission without an event object; the queries below don't
// tell the two apart.
CEventMission* CurrentEvent() {
  CGameW* gameW = GameGetMissionData();
  return gameW != nullptr ? gameW->mpEventMission : nullptr;
}
}  // namespace

CEventMissionLight* MissionEvent() { return CurrentEvent(); }

int GetCurrentEventNo() {
  CEventMission* event = CurrentEvent();
  return event != nullptr ? event->GetCurrentEventNo() : -1;
}

int GetEventNo() { return GetCurrentEventNo(); }

int GetEventRoomNo() {
  CEventMission* event = CurrentEvent();
  return event != nullptr ? event->GetRoomNo() : -1;
}

int GetPreviousRoomNo() {
  CEventMission* event = CurrentEvent();
  return event != nullptr ? event->GetPreviousRoomNo() : -1;
}

int GetRestartRoomNo() {
  CEventMission* event = CurrentEvent();
  return event != nullptr ? event->GetRestartRoomNo() : -1;
}
