#pragma once
// Layout files of the mission select and of the memory card page, built as their screens load
// them: layout k's layout model in chunk 2k and its one-colour texture package in chunk 2k + 1.
#include <vector>

#include "formats/LayoutFile.h"
#include "formats/TexturePackageWriter.h"

namespace test {

// The parts of each layout of the two screens.
inline std::vector<int> MisSelectLayoutParts() { return {1, 16, 1, 16, 20, 20, 20, 20, 20, 20, 4}; }
inline std::vector<int> MemoryCardLayoutParts() { return {1, 6, 12, 10, 21, 9, 3, 3, 2}; }

inline std::vector<formats::Bytes> ModelTexturePairs(const std::vector<int>& parts) {
  std::vector<formats::Bytes> chunks;
  for (int count : parts) {
    chunks.push_back(formats::LayoutModel(1, count));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return chunks;
}
inline std::vector<formats::Bytes> MisSelectScreenChunks() { return ModelTexturePairs(MisSelectLayoutParts()); }
inline std::vector<formats::Bytes> MemoryCardChunks() { return ModelTexturePairs(MemoryCardLayoutParts()); }

}  // namespace test
