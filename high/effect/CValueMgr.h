#pragma once
// The value data registry: data number -> value record.
//
// Value record (little-endian, used in place): i16 entry count (at most 8), 2 bytes not read, then
// the entries, 44 bytes each:
//   0   u8      child kind: 0 particle, 1 effect, 2 generator, 3 value
//   1   u8      not read
//   2   u16     child data number
//   4   i16     start frame: the child spawns once the group's elapsed time exceeds it
//   6   2 bytes not read
//   8   f32 x3  position x, y, z (in the group's space)
//   20  f32 x3  rotation x, y, z (degrees)
//   32  f32 x3  scale x, y, z
#include <cstdint>

#include "high/effect/CEffectRegistry.h"
#include "low/LittleEndian.h"

constexpr uint32_t VALUE_HEADER_BYTES = 4;
constexpr uint32_t VALUE_ENTRY_BYTES = 44;
constexpr int VALUE_ENTRY_MAX = 8;
constexpr int VALUE_MGR_SIZE = 256;

class CValueData {
 public:
  explicit CValueData(const uint8_t* bytes) : b_(bytes) {}

  int Count() const { return ReadI16LE(b_); }
  int ChildKind(int i) const { return Entry(i)[0]; }
  uint16_t ChildNo(int i) const { return ReadU16LE(Entry(i) + 2); }
  int StartFrame(int i) const { return ReadI16LE(Entry(i) + 4); }
  float Position(int i, int axis) const { return ReadF32LE(Entry(i) + 8 + 4 * axis); }
  float Rotation(int i, int axis) const { return ReadF32LE(Entry(i) + 20 + 4 * axis); }
  float Scale(int i, int axis) const { return ReadF32LE(Entry(i) + 32 + 4 * axis); }
  // 11 without entries, else the latest start frame (at least 1) + 10.
  float Length() const;

 private:
  const uint8_t* Entry(int i) const { return b_ + VALUE_HEADER_BYTES + VALUE_ENTRY_BYTES * i; }
  const uint8_t* b_;
};

class CValueMgr {
 public:
  constexpr CValueMgr() = default;
  void Reset() { mTable.Reset(); }
  uint8_t* Find(int16_t no) const { return mTable.Find(no); }
  // A record shorter than its entries (or with a negative count) is refused (reported). A full
  // table: reported, false.
  bool Register(uint8_t* record, uint32_t size, int16_t no);
  float GetLength(int16_t no) const;

 private:
  CEffectRegistry<VALUE_MGR_SIZE> mTable;
};

extern CValueMgr gValueMgr;
