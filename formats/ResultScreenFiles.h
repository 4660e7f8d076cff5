#pragma once
// Layout files of the result scene's screens, built as their owners load them: per layout a small
// layout model (quads in a row, one a part) and a one-colour texture package in the chunks each
// screen reads.
#include <string>
#include <vector>

#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "formats/TexturePackageWriter.h"

namespace formats {

inline Bytes ScreenTexture() { return SolidTexturePackage(1, 0x80808080); }

// Layout k: textures in chunk 2k, the model in chunk 2k + 1 (the mission and survival results).
inline std::vector<Bytes> TexModelPairs(int layouts, int joints, int parts) {
  std::vector<Bytes> chunks;
  for (int k = 0; k < layouts; ++k) {
    chunks.push_back(ScreenTexture());
    chunks.push_back(LayoutModel(joints, parts));
  }
  return chunks;
}

// The mission result: 14 layouts of 7 parts; the stamp layout (13) has six joints.
inline std::vector<Bytes> ResultScreenChunks() { return TexModelPairs(14, 6, 7); }
// The survival result: 18 layouts of 7 parts.
inline std::vector<Bytes> SurvivalResultChunks() { return TexModelPairs(18, 1, 7); }
// A result picture: textures in chunk 0, the model in chunk 1.
inline std::vector<Bytes> ResultPictureChunks() { return TexModelPairs(1, 1, 1); }

// One layout: the model in chunk 0, textures in chunk 1 (the save prompt, a staff roll picture).
inline std::vector<Bytes> SingleLayoutChunks(int parts = 1) { return {LayoutModel(1, parts), ScreenTexture()}; }

// The extra information popup: layout k's model in chunk 2k, textures in 2k + 1, messages in 4.
inline std::vector<Bytes> ExtraInfoChunks(const std::string& messages) {
  return {LayoutModel(1, 2), ScreenTexture(), LayoutModel(1, 2), ScreenTexture(), Bytes(messages.begin(), messages.end())};
}

// The total ranking: the chunks of its 15 layouts (each 20 parts), textures in 0, 2, 4, 6, 10, 13
// and 15.
inline std::vector<Bytes> RankingChunks() {
  std::vector<Bytes> chunks(22);
  for (int texture : {0, 2, 4, 6, 10, 13, 15}) chunks[texture] = ScreenTexture();
  for (int model : {1, 3, 5, 7, 8, 9, 11, 12, 14, 16, 17, 18, 19, 20, 21}) chunks[model] = LayoutModel(1, 20);
  return chunks;
}

}  // namespace formats
