#pragma once
// What the stage-set benchmarks build their rooms from: models by joint count and kind, a looping
// motion of 60 frames and a one-picture texture package.
#include <string>
#include <vector>

#include "formats/DemoPackageWriter.h"
#include "formats/ModelWriter.h"
#include "formats/MotionWriter.h"
#include "formats/Tim2Writer.h"

namespace bench {

using StageBytes = std::vector<uint8_t>;

// An SCM model has one joint whatever the count asked.
inline StageBytes StageModel(int joints, const std::string& tag = "MOD ") {
  formats::MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(tag == "SCM " ? 1 : static_cast<size_t>(joints), formats::MdlJointSpec{});
  return formats::WriteModel(spec).bytes;
}

inline StageBytes StageMotions() {
  formats::MotionSpec spec;
  spec.end = 60.0f;
  spec.loopEnd = 60.0f;
  spec.loop = true;
  return formats::WriteDataPackage({formats::WriteMotion(spec)});
}

inline StageBytes StageTextures() {
  formats::Tim2Spec picture;
  picture.width = 16;
  picture.height = 16;
  picture.image = formats::SolidPixels32(16, 16, 0x80808080u);
  formats::PtxSpec package;
  package.pictures.assign(1, formats::WriteTim2(picture));
  return formats::WritePtx(package);
}

}  // namespace bench
