#pragma once
// Camera-motion data for tests: the header alone (no channel entries), little-endian.
#include <bit>
#include <cstdint>
#include <vector>

#include "high/CCameraMotion.h"

namespace test {

inline void PutF32(std::vector<uint8_t>& bytes, int offset, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// +16 start frame, +20 end frame; no channel present, no loop.
inline std::vector<uint8_t> WriteCameraMotion(float startFrame, float endFrame) {
  std::vector<uint8_t> bytes(CAMERA_MOTION_HEADER_SIZE, 0);
  PutF32(bytes, CAMERA_MOTION_START_FRAME_OFFSET, startFrame);
  PutF32(bytes, 20, endFrame);
  return bytes;
}

}  // namespace test
