#pragma once
// Packed keyframe channels: channel entries, channel tables and channel blocks (a block
// whose word 0 is the offset of its table), little-endian. Every count and size field can be
// overridden to describe damaged data.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "low/LittleEndian.h"

namespace formats {

struct KeySpec {
  uint16_t frame = 0;
  bool hermite = false;  // bit 15: a hermite segment to the next key
  float value = 0.0f;    // types 0, 1, 6
  float in = 0.0f;       // type 1
  float out = 0.0f;
  uint16_t q = 0;        // types 2, 3, 7
  uint16_t qIn = 0;      // type 3
  uint16_t qOut = 0;
};

struct ChannelSpec {
  int16_t type = 0;
  int16_t start = 0;
  std::vector<KeySpec> keys;
  // Base and scale of the value, the in-tangent and the out-tangent (types 2, 3, 7).
  float base[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
  std::optional<uint16_t> entrySizeField;
  std::optional<int16_t> keyCountField;
};

// A type 0 channel of (frame, value) keys.
inline ChannelSpec FloatChannel(std::vector<std::pair<uint16_t, float>> keys, int16_t start = 0) {
  ChannelSpec spec;
  spec.start = start;
  for (const auto& [frame, value] : keys) spec.keys.push_back(KeySpec{frame, false, value});
  return spec;
}

inline uint32_t ChannelHeaderBytes(int type) { return type == 2 || type == 7 ? 16 : (type == 3 ? 32 : 8); }

inline uint32_t ChannelKeyBytes(int type) {
  switch (type) {
    case 1: return 16;
    case 2:
    case 7: return 4;
    default: return 8;
  }
}

inline void PutF32LE(std::vector<uint8_t>& bytes, size_t offset, float value) {
  WriteU32LE(&bytes[offset], std::bit_cast<uint32_t>(value));
}

inline std::vector<uint8_t> WriteChannelEntry(const ChannelSpec& spec) {
  const uint32_t header = ChannelHeaderBytes(spec.type);
  const uint32_t keyBytes = ChannelKeyBytes(spec.type);
  std::vector<uint8_t> out(header + keyBytes * spec.keys.size(), 0);
  WriteU16LE(&out[0], spec.entrySizeField.value_or(static_cast<uint16_t>(out.size())));
  WriteU16LE(&out[2], static_cast<uint16_t>(spec.keyCountField.value_or(static_cast<int16_t>(spec.keys.size()))));
  WriteU16LE(&out[4], static_cast<uint16_t>(spec.type));
  WriteU16LE(&out[6], static_cast<uint16_t>(spec.start));
  if (header == 16) {
    PutF32LE(out, 8, spec.base[0]);
    PutF32LE(out, 12, spec.scale[0]);
  } else if (header == 32) {
    for (int i = 0; i < 3; ++i) {
      PutF32LE(out, 8 + 8 * i, spec.base[i]);
      PutF32LE(out, 12 + 8 * i, spec.scale[i]);
    }
  }
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    const KeySpec& key = spec.keys[k];
    const size_t at = header + keyBytes * k;
    WriteU16LE(&out[at], static_cast<uint16_t>((key.frame & 0x7FFF) | (key.hermite ? 0x8000 : 0)));
    if (spec.type == 2 || spec.type == 7) {
      WriteU16LE(&out[at + 2], key.q);
    } else if (spec.type == 3) {
      WriteU16LE(&out[at + 2], key.q);
      WriteU16LE(&out[at + 4], key.qIn);
      WriteU16LE(&out[at + 6], key.qOut);
    } else {
      PutF32LE(out, at + 4, key.value);
      if (spec.type == 1) {
        PutF32LE(out, at + 8, key.in);
        PutF32LE(out, at + 12, key.out);
      }
    }
  }
  return out;
}

inline std::vector<uint8_t> WriteChannelTable(const std::vector<ChannelSpec>& channels,
                                              std::optional<int32_t> countField = {}) {
  std::vector<uint8_t> out(4, 0);
  WriteU32LE(&out[0], static_cast<uint32_t>(countField.value_or(static_cast<int32_t>(channels.size()))));
  for (const ChannelSpec& channel : channels) {
    const std::vector<uint8_t> entry = WriteChannelEntry(channel);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

// `header` (padded to a multiple of 4; word 0 becomes the table's offset), then the table.
inline std::vector<uint8_t> WriteChannelBlock(std::vector<uint8_t> header, const std::vector<ChannelSpec>& channels,
                                              std::optional<int32_t> countField = {}) {
  if (header.size() < 4) header.resize(4, 0);
  header.resize((header.size() + 3) & ~size_t{3}, 0);
  WriteU32LE(&header[0], static_cast<uint32_t>(header.size()));
  const std::vector<uint8_t> table = WriteChannelTable(channels, countField);
  header.insert(header.end(), table.begin(), table.end());
  return header;
}

}  // namespace formats
