#pragma once
// The seizing boss's resource package: items 0 textures (none), 1 body model, 2 its motion bank (a
// playing motion of `motionFrames` frames), 3 the seized player's motions (empty), 4, 5, 6 models
// A, B and C (chains of joints), 7 and 8 cloth text (empty unless given for set A), 9 effect package (empty), 10 the
// character table (39 entries of group 0, each playing the motion once and ending), 11 and 12
// collision list and shapes (none), 13 texture animation text (empty). Models are bound in place
// unless `bind` is false (the file as a loader reads it).
//
//   Em028Package package;                    // 24 / 24 / 15 / 12 joints
//   Em028Package wide({25, 24, 15, 12});     // a body of 25 joints
//   Em028Package cloth({24, 24, 15, 12}, 10.0f, {}, true, "ClothNum 1\nClothNo 0\nBone 5 Y\nEnd\n");
//   Em028Package walking({24, 24, 15, 12}, 10.0f, {}, true, {}, {}, 100.0f);  // the root travels 100 in x
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace rigs {

struct Em028Package {
  explicit Em028Package(std::array<int, 4> joints = {24, 24, 15, 12}, float motionFrames = 10.0f,
                        std::vector<formats::CharProgram> programs = {}, bool bind = true, const std::string& clothA = {},
                        const ItemOverrides& overrides = {}, float rootTravel = 0.0f) {
    auto model = [](int n) {
      formats::MdlSpec spec;
      spec.joints.assign(static_cast<size_t>(n), formats::MdlJointSpec{});
      spec.parts.assign(4, formats::MdlPartSpec{});
      spec.partTable.assign(spec.joints.size(), 0);
      return formats::WriteModel(spec).bytes;
    };
    formats::CharTableSpec table;
    if (programs.empty()) {
      for (int n = 0; n < 39; ++n) {
        programs.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
      }
    }
    table.groups = {programs};
    table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};  // motion 0 on both layers
    std::vector<std::optional<formats::PackageBytes>> list(14, formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);
    list[1] = model(joints[0]);
    // A motion that names every joint of the body (only the root has a channel), so that it plays.
    formats::MotionSpec motion;
    motion.end = motion.loopEnd = motionFrames;
    motion.boneFlags.assign(static_cast<size_t>(std::max(joints[0], 1)), 0);
    motion.boneFlags[0] = 0x40;  // the root's x translation
    motion.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(motionFrames), rootTravel}})};
    list[2] = formats::WriteDataPackage({formats::PackageBytes(formats::WriteMotion(motion))});
    list[4] = model(joints[1]);
    list[5] = model(joints[2]);
    list[6] = model(joints[3]);
    if (!clothA.empty()) list[7] = formats::PackageBytes(clothA.begin(), clothA.end());  // no NUL: the item's size ends it
    list[10] = formats::WriteCharTable(table);
    ApplyItemOverrides(list, overrides);
    bytes = formats::WriteDataPackage(list);
    if (!bind) return;  // as its file holds it, for a loader to bind
    for (uint32_t item : {1u, 4u, 5u, 6u}) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), Size(), item, &size)) MdlRelocMod(m, size);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

// Every action plays its motion once; the lunge's table (35) opens the grab window at its frame 1
// and closes it at frame 28. With `volumes` the lunge and the hold also switch on volume 0.
inline std::vector<formats::CharProgram> Em028LungePrograms(bool volumes = false) {
  std::vector<formats::CharProgram> programs;
  for (int n = 0; n < 39; ++n) {
    formats::CharProgram p;
    p.Motion(0, 0);
    if (volumes && (n == 35 || n == 36)) p.Volumes(0, -1, {0});
    if (n == 35) p.End(1, 0).Triggers(0, {8, 0, 0, 0, 0}).End(28, 0).Triggers(0, {9, 0, 0, 0, 0});
    programs.push_back(p.End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
  }
  return programs;
}

}  // namespace rigs
