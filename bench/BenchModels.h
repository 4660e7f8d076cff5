#pragma once
// Small models and packages the screen benchmarks build their files from.
#include <cstdint>
#include <cstring>
#include <vector>

#include "high/model/CLightMgr.h"
#include "low/LittleEndian.h"
#include "formats/ModelWriter.h"

namespace bench {

using Bytes = std::vector<uint8_t>;

// Light i of a bench scene, its type cycling through the three kinds, white and reaching far, at
// (x, y, 0); its list node points at it.
inline void Light(int i, float x, float y, SLightBlock* block, CLight* node) {
  block->type = static_cast<uint8_t>(1 + i % 3);
  block->position[0] = x;
  block->position[1] = y;
  block->selection = 0.0001f;
  block->attenuation = 0.0001f;
  block->color[0] = block->color[1] = block->color[2] = 200;
  node->mpData = block;
}

// A model of `joints` joints in a chain and `parts` quads.
inline Bytes Model(int joints, int parts) {
  formats::MdlSpec spec;
  spec.joints.assign(static_cast<size_t>(joints), formats::MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[static_cast<size_t>(j)].translation[0] = 10.0f;
  spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
  for (int p = 0; p < parts; ++p) {
    formats::MdlMaterialSpec& mat = spec.parts[static_cast<size_t>(p)].materials[0];
    const float x = static_cast<float>(p * 12 - 100);
    mat.vertices = 4;
    mat.positionList = {{x, 0.0f, 0.0f}, {x + 8.0f, 0.0f, 0.0f}, {x, 8.0f, 0.0f}, {x + 8.0f, 8.0f, 0.0f}};
    mat.normalList.assign(4, {0.0f, 0.0f, 1.0f});
    mat.skinList.assign(4, {0, 0, 0, 0});
    spec.parts[static_cast<size_t>(p)].sphere[3] = 2000.0f;
  }
  return formats::WriteModel(spec).bytes;
}

inline Bytes Package(const std::vector<Bytes>& items) {
  Bytes out(8 + 4 * items.size(), 0);
  std::memcpy(out.data(), "PAC", 4);
  WriteU32LE(&out[4], static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    WriteU32LE(&out[8 + 4 * i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i].begin(), items[i].end());
  }
  return out;
}

}  // namespace bench
