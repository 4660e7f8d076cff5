#pragma once
// Game-tables text and files for the map screen: one map of `rooms` map rooms with keys
// first .. first + rooms - 1, entered from rooms 100 + key, in a key group chosen for the map
// from mission 0; map room i has explored bit i, is drawn by piece 2 + i (chunks 4 + 2i and
// 5 + 2i of the map file) and takes the key as its name index.
#include <string>
#include <vector>

#include "tests/support/LayoutFile.h"
#include "tests/support/ModelFixture.h"

namespace test {

inline std::string MapScreenTables(int map, int first, int rooms, int group) {
  const std::string m = std::to_string(map);
  std::string keys = "[map-keys]\n";
  std::string roomKeys = "[map-room-keys]\n";
  std::string bits = "[map-bits]\n";
  std::string names = "[map-room-names]\n";
  std::string list = "[map-list]\n" + m + " 1";
  for (int i = 0; i < rooms; ++i) {
    const std::string key = std::to_string(first + i);
    keys += key + " " + std::to_string(group) + " " + std::to_string(2 + i) + "\n";
    roomKeys += std::to_string(100 + first + i) + " " + key + "\n";
    bits += m + " " + key + " " + std::to_string(i) + "\n";
    names += key + " " + key + "\n";
    list += " " + key;
  }
  return keys + roomKeys + bits + names + list + "\n[map-choice]\n" + std::to_string(group) + " " + m + " 0 0\n";
}

// A map file: the base model (`baseParts`), the marker model (`markerParts`), then `pieces`
// one-part pieces 2, 3, ...
inline std::vector<uint8_t> MapScreenFile(int baseParts, int markerParts, int pieces) {
  std::vector<std::vector<uint8_t>> chunks = {LayoutModel(1, baseParts), SolidTexturePackage(1, 0x80808080),
                                              LayoutModel(1, markerParts), SolidTexturePackage(1, 0x80808080)};
  for (int p = 0; p < pieces; ++p) {
    chunks.push_back(LayoutModel(1, 1));
    chunks.push_back(SolidTexturePackage(1, 0x80808080));
  }
  return LayoutPackage(chunks);
}

}  // namespace test
