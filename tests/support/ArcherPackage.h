#pragma once
// The archer's resource package: 0 texture package (none), 1 the body (a chain of 42 joints, 40
// parts), 2 the second model (4 joints), 3 the character table, 4 to 7 four motion banks (one
// motion of every body joint over `motionFrames` frames), 8 the arrow model, 9 effect package
// (empty), 10 and 11 one body volume on joint 2 with its sphere.
//
// The character table: group 0 (the ordinary states) and 1 (the reactions) and 2 (the appearance)
// play the motion once and end; entry (0, 1), the stand, loops. Group 3 is the bow: entry 0 and 2
// loop the motion and raise the bow triggers of set 0 -- at frame 2 nock 1, fire 1 and draw 1, at
// frame 8 release (trigger 1 = 2) -- entry 1 plays once. Every motion set has an entry on each of
// the five layers. `missing` leaves one item out.
#include <optional>
#include <utility>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EnemyRig.h"
#include "rigs/ItemOverrides.h"
#include "rigs/SimpleEnemyPackage.h"
#include "formats/SoundWriter.h"

namespace test {

struct ArcherPackageSpec {
  int joints = 42;
  int jointsB = 4;
  float motionFrames = 20.0f;
  int missing = -1;
  rigs::ItemOverrides overrides{};
  // The collision volume is a body that pushes, and the ordinary (group 0) programs switch it on.
  bool standingBody = false;
  // Keys of motion set (0, 1), which the stand and the looping bow entries play.
  std::vector<formats::CharKey> standKeys{};
};

inline formats::MotionSet ArcherMotionSet(uint8_t loop, std::vector<formats::CharKey> keys = {}) {
  formats::MotionSet set;
  set.keys = std::move(keys);
  for (uint8_t layer = 0; layer < 5; ++layer) set.entries.push_back(formats::MtSetEntry{layer, loop, 1, 0});
  return set;
}

inline std::vector<uint8_t> ArcherTable(bool standingBody = false, std::vector<formats::CharKey> standKeys = {}) {
  formats::CharTableSpec table;
  auto once = [] { return formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP); };
  std::vector<formats::CharProgram> ordinary(20, once());
  ordinary[1] = formats::CharProgram().Motion(0, 1).End(CHARTBL_FRAME_OWN, 0);
  if (standingBody) {
    for (formats::CharProgram& program : ordinary) program = formats::CharProgram().Motion(0, 1).Volumes(1, -1, {0}).End(CHARTBL_FRAME_OWN, 0);
  }
  formats::CharProgram bow;
  bow.Motion(0, 1).End(2, 0).Triggers(0, {1, 1, 1, 0, 0}).End(8, 0).Triggers(0, {1, 2, 0, 0, 0}).End(
      CHARTBL_FRAME_OWN, 0);
  table.groups = {ordinary, std::vector<formats::CharProgram>(32, once()), {once()}, {bow, once(), bow}};
  table.motionSets = {{ArcherMotionSet(0), ArcherMotionSet(1, std::move(standKeys))}};
  return formats::WriteCharTable(table);
}

struct ArcherPackage {
  explicit ArcherPackage(ArcherPackageSpec spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> list(12, formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);
    list[1] = formats::ChainModel(spec.joints, 40);
    list[2] = formats::ChainModel(spec.jointsB, 2);
    list[3] = ArcherTable(spec.standingBody, spec.standKeys);
    for (int b = 4; b < 8; ++b) list[b] = formats::WritePackage({formats::EnemyMotion(spec.joints, spec.motionFrames)});
    list[8] = formats::ChainModel(1, 1);
    list[10] = formats::PackageBytes{static_cast<uint8_t>(COLLISION_ENTRY_DEFENCE | (spec.standingBody ? COLLISION_ENTRY_PUSH : 0)),
                            2, 0, 0};
    list[11] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f});
    rigs::ApplyItemOverrides(list, spec.overrides);
    if (spec.missing >= 0 && spec.missing < 12) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    for (uint32_t item : {1u, 2u, 8u}) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), Size(), item, &size)) MdlRelocMod(m, size);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

}  // namespace test
