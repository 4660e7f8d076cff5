#pragma once
// The motion an enemy package's skeleton plays in the fixtures: every joint named, only the root
// moving. Header-only, so that the benchmarks build their packages with it too.
#include <cstdint>
#include <vector>

#include "tests/support/MotionWriter.h"

namespace test {

// A motion of the skeleton's joints over frames 0..end, moving the root along x by `distance`.
inline std::vector<uint8_t> JointMotion(int joints, float end, float distance = 0.0f, bool loop = false) {
  MotionSpec spec;
  spec.end = end;
  spec.loopEnd = end;
  spec.loop = loop;
  // A motion names every joint of the skeleton it plays on.
  spec.boneFlags.assign(static_cast<size_t>(joints > 1 ? joints : 1), 0);
  spec.boneFlags[0] = MOTION_TX;
  spec.channels = {FloatChannel({{0, 0.0f}, {static_cast<uint16_t>(end), distance}})};
  return WriteMotion(spec);
}

}  // namespace test
