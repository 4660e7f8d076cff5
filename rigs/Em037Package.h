#pragma once
// The final boss's resource package as the game loader holds it (models bound in place):
//   0 textures (none), 1 body model, 2 its shadow, 3 motion bank (motion n = motion number n),
//   4-6 further banks (empty), 7 second model, 8/9 cloth texts of body and second model,
//   10 effect package (absent), 11 character table, 12/13 collision list and shapes (a defence
//   sphere of 150 on joint 2), 14 prop textures (none), 15 prop model, 16 orb textures (none),
//   17 orb model, 18 orb texture animation (empty text), 19 orb motions (seven still motions),
//   20-23 shot core textures and model, halo textures and model, 24 empty, 25 bomb model,
//   26 bomb and pillar textures (none unless asked), 27 pillar model, 28 pillar motions (one),
//   29 bomb motions (two: riding 10 frames, thrown 20).
// Table: motion number m (0..33) is entry (group, number) of the boss's motion map; it plays bank
// motion m once and ends after `motionFrames` frames unless `frames` names another length; an entry
// named in `triggers` raises that value in trigger byte 0 of set 0 at frame 2.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/Em029Package.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/TexturePackageWriter.h"

namespace rigs {

struct Em037PackageSpec {
  int bodyJoints = 36;
  int secondJoints = 17;
  int ballJoints = 4;
  int bombJoints = 3;
  int pillarJoints = 4;
  float motionFrames = 10.0f;
  std::map<int, float> frames;        // motion number -> its length
  std::map<int, uint8_t> triggers;    // motion number -> the trigger value raised at frame 2
  std::map<int, float> rootX;         // motion number -> how far its root moves along x
  std::string bodyCloth;              // item 8
  std::string secondCloth;            // item 9
  int pillarTextures = 0;             // textures of item 26 (plain grey)
  int missing = -1;                   // an item left out
};

class Em037Package {
 public:
  static constexpr int kItems = 30;
  static constexpr int kMotions = 34;

  explicit Em037Package(const Em037PackageSpec& spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> list(kItems, formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);
    list[14] = formats::PackageBytes(16, 0);
    list[10] = std::nullopt;  // no effect package
    const auto model = [](int joints) {
      formats::MdlSpec m;
      m.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
      m.parts.assign(1, formats::MdlPartSpec{});
      m.partTable.assign(m.joints.size(), 0);
      return formats::WriteModel(m).bytes;
    };
    // The motion map: numbers 0-2 group 0, 3-20 group 1, 21-29 group 2, 30-33 group 3.
    formats::CharTableSpec table;
    table.groups.resize(4);
    std::vector<formats::MotionSet> sets;
    std::vector<std::optional<formats::PackageBytes>> motions;
    for (int m = 0; m < kMotions; ++m) {
      formats::CharProgram p;
      p.Motion(0, static_cast<uint8_t>(m));
      const auto trigger = spec.triggers.find(m);
      if (trigger != spec.triggers.end()) p.End(2, 0).Triggers(0, {trigger->second, 0, 0, 0, 0});
      p.End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
      const int group = m < 3 ? 0 : m < 21 ? 1 : m < 30 ? 2 : 3;
      table.groups[static_cast<size_t>(group)].push_back(p);
      formats::MtSetEntry e;
      e.motion = static_cast<uint16_t>(m);
      sets.push_back(formats::MotionSet{{e}, {}});
      const auto length = spec.frames.find(m);
      const auto root = spec.rootX.find(m);
      motions.push_back(formats::EnemyMotion(spec.bodyJoints, length != spec.frames.end() ? length->second : spec.motionFrames,
                                    root != spec.rootX.end() ? root->second : 0.0f));
    }
    table.motionSets = {sets};
    list[1] = model(spec.bodyJoints);
    list[2] = formats::WriteShadow(formats::ShwSpec{}).bytes;
    list[3] = formats::WriteDataPackage(motions);
    for (int b = 4; b <= 6; ++b) list[static_cast<size_t>(b)] = formats::WriteDataPackage({});
    list[7] = model(spec.secondJoints);
    list[8] = formats::PackageBytes(spec.bodyCloth.begin(), spec.bodyCloth.end());
    list[8]->push_back(0);
    list[9] = formats::PackageBytes(spec.secondCloth.begin(), spec.secondCloth.end());
    list[9]->push_back(0);
    list[11] = formats::WriteCharTable(table);
    list[12] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 2, 0, 0};
    list[13] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
    list[15] = model(4);
    list[16] = formats::PackageBytes(16, 0);
    list[17] = model(spec.ballJoints);
    list[18] = formats::PackageBytes{0};
    std::vector<std::optional<formats::PackageBytes>> ballMotions;
    for (int m = 0; m < 7; ++m) ballMotions.push_back(Em029Motion(spec.ballJoints, 10.0f));
    list[19] = formats::WriteDataPackage(ballMotions);
    list[20] = formats::PackageBytes(16, 0);
    list[21] = model(1);
    list[22] = formats::PackageBytes(16, 0);
    list[23] = model(1);
    list[25] = model(spec.bombJoints);
    list[26] = spec.pillarTextures > 0 ? formats::SolidTexturePackage(spec.pillarTextures, 0x80808080u) : formats::PackageBytes(16, 0);
    list[27] = model(spec.pillarJoints);
    list[28] = formats::WriteDataPackage({Em029Motion(spec.pillarJoints, 10.0f)});
    list[29] = formats::WriteDataPackage({Em029Motion(spec.bombJoints, 10.0f), Em029Motion(spec.bombJoints, 20.0f)});
    if (spec.missing >= 0 && spec.missing < kItems) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    for (int item : {1, 7, 15, 17, 21, 23, 25, 27}) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(item), &size)) MdlRelocMod(m, size);
    }
    uint32_t size = 0;
    if (uint8_t* s = PackageItem(bytes.data(), Size(), 2u, &size)) MdlRelocShw(s, size);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  void* data() { return bytes.data(); }

  std::vector<uint8_t> bytes;
};

}  // namespace rigs
