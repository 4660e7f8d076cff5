#pragma once
// The twin-blade fighter's load record as the load control leaves it (models bound): body (16
// joints, 6 parts), two blades (3 joints each), the two costumes (4 joints) with their cloth texts,
// body and blade motion banks, a character table with entries 0 to 99 (every entry plays motion 0
// of the body bank on both layers once and then ends; with `bodyVolume` it also holds the body
// sphere; the entries of `longTables` play a long body motion),
// collision list (one body sphere on the root) and shapes; with `pictures`, a texture package of
// that many plain grey pictures. `omit` leaves one item out; the joint counts can be changed to
// reach the bone limits.
//
//   rigs::TwinBladePackage package;
//   CEm026::CreateFrom(&record, package.get(), nullptr, 16, 2, 0);
#include <cstring>
#include <string>
#include <vector>

#include "formats/TexturePackageWriter.h"
#include "game/core/CLoadCtrl.h"
#include "rigs/SimpleEnemyPackage.h"

namespace rigs {

struct TwinBladeSpec {
  int bodyJoints = 16;
  int weaponJoints[2] = {3, 3};
  int costumeJoints = 4;
  int omit = -1;
  float motionFrames = 10.0f;
  // Every table entry also holds the body's sphere (collision entry 0), which the scenery pushes.
  bool bodyVolume = false;
  // Table entries that play a body motion of `longFrames` (those that wait for late frames).
  std::vector<int> longTables{};
  float longFrames = 300.0f;
  // Pictures of the texture package (item 0); none without.
  int pictures = 0;
};

inline std::vector<formats::ItemBytes> TwinBladeItems(const TwinBladeSpec& spec) {
  std::vector<formats::ItemBytes> items(19);
  if (spec.pictures > 0) items[0] = formats::SolidTexturePackage(spec.pictures, 0x80808080);
  items[1] = formats::ChainModel(spec.bodyJoints, 6);
  items[2] = formats::ChainModel(spec.weaponJoints[0], 2);
  items[3] = formats::ChainModel(spec.weaponJoints[1], 2);
  items[4] = formats::ChainModel(spec.costumeJoints, 2);
  items[5] = formats::ChainModel(spec.costumeJoints, 2);
  const std::string cloth = "ClothNum 1\nClothNo 0\nEnd\n";
  items[6] = formats::ItemBytes(cloth.begin(), cloth.end());
  items[7] = items[6];
  items[11] = spec.longTables.empty()
                  ? formats::WriteDataPackage({formats::RootMotion(spec.motionFrames, 0.0f)})
                  : formats::WriteDataPackage({formats::RootMotion(spec.motionFrames, 0.0f), formats::RootMotion(spec.longFrames, 0.0f)});
  items[16] = formats::WriteDataPackage({formats::RootMotion(spec.motionFrames, 0.0f)});
  items[17] = items[16];
  formats::CharTableSpec table;
  auto entry = [&](uint8_t set) {
    formats::CharProgram program = formats::CharProgram().Motion(0, set);
    if (spec.bodyVolume) program.Volumes(0, -1, {0});
    program.End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
    return program;
  };
  table.groups = {std::vector<formats::CharProgram>(100, entry(0))};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};  // motion 0 on layers 0 and 1
  if (!spec.longTables.empty()) {
    table.motionSets[0].push_back(formats::MotionSet{{{0, 0, 1, 1}, {1, 0, 1, 0}}, {}});  // the body's motion 1
    for (const int n : spec.longTables) table.groups[0][static_cast<size_t>(n)] = entry(1);
  }
  items[12] = formats::WriteCharTable(table);
  items[13] = items[12];
  const uint8_t body = spec.bodyVolume ? COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH : COLLISION_ENTRY_DEFENCE;
  items[14] = formats::ItemBytes{body, 0, 0, 0};
  items[15] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 80.0f, 0.0f, 1.0f, 80.0f});
  if (spec.omit >= 0 && spec.omit < static_cast<int>(items.size())) items[spec.omit].clear();
  return items;
}

class TwinBladePackage : public LoadedEnemyFile {
 public:
  explicit TwinBladePackage(const TwinBladeSpec& spec = {}) : LoadedEnemyFile(formats::PackageOfItems(TwinBladeItems(spec)), 0) {}
};

}  // namespace rigs
