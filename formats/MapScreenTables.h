#pragma once
// Game-tables text and files for the map screen: one map of `rooms` map rooms with keys
// first .. first + rooms - 1, entered from rooms 100 + key, in a key group chosen for the map
// from mission 0; map room i has explored bit i, is drawn by piece 2 + i (chunks 4 + 2i and
// 5 + 2i of the map file) and takes the key as its name index.
#include <string>

namespace formats {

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

}  // namespace formats
