/*
 * Collects entries and overrides in call order; Build turns them into bytes without changing the
 * writer, so it can be called again after more additions.
 */
#include "formats/PackWriter.h"

#include "low/LittleEndian.h"

namespace formats {

int PackWriter::AddEntry(uint32_t size) {
  std::vector<uint8_t> data(size);
  const int entry = static_cast<int>(entries_.size());
  for (uint32_t i = 0; i < size; ++i) {
    data[i] = PatternByte(entry, i);
  }
  return AddEntry(data);
}

int PackWriter::AddEntry(const std::vector<uint8_t>& data) {
  entries_.push_back(data);
  return static_cast<int>(entries_.size()) - 1;
}

void PackWriter::OverrideIndex(int entry, uint32_t offset, uint32_t size) {
  overrides_.push_back({entry, offset, size});
}

void PackWriter::OverrideCount(uint32_t count) {
  countOverridden_ = true;
  count_ = count;
}

std::vector<uint8_t> PackWriter::Build() const {
  const uint32_t count = static_cast<uint32_t>(entries_.size());
  std::vector<uint8_t> bytes(8 + 8 * count);
  WriteU32LE(&bytes[0], 0x20534641);  // an arbitrary header word; readers ignore it
  WriteU32LE(&bytes[4], countOverridden_ ? count_ : count);
  for (uint32_t i = 0; i < count; ++i) {
    // The size before the insert is where the entry will start. Two entries need 8 + 16 = 24 bytes
    // of index, so a 10-byte first entry starts at 24 and the second at 34, unpadded.
    WriteU32LE(&bytes[8 + 8 * i], static_cast<uint32_t>(bytes.size()));
    WriteU32LE(&bytes[12 + 8 * i], static_cast<uint32_t>(entries_[i].size()));
    bytes.insert(bytes.end(), entries_[i].begin(), entries_[i].end());
  }
  // Applied last so they win over the real values; `entry` must be an existing index.
  for (const Override& o : overrides_) {
    WriteU32LE(&bytes[8 + 8 * o.entry], o.offset);
    WriteU32LE(&bytes[12 + 8 * o.entry], o.size);
  }
  return bytes;
}

}  // namespace formats
