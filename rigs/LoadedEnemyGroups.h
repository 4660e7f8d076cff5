#pragma once
// Enemy packages held by a real game loader, as a room holds them: the packages are written into
// a temporary installation's game pack at their load groups' file numbers, read through the load
// control, and the loader is handed to the room (its world and its enemy sets). The factory then
// finds each package and its size the way the game does.
//
//   rigs::Room room;
//   rigs::LoadedEnemyGroups groups({{0, PackageOfItems(...)}}, &room);   // group 0's package
//   ASSERT_TRUE(groups.Ready());
//   room.enemySets.mpSource = CEnemySource::Game();                     // the real factory
//
// Groups other than the built-in ones get a line of the game tables' [enemy-groups] section
// (file numbers from 900 up). Lives inside the rig's EnemyWorld (the game heaps) and the room.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/core/CGameLoader.h"
#include "rigs/TempInstall.h"

namespace rigs {

class Room;

class LoadedEnemyGroups {
 public:
  LoadedEnemyGroups(const std::vector<std::pair<int, std::vector<uint8_t>>>& groups, Room* room);
  ~LoadedEnemyGroups();
  LoadedEnemyGroups(const LoadedEnemyGroups&) = delete;
  LoadedEnemyGroups& operator=(const LoadedEnemyGroups&) = delete;

  // Every group's package is loaded.
  bool Ready() const { return ready_; }
  // The loaded package of a group and its size (null when absent).
  void* Package(int group, uint32_t* size = nullptr) { return loader.GetData(GAME_LOAD_ENEMY, group, size); }

  CGameLoader loader;

 private:
  TempInstall install_;
  Room* room_;
  bool ready_ = false;
};

}  // namespace rigs
