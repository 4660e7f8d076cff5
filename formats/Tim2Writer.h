#pragma once
// Writes TIM2 pictures and PTX packages of them. Every header field can be set, including sizes
// that do not match the data that follows.
#include <cstdint>
#include <optional>
#include <vector>

namespace formats {

struct Tim2Spec {
  char magic[4] = {'T', 'I', 'M', '2'};
  uint8_t alignment = 0;        // 0: picture header at 16, else at 128
  uint8_t imageType = 3;        // 1 16-bit, 2 24-bit, 3 32-bit, 4 4-bit, 5 8-bit
  uint8_t clutType = 0;
  uint16_t width = 8;
  uint16_t height = 8;
  uint8_t levels = 1;
  uint16_t headerSize = 0;      // 0: the default (48, or 80 with a mipmap header)
  uint16_t clutColours = 0;
  bool clutStorageMode = false; // TEX0 bit 55
  uint64_t miptbp1 = 0;
  uint32_t levelSizes[4] = {};
  std::vector<uint8_t> image;   // the pixels of every level, one after another
  std::vector<uint8_t> clut;
  // Header fields that lie about the data.
  std::optional<uint32_t> imageSizeField;
  std::optional<uint32_t> clutSizeField;
  std::optional<uint16_t> headerSizeField;
};

std::vector<uint8_t> WriteTim2(const Tim2Spec& spec);

// width x height pixels of one 32-bit colour (bytes R, G, B, A).
std::vector<uint8_t> SolidPixels32(int width, int height, uint32_t rgba);

// A package: picture count, a size per picture, pictures from byte 2048.
struct PtxSpec {
  std::vector<std::vector<uint8_t>> pictures;
  std::optional<int32_t> countField;           // replaces the picture count
  std::vector<std::optional<int32_t>> sizeFields;  // replaces picture i's size
};

std::vector<uint8_t> WritePtx(const PtxSpec& spec);

}  // namespace formats
