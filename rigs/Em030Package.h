#pragma once
// The resource package of the pendulum-weight boss (enemy id 51): item 0 textures (none); 1/2,
// 3/4 and 5/6 the body, second and third models (chains of the chosen joint counts) with a motion
// bank each (one motion of `motionFrames` frames naming every joint); 7 cloth text (empty);
// 8, 9 and 10 the character tables of the body, the second and the third model (groups 0 to 3;
// every entry plays the motion on both layers once and ends, or for the body table the program
// given in `programs`); 11 and 12 collision list and shapes (none); 14, 16, 17, 21 and 22 the
// weight's scene models (broken, chain, intact), textures (none) and breaking motion; 13 effect
// package and 18 to 20 shadows absent; 23 and 24 texture animations (empty text). `missing` leaves
// one item out; `mutate` changes the items before they are packed. `fighting` gives what a fight
// in the room needs: a body (defence and push, joint 0) and a head volume (defence, joint 6) that
// every body-table program switches on, as the game's tables do (a program's start releases the
// volumes of the one before), and the walk's entry (0, 7) a looping motion travelling forward
// with trigger byte 1 of set 0 (its steps, on which the walk may stop).
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/world/SAttackStatus.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/Em010Package.h"
#include "rigs/EnemyRig.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/SoundWriter.h"

namespace rigs {

// A blow on the boss or a weight: hit type (0 close, 1 ranged), attack value, first-gauge damage.
inline SAttackStatus Em030Blow(uint8_t hitType, float value, float gauge1) {
  SAttackStatus s{};
  s.hitType = hitType;
  s.damage = value;
  s.gauge1Damage = gauge1;
  return s;
}

struct Em030PackageSpec {
  int bodyJoints = 38;
  int secondJoints = 8;
  int thirdJoints = 19;
  int missing = -1;
  float motionFrames = 20.0f;
  bool bind = true;  // false: as the file holds it, for a loader to bind
  bool fighting = false;
  std::function<void(std::vector<std::optional<formats::PackageBytes>>&)> mutate;
  // Body-table programs in place of the plain entry, by (group, number).
  std::map<std::pair<int, int>, formats::CharProgram> programs;
};

// A scene model; with `jointPerPart` part k rides joint k (as the chain's links do), else every
// part rides joint 0.
inline std::vector<uint8_t> Em030Scm(int joints, int parts, bool jointPerPart = false) {
  formats::MdlSpec spec;
  spec.tag = "SCM ";
  spec.joints.assign(static_cast<size_t>(std::max(joints, 1)), formats::MdlJointSpec{});
  spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  spec.partTable.assign(spec.joints.size(), 0);
  if (jointPerPart) {
    for (size_t j = 0; j < spec.partTable.size(); ++j) spec.partTable[j] = static_cast<uint8_t>(j);
  }
  return formats::WriteModel(spec).bytes;
}

// The body's volumes in a fight: 0 the body, 1 the head.
constexpr int EM030_FIXTURE_HEAD_JOINT = 6;
constexpr float EM030_FIXTURE_WALK = 15.0f;  // forward travel of the walk a frame

inline std::vector<uint8_t> Em030Table(const std::map<std::pair<int, int>, formats::CharProgram>& programs,
                                       bool fighting = false) {
  formats::CharTableSpec table;
  for (int g = 0; g < 4; ++g) {
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < 16; ++n) {
      auto it = programs.find({g, n});
      if (it != programs.end()) {
        entries.push_back(it->second);
      } else if (!fighting) {
        entries.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
      } else if (g == 0 && n == 7) {
        // The looping walk sets its step trigger again on every frame of the second half of its
        // cycle.
        formats::CharProgram walk;
        walk.Motion(0, 1).Volumes(0, -1, {0, 1});
        const size_t step = walk.Here();
        walk.Triggers(0, {0, 1, 0, 0, 0}).End(10, 0).JumpTo(step);
        entries.push_back(walk);
      } else {
        entries.push_back(formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0, 1}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
      }
    }
    table.groups.push_back(entries);
  }
  table.motionSets = {{formats::BothLayers(0), formats::MotionSet{{{0, 1, 1, 1}, {1, 1, 1, 1}}, {}}}};
  return formats::WriteCharTable(table);
}

struct Em030Package {
  explicit Em030Package(const Em030PackageSpec& spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> items(25, formats::PackageBytes{});
    items[0] = formats::PackageBytes(16, 0);
    const int joints[3] = {spec.bodyJoints, spec.secondJoints, spec.thirdJoints};
    for (int m = 0; m < 3; ++m) {
      items[static_cast<size_t>(1 + 2 * m)] = Em010Model(joints[m], 2).bytes;
      std::vector<formats::PackageBytes> motions{formats::EnemyMotion(std::max(joints[m], 1), spec.motionFrames)};
      if (m == 0 && spec.fighting) {
        motions.push_back(formats::EnemyMotion(std::max(joints[m], 1), 20.0f, 20.0f * EM030_FIXTURE_WALK, true, formats::MOTION_TZ));
      }
      items[static_cast<size_t>(2 + 2 * m)] = formats::WritePackage(motions);
    }
    items[7] = formats::PackageBytes{0, 0, 0, 0};
    items[13] = std::nullopt;
    items[8] = Em030Table(spec.programs, spec.fighting);
    if (spec.fighting) {
      items[11] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0,
                               COLLISION_ENTRY_DEFENCE, EM030_FIXTURE_HEAD_JOINT, 1, 0};
      formats::PackageBytes shapes = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 150, 0, 1, 150});
      const std::vector<uint8_t> head = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0, 330, 0, 1, 80});
      shapes.insert(shapes.end(), head.begin(), head.end());
      items[12] = shapes;
    }
    items[9] = Em030Table({});
    items[10] = Em030Table({});
    for (int s = 18; s <= 20; ++s) items[static_cast<size_t>(s)] = std::nullopt;
    // The weight: broken model (9 joints) and its motion, intact model, chain (8 links), textures.
    items[14] = Em030Scm(9, 2);
    items[16] = formats::PackageBytes(16, 0);
    items[17] = Em030Scm(8, 8, true);
    items[21] = Em030Scm(1, 1);
    items[22] = formats::WritePackage({formats::EnemyMotion(9, spec.motionFrames)});
    items[23] = formats::PackageBytes{0, 0, 0, 0};
    items[24] = formats::PackageBytes{0, 0, 0, 0};
    if (spec.missing >= 0 && spec.missing < 25) items[static_cast<size_t>(spec.missing)] = std::nullopt;
    if (spec.mutate) spec.mutate(items);
    bytes = formats::WriteDataPackage(items);
    if (!spec.bind) return;
    for (int m : {1, 3, 5}) {
      uint32_t size = 0;
      if (uint8_t* model = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(m), &size)) MdlRelocMod(model, size);
    }
    for (int m : {14, 17, 21}) {
      uint32_t size = 0;
      if (uint8_t* model = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(m), &size)) MdlRelocScm(model, size);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

}  // namespace rigs
