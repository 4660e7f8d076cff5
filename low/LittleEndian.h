#pragma once
// Little-endian reads and writes at a byte position. Loaded files and the packet stream keep
// the console's byte order; going through these keeps struct layout and host order out of it.
#include <cstdint>

inline uint16_t LeRead16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t LeRead32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t LeRead64(const uint8_t* p) {
  return static_cast<uint64_t>(LeRead32(p)) | static_cast<uint64_t>(LeRead32(p + 4)) << 32;
}

inline void LeWrite16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void LeWrite32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline void LeWrite64(uint8_t* p, uint64_t v) {
  LeWrite32(p, static_cast<uint32_t>(v));
  LeWrite32(p + 4, static_cast<uint32_t>(v >> 32));
}
