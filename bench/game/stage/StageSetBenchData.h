#pragma once
// What the stage-set benchmarks build their rooms from: models by joint count and kind, a looping
// motion of 60 frames and a one-picture texture package.
#include <string>
#include <vector>

#include "tests/support/DemoPackageWriter.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/MotionWriter.h"
#include "tests/support/Tim2Writer.h"

namespace bench {

using StageBytes = std::vector<uint8_t>;

// An SCM model has one joint whatever the count asked.
inline StageBytes StageModel(int joints, const std::string& tag = "MOD ") {
  test::MdlSpec spec;
  spec.tag = tag;
  spec.joints.assign(tag == "SCM " ? 1 : static_cast<size_t>(joints), test::MdlJointSpec{});
  return test::WriteModel(spec).bytes;
}

inline StageBytes StageMotions() {
  test::MotionSpec spec;
  spec.end = 60.0f;
  spec.loopEnd = 60.0f;
  spec.loop = true;
  return test::WriteDataPackage({test::WriteMotion(spec)});
}

inline StageBytes StageTextures() {
  test::Tim2Spec picture;
  picture.width = 16;
  picture.height = 16;
  picture.image = test::SolidPixels32(16, 16, 0x80808080u);
  test::PtxSpec package;
  package.pictures.assign(1, test::WriteTim2(picture));
  return test::WritePtx(package);
}

}  // namespace bench
