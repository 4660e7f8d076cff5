#pragma once
// The game-settings block; its 42-byte little-endian form is copied into the save data
// (2 language code, 3 language index).
#include <cstdint>

constexpr int CONFIG_DATA_BYTES = 42;

class CConfigData {
 public:
  void WriteBytes(uint8_t* out) const;
  void ReadBytes(const uint8_t* in);

 private:
  uint8_t bytes_[CONFIG_DATA_BYTES] = {};  // stand-in storage until the real block lands
};

extern CConfigData gConfigData;
