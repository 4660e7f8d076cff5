#pragma once
// Vectors and matrices in tests: the identity matrix, and points and matrices checked against
// their expected values.
#include <gtest/gtest.h>

#include "low/Vu0.h"

namespace test {

inline FMATRIX Identity() {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  return m;
}

// x, y and z against the expected values (w is not compared).
inline void ExpectPoint(const FVECTOR& v, float x, float y, float z, const char* name, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance) << name;
  EXPECT_NEAR(v.y, y, tolerance) << name;
  EXPECT_NEAR(v.z, z, tolerance) << name;
}

// Every element, each reported with its row and column.
inline void ExpectMatrixNear(const FMATRIX& a, const FMATRIX& b, float tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
  }
}

}  // namespace test
