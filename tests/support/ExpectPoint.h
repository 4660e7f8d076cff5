#pragma once
// A point checked against its expected x, y and z (w is not compared).
#include <gtest/gtest.h>

#include "low/Vu0.h"

namespace test {

inline void ExpectPoint(const FVECTOR& v, float x, float y, float z, const char* name, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance) << name;
  EXPECT_NEAR(v.y, y, tolerance) << name;
  EXPECT_NEAR(v.z, z, tolerance) << name;
}

}  // namespace test
