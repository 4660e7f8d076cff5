#pragma once
// The chained boss's package as the game loader holds it (load group 16): body (24 joints), three
// part models (6 joints), the anchor frame (4 joints), the chain model (9 links), the armour
// overlays (the body's 13 pieces on its skeleton, each part's 13 on its own), the ornaments,
// motion banks with one motion naming every joint, the key curve (channels 0 and 1), the
// character tables and the collision data. Every table entry plays its bank's motion for 20
// frames and switches on collision number 0 (a defence sphere of radius 150 on the model's root), so that
// hits reach the damage records; entries a test names may raise trigger bytes.
//
//   rigs::Em025Spec spec;                        // the defaults above
//   spec.bodyTriggers[32] = {{5, 0, {0, 1, 0, 0, 0}}};   // body entry 32 raises trigger (0, 1) at frame 5
//   rigs::Room room;
//   rigs::LoadedEnemyGroups groups({{16, rigs::Em025Items(spec)}}, &room);
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/MotionWriter.h"
#include "formats/KeyChannelWriter.h"
#include "formats/ModelWriter.h"

namespace rigs {

struct Em025Trigger {
  int16_t frame = 5;
  int set = 0;
  std::vector<uint8_t> five;
};

struct Em025Spec {
  int bodyJoints = 24;
  int partJoints[3] = {6, 6, 6};
  int anchorJoints = 4;
  float motionFrames = 20.0f;
  int omit = -1;                    // an item left out
  bool shortKeys = false;           // the key-curve item holds one channel only
  std::map<int, std::vector<Em025Trigger>> bodyTriggers;  // body table entries that raise triggers, by frame
};

// The motion, collision number 0 on, and the trigger bytes raised at their frames (ascending).
inline formats::CharProgram Em025Entry(const std::vector<Em025Trigger>& triggers) {
  formats::CharProgram p;
  p.Motion(0, 0);
  p.Volumes(0, -1, {0});  // after the motion, whose start releases the volumes
  for (const Em025Trigger& trigger : triggers) {
    p.End(trigger.frame, 0);
    p.Put({static_cast<uint8_t>(3 + trigger.set)});
    for (uint8_t b : trigger.five) p.Put({b});
  }
  p.End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);  // the table ends with its motion
  return p;
}

inline std::vector<uint8_t> Em025Table(const Em025Spec& spec, bool body) {
  formats::CharTableSpec table;
  std::vector<formats::CharProgram> entries;
  for (int n = 0; n < 60; ++n) {
    const auto found = body ? spec.bodyTriggers.find(n) : spec.bodyTriggers.end();
    entries.push_back(Em025Entry(found != spec.bodyTriggers.end() ? found->second : std::vector<Em025Trigger>{}));
  }
  table.groups = {entries};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  return formats::WriteCharTable(table);
}

using Em025Bytes = std::vector<uint8_t>;

inline Em025Bytes Em025Model(int joints, int parts) { return formats::WriteModel(formats::ChainSkeleton(joints, parts)).bytes; }

// A still motion naming every joint of the skeleton.
inline std::vector<uint8_t> Em025Motion(int joints, float end) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(joints), 0);
  spec.boneFlags[0] = 0x40;  // translation x
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return formats::WriteMotion(spec);
}

inline std::vector<Em025Bytes> Em025ItemList(const Em025Spec& spec = {}) {
  std::vector<Em025Bytes> items(33);
  items[0] = Em025Bytes(16, 0);  // a texture package without textures
  items[1] = Em025Model(spec.bodyJoints, 24);
  for (int k = 0; k < 3; ++k) items[2 + k] = Em025Model(spec.partJoints[k], 3);
  items[5] = Em025Model(spec.anchorJoints, 2);
  items[6] = Em025Model(9, 9);
  items[12] = Em025Model(spec.bodyJoints, 13);
  for (int k = 0; k < 3; ++k) items[13 + k] = Em025Model(spec.partJoints[k], 13);
  for (int k = 0; k < 3; ++k) items[16 + k] = Em025Model(1, 1);
  items[19] = formats::WriteDataPackage({Em025Motion(spec.bodyJoints, spec.motionFrames)});
  for (int k = 0; k < 3; ++k) items[20 + k] = formats::WriteDataPackage({Em025Motion(spec.partJoints[k], spec.motionFrames)});
  // The effect package: an empty list ('#' ends it) and an empty data package.
  items[23] = formats::WriteDataPackage({formats::PackageBytes{'#', '\n'}, formats::WriteDataPackage({})});
  std::vector<formats::ChannelSpec> channels = {formats::FloatChannel({{0, 0.0f}, {10, 1.0f}}), formats::FloatChannel({{0, 1.0f}, {10, 0.0f}})};
  if (spec.shortKeys) channels.resize(1);
  items[24] = formats::WriteChannelBlock({}, channels);
  items[25] = Em025Table(spec, true);
  for (int r = 0; r < 3; ++r) items[26 + r] = Em025Table(spec, false);
  items[29] = Em025Bytes{COLLISION_ENTRY_DEFENCE, 0, 0, 0};  // on the table's model's root
  items[30] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
  items[31] = Em025Bytes{0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0};
  items[32] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 50.0f});
  if (spec.omit >= 0 && spec.omit < static_cast<int>(items.size())) items[spec.omit].clear();
  return items;
}

inline std::vector<uint8_t> Em025Items(const Em025Spec& spec = {}) {
  const std::vector<Em025Bytes> items = Em025ItemList(spec);
  std::vector<std::optional<formats::PackageBytes>> present(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].empty()) present[i] = items[i];
  }
  return formats::WriteDataPackage(present);
}

// The trigger bytes the boss's actions wait for: the turns (entries 2, 3), the chain break (32,
// trigger (0, 1)), the lunge's two steps (46, 47) and the part-2 attack (42).
inline Em025Spec Em025FightSpec() {
  Em025Spec spec;
  const Em025Trigger first{4, 0, {1, 0, 0, 0, 0}};
  const Em025Trigger second{12, 0, {1, 0, 0, 0, 0}};
  spec.bodyTriggers[2] = {first, second};
  spec.bodyTriggers[3] = {first, second};
  spec.bodyTriggers[32] = {{5, 0, {0, 1, 0, 0, 0}}};
  spec.bodyTriggers[46] = {first, second};
  spec.bodyTriggers[47] = {first, second};
  spec.bodyTriggers[42] = {first};
  return spec;
}

}  // namespace rigs
