// The second half of the vector library: 16-bit angles, rotations in a matrix's own frame,
// orthonormal builders, camera matrices and the projection to screen coordinates.
#include <cmath>
#include <cstdint>

#include "high/work/CView.h"
#include "low/Vu0.h"
#include "low/Vu0Rows.h"

namespace {

using vu0rows::Row;
using vu0rows::SetRow;

// Cosine and sine of the last own-frame rotation (x = cos, y = sin).
FVECTOR sRotScratch = {0.0f, 0.0f, 0.0f, 0.0f};

inline float Angle16ToRadians(int angle16) {
  return static_cast<float>(static_cast<uint32_t>(angle16) & 0xFFFFu) * VU0_RAD_PER_ANGLE16;
}

inline FVECTOR Cross(const FVECTOR& a, const FVECTOR& b) {
  FVECTOR r;
  Vu0OuterProduct(&r, &a, &b);
  return r;
}

inline bool IsZero(const FVECTOR& v) { return v.x * v.x + v.y * v.y + v.z * v.z == 0.0f; }

// Rows r0' = c r0 + s r1 and r1' = -s r0 + c r1 (the rotation applied before the matrix),
// with exact rows when the angle is exactly a quarter turn.
void RotateRowPair(FMATRIX* m, int ra, int rb, int angle16) {
  if ((static_cast<uint32_t>(angle16) & 0xFFFFu) == 0x4000u) {
    sRotScratch = FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
  } else {
    sRotScratch = FVECTOR{Vu0CosAngle16(angle16), Vu0SinAngle16(angle16), 0.0f, 0.0f};
  }
  const FVECTOR a = Row(m, ra), b = Row(m, rb);
  const FVECTOR k1{sRotScratch.x, sRotScratch.y, 0.0f, 0.0f};
  const FVECTOR k2{-sRotScratch.y, sRotScratch.x, 0.0f, 0.0f};
  FVECTOR na, nb;
  Vu0AccMulX(&na, &a, &k1);
  Vu0AccMaddY(&na, &b, &k1);
  Vu0AccMulX(&nb, &a, &k2);
  Vu0AccMaddY(&nb, &b, &k2);
  SetRow(m, ra, na);
  SetRow(m, rb, nb);
}

// The cross product of the builders, retried with a nudged copy of the hint when the two
// axes are parallel. hintFirst selects hint x primary instead of primary x hint.
FVECTOR CrossWithNudge(const FVECTOR& primary, const FVECTOR& hint, bool hintFirst) {
  FVECTOR h = hint;
  FVECTOR c = hintFirst ? Cross(h, primary) : Cross(primary, h);
  if (IsZero(c)) {
    h.x += 0.1f;
    c = hintFirst ? Cross(h, primary) : Cross(primary, h);
    if (IsZero(c)) {
      h.y += 0.1f;
      c = hintFirst ? Cross(h, primary) : Cross(primary, h);
    }
  }
  Vu0NormalizeSelf(&c);
  c.w = 0.0f;
  return c;
}

// Shared body of the six builders. The primary axis goes to row pRow; the third axis is
// primary x hint (or hint x primary) into row tRow; the hint row is then rebuilt from the
// other two in right-handed order.
void AxisMatrix(FMATRIX* out, FVECTOR* p, FVECTOR* h, int pRow, int tRow, int hRow,
                bool hintFirst) {
  if (IsZero(*p)) *p = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
  if (IsZero(*h)) *h = FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
  FVECTOR axis[3];
  Vu0Normalize(&axis[pRow], p);
  axis[tRow] = CrossWithNudge(axis[pRow], *h, hintFirst);
  // Right-handed order: row (k + 1) % 3 x row (k + 2) % 3 gives row k.
  axis[hRow] = Cross(axis[(hRow + 1) % 3], axis[(hRow + 2) % 3]);
  for (int r = 0; r < 3; ++r) {
    axis[r].w = 0.0f;
    SetRow(out, r, axis[r]);
  }
  out->m[3][3] = 1.0f;
}

}  // namespace

// ---- 16-bit angles ----

float Vu0SinAngle16(int angle16) {
  if ((static_cast<uint32_t>(angle16) & 0xFFFFu) == 0x8000u) return 0.0f;
  return std::sin(Angle16ToRadians(angle16));
}

float Vu0CosAngle16(int angle16) {
  const uint32_t a = static_cast<uint32_t>(angle16) & 0xFFFFu;
  if (a == 0x4000u || a == 0xC000u) return 0.0f;
  return std::cos(Angle16ToRadians(angle16));
}

int Vu0AcosAngle16(float x) { return Vu0FloatToInt(std::acos(x) * VU0_ANGLE16_PER_RAD); }

int Vu0Atan2Angle16(float y, float x) {
  return Vu0FloatToInt(std::atan2(y, x) * VU0_ANGLE16_PER_RAD);
}

float Vu0WrapAngle(float a) {
  if (std::isnan(a) || std::isinf(a)) return a;
  // Far from zero, a turn at a time would take millions of steps, and from about 1.4e8 on a
  // turn no longer changes the float: the exact remainder brings such angles within a turn
  // first. Nearer angles keep the stepwise rounding they always had.
  constexpr float kStepwiseLimit = 16.0f * VU0_TWO_PI;
  if (a > kStepwiseLimit || a < -kStepwiseLimit) a = std::fmod(a, VU0_TWO_PI);
  if (a >= -VU0_PI) {
    while (a > VU0_PI) a -= VU0_TWO_PI;
  } else {
    while (a < -VU0_PI) a += VU0_TWO_PI;
  }
  return a;
}

void Vu0DirToRot(FVECTOR* out, const FVECTOR* d) {
  const FVECTOR v = *d;
  out->x = std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
  out->y = std::atan2(v.x, v.z);
  out->z = 0.0f;
  out->w = 1.0f;
}

float Vu0VectorCos(const FVECTOR* a, const FVECTOR* b) {
  const float la = Vu0Length(a), lb = Vu0Length(b);
  // A zero-length vector has no direction: report it as aligned.
  if (la == 0.0f || lb == 0.0f) return 1.0f;
  const float c = Vu0InnerProduct(a, b) / (la * lb);
  if (c > 1.0f) return 1.0f;
  if (c < -1.0f) return -1.0f;
  return c;
}

// ---- Rotations in the matrix's own frame ----

void Vu0RotMatrixXAngle16(FMATRIX* m, int angle16) { RotateRowPair(m, 1, 2, angle16); }

void Vu0RotMatrixZAngle16(FMATRIX* m, int angle16) { RotateRowPair(m, 0, 1, angle16); }

void Vu0RotMatrixAxisAngle16(FMATRIX* m, const FVECTOR* axis, int angle16) {
  const FVECTOR a = *axis;
  FVECTOR n;
  Vu0Normalize(&n, &a);
  if (!(a.x * a.x + a.y * a.y > 0.0f)) {
    Vu0RotMatrixZAngle16(m, a.z >= 0.0f ? angle16 : -angle16);
    return;
  }
  // Basis: n, u = normalize(Z x n), v = n x u.
  const FVECTOR zAxis{0.0f, 0.0f, 1.0f, 0.0f};
  FVECTOR u, v, t;
  Vu0AccCrossBegin(&t, &zAxis, &n);
  Vu0AccCrossEnd(&u, &n, &zAxis);
  u.w = 0.0f;
  Vu0NormalizeSelf(&u);
  Vu0AccCrossBegin(&t, &n, &u);
  Vu0AccCrossEnd(&v, &u, &n);
  n.w = 0.0f;
  v.w = 0.0f;
  const FVECTOR zero{0.0f, 0.0f, 0.0f, 0.0f};

  // B^T by the word shuffles (rows of B: n, u, v, 0).
  FVECTOR lo0, lo1, hi0, hi1;
  Vu0InterleaveLow(&lo0, &u, &n);    // (n.x, u.x, n.y, u.y)
  Vu0InterleaveLow(&lo1, &zero, &v);  // (v.x, 0, v.y, 0)
  Vu0InterleaveHigh(&hi0, &u, &n);   // (n.z, u.z, n.w, u.w)
  Vu0InterleaveHigh(&hi1, &zero, &v);  // (v.z, 0, v.w, 0)
  FMATRIX bt;
  FVECTOR row;
  Vu0PairLow(&row, &lo1, &lo0);  // (n.x, u.x, v.x, 0)
  SetRow(&bt, 0, row);
  Vu0PairHigh(&row, &lo0, &lo1);  // (n.y, u.y, v.y, 0)
  SetRow(&bt, 1, row);
  Vu0PairLow(&row, &hi1, &hi0);  // (n.z, u.z, v.z, 0)
  SetRow(&bt, 2, row);
  SetRow(&bt, 3, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});

  FMATRIX b;
  SetRow(&b, 0, n);
  SetRow(&b, 1, u);
  SetRow(&b, 2, v);
  SetRow(&b, 3, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});

  const float c = Vu0CosAngle16(angle16), s = Vu0SinAngle16(angle16);
  const FMATRIX r{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};

  // Rows 0-2 of m := B^T * R * B * M3; the translation row stays.
  FMATRIX m3 = *m;
  SetRow(&m3, 3, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
  FMATRIX k;
  Vu0MulMatrix(&k, &m3, &b);  // B * M3
  Vu0MulMatrix(&k, &k, &r);   // R * B * M3
  Vu0MulMatrix(&k, &k, &bt);  // B^T * R * B * M3
  for (int i = 0; i < 3; ++i) SetRow(m, i, Row(&k, i));
}

// ---- Orthonormal builders ----

void Vu0AxisMatrixXY(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 0, 2, 1, false); }
void Vu0AxisMatrixXZ(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 0, 1, 2, true); }
void Vu0AxisMatrixYX(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 1, 2, 0, true); }
void Vu0AxisMatrixYZ(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 1, 0, 2, false); }
void Vu0AxisMatrixZX(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 2, 1, 0, false); }
void Vu0AxisMatrixZY(FMATRIX* out, FVECTOR* p, FVECTOR* h) { AxisMatrix(out, p, h, 2, 0, 1, true); }

void Vu0BlendMatrix(FMATRIX* out, const FMATRIX* m1, const FMATRIX* m2, float a, float b) {
  FVECTOR z, y, t;
  for (int i = 0; i < 3; ++i) {
    z[i] = a * m1->m[2][i] + b * m2->m[2][i];
    y[i] = a * m1->m[1][i] + b * m2->m[1][i];
    t[i] = a * m1->m[3][i] + b * m2->m[3][i];
  }
  z.w = y.w = t.w = 0.0f;
  Vu0UnitMatrix(out);
  Vu0AxisMatrixZY(out, &z, &y);
  out->m[3][0] = t.x;
  out->m[3][1] = t.y;
  out->m[3][2] = t.z;
  out->m[3][3] = 1.0f;
}

void Vu0DirUpMatrix(FMATRIX* out, const FVECTOR* d, const FVECTOR* up) {
  const FVECTOR dir = *d, u = *up;
  Vu0UnitMatrix(out);
  FVECTOR z;
  Vu0Normalize(&z, &dir);
  FVECTOR x = Cross(u, z);
  x.w = u.w;
  if (IsZero(x)) return;  // still the identity
  Vu0NormalizeSelf(&x);
  const FVECTOR y = Cross(z, x);
  SetRow(out, 0, x);
  SetRow(out, 1, y);
  SetRow(out, 2, z);
}

void Vu0CameraMatrix(FMATRIX* out, const FVECTOR* pos, const FVECTOR* z, const FVECTOR* up) {
  const FVECTOR p = *pos, dir = *z, u = *up;
  const FVECTOR upCrossZ = Cross(u, dir);
  FVECTOR x, zn;
  Vu0Normalize(&x, &upCrossZ);
  Vu0Normalize(&zn, &dir);
  const FVECTOR y = Cross(zn, x);
  FMATRIX cam;
  SetRow(&cam, 0, x);
  SetRow(&cam, 1, y);
  SetRow(&cam, 2, zn);
  SetRow(&cam, 3, FVECTOR{p.x, p.y, p.z, 1.0f});
  Vu0InverseMatrix(out, &cam);
}

void Vu0ViewMatrix(FMATRIX* out, const FVECTOR* pos, const FVECTOR* z, const FVECTOR* up) {
  Vu0CameraMatrix(out, pos, z, up);
}

void Vu0LookAtRoll(FMATRIX* out, const FVECTOR* eye, const FVECTOR* target, const FVECTOR* up,
                   float roll) {
  const FVECTOR e = *eye, u = *up;
  const FVECTOR diff{target->x - e.x, target->y - e.y, target->z - e.z, 0.0f};
  FVECTOR d;
  Vu0UnitVector(&d, &diff);
  const FVECTOR s = Cross(d, u);
  const FVECTOR camUp = Cross(d, s);
  Vu0CameraMatrix(out, &e, &d, &camUp);
  const float r = std::fmod(roll + VU0_PI, VU0_TWO_PI) - VU0_PI;
  Vu0RotMatrixZ(out, out, r);
}

// ---- Projection and screen tests ----

void Vu0RotTransPers(IVECTOR* out, const FMATRIX* m, const FVECTOR* v, int mode) {
  FVECTOR p;
  Vu0ApplyMatrix(&p, m, v);
  IVECTOR r;
  r.x = Vu0FloatToInt(p.x / p.w * 16.0f);
  r.y = Vu0FloatToInt(p.y / p.w * 16.0f);
  if (mode != 0) {
    r.z = Vu0FloatToInt(p.z / p.w);
    r.w = Vu0FloatToInt(p.w);
  } else {
    r.z = Vu0FloatToInt(p.z / p.w * 16.0f);
    r.w = Vu0FloatToInt(p.w * 16.0f);
  }
  *out = r;
}

int Vu0ClipScreen(const FVECTOR* v) {
  if (v->x > 1024.0f && v->x < 3072.0f && v->y > 1024.0f && v->y < 3072.0f && v->w > 0.0f) {
    return 0;
  }
  return 1;
}

int Vu0IsOffScreen(const FVECTOR* pos, int16_t marginX, int16_t marginY) {
  const CView* view = CView::GetCurrent();
  // Without a view nothing can be placed on the screen.
  if (view == nullptr) return 1;
  const FVECTOR p{pos->x, pos->y, pos->z, 1.0f};
  IVECTOR s;
  Vu0RotTransPers(&s, view->GetWorldScreen(), &p, 1);
  const int sx = s.x >> 4;
  const int sy = s.y >> 4;
  const int hx = gViewScreen.width / 2 + marginX;
  const int hy = gViewScreen.displayHeight / 2 + marginY;
  if (2048 - hx < sx && sx < 2048 + hx && 2048 - hy < sy && sy < 2048 + hy) return 0;
  return 1;
}
