#pragma once
// Little-endian reads and writes of loaded data, independent of the host's byte order and
// of alignment. Callers check offsets against the data size before calling.
#include <bit>
#include <cstdint>

inline uint16_t ReadU16LE(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline int16_t ReadI16LE(const void* p) { return static_cast<int16_t>(ReadU16LE(p)); }
inline uint32_t ReadU32LE(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline int32_t ReadI32LE(const void* p) { return static_cast<int32_t>(ReadU32LE(p)); }
inline float ReadF32LE(const void* p) { return std::bit_cast<float>(ReadU32LE(p)); }

inline void WriteU16LE(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32LE(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}
inline void WriteF32LE(void* p, float v) { WriteU32LE(p, std::bit_cast<uint32_t>(v)); }
inline uint64_t ReadU64LE(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint64_t>(ReadU32LE(b)) | (static_cast<uint64_t>(ReadU32LE(b + 4)) << 32);
}
inline void WriteU64LE(void* p, uint64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  WriteU32LE(b, static_cast<uint32_t>(v));
  WriteU32LE(b + 4, static_cast<uint32_t>(v >> 32));
}

// A window on loaded little-endian data that reads only inside itself: a field that does not lie
// wholly inside reads as 0. Callers test Has before they rely on a field.
struct LeView {
  const uint8_t* data = nullptr;
  uint32_t size = 0;

  bool Has(uint64_t at, uint64_t bytes) const { return data != nullptr && at <= size && bytes <= size - at; }
  uint8_t U8(uint64_t at) const { return Has(at, 1) ? data[at] : 0; }
  uint16_t U16(uint64_t at) const { return Has(at, 2) ? ReadU16LE(data + at) : 0; }
  int16_t I16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) const { return Has(at, 4) ? ReadU32LE(data + at) : 0; }
  float F32(uint64_t at) const { return std::bit_cast<float>(U32(at)); }
};
