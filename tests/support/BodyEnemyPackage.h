#pragma once
// The packages of the three-model enemies (class kinds 5 to 7) as the game loader holds them,
// built on the simple-enemy items: body, chained second model with its chain text, the two ghost
// models, the third model, motion banks, character table, collision list and shapes; for the
// spawner its body, carried part (4 joints), spawn shell (5 joints) and the shell's chain text.
// Texture-scroll texts are left out (no scroll is bound). The character table has an entry for
// every motion the classes ask for.
//
//   test::BodyEnemyPackage package(6);
//   CEm006::CreateFrom(&record, package.get());
#include <vector>

#include "tests/support/SimpleEnemyPackage.h"

namespace test {

inline std::vector<ItemBytes> BodyEnemyItems(int classKind, int omit = -1) {
  std::vector<ItemBytes> items = SimpleEnemyItems(0);
  items[5] = ChainModel(6, 2);
  items[6].clear();
  // Every motion type of the classes' tables names an entry: group 0 types 0 to 109 (31 the
  // spawner's), group 1 the spawner's types 0 to 9 and its part's 6 to 9.
  CharTableSpec table;
  const CharProgram still = CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0);
  table.groups = {std::vector<CharProgram>(110, still), std::vector<CharProgram>(10, still)};
  table.motionSets = {{MotionSet{{{0, 0, 1, 0}}, {}}}};
  items[38] = WriteCharTable(table);
  if (classKind == 5) {
    items[19] = ChainModel(23, SIMPLE_ENEMY_BODY_PARTS);
    items[22] = items[2];
    items[23] = ChainModel(5, 2);
    items[33] = ChainModel(4, 2);
    items[37] = items[36];
  }
  if (omit >= 0 && omit < static_cast<int>(items.size())) items[omit].clear();
  return items;
}

class BodyEnemyPackage : public LoadedEnemyFile {
 public:
  explicit BodyEnemyPackage(int classKind, int omit = -1)
      : LoadedEnemyFile(PackageOfItems(BodyEnemyItems(classKind, omit)), 0) {}
};

}  // namespace test
