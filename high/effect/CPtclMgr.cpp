/*
 * Checks a parameter file once and keeps pointers into it in a fixed table searched by id. Entry
 * turns the file's offsets into addresses after testing them, and Find and GetLength work from the
 * result. The entries point into the caller's buffer, so that memory must stay in place until
 * Reset drops them.
 */
#include "high/effect/CPtclMgr.h"

#include "low/KernelAssert.h"

constinit CPtclMgr gPtclMgr{};

namespace {

constexpr const char* kSource = "high/CPtclMgr";
// Offsets in the file count from here.
constexpr uint32_t kBase = 16;

// True when [kBase + offset, kBase + offset + bytes) lies inside the file.
bool Inside(uint32_t offset, uint64_t bytes, uint32_t size) {
  // The sum is made in 64 bits, so an offset near 0xFFFFFFFF cannot wrap round and pass.
  return uint64_t{kBase} + offset + bytes <= size;
}

}  // namespace

void CPtclMgr::Reset() {
  for (SPtclParam& entry : mEntries) entry = SPtclParam{};
}

const SPtclParam* CPtclMgr::Find(int16_t id) const {
  for (const SPtclParam& entry : mEntries) {
    // A free entry has id -1 and no record; the record test keeps Find(-1) from returning one.
    if (entry.id == id && entry.record != nullptr) return &entry;
  }
  return nullptr;
}

bool CPtclMgr::Entry(uint8_t* file, uint32_t size, int16_t id) {
  if (Find(id) != nullptr) return true;
  SPtclParam* slot = nullptr;
  for (SPtclParam& entry : mEntries) {
    if (entry.record == nullptr) {
      slot = &entry;
      break;
    }
  }
  if (!KernelAssert(slot != nullptr, "false", kSource, 190)) return false;
  if (file == nullptr || size < PTCL_FILE_HEADER_BYTES) return KernelAssert(false, "size", kSource, __LINE__);
  if (!KernelAssert(ReadU32LE(file) == PTCL_FILE_VERSION, "false", kSource, 198)) return false;

  const uint32_t recordOffset = ReadU32LE(file + 16);
  // An offset of 208 puts the record at byte 224, so the file needs at least 424 bytes.
  if (!Inside(recordOffset, PTCL_RECORD_MIN_BYTES, size)) return KernelAssert(false, "size", kSource, __LINE__);
  uint8_t* record = file + kBase + recordOffset;
  const uint16_t count = ReadU16LE(record + 192);
  if (count > PTCL_SUB_BLOCK_MAX) return KernelAssert(false, "Num <= 50", kSource, __LINE__);
  if (!Inside(ReadU32LE(file + 20), uint64_t{4} * count, size)) return KernelAssert(false, "size", kSource, __LINE__);
  // Built aside and copied last, so a refused file leaves the slot free.
  SPtclParam param;
  for (int i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(file + 24 + 4 * i);
    if (!Inside(offset, 1, size)) return KernelAssert(false, "size", kSource, __LINE__);
    param.subBlocks[i] = file + kBase + offset;
  }
  param.id = id;
  param.subBlockCount = count;
  param.record = record;
  param.end = file + size;
  *slot = param;
  return true;
}

float CPtclMgr::GetLength(int16_t id) const {
  const SPtclParam* param = Find(id);
  return param != nullptr ? param->Length() : -1.0f;
}
