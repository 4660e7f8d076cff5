#pragma once
// Row access shared by the two halves of the vector library.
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
// or m2.
inline void MulMatrix(FMATRIX* m0, const FMATRIX* m1, const FMATRIX* m2) {
  using Lanes = float __attribute__((vector_size(16)));
  Lanes rows[4];
  __builtin_memcpy(rows, m1->m, sizeof rows);
  Lanes out[4];
  for (int i = 0; i < 4; ++i) {
    const float* by = m2->m[i];
    out[i] = by[0] * rows[0] + by[1] * rows[1] + by[2] * rows[2] + by[3] * rows[3];
  }
  __builtin_memcpy(m0->m, out, sizeof out);
}

}  // namespace vu0rows
