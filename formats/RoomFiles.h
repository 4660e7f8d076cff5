#pragma once
// A room's files: its config package (door text, light block, screen-effect sets, camera areas,
// event areas, start positions, item set, stage effects, mini-demo flights, enemy sets), its stage
// package and its third package, written with other files into the game's pack at their file
// numbers.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formats {

struct StartPosition {
  uint8_t kind;
  float x, y, z;
  float yawDegrees;
};

struct RoomFiles {
  int room = 100;
  std::string doorText = "# END";
  std::vector<uint8_t> lights;          // config item 1 (empty: a zero-size item)
  std::vector<uint8_t> screenEffects;   // item 2
  std::vector<uint8_t> cameraAreas;     // item 3 (empty: camera-area data without areas)
  std::vector<uint8_t> eventAreas;      // item 4
  std::vector<uint8_t> startPositions;  // item 5
  std::vector<uint8_t> itemSet;         // item 6
  std::vector<uint8_t> miniDemo;        // item 8, the mini-demo flights (empty: none)
  bool enemySets = false;               // item 9 (the room's enemy sets) is there, empty
  std::vector<uint8_t> enemySetBlock;   // item 9 as written (EnemySetWriter); empty: as enemySets says
  // The stage package: an empty item is absent (offset 0).
  std::vector<uint8_t> stageTextures;   // stage item 1, the texture package
  std::vector<uint8_t> stageModel;      // item 2, the scene model
  std::vector<uint8_t> stageGrid;       // item 3, the scenery grid
  std::string setText;                  // item 4, the set text (a NUL is added)
  std::vector<uint8_t> setModels;       // item 5, the set-model package
  std::vector<uint8_t> secondGrid;      // item 6
  std::vector<uint8_t> stagePlayerData = std::vector<uint8_t>(16, 0);  // stage item 7
  // The third package (effect list and effect data); empty: an empty list and no data.
  std::vector<uint8_t> thirdPackage;
  bool withConfig = true;
  bool withStage = true;
  bool withThird = true;
};

// A start-position block (version 2 unless told).
std::vector<uint8_t> StartPositionBlock(const std::vector<StartPosition>& entries, uint8_t version = 2);
// Mini-demo flights (config item 8) of one flight: the eye from `from` to `to`, looking at the
// origin, over `frames` frames.
std::vector<uint8_t> MiniDemoBlock(const std::array<float, 3>& from, const std::array<float, 3>& to, int frames);
// A "LIG2" light block with the lights of the list enabled.
std::vector<uint8_t> LightBlock(const std::vector<int>& enabled);
// The room's config, stage and third packages.
std::vector<uint8_t> ConfigPackage(const RoomFiles& room);
std::vector<uint8_t> StagePackage(const RoomFiles& room);

// The game pack's bytes: every room's files at their file numbers, the extra files at theirs, and
// empty entries elsewhere; a room without one of its packages has an unreadable entry there.
std::vector<uint8_t> GamePackBytes(const std::vector<RoomFiles>& rooms,
                                   const std::vector<std::pair<int, std::vector<uint8_t>>>& files = {});
}  // namespace formats
