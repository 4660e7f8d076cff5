#pragma once
// The resource package of the shielded flyer and its kin: items 0 texture package (empty),
// 1 model (a chain of `joints` joints, `parts` parts), 2 cloth parameters (text), 3 to 6 motion
// banks (one motion over every joint of `motionFrames` frames), 7 unused, 8 character table
// (groups 0 to 3, each entry playing that motion once and staying ended unless the test gives its own groups),
// 9 effect package (absent), 10 and 11 unused, 12 texture animation (empty). `missing` leaves one
// item out.
#include <optional>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace rigs {

// A still motion naming every joint of the skeleton (the motion player refuses a shorter one).
inline formats::PackageBytes FlyerMotionBank(int joints, float frames) {
  formats::MotionSpec spec;
  spec.end = frames;
  spec.loopEnd = frames;
  spec.boneFlags.assign(static_cast<size_t>(joints > 0 ? joints : 1), 0);
  spec.boneFlags[0] = 0x40;  // the root moves along x (by nothing)
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(frames), 0.0f}})};
  return formats::WriteDataPackage({formats::WriteMotion(spec)});
}
// Motion 0 on both character-table layers.
inline formats::MotionSet FlyerMotionSet() { return formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}; }

struct FlyerEnemyPackageSpec {
  int joints = 43;
  int parts = 25;
  int missing = -1;
  float motionFrames = 10.0f;
  std::string cloth;
  std::vector<std::vector<formats::CharProgram>> groups;  // empty: four groups of eight plain entries
};

struct FlyerEnemyPackage {
  explicit FlyerEnemyPackage(const FlyerEnemyPackageSpec& spec = {}) {
    formats::MdlSpec model;
    model.joints.assign(static_cast<size_t>(spec.joints), formats::MdlJointSpec{});
    model.parts.assign(static_cast<size_t>(spec.parts), formats::MdlPartSpec{});
    model.partTable.assign(model.joints.size(), 0);
    const formats::MdlBytes written = formats::WriteModel(model);
    formats::CharTableSpec table;
    table.groups = spec.groups;
    if (table.groups.empty()) {
      for (int g = 0; g < 4; ++g) {
        std::vector<formats::CharProgram> entries;
        for (int n = 0; n < 8; ++n) entries.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
        table.groups.push_back(entries);
      }
    }
    table.motionSets = {{FlyerMotionSet()}};
    const formats::PackageBytes bank = FlyerMotionBank(spec.joints, spec.motionFrames);
    std::vector<std::optional<formats::PackageBytes>> list(13, formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);
    list[1] = written.bytes;
    list[2] = formats::PackageBytes(spec.cloth.begin(), spec.cloth.end());
    for (int b = 3; b <= 6; ++b) list[static_cast<size_t>(b)] = bank;
    list[8] = formats::WriteCharTable(table);
    list[9] = std::nullopt;  // no effect package: the effects are the room's
    if (spec.missing >= 0 && spec.missing < 13) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    uint32_t size = 0;
    if (uint8_t* m = PackageItem(bytes.data(), Size(), 1, &size)) MdlRelocMod(m, size);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

// The spinning construct's package: items 0 body model (`bodyJoints` joints, 25 parts), 1 body
// textures, 2 body cloth text, 3 core model (`coreJoints` joints, 4 parts), 4 core textures, 5 core
// cloth text, 6 to 9 motion banks (one motion over `bodyJoints` joints), 10 character table
// (groups 0 to 3 of eight entries that play the motion once and stay ended, unless the test gives its own), 11 and 12 unused, 13 core
// texture animation, 14 effect package (absent). `missing` leaves one item out.
struct ConstructEnemyPackageSpec {
  int bodyJoints = 28;
  int coreJoints = 27;
  int missing = -1;
  float motionFrames = 10.0f;
  std::string cloth;
  std::vector<std::vector<formats::CharProgram>> groups;
};

struct ConstructEnemyPackage {
  explicit ConstructEnemyPackage(const ConstructEnemyPackageSpec& spec = {}) {
    auto model = [](int joints, int parts) {
      formats::MdlSpec m;
      m.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
      m.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
      m.partTable.assign(m.joints.size(), 0);
      return formats::WriteModel(m).bytes;
    };
    formats::CharTableSpec table;
    table.groups = spec.groups;
    if (table.groups.empty()) {
      for (int g = 0; g < 4; ++g) {
        table.groups.push_back(
            std::vector<formats::CharProgram>(8, formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP)));
      }
    }
    table.motionSets = {{FlyerMotionSet()}};
    const formats::PackageBytes bank = FlyerMotionBank(spec.bodyJoints, spec.motionFrames);
    std::vector<std::optional<formats::PackageBytes>> list(15, formats::PackageBytes{0, 0, 0, 0});
    list[0] = model(spec.bodyJoints, 25);
    list[1] = formats::PackageBytes(16, 0);
    list[2] = formats::PackageBytes(spec.cloth.begin(), spec.cloth.end());
    list[3] = model(spec.coreJoints, 4);
    list[4] = formats::PackageBytes(16, 0);
    list[5] = formats::PackageBytes{};
    for (int b = 6; b <= 9; ++b) list[static_cast<size_t>(b)] = bank;
    list[10] = formats::WriteCharTable(table);
    list[14] = std::nullopt;  // no effect package: the effects are the room's
    if (spec.missing >= 0 && spec.missing < 15) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    for (uint32_t item : {0u, 3u}) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), Size(), item, &size)) MdlRelocMod(m, size);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

}  // namespace rigs
