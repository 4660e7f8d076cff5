#pragma once
// Row access shared by the two halves of the vector library, and the inline forms of the
// products the per-frame bone and skinning loops take.
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "low/Vu0.h"

namespace vu0rows {

inline FVECTOR Row(const FMATRIX* m, int r) {
  return FVECTOR{m->m[r][0], m->m[r][1], m->m[r][2], m->m[r][3]};
}

inline void SetRow(FMATRIX* m, int r, const FVECTOR& v) {
  m->m[r][0] = v.x;
  m->m[r][1] = v.y;
  m->m[r][2] = v.z;
  m->m[r][3] = v.w;
}

// m0 = m2 * m1 (m2 applied first), over four lanes a row at a time: row i of m0 is the sum, k
// from 0 to 3 in turn, of m2's element (i, k) times row k of m1. Each lane takes the same
// products and sums in the same order as the element-by-element sum, so the values are the
// same to the bit. Inline for the per-frame loops of bone and skinning matrices; m0 may be m1
// or m2: m1's rows are all in registers before the first row is written, and row i of m2 is
// read before row i of m0 is written.
[[gnu::always_inline]] inline void MulMatrix(FMATRIX* m0, const FMATRIX* m1, const FMATRIX* m2) {
  using Lanes = float __attribute__((vector_size(16)));
  auto load = [](const float* row) {
    Lanes v;
    __builtin_memcpy(&v, row, sizeof v);
    return v;
  };
  const Lanes r0 = load(m1->m[0]);
  const Lanes r1 = load(m1->m[1]);
  const Lanes r2 = load(m1->m[2]);
  const Lanes r3 = load(m1->m[3]);
  for (int i = 0; i < 4; ++i) {
    const float* by = m2->m[i];
    const Lanes out = by[0] * r0 + by[1] * r1 + by[2] * r2 + by[3] * r3;
    __builtin_memcpy(m0->m[i], &out, sizeof out);
  }
}

#if defined(__x86_64__)
// MulMatrix two rows at a time in eight lanes (rows i and i + 1 in the low and high four), for
// callers built for processors with them: every lane takes the same products and sums in the same
// order, so the values are the same to the bit. Both inputs are read whole before m0 is written.
[[gnu::target("avx2"), gnu::always_inline]] inline void MulMatrixWide(FMATRIX* m0, const FMATRIX* m1, const FMATRIX* m2) {
  const __m256 r0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m1->m[0]));
  const __m256 r1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m1->m[1]));
  const __m256 r2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m1->m[2]));
  const __m256 r3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m1->m[3]));
  const __m256 by01 = _mm256_loadu_ps(m2->m[0]);
  const __m256 by23 = _mm256_loadu_ps(m2->m[2]);
  __m256 sum01 = _mm256_mul_ps(_mm256_permute_ps(by01, 0x00), r0);
  __m256 sum23 = _mm256_mul_ps(_mm256_permute_ps(by23, 0x00), r0);
  sum01 = _mm256_add_ps(sum01, _mm256_mul_ps(_mm256_permute_ps(by01, 0x55), r1));
  sum23 = _mm256_add_ps(sum23, _mm256_mul_ps(_mm256_permute_ps(by23, 0x55), r1));
  sum01 = _mm256_add_ps(sum01, _mm256_mul_ps(_mm256_permute_ps(by01, 0xAA), r2));
  sum23 = _mm256_add_ps(sum23, _mm256_mul_ps(_mm256_permute_ps(by23, 0xAA), r2));
  sum01 = _mm256_add_ps(sum01, _mm256_mul_ps(_mm256_permute_ps(by01, 0xFF), r3));
  sum23 = _mm256_add_ps(sum23, _mm256_mul_ps(_mm256_permute_ps(by23, 0xFF), r3));
  _mm256_storeu_ps(m0->m[0], sum01);
  _mm256_storeu_ps(m0->m[2], sum23);
}
#endif

// Vu0UnitRotMatrixXYZ for finite angles, inline and row by row: every sine and cosine is finite
// and so is every entry, so the same sums of the same products leave no bit to choose (the order
// of a sum's operands and the way a zero is added only matter to a NaN). A zero angle of either
// sign has cosine 1 and is its own sine, as the library gives them: a bone seldom turns about all
// three axes, and the call is skipped there.
[[gnu::always_inline]] inline void UnitRotMatrixXYZFinite(FMATRIX* m, float rx, float ry, float rz) {
  auto cosSin = [](float a, float* c, float* s) {
    if (a == 0.0f) {
      *c = 1.0f;
      *s = a;
      return;
    }
    *c = std::cos(a);
    *s = std::sin(a);
  };
  float cx, sx, cy, sy, cz, sz;
  cosSin(rx, &cx, &sx);
  cosSin(ry, &cy, &sy);
  cosSin(rz, &cz, &sz);
  // Row (a, b, c) of the identity rotated about X, then Y; turned about Z.
  auto turnZ = [cz, sz](float* out, float a, float b, float c) {
    out[0] = (a * cz + b * -sz) + 0.0f;
    out[1] = (a * sz + b * cz) + 0.0f;
    out[2] = c + 0.0f;
    out[3] = 0.0f;
  };
  turnZ(m->m[0], cy, 0.0f, -sy);
  turnZ(m->m[1], sx * sy, cx, sx * cy);
  turnZ(m->m[2], cx * sy, -sx, cx * cy);
  m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
  m->m[3][3] = 1.0f;
}

}  // namespace vu0rows
