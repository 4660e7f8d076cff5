#pragma once
// Builds pack archive bytes: header word, entry count, the {offset, size} index and the
// entries' data, in that order. Index fields can be overridden to make damaged packs.
#include <cstdint>
#include <vector>

namespace formats {

class PackWriter {
 public:
  // Adds an entry whose data is `size` bytes of a pattern that depends on the entry.
  int AddEntry(uint32_t size);
  int AddEntry(const std::vector<uint8_t>& data);
  // Replaces what the index says of an entry (after Build places the data).
  void OverrideIndex(int entry, uint32_t offset, uint32_t size);
  void OverrideCount(uint32_t count);

  std::vector<uint8_t> Build() const;
  // The pattern byte at position i of entry e.
  static uint8_t PatternByte(int entry, uint32_t i) {
    return static_cast<uint8_t>(entry * 31 + i * 7 + (i >> 8));
  }

 private:
  struct Override {
    int entry;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<std::vector<uint8_t>> entries_;
  std::vector<Override> overrides_;
  bool countOverridden_ = false;
  uint32_t count_ = 0;
};

}  // namespace formats
