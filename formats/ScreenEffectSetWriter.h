#pragma once
// Writes screen-effect set data: a header with the set offsets, then each set (its header and
// entry table, followed by its parameter records).
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace formats {

struct ScreenEffectEntry {
  uint32_t kind;
  std::vector<uint8_t> record;  // empty: record offset 0
};

struct ScreenEffectSet {
  uint8_t version = 1;
  std::vector<ScreenEffectEntry> entries;
  bool absent = false;  // offset 0 in the header
};

std::vector<uint8_t> WriteScreenEffectSets(const std::vector<ScreenEffectSet>& sets);

// A parameter record's bytes (the records are little-endian, as this host is).
template <typename T>
std::vector<uint8_t> RecordBytes(const T& record) {
  static_assert(std::endian::native == std::endian::little);
  std::vector<uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &record, sizeof(T));
  return bytes;
}

}  // namespace formats
