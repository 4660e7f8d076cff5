#pragma once
// The resource package of the enemies that are their own AI (the splitting flyer, the fading
// grabber): items 0 texture package (empty), 1 model (a chain of `joints` joints, four parts),
// 2 texture animation and 3 cloth parameters (empty text), 4 and 5 collision list and shapes
// (none), 6 character table (group 0 entry n plays motion 0), 7 effect package (empty), 8 motion
// bank (one still motion of `motionFrames` frames), 9 when asked the seized player's motions.
// `missing` leaves one item out. A `playing` motion names every joint, so that it plays (and its
// frame advances) instead of standing at frame 0.
#include <cstring>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "high/collision/CCollision.h"
#include "low/LittleEndian.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/EnemyRig.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"
#include "formats/SoundWriter.h"

namespace rigs {

struct RoutineEnemyPackage {
  explicit RoutineEnemyPackage(int joints = 21, int missing = -1, int items = 9, float motionFrames = 10.0f,
                               int tableEntries = 32, bool playing = false, const ItemOverrides& overrides = {}) {
    formats::MdlSpec spec;
    spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
    spec.parts.assign(4, formats::MdlPartSpec{});
    spec.partTable.assign(spec.joints.size(), 0);
    const formats::MdlBytes model = formats::WriteModel(spec);
    formats::CharTableSpec table;
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < tableEntries; ++n) entries.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0));
    table.groups = {entries};
    table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
    std::vector<std::optional<formats::PackageBytes>> list(static_cast<size_t>(items), formats::PackageBytes{0, 0, 0, 0});
    list[0] = formats::PackageBytes(16, 0);  // a texture package of no textures
    list[1] = model.bytes;
    list[6] = formats::WriteCharTable(table);
    list[8] = formats::WritePackage({playing ? formats::EnemyMotion(joints, motionFrames) : formats::RootMotion(motionFrames, 0.0f)});
    ApplyItemOverrides(list, overrides);
    if (missing >= 0 && missing < items) list[static_cast<size_t>(missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    uint32_t size = 0;
    if (uint8_t* m = PackageItem(bytes.data(), Size(), 1, &size)) MdlRelocMod(m, size);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

// The package as its file holds it (the model not yet bound, for a loader to read): as above, with
// a playing motion of `motionFrames` frames, and one body sphere of `radius` on bone 0 (collision
// list item 4, shapes item 5) that every table entry switches on.
inline std::vector<uint8_t> RoutineEnemyFile(int joints, int items, float motionFrames, float radius) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  spec.parts.assign(4, formats::MdlPartSpec{});
  spec.partTable.assign(spec.joints.size(), 0);
  formats::CharTableSpec table;
  std::vector<formats::CharProgram> entries;
  for (int n = 0; n < 32; ++n) {
    entries.push_back(formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0));
  }
  table.groups = {entries};
  table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
  std::vector<std::optional<formats::PackageBytes>> list(static_cast<size_t>(items), formats::PackageBytes{0, 0, 0, 0});
  list[0] = formats::PackageBytes(16, 0);
  list[1] = formats::WriteModel(spec).bytes;
  list[4] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE, 0, 0, 0};
  list[5] = formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, radius});
  list[6] = formats::WriteCharTable(table);
  list[8] = formats::WritePackage({formats::EnemyMotion(joints, motionFrames)});
  return formats::WriteDataPackage(list);
}

// A create record of `id` whose other bytes are random, and a package of `joints` joints and
// `items` items whose item count and item offsets (all but the model's, which is bound in place)
// may have random values; seeded.
struct FuzzedCreate {
  SEnemyCreateData record{};
  std::vector<uint8_t> bytes;
};

inline FuzzedCreate FuzzCreate(int joints, int itemCount, int id, uint32_t seed) {
  std::mt19937 random(seed);
  FuzzedCreate out;
  auto* raw = reinterpret_cast<uint8_t*>(&out.record);
  for (size_t i = 0; i < sizeof(out.record); ++i) raw[i] = static_cast<uint8_t>(random());
  out.record.EnemyID = static_cast<int8_t>(id);
  RoutineEnemyPackage package(joints, -1, itemCount);
  out.bytes = std::move(package.bytes);
  const uint32_t items = ReadU32LE(&out.bytes[4]);
  const int changes = static_cast<int>(random() % 3);  // a third keep the package whole
  for (int k = 0; k < changes; ++k) {
    // The count, or an item's offset: small, near the end, past the end, or anything.
    const uint32_t slot = random() % items;
    const size_t at = slot == 1 ? 4 : 8 + 4 * slot;
    const auto size = static_cast<uint32_t>(out.bytes.size());
    const uint32_t values[4] = {static_cast<uint32_t>(random() % 64), static_cast<uint32_t>(size - random() % 32),
                                static_cast<uint32_t>(size + random() % 4096), static_cast<uint32_t>(random())};
    WriteU32LE(&out.bytes[at], values[random() % 4]);
  }
  return out;
}

}  // namespace rigs
