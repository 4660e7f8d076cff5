#pragma once
// The resource package of the swarm boss (enemy id 53) as the game loader holds it: item 0
// textures (none); 1 and 2 the body (model A) and the arm (model B), chains of the chosen joint
// counts; 3 and 4 their motion banks (one motion of `motionFrames` frames naming every joint);
// 5 the caught player's motions; 6 the character table (group 0, entries 0..25: each plays motion
// 0 on both layers once and ends, or the program given in `programs`); 7 a collision list of 16
// entries and 8 one sphere shape; 9 no effect package; 10 an empty texture animation.
// The minion's items: 11 textures (none), 12 its model (`minionJoints` joints), 13 its chain text
// (empty) and 14 its texture animation (empty); the chain's: 15 its model (`chainJoints` joints)
// and 16 its chain text (empty).
// `missing` leaves one item out; `mutate` changes the items before they are packed; `armJointByte`
// writes another joint count into model B's header.
//
//   rigs::Em032Package package;                                  // 40 + 12 joints
//   rigs::LoadedEnemyFile file(package.bytes, 0);
//   CEm032::CreateFrom(&record, file.get());
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/Em010Package.h"
#include "formats/KeyChannelWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/SimpleEnemyPackage.h"

namespace rigs {

struct Em032PackageSpec {
  int bodyJoints = 40;
  int armJoints = 12;
  int armJointByte = -1;  // >= 0: model B's header claims this many joints
  int minionJoints = 8;
  int chainJoints = 5;
  int missing = -1;
  float motionFrames = 20.0f;
  std::function<void(std::vector<std::optional<formats::PackageBytes>>&)> mutate;
  std::map<int, formats::CharProgram> programs;  // table entries (group 0) in place of the plain one
};

// A still motion naming every joint of the skeleton.
inline std::vector<uint8_t> Em032Motion(int joints, float end) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(std::max(joints, 1)), 0);
  spec.boneFlags[0] = 0x40;  // translation x
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return formats::WriteMotion(spec);
}

inline std::vector<uint8_t> Em032Table(const std::map<int, formats::CharProgram>& programs) {
  formats::CharTableSpec table;
  std::vector<formats::CharProgram> entries;
  for (int n = 0; n < 26; ++n) {
    auto it = programs.find(n);
    entries.push_back(it != programs.end() ? it->second
                                           : formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
  }
  table.groups.push_back(entries);
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  return formats::WriteCharTable(table);
}

inline std::vector<uint8_t> Em032Items(const Em032PackageSpec& spec = {}) {
  std::vector<std::optional<formats::PackageBytes>> items(17, formats::PackageBytes{});
  items[0] = formats::PackageBytes(16, 0);
  items[1] = Em010Model(spec.bodyJoints, 4).bytes;
  items[2] = Em010Model(spec.armJoints, 4).bytes;
  if (spec.armJointByte >= 0) (*items[2])[17] = static_cast<uint8_t>(spec.armJointByte);
  items[3] = formats::WriteDataPackage({Em032Motion(spec.bodyJoints, spec.motionFrames)});
  items[4] = formats::WriteDataPackage({Em032Motion(spec.armJoints, spec.motionFrames)});
  items[5] = formats::WriteDataPackage({Em032Motion(30, spec.motionFrames)});
  items[6] = Em032Table(spec.programs);
  formats::PackageBytes list;
  for (int n = 0; n < 16; ++n) list.insert(list.end(), {4, 0, 0, 0});
  items[7] = list;
  items[8] = formats::ShapeRecord(2, {0.0f, 0.0f, 0.0f, 60.0f});
  items[9] = std::nullopt;
  items[10] = formats::PackageBytes{0, 0, 0, 0};
  items[11] = formats::PackageBytes(16, 0);
  items[12] = Em010Model(spec.minionJoints, 2).bytes;
  items[13] = formats::PackageBytes{0, 0, 0, 0};
  items[14] = formats::PackageBytes{0, 0, 0, 0};
  items[15] = Em010Model(spec.chainJoints, 2).bytes;
  items[16] = formats::PackageBytes{0, 0, 0, 0};
  if (spec.missing >= 0 && spec.missing < 17) items[static_cast<size_t>(spec.missing)] = std::nullopt;
  if (spec.mutate) spec.mutate(items);
  return formats::WriteDataPackage(items);
}

// The package loaded as the game holds it.
struct Em032Package : LoadedEnemyFile {
  explicit Em032Package(const Em032PackageSpec& spec = {}) : LoadedEnemyFile(Em032Items(spec), 0) {}
};

}  // namespace rigs
