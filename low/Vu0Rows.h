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

}  // namespace vu0rows
