#pragma once
// The resource package of the segmented boss: item 0 textures (none, or `pictures` grey ones), 1 the segment's chain text
// (empty), 2 the head (a chain of `headJoints` joints), 3 the segment (a chain of `bodyJoints`
// joints, six parts), 6 the path model (a scene chain of `pathJoints` joints), 7 the light text,
// 8 twenty path motions (path k moves bone 1 along x by `pathLength` over frames 0..`pathEnd`,
// optionally a list of its own lengths, and some with other start and end frames), 9 and 10 the head's and the segment's motions, 12 the
// character table (entries 0..7 play motion 0), 13 the effect package (empty). `missing` leaves
// an item out. The models are bound in place.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/enemy/em023/CEm023.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/CharTableWriter.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/ItemOverrides.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/SoundWriter.h"
#include "formats/TexturePackageWriter.h"

namespace rigs {

struct Em023PackageSpec {
  int headJoints = 4;
  int bodyJoints = 16;
  int pathJoints = 3;
  float pathEnd = 699.0f;
  float pathLength = 7000.0f;
  std::vector<float> lengths;  // per path; empty: every path pathLength
  float pathHeight = 0.0f;     // the height of every path
  struct Frames {
    int path;
    float start, end;
  };
  std::vector<Frames> frames;  // paths whose motion starts and ends elsewhere than 0..pathEnd
  std::string text = "Force 100 Range 200 Rgb 10 20 30";
  bool textNul = true;
  int missing = -1;
  int pictures = 0;  // with pictures, a texture package of that many plain grey pictures
  bool bind = true;  // false: as its file holds it, for the game loader to bind
  ItemOverrides overrides;
};

// A motion of `joints` joints whose bone 1 moves along x from 0 to `length` over frames 0..end, at
// the height given; the motion's header may give other frames (`start`, `last`).
inline std::vector<uint8_t> PathMotion(int joints, float end, float length, float height = 0.0f, float start = 0.0f,
                                       std::optional<float> last = std::nullopt) {
  formats::MotionSpec spec;
  spec.start = start;
  spec.end = last.value_or(end);
  spec.loopEnd = end;
  spec.boneFlags.assign(static_cast<size_t>(std::max(joints, 2)), 0);
  spec.boneFlags[1] = formats::MOTION_TX;
  spec.channels = {formats::FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), length}})};
  if (height != 0.0f) {
    spec.boneFlags[1] |= formats::MOTION_TY;
    spec.channels.push_back(formats::FloatChannel({{0, height}, {static_cast<uint16_t>(end), height}}));
  }
  return formats::WriteMotion(spec);
}

struct Em023Package {
  explicit Em023Package(const Em023PackageSpec& spec = {}) {
    formats::MdlSpec body = formats::ChainSpec(spec.bodyJoints);
    body.parts.assign(6, formats::MdlPartSpec{});
    std::vector<std::vector<uint8_t>> paths;
    for (int k = 0; k < EM023_PATHS; ++k) {
      const float length = k < static_cast<int>(spec.lengths.size()) ? spec.lengths[static_cast<size_t>(k)] : spec.pathLength;
      const auto frames = std::find_if(spec.frames.begin(), spec.frames.end(), [k](const auto& f) { return f.path == k; });
      paths.push_back(frames == spec.frames.end()
                          ? PathMotion(spec.pathJoints, spec.pathEnd, length, spec.pathHeight)
                          : PathMotion(spec.pathJoints, spec.pathEnd, length, spec.pathHeight, frames->start, frames->end));
    }
    formats::CharTableSpec table;
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < 8; ++n) entries.push_back(formats::CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0));
    table.groups = {entries};
    table.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}}, {}}}};
    formats::PackageBytes text(spec.text.begin(), spec.text.end());
    if (spec.textNul) text.push_back(0);

    std::vector<std::optional<formats::PackageBytes>> list(EM023_ITEMS, formats::PackageBytes{0, 0, 0, 0});
    list[EM023_ITEM_TEXTURES] = spec.pictures > 0 ? formats::SolidTexturePackage(spec.pictures, 0x80808080)
                                                  : formats::PackageBytes(16, 0);
    list[EM023_ITEM_CLOTH] = formats::PackageBytes{0};
    list[EM023_ITEM_MODEL] = formats::WriteModel(formats::ChainSpec(spec.headJoints)).bytes;
    list[EM023_ITEM_BODY_MODEL] = formats::WriteModel(body).bytes;
    list[EM023_ITEM_PATH_MODEL] = formats::WriteModel(formats::ChainSpec(spec.pathJoints, "SCM ")).bytes;
    list[EM023_ITEM_TEXT] = text;
    list[EM023_ITEM_PATH_MOTIONS] = formats::WritePackage(paths);
    list[EM023_ITEM_MOTION] = formats::WritePackage({formats::EnemyMotion(spec.headJoints, 10.0f)});
    list[EM023_ITEM_BODY_MOTION] = formats::WritePackage({formats::EnemyMotion(spec.bodyJoints, 10.0f)});
    list[EM023_ITEM_TABLE] = formats::WriteCharTable(table);
    ApplyItemOverrides(list, spec.overrides);
    if (spec.missing >= 0 && spec.missing < EM023_ITEMS) list[static_cast<size_t>(spec.missing)] = std::nullopt;
    bytes = formats::WriteDataPackage(list);
    if (!spec.bind) return;
    uint32_t size = 0;
    if (uint8_t* m = PackageItem(bytes.data(), Size(), EM023_ITEM_MODEL, &size)) MdlRelocMod(m, size);
    if (uint8_t* m = PackageItem(bytes.data(), Size(), EM023_ITEM_BODY_MODEL, &size)) MdlRelocMod(m, size);
    if (uint8_t* m = PackageItem(bytes.data(), Size(), EM023_ITEM_PATH_MODEL, &size)) MdlRelocScm(m, size);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  void* data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

}  // namespace rigs
