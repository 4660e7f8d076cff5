/*
 * Packs a primitive's register count and type bits into one high word, which Write stores with the
 * fixed low word and vertex count, leaving bytes 8 to 15 untouched.
 */
#include "low/GsPrimHeader.h"

#include <cstring>

namespace {

constexpr uint32_t kLowWord = 0x10000000;
constexpr int kCountOffset = 16;

void Write(void* out, uint32_t high, uint32_t vertices) {
  auto* bytes = static_cast<uint8_t*>(out);
  std::memcpy(bytes, &kLowWord, 4);
  std::memcpy(bytes + 4, &high, 4);
  std::memcpy(bytes + kCountOffset, &vertices, 4);
}

// Strips with UV: the register count (3n + 9) sits in the top twelve bits.
uint32_t StripHigh(int vertices, uint32_t primitive) {
  // Shifting by 19 and masking bit 19 stores half the count, rounded down: 4 vertices give 21,
  // stored as 10.
  return ((static_cast<uint32_t>(3 * vertices + 9) << 19) & 0xFFF00000u) | primitive;
}

}  // namespace

void GsPrimHeaderTex(void* out, int vertices) {
  Write(out, StripHigh(vertices, 0x44022), static_cast<uint32_t>(vertices));
}

void GsPrimHeaderTexGouraud(void* out, int vertices) {
  Write(out, StripHigh(vertices, 0x4C023), static_cast<uint32_t>(vertices));
}

void GsPrimHeaderGouraud(void* out, uint8_t vertices) {
  // The top twelve bits hold vertices + 3: 4 vertices give 0x748001.
  Write(out, vertices * 0x100000u + 0x348001u, vertices);
}

void GsPrimHeaderFan(void* out, int vertices) {
  Write(out, static_cast<uint32_t>(vertices) * 0x100000u + 0x350000u, static_cast<uint32_t>(vertices));
}
