#pragma once
// The resource package of the cart-riding boss and its cart, as the game loader holds it (models
// and shadows bound in place):
//   0 textures (none), 1 texture animation (empty text), 2 effect package (empty),
//   3/4 spike model and shadow, 5/6 ball model and shadow, 7/8 bomb model and shadow,
//   9 body model, 10 its shadow, 11 its motions, 12 its character table,
//   13 cart model, 14 its shadow, 15 its motions, 16 its table,
//   17-20, 21-24, 25-28 the extra models (model, cloth text, motions, table),
//   29-32 the fifth model, 33/34 the body's collision list and shapes (a defence sphere on joint
//   6), 35/36 the cart's (a defence sphere on joint 1).
// Body and cart tables: entry n plays bank motion n once and ends (every motion `motionFrames` long unless
// `frames` names another length for it); the body's entries 16 and 17 raise trigger 1 (set 0,
// byte 0) at frame 2, and cart entry n raises `cartTrigger[n]` there when one is given.
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/collision/CCollision.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace rigs {

struct Em029PackageSpec {
  int bodyJoints = 33;
  int cartJoints = 33;
  int extraJoints[3] = {9, 9, 9};
  int fifthJoints = 5;
  float motionFrames = 10.0f;
  std::map<int, float> frames;       // body motion n: its length
  std::map<int, uint8_t> cartTrigger;  // cart entry n: the trigger it raises at frame 2
  int missing = -1;                    // an item left out
  ItemOverrides overrides;
};

// A still motion of `joints` joints over frames 0..end (every joint named, so that it plays).
inline std::vector<uint8_t> Em029Motion(int joints, float end) {
  formats::MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(joints > 0 ? joints : 1), 0);
  spec.boneFlags[0] = 0x40;  // the root's x channel
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), 0.0f}})};
  return formats::WriteMotion(spec);
}

class Em029Package {
 public:
  static constexpr int kItems = 37;
  static constexpr int kEntries = 21;

  explicit Em029Package(const Em029PackageSpec& spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> list(kItems, formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);
    const auto model = [](int joints) {
      formats::MdlSpec m;
      m.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
      m.parts.assign(1, formats::MdlPartSpec{});
      m.partTable.assign(m.joints.size(), 0);
      return formats::WriteModel(m).bytes;
    };
    const auto shadow = [] { return formats::WriteShadow(formats::ShwSpec{}).bytes; };
    const auto table = [](const std::map<int, uint8_t>& triggers) {
      formats::CharTableSpec t;
      std::vector<formats::CharProgram> entries;
      std::vector<formats::MotionSet> sets;
      for (int n = 0; n < kEntries; ++n) {
        formats::CharProgram p;
        p.Motion(0, static_cast<uint8_t>(n));
        const auto found = triggers.find(n);
        if (found != triggers.end()) p.End(2, 0).Triggers(0, {found->second, 0, 0, 0, 0});
        p.End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
        entries.push_back(p);
        formats::MtSetEntry e;
        e.motion = static_cast<uint16_t>(n);
        sets.push_back(formats::MotionSet{{e}, {}});
      }
      t.groups = {entries};
      t.motionSets = {sets};
      return formats::WriteCharTable(t);
    };
    const auto bank = [&](int joints, bool body) {
      std::vector<std::optional<formats::PackageBytes>> motions;
      for (int n = 0; n < kEntries; ++n) {
        float length = spec.motionFrames;
        if (body) {
          const auto found = spec.frames.find(n);
          if (found != spec.frames.end()) length = found->second;
        }
        motions.push_back(Em029Motion(joints, length));
      }
      return formats::WriteDataPackage(motions);
    };
    for (int item : {3, 5, 7}) {
      list[static_cast<size_t>(item)] = model(4);
      list[static_cast<size_t>(item + 1)] = shadow();
    }
    list[9] = model(spec.bodyJoints);
    list[10] = shadow();
    list[11] = bank(spec.bodyJoints, true);
    list[12] = table({{16, 1}, {17, 1}});
    list[13] = model(spec.cartJoints);
    list[14] = shadow();
    list[15] = bank(spec.cartJoints, false);
    list[16] = table(spec.cartTrigger);
    for (int i = 0; i < 4; ++i) {
      const int joints = i < 3 ? spec.extraJoints[i] : spec.fifthJoints;
      const int base = 17 + 4 * i;
      // Extra models: model, cloth, motions, table; the fifth: model 29, cloth 30, motions 31, table 32.
      list[static_cast<size_t>(base)] = model(joints);
      list[static_cast<size_t>(base + 1)] = formats::PackageBytes{0};
      list[static_cast<size_t>(base + 2)] = bank(joints, false);
      list[static_cast<size_t>(base + 3)] = table({});
    }
    list[33] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 6, 0, 0};
    list[34] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
    list[35] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 1, 0, 0};
    list[36] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 200.0f});
    ApplyItemOverrides(list, spec.overrides);
    if (spec.missing >= 0 && spec.missing < kItems) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    for (int item : {3, 5, 7, 9, 13, 17, 21, 25, 29}) {
      uint32_t size = 0;
      if (uint8_t* m = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(item), &size)) MdlRelocMod(m, size);
    }
    for (int item : {4, 6, 8, 10, 14}) {
      uint32_t size = 0;
      if (uint8_t* s = PackageItem(bytes.data(), Size(), static_cast<uint32_t>(item), &size)) MdlRelocShw(s, size);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  void* data() { return bytes.data(); }

  std::vector<uint8_t> bytes;
};

}  // namespace rigs
