/*
 * Holds a mission's event state as packed bits, small variables and counters, and answers
 * questions about it. Most setters and getters check their index through KernelAssert and back out
 * when it fails, so a bad script number cannot shift or index out of range. Item placement and
 * pickup form one loop: FindItemKey hands out a key for a placed item, TakeItem later turns that
 * key into a taken bit, and the next search skips it. BeginRoom must run before a room's items and
 * stage sets are numbered, because it resets the counter those numbers come from. The free
 * functions at the end reach the running room's object through the game mediator and tolerate its
 * absence.
 */
#include <cstring>

#include "game/core/CEventMissionLight.h"

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "game/item/CItemGet.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/CEventMission";

// Indexed by the room's hundreds digit. Two areas stay apart only while each area's rooms end
// below the next base: area 1 starts at 13 and area 2 at 60, so rooms 100..146 fill indexes
// 13..59. Changing a base moves the unique numbers and visited spots of all rooms in that area.
constexpr int16_t kStageIndexBase[10] = {0, 13, 60, 102, 116, 166, 166, 179, 179, 179};

// Entering `room` sets the restart to `restartRoom` at `restartPos`. The two rooms usually agree,
// but 6 sends the player back to room 5, position 3, and 217 to room 240, position 1.
struct RestartRow {
  int16_t room;
  int16_t restartRoom;
  int16_t restartPos;
};
constexpr RestartRow kRestartTable[] = {
    {0, 0, 0},       {2, 2, 0},       {5, 5, 0},       {6, 5, 3},       {100, 100, 0},   {107, 107, 0},
    {109, 109, 0},   {112, 112, 0},   {116, 116, 2},   {120, 120, 2},   {123, 123, 4},   {129, 129, 0},
    {134, 134, 0},   {138, 138, 2},   {140, 140, 3},   {146, 146, 0},   {203, 203, 2},   {206, 206, 3},
    {207, 207, 0},   {209, 209, 4},   {212, 212, 1},   {217, 240, 1},   {218, 218, 2},   {219, 219, 5},
    {221, 221, 2},   {224, 224, 0},   {227, 227, 2},   {232, 232, 2},   {233, 233, 0},   {239, 239, 1},
    {240, 240, 0},   {301, 301, 2},   {303, 303, 0},   {306, 306, 0},   {309, 309, 2},   {400, 400, 0},
    {403, 403, 0},   {408, 408, 2},   {422, 422, 0},
};

// Rooms whose gimmicks and orbs come back every visit.
constexpr int16_t kRepeatRooms[] = {144, 217, 604, 605, 612};

// The pickup key table and, after it, the secret missions' reward key bytes (missions 1..13).
constexpr uint8_t kRewardKey[SECRETMISSION_NUM + 1] = {201, 202, 203, 204, 205, 206, 207,
                                                       208, 209, 210, 211, 212, 0};
// The position of a key in this table is also its bit in mOnceFlag, which the save record stores,
// so reordering the entries changes which pickups an existing save counts as taken. A key of 0 is
// an empty slot.
struct PickupKeys {
  uint32_t key[PICKUP_KEY_NUM] = {};
  // True once a line of the section was accepted; it separates a missing section from one that
  // lacks a given key.
  bool any = false;
  // Keeps the missing-section message to one log entry, since FindItemKey may run for many items.
  bool noted = false;
};
PickupKeys gPickup;

constexpr uint32_t kKeyMissionBits = 0x00FC0000u;  // bits 18..23

// A table entry stands for the wanted kind and key: the same, or the same in any mission when the
// entry names none.
bool PickupKeyMatches(uint32_t entry, uint32_t wanted) {
  // With wanted 0x05080003 (mission bits holding 2), entry 0x05080003 matches exactly and entry
  // 0x05000003 matches because its mission bits are zero, while 0x050C0003 names another mission
  // and fails. The test for 0 keeps empty slots from matching a wanted key of 0.
  return entry != 0 && (entry == wanted || ((entry & kKeyMissionBits) == 0 && entry == (wanted & ~kKeyMissionBits)));
}

CItemGet* ItemGetSequencer() {
  CGameMediator* mediator = GetGameContext();
  return mediator != nullptr ? mediator->mpItemGet : nullptr;
}

}  // namespace

// ---- The [pickup-keys] section: "index key", index 0..63, key a 32-bit number ----
bool PickupKeyParseLine(const GameTablesLine& line) {
  int32_t index = 0;
  int32_t key = 0;
  // Both numbers are read and range-checked before the table is touched, so a rejected line leaves
  // it unchanged. The key is read as signed and then cast, which keeps its bit pattern when the
  // top bit is set.
  if (line.Count() != 2 || !line.Int(0, 0, PICKUP_KEY_NUM - 1, &index) || !line.Int(1, INT32_MIN, INT32_MAX, &key)) {
    return false;
  }
  gPickup.key[index] = static_cast<uint32_t>(key);
  gPickup.any = true;
  return true;
}

// Clears `noted` along with the keys, so a table that is still missing after a reset is reported
// again.
void PickupKeyReset() { gPickup = PickupKeys{}; }

int GetRewardKey(int secretMission) {
  // Number 13 is accepted as well and reads the closing 0 of the array, the same answer as for a
  // number out of range.
  return secretMission >= 1 && secretMission <= SECRETMISSION_NUM + 1 ? kRewardKey[secretMission - 1] : 0;
}

int GetStageIndex(int room) {
  if (room < 0 || room / 100 >= 10) return -1;
  // Room 203 gives 60 + 3 = 63 and room 712 gives 179 + 12 = 191, the last index allowed. Room 799
  // would give 278, which fails the assert and returns -1.
  const int index = kStageIndexBase[room / 100] + room % 100;
  return KernelAssert(index < STAGE_INDEX_NUM, "GetStageIndex(RoomNo) < STAGE_INDEX_NUM", kSource, __LINE__) ? index
                                                                                                              : -1;
}

bool FindRestartRow(int room, int16_t* restartRoom, int16_t* restartPos) {
  for (const RestartRow& row : kRestartTable) {
    // The outputs are written only on a match, so a caller must not read them after false unless
    // it set them first.
    if (row.room == room) {
      *restartRoom = row.restartRoom;
      *restartPos = row.restartPos;
      return true;
    }
  }
  return false;
}

int SecretMissionPage(int n) { return n == 13 ? 6 : n; }

CEventMissionLight::CEventMissionLight() = default;

// ---- Flags, variables, signals, done bits ----
bool CEventMissionLight::IsFlag(int f) const {
  if (!KernelAssert(0 <= f && f < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM, "0 <= b && b < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM",
                    kSource, __LINE__)) {
    return false;
  }
  // Numbers 0..31 are mission flags and 32..63 room flags: 35 reads bit 3 of mRoomFlag. The split
  // decides lifetime, since ClearRoomState wipes the upper half and leaves the lower one alone.
  return f < EVENT_FLAG_NUM ? (mFlag >> f & 1u) != 0 : (mRoomFlag >> (f - EVENT_FLAG_NUM) & 1u) != 0;
}

void CEventMissionLight::SetFlag(int f) {
  if (!KernelAssert(0 <= f && f < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM, "0 <= b && b < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM",
                    kSource, __LINE__)) {
    return;
  }
  if (f < EVENT_FLAG_NUM) {
    mFlag |= 1u << f;
  } else {
    mRoomFlag |= 1u << (f - EVENT_FLAG_NUM);
  }
}

void CEventMissionLight::ClearFlag(int f) {
  if (!KernelAssert(0 <= f && f < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM, "0 <= b && b < EVENT_FLAG_NUM + EVENTROOM_FLAG_NUM",
                    kSource, __LINE__)) {
    return;
  }
  if (f < EVENT_FLAG_NUM) {
    mFlag &= ~(1u << f);
  } else {
    mRoomFlag &= ~(1u << (f - EVENT_FLAG_NUM));
  }
}

void CEventMissionLight::SendSignal(int n) {
  if (KernelAssert(0 <= n && n < EVENT_SIGNAL_NUM, "n < EVENT_SIGNAL_NUM", kSource, __LINE__)) {
    mSignal = static_cast<uint8_t>(mSignal | 1u << n);
  }
}

bool CEventMissionLight::TakeSignal(int n) {
  if (!KernelAssert(0 <= n && n < EVENT_SIGNAL_NUM, "GetParam(0) < EVENT_SIGNAL_NUM", kSource, __LINE__)) return false;
  const bool on = (mSignal >> n & 1u) != 0;
  // Reading consumes the signal, so of two readers only the first sees it. Sending the same signal
  // twice before a read still counts once, because it is a bit and not a counter.
  mSignal = static_cast<uint8_t>(mSignal & ~(1u << n));
  return on;
}

int32_t CEventMissionLight::GetVar(int v) const {
  if (!KernelAssert(0 <= v && v < EVENT_VAR_NUM + EVENTROOM_VAR_NUM, "GetParam(0) < EVENT_VAR_NUM + EVENTROOM_VAR_NUM",
                    kSource, __LINE__)) {
    return 0;
  }
  // Variables 0..4 last across rooms and 5..8 are cleared with the room; 6 reads mRoomVar[1].
  return v < EVENT_VAR_NUM ? mVar[v] : mRoomVar[v - EVENT_VAR_NUM];
}

void CEventMissionLight::SetVar(int v, int32_t value) {
  if (!KernelAssert(0 <= v && v < EVENT_VAR_NUM + EVENTROOM_VAR_NUM, "GetParam(0) < EVENT_VAR_NUM + EVENTROOM_VAR_NUM",
                    kSource, __LINE__)) {
    return;
  }
  if (v < EVENT_VAR_NUM) {
    mVar[v] = value;
  } else {
    mRoomVar[v - EVENT_VAR_NUM] = value;
  }
}

void CEventMissionLight::SetAreaFlag(int b) {
  if (KernelAssert(0 <= b && b < EVENT_DATA_MAX, "0 <= b && b < EVENT_DATA_MAX", kSource, __LINE__)) {
    mAreaFlag |= 1u << b;
  }
}

bool CEventMissionLight::IsDone(int kind, int number) const {
  if (kind == 1) return number >= 0 && number < EVENTROOM_MISSION_MAX && (mRoomDone >> number & 1u) != 0;
  // Fixed events share mDone with mission events, placed from bit 112 up. Fixed event 3 is bit
  // 115, which is word 3, bit 19.
  const int bit = kind == 2 ? EVENT_MISSION_USER + number : number;
  return bit >= 0 && bit < 128 && (mDone[bit / 32] >> (bit % 32) & 1u) != 0;
}

void CEventMissionLight::SetDone(int kind, int number, bool on) {
  // Stays null when the kind and number name no bit, so the single assert below covers both
  // branches. IsDone answers false for such a number without asserting.
  uint32_t* word = nullptr;
  int bit = number;
  if (kind == 1) {
    if (number >= 0 && number < EVENTROOM_MISSION_MAX) word = &mRoomDone;
  } else {
    bit = kind == 2 ? EVENT_MISSION_USER + number : number;
    if (bit >= 0 && bit < 128 && (kind != 2 || number < EVENT_FIXED_NUM)) word = &mDone[bit / 32];
  }
  if (!KernelAssert(word != nullptr, "false", kSource, __LINE__)) return;
  if (on) {
    *word |= 1u << (bit % 32);
  } else {
    *word &= ~(1u << (bit % 32));
  }
}

// ---- Items ----
bool CEventMissionLight::IsItemGot(int kind) const { return kind >= 0 && kind < ITEM_ID_NUM && (mItemGot >> kind & 1u) != 0; }

void CEventMissionLight::SetItemGot(int kind, bool on) {
  if (!KernelAssert(0 <= kind && kind < ITEM_ID_NUM, "0 <= id && id < ITEM_ID_NUM", kSource, __LINE__)) return;
  if (on) {
    // The 64-bit one is required: kinds run to 61, and a plain int shifted by 32 or more is
    // undefined.
    mItemGot |= uint64_t{1} << kind;
  } else {
    mItemGot &= ~(uint64_t{1} << kind);
  }
}

bool CEventMissionLight::IsItemSeen(int kind) const {
  return kind >= 0 && kind < ITEM_ID_NUM && (mItemSeen >> kind & 1u) != 0;
}

bool CEventMissionLight::IsSSUnique(int id) const {
  return id >= 0 && id < SSUNIQUE_BITS && (mSSUnique[id / 32] >> (id % 32) & 1u) != 0;
}

void CEventMissionLight::SetSSUniqueFlag(int id) {
  if (!KernelAssert(0 <= id && id < EVENT_FLAG_SSUNIQUE_TOTAL_NUM, "0 <= id && id < EVENT_FLAG_SSUNIQUE_TOTAL_NUM",
                    kSource, __LINE__)) {
    return;
  }
  // Once set, the bit makes NextSSUniqueNo return -1 for this number, except in the repeat rooms.
  mSSUnique[id / 32] |= 1u << (id % 32);
}

// The key's upper half tells what to record. Below 0x10000 it is a stage-set unique number; with 1
// there the low half is a pickup table index, so 0x10005 sets bit 5 of mOnceFlag. Keys built from
// the kind, such as 0x20007, need nothing beyond the got bit, and -1 means no key.
void CEventMissionLight::TakeItem(int kind, int key) {
  if (key != -1) {
    if (static_cast<uint32_t>(key) < 0x10000u) {
      if (KernelAssert(key < SSUNIQUE_BITS, "0 <= id && id < EVENT_FLAG_SSUNIQUE_TOTAL_NUM", kSource, __LINE__)) {
        mSSUnique[key / 32] |= 1u << (key % 32);
      }
    } else if ((key >> 16) == 1) {
      const int id = key & 0xFFFF;
      if (KernelAssert(id < GAME_FLAG_ONCE_ITEM_NUM, "0 <= id && id < GAME_FLAG_ONCE_ITEM_NUM", kSource, __LINE__)) {
        mOnceFlag |= uint64_t{1} << id;
      }
    }
  }
  // Must come before the got bit is set: QueueItemNotice drops kinds already got, so the reverse
  // order would silence the first pickup too.
  QueueItemNotice(kind, 1);
  if (KernelAssert(0 <= kind && kind < ITEM_ID_NUM, "0 <= id && id < ITEM_ID_NUM", kSource, __LINE__)) {
    mItemGot |= uint64_t{1} << kind;
    mItemSeen |= uint64_t{1} << kind;
  }
}

void CEventMissionLight::QueueItemNotice(int kind, int form) {
  // Kinds for which ItemIsNotOrb is true are announced on every pickup, the others only until
  // their got bit is set.
  if (!ItemIsNotOrb(kind) && IsItemGot(kind)) return;
  if (CItemGet* itemGet = ItemGetSequencer()) itemGet->Request(kind, form);
}

// Returns the key to give an item about to be placed, or -1 when it must not appear. The category
// picks the form: a unique number, 1 << 16 plus a table index, or 2 << 16 plus the kind. For
// category 0 the call uses up a number, so it must run once per item and in the same order on
// every visit.
int CEventMissionLight::FindItemKey(int kind, int key) {
  switch (ItemGetCategory(kind)) {
    case 0:
      return NextSSUniqueNo();
    case 1: {
      // Called before gPickup is looked at, since the table's lines fill it through
      // PickupKeyParseLine.
      GameTablesRead();
      if (!gPickup.any && !gPickup.noted) {
        gPickup.noted = true;
        WinDebugLog("data2/gametables.txt has no [pickup-keys]: no pickup is matched, pickups are not placed");
      }
      const uint32_t wanted = static_cast<uint32_t>(kind) << 24 | static_cast<uint32_t>(key);
      for (int i = 0; i < PICKUP_KEY_NUM; ++i) {
        // Several entries may match one key, which lets the same item be taken that many times.
        // Nothing is reserved here: until TakeItem sets the bit, a second search finds the same
        // entry.
        if (PickupKeyMatches(gPickup.key[i], wanted) && (mOnceFlag >> i & 1u) == 0) return 1 << 16 | i;
      }
      return -1;
    }
    default:
      return IsItemGot(kind) ? -1 : (2 << 16 | kind);
  }
}

// Answers without using up a unique number, so unlike FindItemKey it can be asked repeatedly.
bool CEventMissionLight::IsItemKeyTaken(int kind, int key) {
  switch (ItemGetCategory(kind)) {
    case 0:
      return false;
    case 1: {
      GameTablesRead();
      const uint32_t wanted = static_cast<uint32_t>(kind) << 24 | static_cast<uint32_t>(key);
      // Tells a key whose entries are all taken (true) from a key with no entry (false); a loop
      // that only looked for a free entry could not separate them.
      bool listed = false;
      for (int i = 0; i < PICKUP_KEY_NUM; ++i) {
        if (!PickupKeyMatches(gPickup.key[i], wanted)) continue;
        if ((mOnceFlag >> i & 1u) == 0) return false;
        listed = true;
      }
      return listed;
    }
    default:
      return IsItemGot(kind);
  }
}

int CEventMissionLight::NextSSUniqueNo() {
  if (!KernelAssert(mNowNum < EVENT_FLAG_SSUNIQUE_ROOM_NUM, "mNowNum < EVENT_FLAG_SSUNIQUE_ROOM_NUM", kSource,
                    __LINE__) ||
      mNextUnique < 0) {
    return -1;  // a room's 65th number, or a room outside the stage indexes, has no bit
  }
  // Numbers follow call order within the room's block of 64. In room 203 the block starts at 63 *
  // 64 = 4032, so the fifth call yields 4036.
  int n = mNextUnique;
  bool repeat = false;
  // Repeat rooms get their number even when its bit is set, which is what brings their objects
  // back.
  for (int16_t room : kRepeatRooms) repeat = repeat || room == mRoomNo;
  if (!repeat && IsSSUnique(n)) n = -1;
  // Advances even when the number was used up and -1 is returned. Otherwise each later object
  // would slide into a number belonging to another one, and the wrong objects would stay gone.
  ++mNextUnique;
  ++mNowNum;
  return n;
}

void CEventMissionLight::GiveOnceNotice(int n) {
  if (mpGameW == nullptr || !KernelAssert(0 <= n && n < 32, "n < 32", kSource, __LINE__)) return;
  // The bit lives in the mission record, so a notice is not repeated for as long as that record
  // keeps it.
  if ((mpGameW->mNotice >> n & 1u) != 0) return;
  const bool helpA = gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0;
  const bool helpB = gSystemData.GetU8(SYSTEM_DATA_HELP) != 0;
  // Notice 21 needs both settings, 23 ignores both and needs character 0, and the rest follow the
  // help setting. A notice held back here leaves its bit clear and can still appear if the setting
  // changes.
  bool show = helpB;
  if (n == 21) show = helpA && helpB;
  if (n == 23) show = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0;
  if (!show) return;
  if (CItemGet* itemGet = ItemGetSequencer()) itemGet->Request(n, 3);
  mpGameW->mNotice |= 1u << n;
}

void CEventMissionLight::ApplyContinueItems() {
  if (mpGameW != nullptr) {
    // 255 means no item. Removal also drops the got bit, so the item can be placed again; a grant
    // sets only the count. SetItemGot is skipped for numbers from ITEM_ID_NUM up, which it would
    // assert on.
    if (mItemRemove != 255) {
      mpGameW->SetItemCount(mItemRemove, 0);
      if (mItemRemove < ITEM_ID_NUM) SetItemGot(mItemRemove, false);
    }
    if (mItemGrant != 255) mpGameW->SetItemCount(mItemGrant, 1);
  }
  // The continue is not an entry through a door, so the previous room, door and door map go back
  // to none.
  mPrevRoomNo = -1;
  mDoorNo = -1;
  mDoorMap[0] = mDoorMap[1] = 255;
}

// ---- Rooms and restart ----
void CEventMissionLight::ClearRoomState() {
  mRoomFlag = 0;
  mRoomDone = 0;
  std::memset(mRoomVar, 0, sizeof mRoomVar);
  mSignal = 0;
  mItemRemove = 255;
  mItemGrant = 255;
  ForgetRoomWorks();
}

void CEventMissionLight::ForgetRoomWorks() {
  // The references are dropped, not the works themselves.
  for (CWorkRef& work : mWatch) work.Clear();
  // A reward the room's end took away was not taken by the player.
  mRewardItem.Clear();
  mRewardTaken = 0;
  mpAttachMatrix = nullptr;
  mTruckEnemy.Clear();
}

void CEventMissionLight::BeginRoom(int room) {
  ClearRoomState();
  // NextSSUniqueNo compares this with the repeat rooms. SetStageSetBase alone does not change it,
  // so a cutscene that only resets the numbering still counts as being in the room last begun.
  mRoomNo = static_cast<int16_t>(room);
  SetStageSetBase(room);
}

void CEventMissionLight::SetStageSetBase(int room) {
  const int index = GetStageIndex(room);
  // The highest block starts at 191 * 64 = 12224 and ends at 12287, which fits int16_t. A room
  // without an index gets -1, and NextSSUniqueNo then hands out nothing.
  mNextUnique = static_cast<int16_t>(index >= 0 ? index * EVENT_FLAG_SSUNIQUE_ROOM_NUM : -1);
  mNowNum = 0;
}

void CEventMissionLight::SetRestartPoint(int room, int position) {
  int16_t restartRoom = 0;
  int16_t restartPos = 0;
  // A room in the table always moves the restart point; any other sets it only when there is none.
  // Starting in room 1 gives room 1, room 3 leaves that, and room 5 replaces it with 5.
  if (FindRestartRow(room, &restartRoom, &restartPos)) {
    mRestartRoomNo = restartRoom;
    mRestartPosNo = restartPos;
  } else if (mRestartRoomNo == -1) {
    mRestartRoomNo = static_cast<int16_t>(room);
    mRestartPosNo = static_cast<int16_t>(position);
  }
}

bool CEventMissionLight::IsSpotVisited(int stageIndex, int marker) const {
  // Index 63 is stored as 0x33F when visited and 0x13F for its crystal, so one room can hold both
  // entries. Entries are compared whole, never by single marker bits.
  const int16_t spot = static_cast<int16_t>(stageIndex | marker);
  for (int16_t entry : mSpot) {
    if (entry == spot) return true;
  }
  return false;
}

bool CEventMissionLight::AddSpot(int stageIndex, int marker) {
  // An index of 256 or more would run into the marker bits and pass for another spot.
  if (!KernelAssert(stageIndex >= 0 && stageIndex < 256, "GetStageIndex(RoomNo) < 256", kSource, __LINE__)) return false;
  const int16_t spot = static_cast<int16_t>(stageIndex | marker);
  for (int16_t& entry : mSpot) {
    if (entry == spot) return true;
    // 0 is a free slot. The list fills from the front without gaps, so the first 0 also proves the
    // spot is not further on. A marker must be given, because index 0 with no marker would itself
    // be 0.
    if (entry == 0) {
      entry = spot;
      return true;
    }
  }
  return false;
}

int CEventMissionLight::GetSecretResult(int n) const {
  return n >= 1 && n <= SECRETMISSION_NUM ? mSecretResult[n - 1] : 0;
}

// ---- Palace mode ----
void CEventMissionLight::ChoosePalaceSet() {
  const int start = static_cast<int>(gMtRandom.GetU32() % PALACE_ZAKO_SET_NUM);
  int chosen = -1;
  // Walks on from a random start and wraps round: with start 18 and sets 18 and 19 used, it tries
  // 18, 19, 0 and takes 0. The choice is not marked as used here; TakePalaceSet does that when the
  // set starts.
  for (int step = 0; step < PALACE_ZAKO_SET_NUM && chosen < 0; ++step) {
    const int set = (start + step) % PALACE_ZAKO_SET_NUM;
    if ((mPalaceUsed >> set & 1u) == 0) chosen = set;
  }
  // All twenty sets are used, so a new round begins with the random start.
  if (chosen < 0) {
    mPalaceUsed = 0;
    chosen = start;
  }
  mPalaceSet = static_cast<uint8_t>(chosen);
}

void CEventMissionLight::AddPalaceCounter(int n) {
  // Saved before the change so that TakePalaceSet can compare the thousands on both sides of this
  // step.
  mPalacePrev = mPalaceCounter;
  const int sum = mPalaceCounter + n;
  mPalaceCounter = static_cast<int16_t>(sum > PALACE_COUNTER_MAX ? PALACE_COUNTER_MAX : sum < 0 ? 0 : sum);
}

int CEventMissionLight::TakePalaceSet() {
  // Going from 990 to 1005 changes the thousands from 0 to 1 and frees all sets. Making both
  // counters equal keeps the next call from freeing them again, and marking the current set
  // afterwards keeps it out of the new round.
  if (mPalaceCounter / 1000 != mPalacePrev / 1000) {
    mPalaceUsed = 0;
    mPalacePrev = mPalaceCounter;
  }
  if (!KernelAssert(mPalaceSet < PALACE_ZAKO_SET_NUM, "set_no < PALACE_ZAKO_SET_NUM", kSource, __LINE__)) return -1;
  mPalaceUsed |= 1u << mPalaceSet;
  return mPalaceSet;
}

// ---- Mission-specific queries ----
int CEventMissionLight::GetMapVariant(int mission) const {
  // Missions 10 and 12 read the same flag in opposite senses: with flag 3 set, 10 gives variant 1
  // and 12 gives 0.
  switch (mission) {
    case 10:
      return IsFlag(3) ? 1 : 0;
    case 11:
      return 1;
    case 12:
      return IsFlag(3) ? 0 : 1;
    default:
      return 0;
  }
}

int CEventMissionLight::GetAreaVariant(int mission) const {
  // Variable 4 is the last mission-wide one, so the variant holds from room to room.
  return mission >= 15 && mission <= 19 ? (GetVar(4) & 0xFF) : 0;
}

bool CEventMissionLight::IsFinalRoomOpen(int mission, int room) const {
  return mission == 19 && room == 421 && GetVar(0) == 1;
}

bool CEventMissionLight::GetEarlyMusic(int mission, int room, int32_t music[4]) const {
  const auto set = [music](int32_t a, int32_t b, int32_t c, int32_t d) {
    music[0] = a, music[1] = b, music[2] = c, music[3] = d;
    return true;
  };
  // `music` is filled only when true is returned. The room 111 entry ends as soon as flag 0 or
  // flag 2 is set.
  if (mission == 20 && room == 411) return set(60, 60, 7, 1);
  if (mission == 2 && room == 1) return set(3, 48, 7, 1);
  if (IsMission5Early(mission) && room == 111) return set(3, 37, 7, 1);
  return false;
}

// ---- The save record ----
void CEventMissionLight::LoadRecord(const uint8_t record[EVENT_RECORD_BYTES], const uint8_t spots[EVENT_SPOT_BYTES]) {
  // Three 8-byte words at 0, 8 and 16 and twelve result bytes at 24 make up the 36 bytes.
  // StoreRecord must keep the same offsets and byte order, or existing saves read wrongly. Flags,
  // variables and unique-number bits are not part of this record.
  mOnceFlag = ReadU64LE(record);
  mItemGot = ReadU64LE(record + 8);
  mItemSeen = ReadU64LE(record + 16);
  std::memcpy(mSecretResult, record + 24, SECRETMISSION_NUM);
  for (int i = 0; i < EVENT_SPOT_MAX; ++i) mSpot[i] = ReadI16LE(spots + 2 * i);
}

void CEventMissionLight::StoreRecord(uint8_t record[EVENT_RECORD_BYTES], uint8_t spots[EVENT_SPOT_BYTES]) const {
  WriteU64LE(record, mOnceFlag);
  WriteU64LE(record + 8, mItemGot);
  WriteU64LE(record + 16, mItemSeen);
  std::memcpy(record + 24, mSecretResult, SECRETMISSION_NUM);
  // Two bytes per entry, free slots included, so all 96 bytes are written each time.
  for (int i = 0; i < EVENT_SPOT_MAX; ++i) WriteU16LE(spots + 2 * i, static_cast<uint16_t>(mSpot[i]));
}

CEventMissionLight* RoomEvent() {
  CGameMediator* mediator = GetGameContext();
  return mediator != nullptr ? mediator->mpEvent : nullptr;
}

bool RoomEventScenePlaying() {
  const CEventMissionLight* event = RoomEvent();
  return event != nullptr && event->mSceneActive != 0;
}

bool RoomEventDrawSuppressed() {
  const CEventMissionLight* event = RoomEvent();
  return event != nullptr && event->mDrawSuppress == 1;
}

void SetRoomEventReward(int32_t orbs, float style) {
  // Only stores the amounts on the event; outside a room they are dropped.
  if (CEventMissionLight* event = RoomEvent()) {
    event->mRewardOrb = orbs;
    event->mRewardStyle = style;
  }
}
