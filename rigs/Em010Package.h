#pragma once
// The resource package of the two-bodied enemy (enemy id 28): item 0 textures (none), 1 and 2 the
// models of body A and body B (chains of the chosen joint counts, five parts), 3 the strand model
// (ten joints, two parts), 7 to 10 and 11 to 14 the motion banks of both bodies (one motion of
// `motionFrames` frames naming every joint of its body), 4 to 6 the young's textures (none),
// scene model and texture scroll (none), 15 the catch data (a motion), 16 the
// character table (groups 0 to 3 as the enemy numbers its motions; every entry plays the motion
// on both layers, or the entry given in `programs`), 17 and 18, 22 the collision list and shapes
// (empty). `missing` leaves one item out.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EnemyRig.h"
#include "formats/ModelWriter.h"
#include "formats/SoundWriter.h"

namespace rigs {

struct Em010PackageSpec {
  int jointsA = 30;
  int jointsB = 25;
  int jointsC = 10;
  int missing = -1;
  int babyJoints = 6;  // the young's scene model (item 5): joint 0 the root, one part per young
  float motionFrames = 20.0f;
  // Runs on the items before they are packed and the models bound (a test that damages them).
  std::function<void(std::vector<std::optional<formats::PackageBytes>>&)> mutate{};
  // Programs in place of the plain entry, by (group, number).
  std::map<std::pair<int, int>, formats::CharProgram> programs{};
  bool bind = true;  // false: as the file holds it, for a loader to bind
};

inline formats::MdlBytes Em010Model(int joints, int parts) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(std::max(joints, 1)), formats::MdlJointSpec{});
  for (size_t j = 1; j < spec.joints.size(); ++j) spec.joints[j].translation[1] = 10.0f;
  spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  spec.partTable.assign(spec.joints.size(), 0);
  return formats::WriteModel(spec);
}

struct Em010Package {
  explicit Em010Package(const Em010PackageSpec& spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> items(23, std::nullopt);
    items[0] = formats::PackageBytes(16, 0);
    items[1] = Em010Model(spec.jointsA, 5).bytes;
    items[2] = Em010Model(spec.jointsB, 5).bytes;
    items[3] = Em010Model(spec.jointsC, 2).bytes;
    for (int b = 0; b < 4; ++b) {
      items[7 + b] = formats::WritePackage({formats::EnemyMotion(std::max(spec.jointsA, 1), spec.motionFrames)});
      items[11 + b] = formats::WritePackage({formats::EnemyMotion(std::max(spec.jointsB, 1), spec.motionFrames)});
    }
    items[4] = formats::PackageBytes(16, 0);
    {
      formats::MdlSpec scm;
      scm.tag = "SCM ";
      scm.joints.assign(static_cast<size_t>(std::max(spec.babyJoints, 1)), formats::MdlJointSpec{});
      scm.parts.assign(static_cast<size_t>(std::max(spec.babyJoints - 1, 1)), formats::MdlPartSpec{});
      scm.partTable.assign(scm.joints.size(), 0);
      items[5] = formats::WriteModel(scm).bytes;
    }
    items[6] = formats::PackageBytes{0, 0, 0, 0};  // no texture scroll
    items[15] = formats::EnemyMotion(1, 10.0f);
    formats::CharTableSpec table;
    constexpr int kEntries[4] = {14, 19, 7, 12};
    for (int g = 0; g < 4; ++g) {
      std::vector<formats::CharProgram> entries;
      for (int n = 0; n < kEntries[g]; ++n) {
        auto it = spec.programs.find({g, n});
        entries.push_back(it != spec.programs.end() ? it->second
                                                    : formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0));
      }
      table.groups.push_back(entries);
    }
    table.motionSets = {{formats::BothLayers(0)}};
    items[16] = formats::WriteCharTable(table);
    items[17] = formats::PackageBytes{};
    items[18] = formats::PackageBytes{};
    items[22] = formats::PackageBytes{};
    if (spec.missing >= 0 && spec.missing < 23) items[static_cast<size_t>(spec.missing)] = std::nullopt;
    if (spec.mutate) spec.mutate(items);
    bytes = formats::WriteDataPackage(items);
    if (!spec.bind) return;
    for (int m = 1; m <= 3; ++m) {
      uint32_t size = 0;
      if (uint8_t* model = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(m), &size)) MdlRelocMod(model, size);
    }
    uint32_t scmSize = 0;
    if (uint8_t* scm = PackageItem(bytes.data(), Size(), 5, &scmSize)) MdlRelocScm(scm, scmSize);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

}  // namespace rigs
