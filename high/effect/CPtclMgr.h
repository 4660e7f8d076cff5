#pragma once
// The particle parameter registry: parameter files of the effect packages, entered by id. A file
// stays as it was loaded; its entry holds the resolved addresses of the parameter record and of
// its sub-blocks (the child records), which the particle classes read in place.
//
// Parameter file (little-endian):
//   0   u32       version: 2
//   4   3 x u32   not read
//   16  u32       offset of the parameter record, from byte 16
//   20  u32       offset of the sub-block pointer table, from byte 16 (room for a pointer per
//                 sub-block; the entry holds the pointers)
//   24  50 x u32  offsets of the sub-blocks, from byte 16
// Parameter record (fields read by the engine; the particle classes read the rest):
//   1   u8   kind 0..5
//   100 i32  flags: bit 0 alpha blending, bit 1 fog, bits 8-15 the blend code
//   104 f32  length (frames)
//   192 u16  sub-block count (at most 50)
//   196 u32  the sub-block table's address in the console form; not used here
#include <cstdint>

#include "low/LittleEndian.h"

constexpr int PTCL_MGR_SIZE = 768;
constexpr int PTCL_SUB_BLOCK_MAX = 50;
constexpr uint32_t PTCL_FILE_HEADER_BYTES = 24 + 4 * PTCL_SUB_BLOCK_MAX;
constexpr uint32_t PTCL_FILE_VERSION = 2;
// The record reaches at least to the end of its word at 196.
constexpr uint32_t PTCL_RECORD_MIN_BYTES = 200;

struct SPtclParam {
  int16_t id = -1;
  uint16_t subBlockCount = 0;
  uint8_t* record = nullptr;
  const uint8_t* end = nullptr;  // the end of the file
  uint8_t* subBlocks[PTCL_SUB_BLOCK_MAX] = {};

  int Kind() const { return record[1]; }
  int32_t Flags() const { return ReadI32LE(record + 100); }
  float Length() const { return ReadF32LE(record + 104); }
  // The bytes from the record, or from sub-block i, to the end of the file.
  uint32_t RecordBytes() const { return static_cast<uint32_t>(end - record); }
  uint32_t SubBlockBytes(int i) const { return static_cast<uint32_t>(end - subBlocks[i]); }
};

class CPtclMgr {
 public:
  constexpr CPtclMgr() = default;

  void Reset();
  const SPtclParam* Find(int16_t id) const;
  // The file is `size` bytes. A known id: true. No free entry, a version other than 2, or a record,
  // table or sub-block outside the file, or more than 50 sub-blocks: reported, false.
  bool Entry(uint8_t* file, uint32_t size, int16_t id);
  // The parameter's length, -1 when absent.
  float GetLength(int16_t id) const;

 private:
  SPtclParam mEntries[PTCL_MGR_SIZE] = {};
};

extern CPtclMgr gPtclMgr;
