#pragma once
// Motion (".mot") and visibility (".hid") files, little-endian.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/KeyChannelWriter.h"
#include "high/motion/CHide.h"
#include "high/motion/CMotion.h"

namespace formats {

struct MotionSpec {
  float start = 0.0f;
  float end = 10.0f;
  float loopStart = 0.0f;
  float loopEnd = 10.0f;
  bool loop = false;
  std::vector<uint16_t> boneFlags;     // curve motions: channel flags per bone
  std::vector<ChannelSpec> channels;   // one per set flag, by bone and curve order
  // Baked motions: bones per frame and the frames' values (9 per bone per frame).
  bool baked = false;
  uint16_t bakedBones = 0;
  std::vector<float> bakedValues;
};

inline std::vector<uint8_t> WriteMotion(const MotionSpec& spec) {
  std::vector<uint8_t> header(MOTION_HEADER_BYTES + 2 * spec.boneFlags.size(), 0);
  PutF32LE(header, 8, spec.start);
  PutF32LE(header, 12, spec.end);
  PutF32LE(header, 16, spec.loopStart);
  PutF32LE(header, 20, spec.loopEnd);
  header[24] = static_cast<uint8_t>((spec.loop ? 1 : 0) | (spec.baked ? 2 : 0));
  WriteU16LE(&header[26], spec.bakedBones);
  for (size_t i = 0; i < spec.boneFlags.size(); ++i) WriteU16LE(&header[MOTION_HEADER_BYTES + 2 * i], spec.boneFlags[i]);
  if (!spec.baked) return WriteChannelBlock(header, spec.channels);
  header.resize((header.size() + 3) & ~size_t{3}, 0);
  WriteU32LE(&header[0], static_cast<uint32_t>(header.size()));
  const size_t at = header.size();
  header.resize(at + 4 * spec.bakedValues.size(), 0);
  for (size_t i = 0; i < spec.bakedValues.size(); ++i) PutF32LE(header, at + 4 * i, spec.bakedValues[i]);
  return header;
}

struct HideSpec {
  bool loop = false;
  float start = 0.0f;
  float end = 10.0f;
  float loopStart = 0.0f;
  float loopEnd = 10.0f;
  std::vector<uint8_t> partFlags;      // non-zero: the part has a channel
  std::vector<ChannelSpec> channels;   // one per flagged part
  std::optional<uint8_t> partCountField;
};

inline std::vector<uint8_t> WriteHide(const HideSpec& spec) {
  std::vector<uint8_t> header(HIDE_HEADER_BYTES + spec.partFlags.size(), 0);
  WriteU32LE(&header[8], spec.loop ? 1u : 0u);
  PutF32LE(header, 12, spec.start);
  PutF32LE(header, 16, spec.end);
  PutF32LE(header, 20, spec.loopStart);
  PutF32LE(header, 24, spec.loopEnd);
  header[28] = spec.partCountField.value_or(static_cast<uint8_t>(spec.partFlags.size()));
  for (size_t i = 0; i < spec.partFlags.size(); ++i) header[HIDE_HEADER_BYTES + i] = spec.partFlags[i];
  return WriteChannelBlock(header, spec.channels);
}

// A switch channel (type 6) of (frame, on) keys: on is -1.0, off 0.0.
inline ChannelSpec SwitchChannel(std::vector<std::pair<uint16_t, bool>> keys) {
  ChannelSpec spec;
  spec.type = 6;
  for (const auto& [frame, on] : keys) spec.keys.push_back(KeySpec{frame, false, on ? -1.0f : 0.0f});
  return spec;
}

// Channel flags of a motion's bones.
constexpr uint16_t MOTION_TX = 0x40;
constexpr uint16_t MOTION_TY = 0x80;
constexpr uint16_t MOTION_TZ = 0x100;

// A motion over frames 0..end that moves bone 0 along x from 0 to `distance`.
inline std::vector<uint8_t> RootMotion(float end, float distance, bool loop = false, float loopStart = 0.0f) {
  MotionSpec spec;
  spec.end = end;
  spec.loopStart = loopStart;
  spec.loopEnd = end;
  spec.loop = loop;
  spec.boneFlags = {MOTION_TX, 0};
  spec.channels = {FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), distance}})};
  return WriteMotion(spec);
}

// A motion over frames 0..end that names every joint of a skeleton of `joints` (a shorter one
// is refused by the motion player); only the root moves, along x (or the channel given: MOTION_TZ
// walks forward) from 0 to `distance`.
inline std::vector<uint8_t> EnemyMotion(int joints, float end, float distance = 0.0f, bool loop = false,
                                        uint16_t channel = MOTION_TX) {
  MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.loop = loop;
  spec.boneFlags.assign(static_cast<size_t>(std::max(joints, 1)), 0);
  spec.boneFlags[0] = channel;
  spec.channels = {FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), distance}})};
  return WriteMotion(spec);
}

}  // namespace formats
