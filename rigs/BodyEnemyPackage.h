#pragma once
// The packages of the three-model enemies (class kinds 5 to 7) and of the boss (kind 8) as the
// game loader holds them; the first built on the simple-enemy items: body, chained second model with its chain text, the two ghost
// models, the third model, motion banks, character table, collision list and shapes; for the
// spawner its body, carried part (4 joints), spawn shell (5 joints) and the shell's chain text.
// Texture-scroll texts are left out (no scroll is bound). The character table has an entry for
// every motion the classes ask for.
//
//   rigs::BodyEnemyPackage package(6);
//   CEm006::CreateFrom(&record, package.get());
#include <string>
#include <vector>

#include "rigs/SimpleEnemyPackage.h"

namespace rigs {

inline std::vector<formats::ItemBytes> BodyEnemyItems(int classKind, int omit = -1) {
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyItems(0);
  items[5] = formats::ChainModel(6, 2);
  items[6].clear();
  // Every motion type of the classes' tables names an entry: group 0 types 0 to 109 (31 the
  // spawner's), group 1 the spawner's types 0 to 9 and its part's 6 to 9.
  formats::CharTableSpec table;
  const formats::CharProgram still = formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<formats::CharProgram>(110, still), std::vector<formats::CharProgram>(10, still)};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  items[38] = formats::WriteCharTable(table);
  if (classKind == 5) {
    items[19] = formats::ChainModel(23, formats::SIMPLE_ENEMY_BODY_PARTS);
    items[22] = items[2];
    items[23] = formats::ChainModel(5, 2);
    items[33] = formats::ChainModel(4, 2);
    items[37] = items[36];
  }
  if (omit >= 0 && omit < static_cast<int>(items.size())) items[omit].clear();
  return items;
}

class BodyEnemyPackage : public LoadedEnemyFile {
 public:
  explicit BodyEnemyPackage(int classKind, int omit = -1)
      : LoadedEnemyFile(formats::PackageOfItems(BodyEnemyItems(classKind, omit)), 0) {}
};

}  // namespace rigs

namespace rigs {

// The boss's package: body (23 joints, 17 parts), chain models 1 to 6 (11, 22, 9, 22, 22 and 19
// joints) with their chain texts, the bone-9 model (4 joints), the two motion banks, a character
// table with groups 0 (100 entries), 1 and 2 (8 entries), collision list and shapes.
inline std::vector<formats::ItemBytes> BossItems(int omit = -1) {
  std::vector<formats::ItemBytes> items(25);
  items[1] = formats::ChainModel(23, 17);
  const std::string cloth = "ClothNum 1\nClothNo 0\nEnd\n";
  static constexpr int kChainBones[6] = {11, 22, 9, 22, 22, 19};
  for (int k = 0; k < 6; ++k) {
    items[2 * (k + 1)] = formats::ItemBytes(cloth.begin(), cloth.end());
    items[2 * (k + 1) + 1] = formats::ChainModel(kChainBones[k], 2);
  }
  items[18] = formats::ChainModel(4, 2);
  items[19] = formats::WritePackage({formats::RootMotion(10.0f, 0.0f)});
  items[20] = formats::WritePackage({formats::RootMotion(10.0f, 0.0f)});
  formats::CharTableSpec table;
  const formats::CharProgram still = formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<formats::CharProgram>(100, still), std::vector<formats::CharProgram>(1, still),
                  std::vector<formats::CharProgram>(8, still)};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  items[21] = formats::WriteCharTable(table);
  items[22] = formats::ItemBytes{COLLISION_ENTRY_DEFENCE, 3, 0, 0};
  items[23] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f});
  if (omit >= 0 && omit < static_cast<int>(items.size())) items[omit].clear();
  return items;
}

class BossPackage : public LoadedEnemyFile {
 public:
  explicit BossPackage(int omit = -1) : LoadedEnemyFile(formats::PackageOfItems(BossItems(omit)), 0) {}
};

}  // namespace rigs

namespace rigs {

// One body sphere on the root (50 up, radius 50) in the collision list and shape items at `list`
// and `list` + 1: it takes hits and stands the body on the scenery's floor.
inline std::vector<formats::ItemBytes> Standing(std::vector<formats::ItemBytes> items, int list) {
  items[list] = formats::ItemBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[list + 1] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 0.0f, 1.0f, 50.0f});
  return items;
}

// Load group 0 as the game holds it: the simple classes' items and the spawner's (its body, the
// carried part, the spawn shell and its chain text, the second motion bank) in one package, with
// the character table of the three-model enemies and one standing sphere.
inline std::vector<formats::ItemBytes> SpawnerGroupItems() {
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyGroupItems();
  const std::vector<formats::ItemBytes> spawner = BodyEnemyItems(5);
  for (const int at : {19, 22, 23, 33, 37, 38}) items[at] = spawner[at];
  return items;
}

}  // namespace rigs
