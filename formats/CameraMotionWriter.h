#pragma once
// Camera-motion data, little-endian: the header and, for present channels, a channel
// table behind it (word 0 its offset).
#include <cstdint>
#include <vector>

#include "high/motion/CCameraMotion.h"
#include "formats/KeyChannelWriter.h"

namespace formats {

struct CameraMotionSpec {
  uint32_t present = 0;   // bit n: channel n
  bool loop = false;
  float start = 0.0f;
  float end = 100.0f;
  float loopStart = 0.0f;
  float loopEnd = 100.0f;
  float bases[CAMERA_MOTION_CHANNELS] = {};
  std::vector<ChannelSpec> channels;  // the present channels in ascending order
};

inline std::vector<uint8_t> WriteCameraMotion(const CameraMotionSpec& spec) {
  std::vector<uint8_t> header(CAMERA_MOTION_HEADER_SIZE, 0);
  WriteU32LE(&header[8], spec.present);
  WriteU32LE(&header[12], spec.loop ? 1u : 0u);
  PutF32LE(header, CAMERA_MOTION_START_FRAME_OFFSET, spec.start);
  PutF32LE(header, 20, spec.end);
  PutF32LE(header, 24, spec.loopStart);
  PutF32LE(header, 28, spec.loopEnd);
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) PutF32LE(header, 32 + 4 * i, spec.bases[i]);
  return WriteChannelBlock(header, spec.channels);
}

// +16 start frame, +20 end frame; no channel present, no loop.
inline std::vector<uint8_t> WriteCameraMotion(float startFrame, float endFrame) {
  CameraMotionSpec spec;
  spec.start = startFrame;
  spec.end = endFrame;
  return WriteCameraMotion(spec);
}

}  // namespace formats
