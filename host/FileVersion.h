#pragma once
// A program's file version: four 16-bit numbers (major, minor, build, revision) that the
// program carries inside its own file, where an installer finds them by a magic.
//
// Record, 24 bytes:
//   0  magic "GRMFVER" and a zero byte
//   8  major, minor, build, revision, 16-bit little-endian each
//   16 the same four numbers with every bit inverted, as a check
#include <cstdint>

namespace host {

constexpr char FILE_VERSION_MAGIC[8] = {'G', 'R', 'M', 'F', 'V', 'E', 'R', '\0'};
constexpr int FILE_VERSION_RECORD_SIZE = 24;

struct FileVersionRecord {
  uint8_t bytes[FILE_VERSION_RECORD_SIZE];
};
static_assert(sizeof(FileVersionRecord) == FILE_VERSION_RECORD_SIZE);

constexpr FileVersionRecord MakeFileVersionRecord(const uint16_t (&numbers)[4]) {
  FileVersionRecord record{};
  for (int i = 0; i < 8; ++i) record.bytes[i] = static_cast<uint8_t>(FILE_VERSION_MAGIC[i]);
  for (int i = 0; i < 4; ++i) {
    const uint16_t inverted = static_cast<uint16_t>(~numbers[i]);
    record.bytes[8 + 2 * i] = static_cast<uint8_t>(numbers[i]);
    record.bytes[9 + 2 * i] = static_cast<uint8_t>(numbers[i] >> 8);
    record.bytes[16 + 2 * i] = static_cast<uint8_t>(inverted);
    record.bytes[17 + 2 * i] = static_cast<uint8_t>(inverted >> 8);
  }
  return record;
}

// The record of a version written as four numbers apart by commas and blanks, "1, 3, 0, 0".
constexpr FileVersionRecord MakeFileVersionRecord(const char* text) {
  uint16_t numbers[4] = {};
  int index = 0;
  bool inNumber = false;
  for (const char* p = text; *p != '\0' && index < 4; ++p) {
    if (*p >= '0' && *p <= '9') {
      numbers[index] = static_cast<uint16_t>(numbers[index] * 10 + (*p - '0'));
      inNumber = true;
    } else if (inNumber) {
      ++index;
      inNumber = false;
    }
  }
  return MakeFileVersionRecord(numbers);
}

// Finds the first sound record in the file and gives its four numbers. False when the file
// cannot be read or holds none: no magic, a record cut off by the end of the file, or a check
// that does not match.
bool ReadFileVersion(const char* path, uint16_t numbers[4]);

}  // namespace host
