/*
 * Builds TIM2 pictures and PTX packages as little-endian byte vectors. WriteTim2 zero-fills the
 * headers, sets their fields, then appends the pixels and the colour table; WritePtx puts finished
 * pictures behind a 2048-byte block of count and sizes. An optional field in a spec changes only
 * the number written, while the layout follows the real data.
 */
#include "formats/Tim2Writer.h"

#include <algorithm>
#include <cstring>

#include "low/LittleEndian.h"

namespace formats {

std::vector<uint8_t> WriteTim2(const Tim2Spec& spec) {
  const bool mipmaps = std::memcmp(spec.magic, "TIM2", 4) == 0 && spec.levels >= 2;
  const uint32_t headerOffset = spec.alignment ? 128 : 16;
  const uint32_t defaultSize = mipmaps ? 80 : 48;
  // A headerSize above the default pads the header with zeros; a smaller one reaches only the size
  // field, so 16 without mipmaps still lays out 48 bytes.
  const uint32_t headerBytes = std::max<uint32_t>(defaultSize, spec.headerSize);
  const uint32_t imageSize = static_cast<uint32_t>(spec.image.size());
  const uint32_t clutSize = static_cast<uint32_t>(spec.clut.size());

  std::vector<uint8_t> out(headerOffset + headerBytes, 0);
  std::memcpy(out.data(), spec.magic, 4);
  out[4] = 4;
  out[5] = spec.alignment;
  WriteU16LE(&out[6], 1);

  // Valid only until the inserts below, which may reallocate out.
  uint8_t* h = &out[headerOffset];
  // Has no override: a 16 x 16 8-bit picture with 256 32-bit colours gives 48 + 256 + 1024 = 1328.
  WriteU32LE(h + 0, headerBytes + imageSize + clutSize);
  WriteU32LE(h + 4, spec.clutSizeField.value_or(clutSize));
  WriteU32LE(h + 8, spec.imageSizeField.value_or(imageSize));
  WriteU16LE(h + 12, spec.headerSizeField.value_or(spec.headerSize ? spec.headerSize : static_cast<uint16_t>(defaultSize)));
  WriteU16LE(h + 14, spec.clutColours);
  h[17] = spec.levels;
  h[18] = spec.clutType;
  h[19] = spec.imageType;
  WriteU16LE(h + 20, spec.width);
  WriteU16LE(h + 22, spec.height);
  WriteU64LE(h + 24, spec.clutStorageMode ? 1ull << 55 : 0);
  if (mipmaps) {
    WriteU64LE(h + 48, spec.miptbp1);
    for (int i = 0; i < 4; ++i) {
      WriteU32LE(h + 64 + 4 * i, spec.levelSizes[i]);
    }
  }
  out.insert(out.end(), spec.image.begin(), spec.image.end());
  out.insert(out.end(), spec.clut.begin(), spec.clut.end());
  return out;
}

std::vector<uint8_t> SolidPixels32(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    WriteU32LE(&pixels[i], rgba);
  }
  return pixels;
}

std::vector<uint8_t> WritePtx(const PtxSpec& spec) {
  const int count = static_cast<int>(spec.pictures.size());
  std::vector<uint8_t> out(2048, 0);
  WriteU32LE(&out[0], static_cast<uint32_t>(spec.countField.value_or(count)));
  // The block has room for 511 sizes; later pictures are still appended, without an entry.
  for (int i = 0; i < count && 4 + 4 * i + 4 <= 2048; ++i) {
    int32_t size = static_cast<int32_t>(spec.pictures[i].size());
    if (i < static_cast<int>(spec.sizeFields.size()) && spec.sizeFields[i]) {
      size = *spec.sizeFields[i];
    }
    WriteU32LE(&out[4 + 4 * i], static_cast<uint32_t>(size));
  }
  for (const std::vector<uint8_t>& picture : spec.pictures) {
    out.insert(out.end(), picture.begin(), picture.end());
  }
  return out;
}

}  // namespace formats
