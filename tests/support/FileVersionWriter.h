#pragma once
// Program files carrying a file version record, as the game program does.
#include <cstdint>
#include <string>

#include "host/FileVersion.h"

namespace test {

// Filler bytes, then the record of major.minor.build.revision, then more filler.
inline std::string ProgramWithVersion(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision,
                                      size_t before = 100, size_t after = 50) {
  const uint16_t numbers[4] = {major, minor, build, revision};
  const host::FileVersionRecord record = host::MakeFileVersionRecord(numbers);
  return std::string(before, '\x7f') + std::string(reinterpret_cast<const char*>(record.bytes), sizeof record.bytes) +
         std::string(after, 'x');
}

}  // namespace test
