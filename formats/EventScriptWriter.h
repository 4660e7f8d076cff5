#pragma once
// A small assembler for event scripts: lines of {command, parameter count, 0, 0, i32
// parameters}, and event files that hold several scripts behind their offset table.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace formats {

class EventScriptWriter {
 public:
  EventScriptWriter& Line(uint8_t command, std::initializer_list<int32_t> params = {}) {
    bytes_.push_back(command);
    bytes_.push_back(static_cast<uint8_t>(params.size()));
    bytes_.push_back(0);
    bytes_.push_back(0);
    for (int32_t p : params) {
      for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p) >> (8 * i)));
    }
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // +6 i16 count, +8 u32 table offset (16), the table, then the scripts.
  static std::vector<uint8_t> File(const std::vector<std::vector<uint8_t>>& scripts) {
    const uint32_t table = 16;
    std::vector<uint8_t> file(table + 4 * scripts.size(), 0);
    file[6] = static_cast<uint8_t>(scripts.size());
    std::memcpy(&file[8], &table, 4);
    for (size_t i = 0; i < scripts.size(); ++i) {
      const auto at = static_cast<uint32_t>(file.size());
      std::memcpy(&file[table + 4 * i], &at, 4);
      file.insert(file.end(), scripts[i].begin(), scripts[i].end());
    }
    return file;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace formats
