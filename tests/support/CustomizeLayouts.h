#pragma once
// Layout files of the customize shop's pages: layouts i = 0.. as model chunk 2i (a small layout
// model of the given joints and parts) and textures chunk 2i + 1, then message chunks at their
// places, and picture files (a model and its textures).
#include <string>
#include <utility>
#include <vector>

#include "formats/LayoutFile.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"

namespace test {

inline std::vector<formats::Bytes> PageLayouts(const std::vector<std::pair<int, int>>& layouts,
                                      const std::vector<std::pair<int, std::vector<int>>>& messages = {}) {
  std::vector<formats::Bytes> chunks;
  for (const auto& [joints, parts] : layouts) {
    chunks.push_back(formats::LayoutModel(joints, parts));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  for (const auto& [chunk, numbers] : messages) {
    if (static_cast<int>(chunks.size()) <= chunk) chunks.resize(chunk + 1);
    std::vector<formats::MessageItem> items;
    for (int number : numbers) items.push_back({number, {"m"}});
    const std::string text = formats::WriteMessageFile(items);
    chunks[chunk].assign(text.begin(), text.end());
  }
  return chunks;
}

// The shop's index: five layouts (eight joints in layouts 2 and 4), help texts in chunk 10.
inline std::vector<formats::Bytes> CustomIndexLayouts(int boneJoints = 8) {
  return PageLayouts({{1, 1}, {1, 7}, {boneJoints, 1}, {1, 2}, {boneJoints, 1}},
                     {{10, {20000, 20001, 20002, 20003, 20004, 20005, 20006, 20007}}});
}

// The items page: seven layouts (42 price digits in layout 3), names and answers in chunk 14.
inline std::vector<formats::Bytes> CustomItemLayouts(int priceJoints = 8) {
  return PageLayouts({{1, 1}, {9, 8}, {8, 7}, {priceJoints, 42}, {2, 5}, {2, 2}, {2, 3}},
                     {{14, {20000, 20001, 20002, 20003, 20004, 20005, 20006, 20028, 20101, 20102, 20103, 20104}}});
}

// An item picture: chunk 0 textures, chunk 1 a model of four parts.
inline formats::Bytes CustomItemPicture() { return formats::PackageOfItems({formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 4)}); }

// The main character's guns page: seven layouts.
inline std::vector<formats::Bytes> CustomGunLayouts() { return PageLayouts({{1, 1}, {1, 4}, {1, 1}, {1, 5}, {1, 5}, {1, 15}, {1, 10}}); }

// A weapon picture of the skills page: picture A (five labels) in chunks 0 and 1, picture B in 2
// and 3.
inline formats::Bytes CustomWeaponPicture() {
  return formats::PackageOfItems({formats::LayoutModel(1, 5), formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)});
}

// The main character's style page: models of layouts 0..17 in chunks 0..17, three texture
// packages in chunks 18..20. The style rows have three parts, the gauges fourteen, the page marks
// thirty-three; the details gauge has two joints.
inline std::vector<formats::Bytes> CustomStyleLayouts() {
  std::vector<formats::Bytes> chunks;
  for (int i = 0; i < 18; ++i) {
    const int parts = i == 3 ? 33 : i >= 5 && i <= 10 ? 3 : i >= 11 && i <= 16 ? 14 : i == 17 ? 3 : 5;
    chunks.push_back(formats::LayoutModel(i == 4 ? 2 : 1, parts));
  }
  for (int t = 0; t < 3; ++t) chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  return chunks;
}

// The other characters' style page: six layouts (model 2i, textures 2i + 1).
inline std::vector<formats::Bytes> CustomStyleVLayouts() { return PageLayouts({{1, 1}, {1, 33}, {2, 2}, {1, 3}, {1, 14}, {1, 3}}); }

// A style picture: chunk 0 textures, chunk 1 the model.
inline formats::Bytes CustomStylePicture() { return CustomItemPicture(); }

}  // namespace test
