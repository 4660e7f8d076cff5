#pragma once
// Builds a name-table file: u16 count, then each name NUL-padded to the slot size.
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

std::vector<uint8_t> WriteNameTable(const std::vector<std::string>& names, int slotSize, int count = -1);

}  // namespace formats
