/*
 * Guards the record's bytes: the accessors let InRange approve offset and size before they touch
 * bytes_, and the multi-byte ones go through the little-endian helpers.
 */
#include "game/core/CSystemData.h"

#include <cstring>

#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

CSystemData gSystemData;

bool CSystemData::InRange(int offset, int size) const {
  // Taking the size from the limit, not adding it to the offset, avoids overflow: a 4-byte access
  // passes up to offset 2460 (2464 - 4).
  return KernelAssert(offset >= 0 && size >= 0 && offset <= SYSTEM_DATA_SIZE - size, "false",
                      "game/CSystemData", __LINE__);
}

uint8_t CSystemData::GetU8(int offset) const { return InRange(offset, 1) ? bytes_[offset] : 0; }

int16_t CSystemData::GetI16(int offset) const {
  return InRange(offset, 2) ? ReadI16LE(bytes_ + offset) : 0;
}

int32_t CSystemData::GetI32(int offset) const {
  return InRange(offset, 4) ? ReadI32LE(bytes_ + offset) : 0;
}

void CSystemData::SetU8(int offset, uint8_t value) {
  if (InRange(offset, 1)) bytes_[offset] = value;
}

void CSystemData::SetI16(int offset, int16_t value) {
  if (InRange(offset, 2)) WriteU16LE(bytes_ + offset, static_cast<uint16_t>(value));
}

void CSystemData::SetI32(int offset, int32_t value) {
  if (InRange(offset, 4)) WriteU32LE(bytes_ + offset, static_cast<uint32_t>(value));
}

void CSystemData::CopyOut(int offset, uint8_t* out, int size) const {
  // On a bad range the caller's buffer keeps its old content.
  if (InRange(offset, size)) std::memcpy(out, bytes_ + offset, static_cast<size_t>(size));
}

void CSystemData::CopyIn(int offset, const uint8_t* in, int size) {
  if (InRange(offset, size)) std::memcpy(bytes_ + offset, in, static_cast<size_t>(size));
}

// This also zeroes the first progress word and the frame rate.
void CSystemData::Clear() { std::memset(bytes_, 0, sizeof bytes_); }
