#pragma once
// Writes BMP files for the still-picture tests: a 14-byte file header, an information header and
// the pixels as given. Every header field can be set, including ones that lie about the data.
#include <cstdint>
#include <optional>
#include <vector>

namespace test {

struct BmpSpec {
  int32_t width = 4;
  int32_t height = 4;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;             // information header size field
  std::vector<uint8_t> pixels;        // as stored after the headers
  std::optional<uint32_t> pixelOffset;  // default: right after the headers (54)
};

std::vector<uint8_t> WriteBmp(const BmpSpec& spec);

// count 24-bit pixels of one colour 0xRRGGBB, stored blue, green, red.
std::vector<uint8_t> SolidBgr(int count, uint32_t rgb);

}  // namespace test
