#pragma once
// The items of a simple enemy class's package and of the load group the five simple classes share:
// body, cloth attachments with their cloth texts, equipment models, the death model, one motion
// bank, a character table, a collision list and its shapes. Plain bytes: the tests load them
// (SimpleEnemyPackage.h) and the sample installation writes them into its pack.
#include <optional>
#include <string>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace formats {

using ItemBytes = std::vector<uint8_t>;

// A chain of `joints` joints (10 apart along y), one part per joint up to `parts`.
inline ItemBytes ChainModel(int joints, int parts) { return WriteModel(ChainSkeleton(joints, parts)).bytes; }

constexpr int SIMPLE_ENEMY_BODY_PARTS = 24;

inline std::vector<ItemBytes> SimpleEnemyItems(int classKind, int omit = -1) {
  std::vector<ItemBytes> items(42);
  static constexpr int kBody[5] = {1, 5, 8, 13, 18};
  const ItemBytes body = ChainModel(23, SIMPLE_ENEMY_BODY_PARTS);
  items[kBody[classKind]] = body;
  items[4] = body;
  const std::string cloth = "ClothNum 1\nClothNo 0\nEnd\n";
  const ItemBytes clothText(cloth.begin(), cloth.end());  // no NUL: the item's size bounds it
  for (const int at : {3, 7, 10, 12, 15, 17}) items[at] = ChainModel(6, 2);
  for (const int at : {2, 6, 9, 11, 14, 16}) items[at] = clothText;
  for (int at = 26; at <= 31; ++at) items[at] = ChainModel(1, 2);
  items[34] = ChainModel(4, 2);
  items[35] = WriteDataPackage({RootMotion(10.0f, 0.0f)});
  items[36] = WriteDataPackage({RootMotion(100.0f, 0.0f)});
  CharTableSpec table;
  table.groups = {{CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0)}};
  table.motionSets = {{MotionSet{{{0, 0, 1, 0}}, {}}}};
  items[38] = WriteCharTable(table);
  items[39] = ItemBytes{COLLISION_ENTRY_DEFENCE, 3, 0, 0};
  items[40] = ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f});
  if (omit >= 0 && omit < static_cast<int>(items.size())) items[omit].clear();
  return items;
}

// The items of the whole load group the five simple classes share (every class's body model).
// Its one body sphere, on the root (50 up, radius 50), takes hits and stands the body on the
// scenery's floor: one volume an enemy, so that a room of 30 stays within the collision pool.
inline std::vector<ItemBytes> SimpleEnemyGroupItems() {
  std::vector<ItemBytes> items = SimpleEnemyItems(0);
  for (const int body : {5, 8, 13, 18}) items[body] = items[1];
  items[39] = ItemBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[40] = ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 50.0f, 0.0f, 1.0f, 50.0f});
  return items;
}

}  // namespace formats
