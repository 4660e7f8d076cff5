#pragma once
// A model instance built the way its owners build it: the file written, bound, set, sized, the
// work memory taken (zeroed, on 16 bytes) and the builder run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "game/core/GameMemory.h"
#include "high/model/CModel.h"
#include "high/model/CShadowModel.h"
#include "high/model/MdlFile.h"
#include "high/model/MdlJointBound.h"
#include "formats/ModelWriter.h"
#include "formats/TexturePackageWriter.h"
#include "formats/Tim2Writer.h"

namespace rigs {

struct ModelBuild {
  std::vector<uint8_t> textures;     // a PTX package: the model's own texture data
  int16_t textureFlags = 0;
  const SPtxTable* table = nullptr;  // build with this package table
  bool engineMemory = false;         // work memory from the program-lifetime frame (its packets get addresses)
};

class BuiltModel {
 public:
  explicit BuiltModel(const formats::MdlSpec& spec, ModelBuild build = {}) : file(formats::WriteModel(spec)), textures(std::move(build.textures)) {
    const bool scm = spec.tag == "SCM ";
    void* bytes = file.bytes.data();
    const uint32_t size = static_cast<uint32_t>(file.bytes.size());
    bound = scm ? MdlRelocScm(bytes, size) : (spec.tag == "EFM " ? MdlRelocEfm(bytes, size) : MdlRelocMod(bytes, size));
    EXPECT_TRUE(bound);
    model.SetData(bytes, textures.empty() ? nullptr : textures.data(), static_cast<uint32_t>(textures.size()),
                  build.textureFlags);
    workSize = model.CalcWorkSize();
    EXPECT_GT(workSize, 0);
    if (workSize <= 0) return;
    if (build.engineMemory) {
      workMemory = StaticMemAlloc(static_cast<unsigned>(workSize));
      EXPECT_NE(workMemory, nullptr);
      if (workMemory == nullptr) return;
      std::memset(workMemory, 0, static_cast<size_t>(workSize));
    } else {
      work.assign(static_cast<size_t>(workSize) / sizeof(FVECTOR), FVECTOR{});
      workMemory = work.data();
    }
    if (build.table != nullptr) {
      built = scm ? model.BuildWorkScmTex(workMemory, build.table, 0) : model.BuildWorkTex(workMemory, build.table, 0);
    } else {
      built = scm ? model.BuildWorkScm(workMemory, 0) : model.BuildWork(workMemory, 0);
    }
    EXPECT_TRUE(built);
  }
  // The file's memory goes with the fixture: the bounds kept for its address go too, so that a
  // process building many models (a test program run over and over) never fills the table.
  ~BuiltModel() {
    model.Clear();
    MdlForgetJointBound(file.bytes.data());
  }
  BuiltModel(const BuiltModel&) = delete;
  BuiltModel& operator=(const BuiltModel&) = delete;

  formats::MdlBytes file;
  std::vector<uint8_t> textures;
  std::vector<FVECTOR> work;
  void* workMemory = nullptr;
  CModel model;
  int32_t workSize = 0;
  bool bound = false;
  bool built = false;
};

// A quad standing in the z = 0 plane facing -z, x -10..10 and y 10..30; the top edge follows
// joint 1, the bottom joint 0.
inline formats::MdlSpec StandingQuad(const char* tag = "MOD ") {
  formats::MdlSpec spec = formats::ChainSpec(2, tag);
  formats::MdlMaterialSpec& mat = spec.parts[0].materials[0];
  mat.vertices = 4;
  mat.positionList = {{-10.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {-10.0f, 30.0f, 0.0f}, {10.0f, 30.0f, 0.0f}};
  mat.normalList.assign(4, {0.0f, 0.0f, -1.0f});
  mat.uvList = {{0, 0}, {4095, 0}, {0, 4095}, {4095, 4095}};
  mat.skinList = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 0}, {0, 4, 0, 0}};
  mat.flagList = {0x8000, 0x8000, 0, 0};
  mat.colorList = {{0x80, 0x80, 0x80, 1}, {0x80, 0x80, 0x80, 1}, {0x80, 0x80, 0x80, 0}, {0x80, 0x80, 0x80, 0}};
  return spec;
}

// A bound SHW file and a shadow built over a model, with its work memory.
struct BuiltShadow {
  BuiltShadow(CModel& model, const formats::ShwSpec& spec) : file(formats::WriteShadow(spec)) {
    bound = MdlRelocShw(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    shadow.Bind(&model, file.bytes.data());
    size = shadow.CalcWorkSize();
    work.resize(static_cast<size_t>(size) / 16 + 1);
    built = shadow.Build(work.data());
  }

  formats::MdlBytes file;
  CShadowModel shadow;
  std::vector<FVECTOR> work;
  int32_t size = 0;
  bool bound = false;
  bool built = false;
};

// A model's own texture package of one such picture.
inline ModelBuild OwnTextures(uint32_t rgba, bool direct = false) {
  ModelBuild build;
  build.textures = formats::SolidTexturePackage(1, rgba, direct);
  build.textureFlags = MDL_TEX_OWN;
  return build;
}

}  // namespace rigs
