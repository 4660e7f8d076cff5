#pragma once
// The resource packages of the group enemies: the package of ids 35 to 38 (items 0 .. 23) and
// the package of ids 39 and 40 (items 0 .. 12). Item 0 a texture package of no textures, item 1
// an empty effect package; every kind's model (a chain of `joints` joints, ten parts), motion
// bank (one motion of `motionFrames` frames naming every joint, so that it plays), character
// table (entries 0 .. 13 play motion 0 and end with it), collision list and shapes (one body
// sphere of radius 80 on bone 0 that every entry switches on) and an empty texture animation.
// `missing` leaves one item out, `items` cuts the package short.
#include <optional>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/KeyChannelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"

namespace rigs {

struct GroupEnemySpec {
  bool large = false;  // the package of ids 39 and 40
  int joints = 14;
  float motionFrames = 40.0f;
  int missing = -1;
  int items = -1;  // -1: the whole package
  bool bound = true;  // models bound in place (false: as the file holds them, for a loader)
  ItemOverrides overrides{};
};

// A still motion of `end` frames that names every joint (header-only, for the benchmarks too).
inline std::vector<uint8_t> GroupEnemyMotion(int joints, float end) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(joints > 0 ? joints : 1), 0);
  spec.boneFlags[0] = 0x40;  // the root's x channel
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return formats::WriteMotion(spec);
}

inline std::vector<uint8_t> GroupEnemyFile(const GroupEnemySpec& s) {
  formats::MdlSpec model;
  model.joints.assign(static_cast<size_t>(s.joints), formats::MdlJointSpec{});
  model.parts.assign(10, formats::MdlPartSpec{});
  model.partTable.assign(model.joints.size(), 0);
  const formats::MdlBytes modelBytes = formats::WriteModel(model);
  formats::CharTableSpec table;
  std::vector<formats::CharProgram> entries;
  for (int n = 0; n < 14; ++n) {
    entries.push_back(formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0));
  }
  table.groups = {entries};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  const int total = s.large ? 13 : 24;
  std::vector<std::optional<formats::PackageBytes>> list(static_cast<size_t>(total), formats::PackageBytes{0, 0, 0, 0});
  list[0] = formats::PackageBytes(16, 0);
  // Model, motion, table, collision list, shapes by kind; the texture animation after them.
  const int kinds = s.large ? 2 : 4;
  for (int k = 0; k < kinds; ++k) {
    const int base = 2 + 5 * k;
    list[static_cast<size_t>(base)] = modelBytes.bytes;
    list[static_cast<size_t>(base + 1)] = formats::WriteDataPackage({GroupEnemyMotion(s.joints, s.motionFrames)});
    list[static_cast<size_t>(base + 2)] = formats::WriteCharTable(table);
    list[static_cast<size_t>(base + 3)] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 0, 0, 0};
    list[static_cast<size_t>(base + 4)] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 80.0f});
  }
  ApplyItemOverrides(list, s.overrides);
  if (s.items >= 0 && s.items < total) list.resize(static_cast<size_t>(s.items));
  if (s.missing >= 0 && s.missing < static_cast<int>(list.size())) list[static_cast<size_t>(s.missing)] = std::nullopt;
  std::vector<uint8_t> bytes = formats::WriteDataPackage(list);
  if (s.bound) {
    for (int k = 0; k < kinds; ++k) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(2 + 5 * k), &size)) {
        MdlRelocMod(m, size);
      }
    }
  }
  return bytes;
}

}  // namespace rigs
