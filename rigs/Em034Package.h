#pragma once
// The resource package of the gunner boss (enemy id 55) as the game loader holds it, 35 items:
// 0, 19, 29, 31, 33 textures (none); 1 body, 17 hair, 20..24 the five weapons, 32 and 34 the rider
// body and hair (chains of the chosen joint counts); 2..6 motion banks of one still body motion,
// 7..11 of one still weapon-0 motion (`motionFrames` frames); 12 the body's character table and
// 13 weapon 0's (groups 0..4 of 61 entries, each plays motion 0 of the first bank once on both
// layers, switches on volume 0 and stops, or the program given in `programs`); 14 a collision
// list of one defence and push entry and 15 its sphere (radius 60, centred 60 above the root); 16 and 27 shadows; 25, 26, 30 the large shot, wire head and wire models;
// 28 no effects (four zero bytes); 18 unused.
// `missing` leaves one item out; `mutate` changes the items before they are packed.
//
//   rigs::Em034Package package;
//   CEm034::CreateFrom(&record, package.get());
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/world/CCharTblMgr.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/Em010Package.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "rigs/SimpleEnemyPackage.h"

namespace rigs {

struct Em034PackageSpec {
  // Body, hair, weapons 0..4, rider body, rider hair.
  int joints[9] = {23, 9, 3, 1, 1, 4, 1, 23, 9};
  int missing = -1;
  float motionFrames = 20.0f;
  // The body's hand (joint 9) turned so that the large weapon in hand points up, as the wire
  // escape expects.
  bool handUp = false;
  std::function<void(std::vector<std::optional<formats::PackageBytes>>&)> mutate;
  // Body-table programs in place of the plain entry, by (group, number).
  std::map<std::pair<int, int>, formats::CharProgram> programs;
};

inline std::vector<uint8_t> Em034Table(const std::map<std::pair<int, int>, formats::CharProgram>& programs) {
  formats::CharTableSpec table;
  for (int g = 0; g < 5; ++g) {
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < 61; ++n) {
      auto it = programs.find({g, n});
      entries.push_back(it != programs.end() ? it->second
                                             : formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(
                                                   CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    }
    table.groups.push_back(entries);
  }
  table.motionSets = {{formats::BothLayers(0)}};
  return formats::WriteCharTable(table);
}

// A still body motion; with handUp joint 9 is turned -90 degrees about z for its whole length.
inline std::vector<uint8_t> Em034BodyMotion(int joints, float end, bool handUp) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(std::max(joints, 1)), 0);
  spec.boneFlags[0] = formats::MOTION_TX;
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  if (handUp && spec.boneFlags.size() > 9) {
    spec.boneFlags[9] = 0x20;  // rotation z
    spec.channels.push_back(formats::FloatChannel({{0, -1.5707964f}, {static_cast<uint16_t>(end), -1.5707964f}}));
  }
  return formats::WriteMotion(spec);
}

inline std::vector<uint8_t> Em034Items(const Em034PackageSpec& spec = {}) {
  std::vector<std::optional<formats::PackageBytes>> items(35, formats::PackageBytes{0, 0, 0, 0});
  for (int t : {0, 19, 29, 31, 33}) items[static_cast<size_t>(t)] = formats::PackageBytes(16, 0);
  constexpr int kModelItem[9] = {1, 17, 20, 21, 22, 23, 24, 32, 34};
  for (int m = 0; m < 9; ++m) items[static_cast<size_t>(kModelItem[m])] = Em010Model(spec.joints[m], 2).bytes;
  for (int f = 2; f <= 6; ++f) {
    items[static_cast<size_t>(f)] =
        formats::WriteDataPackage({Em034BodyMotion(std::max(spec.joints[0], 1), spec.motionFrames, spec.handUp)});
  }
  for (int f = 7; f <= 11; ++f) {
    items[static_cast<size_t>(f)] = formats::WriteDataPackage({formats::EnemyMotion(std::max(spec.joints[2], 1), spec.motionFrames)});
  }
  items[12] = Em034Table(spec.programs);
  items[13] = Em034Table({});
  items[14] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
  items[15] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 60.0f, 0.0f, 1.0f, 60.0f});
  items[16] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  items[27] = formats::WriteShadow(formats::ShwSpec{}).bytes;
  items[25] = Em010Model(1, 1).bytes;
  items[26] = Em010Model(1, 1).bytes;
  items[30] = Em010Model(4, 4).bytes;
  if (spec.missing >= 0 && spec.missing < 35) items[static_cast<size_t>(spec.missing)] = std::nullopt;
  if (spec.mutate) spec.mutate(items);
  return formats::WriteDataPackage(items);
}

// The package loaded as the game holds it.
struct Em034Package : LoadedEnemyFile {
  explicit Em034Package(const Em034PackageSpec& spec = {}) : LoadedEnemyFile(Em034Items(spec), 0) {}
};

}  // namespace rigs
