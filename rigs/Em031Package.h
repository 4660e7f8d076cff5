#pragma once
// The light-station boss's load record as the load control leaves it, built with the twin-blade
// fixture writers: 0 textures (none), 1 body (24 joints, 17 parts), 2 second model (6 joints,
// 3 parts), 3 carried model (4 joints), 4 cloth text, 5 body motions (one per table entry,
// `motionFrames` long unless `frames` names another length), 6 effects (none), 7 character table
// (entry n plays motion n on both layers once and ends; entry 49 loops over 130 frames and never ends), 8/9 the
// collision list and shapes (one defence-and-push sphere on the root). `omit` leaves an item out;
// `carryTrigger` makes entry 0 raise carry trigger (set 0, byte 1) at its start.
//
//   rigs::Em031Package package;
//   CEm031::CreateFrom(&record, package.get());
#include <map>
#include <string>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "high/collision/CCollision.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em029Package.h"
#include "rigs/SimpleEnemyPackage.h"

namespace rigs {

constexpr int kEm031Entries = 54;
constexpr int kEm031LoopEntry = 49;

struct Em031Spec {
  int bodyJoints = 24;
  int secondJoints = 6;
  int carriedJoints = 4;
  int omit = -1;
  float motionFrames = 10.0f;
  std::map<int, float> frames = {{kEm031LoopEntry, 130.0f}};  // entry n: its motion's length (the stun loop 130)
  int carryTrigger = -1;
  // Every program switches the body volume on, as the game's tables do (a program's start
  // releases the volumes of the one before): the body then stands on the room's floor.
  bool body = false;
};

// A still motion of `joints` joints over 0..end, looping when asked.
inline std::vector<uint8_t> Em031Motion(int joints, float end, bool loop) {
  if (!loop) return Em029Motion(joints, end);
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.loop = true;
  spec.boneFlags.assign(static_cast<size_t>(joints > 0 ? joints : 1), 0);
  spec.boneFlags[0] = 0x40;  // the root's x channel
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return formats::WriteMotion(spec);
}

inline std::vector<formats::ItemBytes> Em031Items(const Em031Spec& spec) {
  std::vector<formats::ItemBytes> items(10);
  items[1] = formats::ChainModel(spec.bodyJoints, 17);
  items[2] = formats::ChainModel(spec.secondJoints, 3);
  items[3] = formats::ChainModel(spec.carriedJoints, 1);
  const std::string cloth = "ClothNum 1\nClothNo 0\nEnd\n";
  items[4] = formats::ItemBytes(cloth.begin(), cloth.end());
  std::vector<std::optional<formats::PackageBytes>> motions;
  formats::CharTableSpec table;
  std::vector<formats::CharProgram> entries;
  std::vector<formats::MotionSet> sets;
  for (int n = 0; n < kEm031Entries; ++n) {
    const auto found = spec.frames.find(n);
    // Every joint of the body named, so that the motion plays on it.
    motions.push_back(Em031Motion(spec.bodyJoints, found != spec.frames.end() ? found->second : spec.motionFrames,
                                  n == kEm031LoopEntry));
    const bool loop = n == kEm031LoopEntry;
    formats::CharProgram p;
    if (n == 0 && spec.carryTrigger >= 0) p.Triggers(0, {0, static_cast<uint8_t>(spec.carryTrigger), 0, 0, 0});
    p.Motion(0, static_cast<uint8_t>(n), loop ? 1 : 0);
    if (spec.body) p.Volumes(0, -1, {0});
    p.End(loop ? 30000 : CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
    entries.push_back(p);
    const uint8_t flag = loop ? 1 : 0;
    const auto motion = static_cast<uint16_t>(n);
    sets.push_back(formats::MotionSet{{{0, flag, 1, motion}, {1, flag, 1, motion}}, {}});
  }
  items[5] = formats::WriteDataPackage(motions);
  table.groups = {entries};
  table.motionSets = {sets};
  items[7] = formats::WriteCharTable(table);
  items[8] = formats::ItemBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[9] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 80.0f, 0.0f, 1.0f, 80.0f});
  if (spec.omit >= 0 && spec.omit < static_cast<int>(items.size())) items[spec.omit].clear();
  return items;
}

class Em031Package : public LoadedEnemyFile {
 public:
  explicit Em031Package(const Em031Spec& spec = {}) : LoadedEnemyFile(formats::PackageOfItems(Em031Items(spec)), 0) {}
};

}  // namespace rigs
