#pragma once
// Vector and matrix types of the vector library (row vectors; row 3 is the translation).
#include <cstdint>

struct alignas(16) FVECTOR {
  float x, y, z, w;

  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
};
static_assert(sizeof(FVECTOR) == 16);

struct alignas(16) FMATRIX {
  float m[4][4];

  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
};
static_assert(sizeof(FMATRIX) == 64);
