#pragma once
// Writes "ipum" picture streams and multi-stream files.
#include <cstdint>
#include <cstring>
#include <vector>

namespace formats {

inline void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One stream: the 16-byte header and `dataBytes` bytes of picture data.
inline std::vector<uint8_t> IpuStreamBytes(int16_t width, int16_t height, int32_t frames,
                                           uint32_t dataBytes) {
  std::vector<uint8_t> out(16 + dataBytes, 0);
  std::memcpy(out.data(), "ipum", 4);
  PutLe32(out, 4, dataBytes + 8);
  out[8] = static_cast<uint8_t>(width);
  out[9] = static_cast<uint8_t>(static_cast<uint16_t>(width) >> 8);
  out[10] = static_cast<uint8_t>(height);
  out[11] = static_cast<uint8_t>(static_cast<uint16_t>(height) >> 8);
  PutLe32(out, 12, static_cast<uint32_t>(frames));
  for (uint32_t i = 0; i < dataBytes; ++i) out[16 + i] = static_cast<uint8_t>(i * 7);
  return out;
}

// A multi-stream file: the size table padded to 2,048 bytes, then each stream padded to
// a multiple of 16 bytes.
inline std::vector<uint8_t> IpuFileBytes(const std::vector<std::vector<uint8_t>>& streams) {
  std::vector<uint8_t> out(2048, 0);
  PutLe32(out, 0, static_cast<uint32_t>(streams.size()));
  for (size_t i = 0; i < streams.size(); ++i) {
    const size_t padded = (streams[i].size() + 15) / 16 * 16;
    PutLe32(out, 4 + 4 * i, static_cast<uint32_t>(padded / 16));
    out.insert(out.end(), streams[i].begin(), streams[i].end());
    out.resize(out.size() + (padded - streams[i].size()), 0);
  }
  return out;
}

}  // namespace formats
