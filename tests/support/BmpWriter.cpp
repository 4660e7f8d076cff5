/*
 * Builds the file in memory: a zeroed 54-byte header block filled in by offset, with the pixels
 * appended unchanged.
 */
#include "tests/support/BmpWriter.h"

#include "low/LittleEndian.h"

namespace test {

std::vector<uint8_t> WriteBmp(const BmpSpec& spec) {
  constexpr uint32_t kHeaders = 54;
  std::vector<uint8_t> b(kHeaders, 0);
  b[0] = 'B';
  b[1] = 'M';
  WriteU32LE(&b[2], static_cast<uint32_t>(kHeaders + spec.pixels.size()));
  // Changes only the field; the pixels still start at byte 54.
  WriteU32LE(&b[10], spec.pixelOffset.value_or(kHeaders));
  WriteU32LE(&b[14], spec.infoSize);
  WriteU32LE(&b[18], static_cast<uint32_t>(spec.width));
  WriteU32LE(&b[22], static_cast<uint32_t>(spec.height));
  WriteU16LE(&b[26], 1);
  WriteU16LE(&b[28], spec.bitsPerPixel);
  WriteU32LE(&b[30], spec.compression);
  WriteU32LE(&b[34], static_cast<uint32_t>(spec.pixels.size()));
  b.insert(b.end(), spec.pixels.begin(), spec.pixels.end());
  return b;
}

// Adds no row padding. BMP rows fill up to multiples of four bytes: width 4 gives 12 and needs
// none, width 3 gives 9 and needs three more.
std::vector<uint8_t> SolidBgr(int count, uint32_t rgb) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < count; ++i) {
    pixels.push_back(static_cast<uint8_t>(rgb));
    pixels.push_back(static_cast<uint8_t>(rgb >> 8));
    pixels.push_back(static_cast<uint8_t>(rgb >> 16));
  }
  return pixels;
}

}  // namespace test
