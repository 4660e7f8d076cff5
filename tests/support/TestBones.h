#pragma once
// Free-standing bones for constraint tests: each with its own world matrix, unit scale curves and
// a translation from its parent.
#include <array>

#include "high/motion/CBone.h"

namespace test {

template <int N>
struct TestBones {
  TestBones() {
    for (int i = 0; i < N; ++i) {
      Vu0UnitMatrix(&worlds[i]);
      bones[i].mpWorld = &worlds[i];
      bones[i].mIndex = static_cast<uint16_t>(i);
      for (int c = BONE_CURVE_SX; c <= BONE_CURVE_SZ; ++c) {
        bones[i].mCurve[c].mBase = 1.0f;
        bones[i].mCurve[c].Reset();
      }
      bones[i].TakeScaleValues();
      pointers[i] = &bones[i];
    }
  }
  // The bone's local translation and the matching translation curve values.
  void SetTranslation(int i, float x, float y, float z) {
    const float t[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      bones[i].mLocal.m[3][k] = t[k];
      bones[i].SetCurveValue(BONE_CURVE_TX + k, t[k]);
    }
  }

  std::array<CBone, N> bones;
  std::array<FMATRIX, N> worlds;
  std::array<CBone*, N> pointers;
};

inline FMATRIX Translated(float x, float y, float z) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

}  // namespace test
