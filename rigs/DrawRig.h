#pragma once
// A drawing object as actors set it up: a two-joint model (joint 1 on motion layer 1) bound with
// its own (no) textures, its bones, and a motion bank of the given motions attached. The game's
// heaps must be up (rigs::StartGameHeaps).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/world/CDraw.h"
#include "high/model/MdlFile.h"
#include "formats/PackageWriter.h"
#include "formats/KeyChannelWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/SoundWriter.h"

namespace rigs {

inline formats::MdlSpec RigSpec() {
  formats::MdlSpec spec;
  spec.joints.assign(2, formats::MdlJointSpec{});
  spec.joints[1].translation[1] = 1.0f;
  spec.partTable = {0, 1};
  return spec;
}

// The base colour (0xBBGGRR) the drawing object's model draws the part with.
inline uint32_t PartColour(IDraw& draw, int part = 0) {
  const CModel* model = draw.GetModel();
  if (model == nullptr || part >= model->GetPartNum()) return 0xFFFFFFFFu;
  const auto* rgb = model->GetPart(part)->color;
  return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

// The two words of custom palette `n` of the drawing object's model: colour A under alpha A and
// colour B under alpha B (0xAABBGGRR). Both ~0 when the model keeps no such palette: it was bound
// without the texture flag, or it has fewer textures.
inline std::pair<uint32_t, uint32_t> PaletteWords(IDraw& draw, int n) {
  const CModel* model = draw.GetModel();
  if (model == nullptr || model->mpCluts == nullptr || n < 0 || n >= model->mTextureNum) return {~0u, ~0u};
  return {model->mpCluts[n].from, model->mpCluts[n].to};
}

class DrawRig {
 public:
  explicit DrawRig(std::vector<std::vector<uint8_t>> motions = {})
      : file(formats::WriteModel(RigSpec())), bank(formats::WritePackage(motions)) {
    EXPECT_TRUE(MdlRelocMod(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
    EXPECT_TRUE(draw.SetModel(file.bytes.data(), nullptr, 0));
    motionBank = SMotionBank{bank.data(), static_cast<uint32_t>(bank.size())};
    for (int i = 0; i < 2; ++i) bonePointers[i] = &bones[i];
    draw.AttachMotion(&motionBank, bonePointers);
  }
  ~DrawRig() { draw.Release(); }
  DrawRig(const DrawRig&) = delete;
  DrawRig& operator=(const DrawRig&) = delete;

  formats::MdlBytes file;
  std::vector<uint8_t> bank;
  SMotionBank motionBank;
  CDraw draw;
  CBone bones[2];
  CBone* bonePointers[2];
};

}  // namespace rigs
