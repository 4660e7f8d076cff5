#pragma once
// The front end through which the game and the cutscenes use the screen-effect manager: twenty
// slots naming effects by kind and sub number, parameter records copied into the effects, and
// effect sets read from set data.
//
// Set data (an item of a room's resource package, little-endian, used in place):
//   0  u32  not read
//   4  u32  number of sets
//   8  u32  offset of set s (at 8 + 4s) from the start of the data; 0 = absent
// Set:
//   0  u32  not read
//   4  i16  number of entries (0..20)
//   6  u8   format version; set 0 must hold 1
//   8  u32  kind of entry i (at 8 + 8i)
//   12 u32  offset of entry i's parameter record from the start of the set (at 12 + 8i)
#include <cstdint>

#include "high/screen/CScrEfcMgr.h"

constexpr int SCREFC_SLOT_COUNT = 20;
constexpr int SCREFC_SET_ENTRY_MAX = 20;
constexpr int SCREFC_SEARCH_NONE = 0xFFFF;

class CScrEfcGenerator {
 public:
  // Ends every effect of the manager and forgets all slots and the set data.
  void Init();

  // The first slot of (kind, sub), or 0xFFFF.
  int SearchSub(int kind, int sub) const;
  int Search(int kind) const { return SearchSub(kind, 0); }
  // The new slot's index; -2 when (kind, sub) has a slot, -1 when all slots are used.
  int CreateSub(int kind, int sub);
  int Create(int kind) { return CreateSub(kind, 0); }
  // The freed slot's index, -1 when (kind, sub) has none. Its effect ends over two frames.
  int Release(int kind, int sub = 0);
  SScrEfc* GetEffect(int kind) const { return GetEffectSub(kind, 0); }
  SScrEfc* GetEffectSub(int kind, int sub) const;
  // Releases both sub numbers of every used slot's kind.
  void ReleaseAll();

  // Attaches set data of `size` bytes (false and nothing attached unless set 0 is there with
  // format version 1).
  bool SetData(void* data, uint32_t size);
  // Applies set n: 0; -1 without data or on a missing or bad set or record, or a failed
  // parameter transfer; -2 for a set number outside the set count.
  int SetEffectSet(int set);
  // Copies the record (in the layout of the kind's parameter record) into the effect of (kind,
  // sub 0) and its `OtType` into the effect's group: 0, or -1 when the kind has no effect.
  int SetParam(int kind, void* record, int check, int unused = 0);

  bool HasData() const { return mSetData != nullptr; }
  int GetSetEntryCount(int set) const;
  // -1 for a bad set, -2 for an entry out of range.
  int GetSetEntryKind(int set, int entry) const;
  // The entry's parameter record, null when out of range or outside the data.
  void* GetSetEntryParam(int set, int entry) const;
  // Set 0's format version, 255 without data.
  int GetDataVersion() const;

  int GetSetCount() const { return mSetCount; }
  int GetCurrentSet() const { return mCurrentSet; }
  int GetCurrentSetEntryCount() const { return mSetEntryCount; }
  int GetSlotKind(int slot) const { return mSlotKind[slot % SCREFC_SLOT_COUNT]; }
  int GetSetKind(int slot) const { return mSetKind[slot % SCREFC_SLOT_COUNT]; }

 private:
  // The set's offset from the start of the data, 0 when absent or outside the data.
  uint32_t SetOffset(int set) const;

  int16_t mSetCount = 0;
  int16_t mCurrentSet = 0;
  int16_t mSlotKind[SCREFC_SLOT_COUNT] = {};
  int16_t mSetKind[SCREFC_SLOT_COUNT] = {};
  int16_t mSetEntryCount = 0;
  SScrEfc* mSlotEffect[SCREFC_SLOT_COUNT] = {};
  uint8_t* mSetData = nullptr;
  uint32_t mSetDataSize = 0;
  uint8_t mSlotSub[SCREFC_SLOT_COUNT] = {};
};
