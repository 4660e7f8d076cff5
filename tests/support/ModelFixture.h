#pragma once
// A model instance built the way its owners build it: the file written, bound, set, sized, the
// work memory taken (zeroed, on 16 bytes) and the builder run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "high/CModel.h"
#include "high/MdlFile.h"
#include "support/ModelWriter.h"

namespace test {

class BuiltModel {
 public:
  // Textures: a PTX package (own textures) and the texture flags; table: a package table to build with.
  explicit BuiltModel(const MdlSpec& spec, const std::vector<uint8_t>& textures = {}, int16_t textureFlags = 0,
                      const SPtxTable* table = nullptr)
      : file(WriteModel(spec)), textures(textures) {
    const bool scm = spec.tag == "SCM ";
    void* bytes = file.bytes.data();
    const uint32_t size = static_cast<uint32_t>(file.bytes.size());
    bound = scm ? MdlRelocScm(bytes, size) : (spec.tag == "EFM " ? MdlRelocEfm(bytes, size) : MdlRelocMod(bytes, size));
    EXPECT_TRUE(bound);
    model.SetData(bytes, this->textures.empty() ? nullptr : this->textures.data(),
                  static_cast<uint32_t>(this->textures.size()), textureFlags);
    workSize = model.CalcWorkSize();
    EXPECT_GT(workSize, 0);
    if (workSize <= 0) return;
    work.assign(static_cast<size_t>(workSize) / sizeof(FVECTOR), FVECTOR{});
    if (table != nullptr) {
      built = scm ? model.BuildWorkScmTex(work.data(), table, 0) : model.BuildWorkTex(work.data(), table, 0);
    } else {
      built = scm ? model.BuildWorkScm(work.data(), 0) : model.BuildWork(work.data(), 0);
    }
    EXPECT_TRUE(built);
  }
  ~BuiltModel() { model.Clear(); }
  BuiltModel(const BuiltModel&) = delete;
  BuiltModel& operator=(const BuiltModel&) = delete;

  MdlBytes file;
  std::vector<uint8_t> textures;
  std::vector<FVECTOR> work;
  CModel model;
  int32_t workSize = 0;
  bool bound = false;
  bool built = false;
};

// A chain of n joints, each translated by (0, 1, 0) from its parent, with one part.
inline MdlSpec ChainSpec(int joints, const char* tag = "MOD ") {
  MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(joints, MdlJointSpec{});
  for (int j = 1; j < joints; ++j) spec.joints[j].translation[1] = 1.0f;
  return spec;
}

}  // namespace test
