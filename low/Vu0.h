#pragma once
// The vector and matrix library: free functions over four-float vectors and 4x4 float
// matrices (output argument first). Vectors are row vectors: v' = v * M.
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

void Vu0ApplyMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v);
void Vu0Normalize(FVECTOR* out, const FVECTOR* v);
float Vu0Length(const FVECTOR* v);
int Vu0AcosAngle16(float x);
