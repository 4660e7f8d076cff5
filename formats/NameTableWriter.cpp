/*
 * Name i starts at byte 2 + i x slotSize.
 */
#include "formats/NameTableWriter.h"

#include <algorithm>

#include "low/LittleEndian.h"

namespace formats {

std::vector<uint8_t> WriteNameTable(const std::vector<std::string>& names, int slotSize, int count) {
  std::vector<uint8_t> bytes(2 + names.size() * static_cast<size_t>(slotSize), 0);
  // A negative `count` means the real number; another value changes only this field.
  WriteU16LE(bytes.data(), static_cast<uint16_t>(count < 0 ? static_cast<int>(names.size()) : count));
  for (size_t i = 0; i < names.size(); ++i) {
    // A name that fills its slot is cut there and has no NUL.
    const size_t length = std::min(names[i].size(), static_cast<size_t>(slotSize));
    std::copy_n(names[i].begin(), length, bytes.begin() + 2 + i * static_cast<size_t>(slotSize));
  }
  return bytes;
}

}  // namespace formats
