/*
 * Scalar forms of the row-vector transform, the x, y, z normalise and length, and the arc cosine
 * in 16-bit angle units.
 */
#include "low/Vu0.h"

#include <cmath>

// not built yet
void Vu0ApplyMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v) {
  const FVECTOR s = *v;
  FVECTOR r;
  for (int j = 0; j < 4; ++j) {
    r[j] = s.x * m->m[0][j] + s.y * m->m[1][j] + s.z * m->m[2][j] + s.w * m->m[3][j];
  }
  *out = r;
}

// not built yet
void Vu0Normalize(FVECTOR* out, const FVECTOR* v) {
  // The input is copied so that out may be v; a zero vector gives zeros instead of a division by
  // zero.
  const FVECTOR a = *v;
  const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  *out = len == 0.0f ? FVECTOR{0.0f, 0.0f, 0.0f, 0.0f} : FVECTOR{a.x / len, a.y / len, a.z / len, 0.0f};
}

// not built yet
float Vu0Length(const FVECTOR* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// not built yet
int Vu0AcosAngle16(float x) {
  x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
  return static_cast<int>(std::acos(x) * 10430.379f);
}
