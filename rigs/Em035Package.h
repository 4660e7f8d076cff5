#pragma once
// The swordsman boss's resource package (enemy id 58): textures (empty) at items 0, 14, 24, 27,
// 31, 44, 50, 54 and 60; the models, each a chain of joints with 13 parts: bodies 1, 51, 61 and the
// Dreadfire bodies 15, 45 (24 joints), coats 3 and 52 (10), Dreadfire parts 16, 17, 18 and 46 (6),
// katana 25 (3), scabbard 28 (4), second sword 32 (3), accessory 55 (10), the ring sword 58 (1);
// shadows 33 (the thrown sword's) and 59 (the ring sword's);
// a motion bank for each (items 7-10, 34-37, 39-42: one motion naming the model's joints); cloth
// texts 4 (two chains), 19, 20, 30, 47, 53 (one); character tables 11, 38, 43 (two groups, every
// entry plays motion 0 once and ends); collision 12, 13 and the UV text 56 empty; no effect
// package (57). `joints` and `cloth` change a model's joint count or a cloth text's chain count;
// `overrides` replaces items; `missing` leaves items out.
//
//   Em035Package package;
//   Em035Package wide({.joints = {{1, 25}}});   // a body of 25 joints
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EnemyRig.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"

namespace rigs {

struct Em035PackageSpec {
  std::map<int, int> joints{};  // model item -> joints
  std::map<int, int> cloth{};   // cloth item -> chain count
  std::set<int> missing{};
  ItemOverrides overrides{};
  bool bind = true;  // false: as its file holds it, for a loader to bind
};

inline std::vector<uint8_t> Em035Model(int joints) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(std::max(joints, 1)), formats::MdlJointSpec{});
  spec.parts.assign(13, formats::MdlPartSpec{});
  spec.partTable.assign(spec.joints.size(), 0);
  return formats::WriteModel(spec).bytes;
}

inline std::vector<uint8_t> Em035Cloth(int chains) {
  std::string text = "ClothNum " + std::to_string(chains) + "\n";
  for (int k = 0; k < chains; ++k) text += "ClothNo " + std::to_string(k) + "\nEnd\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> Em035Table() {
  formats::CharTableSpec table;
  for (int g = 0; g < 2; ++g) {
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < 16; ++n) entries.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    table.groups.push_back(entries);
  }
  table.motionSets = {{formats::BothLayers(0)}};
  return formats::WriteCharTable(table);
}

// Model items with their default joints and motion item (-1 none).
struct SEm035ModelItem {
  int item;
  int joints;
  int motion;
};
inline constexpr SEm035ModelItem kEm035Models[] = {
    {1, 24, 7},   {51, 24, 7},  {61, 24, 7},  {3, 10, 8},   {52, 10, 8},  {15, 24, 9},  {45, 24, 10},
    {25, 3, 34},  {28, 4, 35},  {32, 3, 36},  {55, 10, 37}, {17, 6, 39},  {16, 6, 40},  {18, 6, 41},
    {46, 6, 42},  {58, 1, -1},
};

struct Em035Package {
  explicit Em035Package(const Em035PackageSpec& spec = {}) {
    std::vector<std::optional<formats::PackageBytes>> items(62, formats::PackageBytes{});
    for (int t : {0, 14, 24, 27, 31, 44, 50, 54, 60}) items[static_cast<size_t>(t)] = formats::PackageBytes(16, 0);
    for (const SEm035ModelItem& m : kEm035Models) {
      auto it = spec.joints.find(m.item);
      const int joints = it != spec.joints.end() ? it->second : m.joints;
      items[static_cast<size_t>(m.item)] = Em035Model(joints);
      // The body's bank plays on whichever body is set: it names the body list's joints.
      if (m.motion >= 0 && !items[static_cast<size_t>(m.motion)]->size()) {
        items[static_cast<size_t>(m.motion)] = formats::WriteDataPackage({formats::PackageBytes(formats::EnemyMotion(joints, 10.0f))});
      }
    }
    for (int c : {4, 19, 20, 30, 47, 53}) {
      auto it = spec.cloth.find(c);
      items[static_cast<size_t>(c)] = Em035Cloth(it != spec.cloth.end() ? it->second : (c == 4 ? 2 : 1));
    }
    for (int t : {11, 38, 43}) items[static_cast<size_t>(t)] = Em035Table();
    for (int e : {12, 13, 56}) items[static_cast<size_t>(e)] = formats::PackageBytes{0, 0, 0, 0};
    for (int s : {33, 59}) items[static_cast<size_t>(s)] = formats::WriteShadow(formats::ShwSpec{}).bytes;
    items[57] = std::nullopt;
    for (int m : spec.missing) {
      if (m >= 0 && m < 62) items[static_cast<size_t>(m)] = std::nullopt;
    }
    ApplyItemOverrides(items, spec.overrides);
    bytes = formats::WriteDataPackage(items);
    if (spec.bind) Bind(bytes.data(), Size());
  }
  // Binds the models and shadows of a package of `size` bytes in place, as its loader does; items
  // that do not lie whole inside it stay as they are.
  static void Bind(uint8_t* package, uint32_t size) {
    for (const SEm035ModelItem& m : kEm035Models) {
      uint32_t itemSize = 0;
      if (uint8_t* model = PackageItem(package, size, static_cast<uint32_t>(m.item), &itemSize)) {
        MdlRelocMod(model, itemSize);
      }
    }
    for (int s : {33, 59}) {
      uint32_t itemSize = 0;
      if (uint8_t* shadow = PackageItem(package, size, static_cast<uint32_t>(s), &itemSize)) MdlRelocShw(shadow, itemSize);
    }
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

}  // namespace rigs
