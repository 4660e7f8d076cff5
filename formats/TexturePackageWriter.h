#pragma once
// Texture packages of solid-coloured pictures and jointed chains, for models and screen layouts.
#include <cstdint>
#include <vector>

#include "formats/ModelWriter.h"
#include "formats/Tim2Writer.h"

namespace formats {

// A chain of n joints, each translated by (0, 1, 0) from its parent, with one part.
inline MdlSpec ChainSpec(int joints, const char* tag = "MOD ") {
  MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(joints, MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[j].translation[1] = 1.0f;
  return spec;
}

// A texture package of `count` 16 x 16 pictures: 8-bit indexed with a 256-colour table of one
// colour (0xAABBGGRR), all pixels index 7; with direct true, 32-bit pictures of the colour without
// a table.
inline std::vector<uint8_t> SolidTexturePackage(int count, uint32_t rgba, bool direct = false) {
  Tim2Spec picture;
  picture.width = 16;
  picture.height = 16;
  if (direct) {
    picture.image = SolidPixels32(16, 16, rgba);
  } else {
    picture.imageType = 5;
    picture.clutType = 3;
    picture.clutColours = 256;
    picture.image.assign(16 * 16, 7);
    picture.clut = SolidPixels32(16, 16, rgba);
  }
  PtxSpec package;
  package.pictures.assign(static_cast<size_t>(count), WriteTim2(picture));
  return WritePtx(package);
}

}  // namespace formats
