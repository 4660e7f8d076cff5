// The vector and matrix library: core and extended groups, accumulator primitives and the
// root solvers. Every function copies its inputs into locals before it writes, so callers
// may pass the same object as input and output.
#include "low/Vu0.h"
#include "low/Vu0Rows.h"

#include <cmath>
#include <cstring>

// Does vector, matrix and root-finding arithmetic in which a vector is a row multiplied from the
// left, so a matrix keeps its translation in row 3 and the left factor of a product acts first.
// Most functions work on locals alone, but the multiply-accumulate group passes its running sum
// through this one global. Such a sum has to start with an AccMulX or AccCrossBegin step, which
// overwrites what an earlier sum left, and finish with a Madd or AccCrossEnd step, which only
// reads it. Transforms and the plane normal run on those steps too, so calling one in the middle
// of a hand-built sum destroys it.
FVECTOR Vu0Acc = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

using vu0rows::Row;
using vu0rows::SetRow;

// Leaves w out, so the lengths and normalizations built on it measure x, y and z only.
inline float LengthSquared(const FVECTOR& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The product m2 * m1 into a local, element by element with k running 0..3.
inline FMATRIX Product(const FMATRIX& m1, const FMATRIX& m2) {
  // With row vectors v * r equals (v * m2) * m1, so m2 takes effect first and m1 second.
  FMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = m2.m[i][0] * m1.m[0][j] + m2.m[i][1] * m1.m[1][j] + m2.m[i][2] * m1.m[2][j] +
                  m2.m[i][3] * m1.m[3][j];
    }
  }
  return r;
}

// A positive angle turns +y towards +z: at 90 degrees the row vector (0, 1, 0) picks out row 1 and
// becomes (0, 0, 1).
FMATRIX RotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return FMATRIX{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

// The minus sign sits in row 0 here, so a positive angle turns +z towards +x, and +x towards -z.
FMATRIX RotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return FMATRIX{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

// A positive angle turns +x towards +y: at 90 degrees (1, 0, 0) becomes (0, 1, 0).
FMATRIX RotationZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return FMATRIX{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

}  // namespace

// ---- Core group ----

void Vu0UnitMatrix(FMATRIX* m) {
  *m = FMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void Vu0CopyMatrix(FMATRIX* dst, const FMATRIX* src) { std::memmove(dst, src, sizeof(FMATRIX)); }

// Row 3 is weighted by v's own w, so w = 1 adds the translation and w = 0 leaves it out, as suits
// a direction.
void Vu0ApplyMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v) {
  const FVECTOR s = *v;
  FVECTOR r;
  for (int j = 0; j < 4; ++j) {
    r[j] = s.x * m->m[0][j] + s.y * m->m[1][j] + s.z * m->m[2][j] + s.w * m->m[3][j];
  }
  *out = r;
}

void Vu0MulMatrix(FMATRIX* m0, const FMATRIX* m1, const FMATRIX* m2) { vu0rows::MulMatrix(m0, m1, m2); }

// Adds the offset along the outer axes, after whatever rotation m1 holds; v's w is ignored.
// Vu0TransMatrixLocal is the variant that moves along the matrix's own axes.
void Vu0TransMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* v) {
  const FVECTOR t = *v;
  FMATRIX r = *m1;
  r.m[3][0] += t.x;
  r.m[3][1] += t.y;
  r.m[3][2] += t.z;
  *m0 = r;
}

// Inverts by transposing, which holds only when the upper 3x3 block is a pure rotation and the
// fourth column is 0, 0, 0, 1. A block that scales by 2 would still scale by 2 afterwards.
void Vu0InverseMatrix(FMATRIX* m0, const FMATRIX* m1) {
  const FMATRIX s = *m1;
  FMATRIX r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = s.m[j][i];
    r.m[i][3] = 0.0f;
  }
  const float tx = s.m[3][0], ty = s.m[3][1], tz = s.m[3][2];
  for (int i = 0; i < 3; ++i) {
    // The new translation is the old one, negated and carried through the transposed rotation,
    // hence a dot product with each source row. With no rotation, (5, 0, 0) becomes (-5, 0, 0).
    r.m[3][i] = -(tx * s.m[i][0] + ty * s.m[i][1] + tz * s.m[i][2]);
  }
  r.m[3][3] = s.m[3][3];
  *m0 = r;
}

// m1 is the left factor, so its transform applies first and the turn follows; m1's translation row
// is therefore rotated as well.
void Vu0RotMatrixX(FMATRIX* m0, const FMATRIX* m1, float a) { *m0 = Product(RotationX(a), *m1); }
void Vu0RotMatrixY(FMATRIX* m0, const FMATRIX* m1, float a) { *m0 = Product(RotationY(a), *m1); }
void Vu0RotMatrixZ(FMATRIX* m0, const FMATRIX* m1, float a) { *m0 = Product(RotationZ(a), *m1); }

void Vu0ScaleVector(FVECTOR* out, const FVECTOR* v, float s) {
  const FVECTOR a = *v;
  *out = FVECTOR{a.x * s, a.y * s, a.z * s, a.w * s};
}

void Vu0AddVector(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  const FVECTOR p = *a, q = *b;
  *out = FVECTOR{p.x + q.x, p.y + q.y, p.z + q.z, p.w + q.w};
}

// A zero vector gives zeros instead of a division by zero. The result's w is set to 0 in either
// case, while Vu0NormalizeGetLength keeps w.
void Vu0Normalize(FVECTOR* out, const FVECTOR* v) {
  const FVECTOR a = *v;
  const float len = std::sqrt(LengthSquared(a));
  if (len == 0.0f) {
    *out = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  *out = FVECTOR{a.x / len, a.y / len, a.z / len, 0.0f};
}

float Vu0InnerProduct(const FVECTOR* a, const FVECTOR* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

void Vu0OuterProduct(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  const FVECTOR p = *a, q = *b;
  *out = FVECTOR{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x, 0.0f};
}

void Vu0TransposeMatrix(FMATRIX* dst, const FMATRIX* src) {
  const FMATRIX s = *src;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) dst->m[i][j] = s.m[j][i];
  }
}

// ---- Extended group ----

void Vu0RotMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* r) {
  // Applies the turns in the order Z, Y, X, the reverse of Vu0RotMatrixXYZ; the two orders give
  // different matrices once more than one angle is nonzero. The angles are copied first because m0
  // is written between the three calls.
  const FVECTOR a = *r;
  Vu0RotMatrixZ(m0, m1, a.z);
  Vu0RotMatrixY(m0, m0, a.y);
  Vu0RotMatrixX(m0, m0, a.x);
}

void Vu0RotMatrixXYZ(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* r) {
  const FVECTOR a = *r;
  Vu0RotMatrixX(m0, m1, a.x);
  Vu0RotMatrixY(m0, m0, a.y);
  Vu0RotMatrixZ(m0, m0, a.z);
}

// Each entry of the rotation block is the one or two products the full products add to their zero
// terms; those sums give a zero as +0, and so does the + 0.0f here (it leaves any other value).
void Vu0UnitRotMatrixXYZ(FMATRIX* m, float rx, float ry, float rz) {
  const float cx = std::cos(rx), sx = std::sin(rx);
  const float cy = std::cos(ry), sy = std::sin(ry);
  const float cz = std::cos(rz), sz = std::sin(rz);
  // The identity rotated about X, then Y.
  const float xy[3][3] = {{cy, 0.0f, -sy}, {sx * sy, cx, sx * cy}, {cx * sy, -sx, cx * cy}};
  for (int i = 0; i < 3; ++i) {
    // The turn about Z mixes only columns 0 and 1, so column 2 passes through from xy.
    m->m[i][0] = (xy[i][0] * cz + xy[i][1] * -sz) + 0.0f;
    m->m[i][1] = (xy[i][0] * sz + xy[i][1] * cz) + 0.0f;
    m->m[i][2] = xy[i][2] + 0.0f;
    m->m[i][3] = 0.0f;
  }
  m->m[3][0] = m->m[3][1] = m->m[3][2] = 0.0f;
  m->m[3][3] = 1.0f;
}

void Vu0ScaleMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* v) {
  const FVECTOR s = *v;
  FMATRIX r = *m1;
  // Scales whole rows, fourth column included, and leaves row 3 alone. The scale thus acts before
  // m1, and the translation keeps its size.
  for (int j = 0; j < 4; ++j) {
    r.m[0][j] *= s.x;
    r.m[1][j] *= s.y;
    r.m[2][j] *= s.z;
  }
  *m0 = r;
}

// Leaves out's w as it was, so the caller must set it if it matters. Returning out lets the call
// be nested in an expression.
FVECTOR* Vu0GetMatrixTrans(FVECTOR* out, const FMATRIX* m) {
  out->x = m->m[3][0];
  out->y = m->m[3][1];
  out->z = m->m[3][2];
  return out;
}

FMATRIX* Vu0SetMatrixTrans(FMATRIX* m, const FVECTOR* v) {
  m->m[3][0] = v->x;
  m->m[3][1] = v->y;
  m->m[3][2] = v->z;
  return m;
}

void Vu0ScaleMatrixXYZ(FMATRIX* m, float sx, float sy, float sz) {
  for (int j = 0; j < 4; ++j) {
    m->m[0][j] *= sx;
    m->m[1][j] *= sy;
    m->m[2][j] *= sz;
  }
}

// Treats the input as a point by putting 1 in place of its w. The output w comes from the matrix's
// fourth column.
void Vu0TransformPoint(FVECTOR* out, const FMATRIX* m, const FVECTOR* v) {
  const FVECTOR s{v->x, v->y, v->z, 1.0f};
  const FMATRIX a = *m;
  const FVECTOR r0 = Row(&a, 0), r1 = Row(&a, 1), r2 = Row(&a, 2), r3 = Row(&a, 3);
  FVECTOR t;
  Vu0AccMulX(&t, &r0, &s);
  Vu0AccMaddY(&t, &r1, &s);
  Vu0AccMaddZ(&t, &r2, &s);
  Vu0MaddW(out, &r3, &s);
}

void Vu0ApplyRotMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v) {
  const FVECTOR s = *v;
  const FMATRIX a = *m;
  const FVECTOR r0 = Row(&a, 0), r1 = Row(&a, 1), r2 = Row(&a, 2);
  FVECTOR t;
  Vu0AccMulX(&t, &r0, &s);
  Vu0AccMaddY(&t, &r1, &s);
  FVECTOR r;
  // Vu0MaddZXYZ writes x, y and z only, so the input's w has to be put in place beforehand. Row 3
  // is never read, which keeps the translation out.
  r.w = s.w;
  Vu0MaddZXYZ(&r, &r2, &s);
  *out = r;
}

// Transforms (x, y, z, 1) by the matrix itself and stores the result as the new row 3. The offset
// therefore follows the matrix's own axes, including their scale: if row 0 is (2, 0, 0, 0), x = 3
// moves the origin by 6.
void Vu0TransMatrixLocal(FMATRIX* m, float x, float y, float z) {
  const FVECTOR s{x, y, z, 1.0f};
  const FVECTOR r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
  FVECTOR t;
  Vu0AccMulX(&t, &r0, &s);
  Vu0AccMaddY(&t, &r1, &s);
  Vu0AccMaddZ(&t, &r2, &s);
  Vu0MaddW(&t, &r3, &s);
  SetRow(m, 3, t);
}

void Vu0UnitVector(FVECTOR* out, const FVECTOR* v) {
  const FVECTOR a = *v;
  const float sq = LengthSquared(a);
  // Testing the square also catches vectors so short that their squares underflow to 0 in float.
  if (sq == 0.0f) {
    *out = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const float len = std::sqrt(sq);
  *out = FVECTOR{a.x / len, a.y / len, a.z / len, 0.0f};
}

void Vu0NormalizeSelf(FVECTOR* v) { Vu0NormalizeGetLength(v); }

float Vu0NormalizeGetLength(FVECTOR* v) {
  const float len = std::sqrt(LengthSquared(*v));
  // A zero vector is left untouched and reported as length 0, so the caller can tell that no
  // direction exists.
  if (len == 0.0f) return 0.0f;
  v->x /= len;
  v->y /= len;
  v->z /= len;
  return len;
}

void Vu0ScaleToLength(FVECTOR* out, const FVECTOR* v, float len) {
  const FVECTOR a = *v;
  const float cur = std::sqrt(LengthSquared(a));
  if (cur == 0.0f) {
    *out = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  // w is multiplied by the same factor although it had no part in the length. For (3, 4, 0) and
  // len 10 the current length is 5, k is 2 and the result is (6, 8, 0).
  const float k = len / cur;
  *out = FVECTOR{a.x * k, a.y * k, a.z * k, a.w * k};
}

void Vu0MulVectorScalar(FVECTOR* out, const FVECTOR* v, float s) { Vu0ScaleVector(out, v, s); }

void Vu0DivVector(FVECTOR* out, const FVECTOR* v, float s) {
  // Dividing by zero writes nothing, so out keeps its earlier contents. Otherwise w is copied
  // undivided, unlike in Vu0ScaleVector.
  if (s == 0.0f) return;
  const FVECTOR a = *v;
  *out = FVECTOR{a.x / s, a.y / s, a.z / s, a.w};
}

void Vu0AddScaledVector(FVECTOR* v, const FVECTOR* d, float s) {
  const FVECTOR a = *d;
  v->x += a.x * s;
  v->y += a.y * s;
  v->z += a.z * s;
}

// t is the weight of a, not of b: t = 1 gives a and t = 0 gives b. With 10 in a, 20 in b and t =
// 0.25 the result is 2.5 + 15 = 17.5.
void Vu0InterVector(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, float t) {
  const FVECTOR p = *a, q = *b;
  const float u = 1.0f - t;
  *out = FVECTOR{p.x * t + q.x * u, p.y * t + q.y * u, p.z * t + q.z * u, p.w * t + q.w * u};
}

void Vu0InterVectorXYZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, float t) {
  const FVECTOR p = *a, q = *b;
  const float u = 1.0f - t;
  out->x = p.x * t + q.x * u;
  out->y = p.y * t + q.y * u;
  out->z = p.z * t + q.z * u;
}

void Vu0UnitDirection(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  // Points from b towards a. Coinciding points give a zero direction, and out's w is not written
  // on either path.
  const FVECTOR d{a->x - b->x, a->y - b->y, a->z - b->z, 0.0f};
  const float len = std::sqrt(LengthSquared(d));
  if (len == 0.0f) {
    out->x = out->y = out->z = 0.0f;
    return;
  }
  out->x = d.x / len;
  out->y = d.y / len;
  out->z = d.z / len;
}

float Vu0DotProduct(const FVECTOR* a, const FVECTOR* b) { return Vu0InnerProduct(a, b); }

float Vu0InnerProductXZ(const FVECTOR* a, const FVECTOR* b) { return a->x * b->x + a->z * b->z; }

float Vu0Length(const FVECTOR* v) { return std::sqrt(LengthSquared(*v)); }

float Vu0LengthXZ(const FVECTOR* v) { return std::sqrt(v->x * v->x + v->z * v->z); }

float Vu0Distance(const FVECTOR* a, const FVECTOR* b) {
  const FVECTOR d{a->x - b->x, a->y - b->y, a->z - b->z, 0.0f};
  return std::sqrt(LengthSquared(d));
}

float Vu0DistanceXZ(const FVECTOR* a, const FVECTOR* b) {
  const float dx = a->x - b->x, dz = a->z - b->z;
  return std::sqrt(dx * dx + dz * dz);
}

int Vu0PlaneNormal(const FVECTOR* a, const FVECTOR* b, const FVECTOR* c, FVECTOR* out) {
  const FVECTOR e1{b->x - a->x, b->y - a->y, b->z - a->z, 0.0f};
  const FVECTOR e2{c->x - b->x, c->y - b->y, c->z - b->z, 0.0f};
  // Read before out is written, since out may be the same object as c.
  const float w = c->w;
  FVECTOR n{0.0f, 0.0f, 0.0f, 0.0f}, t;
  // The second call takes the edges swapped, because AccCrossEnd subtracts the same products that
  // AccCrossBegin forms; together they give e1 x e2. For (0, 0, 0), (1, 0, 0), (1, 1, 0) the
  // normal is (0, 0, 1), so reversing the order of the points flips it.
  Vu0AccCrossBegin(&t, &e1, &e2);
  Vu0AccCrossEnd(&n, &e2, &e1);
  const float sq = LengthSquared(n);
  // Points on one line, or coinciding points, span no plane; the return value 0 tells the caller
  // that the normal is zero.
  if (sq == 0.0f) {
    *out = FVECTOR{0.0f, 0.0f, 0.0f, w};
    return 0;
  }
  const float len = std::sqrt(sq);
  *out = FVECTOR{n.x / len, n.y / len, n.z / len, w};
  return 1;
}

float Vu0InvSquare(float x) { return x == 0.0f ? 0.0f : 1.0f / (x * x); }
float Vu0Fabs(float x) { return std::fabs(x); }
// Negates in unsigned arithmetic because negating INT_MIN as an int would overflow. INT_MIN comes
// back as itself, still negative.
int Vu0Abs(int x) { return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x; }
float Vu0Sqrt(float x) { return std::sqrt(x); }
float Vu0Pow(float x, float y) { return std::pow(x, y); }

// ---- Multiply-accumulate primitives ----

void Vu0AccCrossBegin(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  // Leaves the accumulator's w and out's w alone, as does the closing step.
  const float x = a->y * b->z, y = a->z * b->x, z = a->x * b->y;
  Vu0Acc.x = x;
  Vu0Acc.y = y;
  Vu0Acc.z = z;
  out->x = x;
  out->y = y;
  out->z = z;
}

void Vu0AccCrossEnd(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  const float x = Vu0Acc.x - a->y * b->z, y = Vu0Acc.y - a->z * b->x, z = Vu0Acc.z - a->x * b->y;
  out->x = x;
  out->y = y;
  out->z = z;
}

// Overwrites all four lanes of the accumulator, so nothing from an earlier sum leaks in.
void Vu0AccMulX(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->x;
  Vu0Acc = FVECTOR{a->x * k, a->y * k, a->z * k, a->w * k};
  *out = Vu0Acc;
}

void Vu0AccMaddY(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->y;
  Vu0Acc = FVECTOR{a->x * k + Vu0Acc.x, a->y * k + Vu0Acc.y, a->z * k + Vu0Acc.z,
                   a->w * k + Vu0Acc.w};
  *out = Vu0Acc;
}

void Vu0AccMaddZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->z;
  Vu0Acc = FVECTOR{a->x * k + Vu0Acc.x, a->y * k + Vu0Acc.y, a->z * k + Vu0Acc.z,
                   a->w * k + Vu0Acc.w};
  *out = Vu0Acc;
}

// Adds the last term into out only; the accumulator still holds the sum up to the step before.
void Vu0MaddW(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->w;
  *out = FVECTOR{a->x * k + Vu0Acc.x, a->y * k + Vu0Acc.y, a->z * k + Vu0Acc.z,
                 a->w * k + Vu0Acc.w};
}

void Vu0MaddZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->z;
  *out = FVECTOR{a->x * k + Vu0Acc.x, a->y * k + Vu0Acc.y, a->z * k + Vu0Acc.z,
                 a->w * k + Vu0Acc.w};
}

// Same sum as Vu0MaddZ, but out's w survives; Vu0ApplyRotMatrix depends on that.
void Vu0MaddZXYZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s) {
  const float k = s->z;
  const float x = a->x * k + Vu0Acc.x, y = a->y * k + Vu0Acc.y, z = a->z * k + Vu0Acc.z;
  out->x = x;
  out->y = y;
  out->z = z;
}

// b supplies the first lane of each pair: a = (1, 2, 3, 4) and b = (5, 6, 7, 8) give (5, 1, 6, 2).
void Vu0InterleaveLow(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  *out = FVECTOR{b->x, a->x, b->y, a->y};
}

void Vu0InterleaveHigh(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  *out = FVECTOR{b->z, a->z, b->w, a->w};
}

void Vu0PairLow(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  *out = FVECTOR{b->x, b->y, a->x, a->y};
}

// a's half comes first here, whereas Vu0PairLow puts b's first. For a = (1, 2, 3, 4) and b = (5,
// 6, 7, 8) this gives (3, 4, 7, 8), and Vu0PairLow gives (5, 6, 1, 2).
void Vu0PairHigh(FVECTOR* out, const FVECTOR* a, const FVECTOR* b) {
  *out = FVECTOR{a->z, a->w, b->z, b->w};
}

// ---- Root solvers ----

int Vu0SolveCubic(float roots[3], const float c[4]) {
  constexpr float kThird = 0.33333334f;
  constexpr float kSqrt3 = 1.7320508f;
  // Coefficients run from the cube down to the constant, and c[0] must not be 0. Substituting x =
  // t - a removes the square term and leaves t^3 + 3pt + 2q = 0, which is why every root below has
  // a subtracted. The return value is the number of entries written to roots.
  const float a = c[1] / (3.0f * c[0]);
  const float p = c[2] / (3.0f * c[0]) - a * a;
  const float q = (a * (2.0f * a * a - c[2] / c[0]) + c[3] / c[0]) / 2.0f;
  const float d = q * q + p * p * p;

  // With p and q both near 0 the equation is t^3 = 0, a triple root reported once. x^3 - 3x^2 + 3x
  // - 1 has a = -1 and gives the single root 1.
  if (std::fabs(p) < 1e-6f && std::fabs(q) < 1e-6f) {
    roots[0] = -a;
    return 1;
  }
  if (d > 0.0f) {
    const float sd = std::sqrt(d);
    // Choosing the branch by q's sign adds two non-negative amounts, which avoids cancellation and
    // keeps the base of pow from going negative.
    const float u = q >= 0.0f ? std::pow(q + sd, kThird) : -std::pow(sd - q, kThird);
    float t;
    if (p >= 0.0f) {
      const float u2 = u * u;
      // Equals p / u - u, rewritten because for p >= 0 that form subtracts values of the same sign
      // and loses digits when they are close. For x^3 + 3x - 4, p = 1, q = -2 and d = 5, so u is
      // about -1.618 and t comes out as 1.
      t = -2.0f * q * u2 / (p * p + u2 * (p + u2));
    } else {
      t = p / u - u;
    }
    roots[0] = t - a;
    return 1;
  }
  const float r = q >= 0.0f ? -std::sqrt(-p) : std::sqrt(-p);
  if (std::fabs(d) >= 1e-6f) {
    const float theta = std::atan2(std::sqrt(-d), -q) / 3.0f;
    const float ct = std::cos(theta), st = std::sin(theta);
    roots[0] = 2.0f * r * ct - a;
    roots[1] = -r * ct - kSqrt3 * r * st - a;
    roots[2] = kSqrt3 * r * st - r * ct - a;
    return 3;
  }
  // Here d is within 1e-6 of zero, meaning a simple root and a double one; the double root is
  // written once, second. x^3 - 3x - 2 has r = 1 and gives 2 and -1.
  roots[0] = 2.0f * r - a;
  roots[1] = -r - a;
  return 2;
}

void Vu0ComplexDiv(float out[2], const float a[2], const float b[2]) {
  const float ar = a[0], ai = a[1], br = b[0], bi = b[1];
  const float den = br * br + bi * bi;
  // A zero divisor returns the numerator unchanged, so the result stays finite for finite input.
  if (den == 0.0f) {
    out[0] = ar;
    out[1] = ai;
    return;
  }
  out[0] = (ar * br + ai * bi) / den;
  out[1] = (ai * br - ar * bi) / den;
}

void Vu0SolveQuintic(float roots[10], const float c[6]) {
  float a[6];
  a[0] = 1.0f;
  // Scales the polynomial so that its leading coefficient is 1, as the iteration requires; c[0]
  // must not be 0.
  for (int k = 1; k <= 5; ++k) a[k] = c[k] / c[0];

  constexpr float kExponent[6] = {0.0f, 0.0f, 0.5f, 0.33333334f, 0.25f, 0.2f};
  float radius = 0.0f;
  for (int k = 2; k <= 5; ++k) {
    // The k-th root turns a coefficient into a length comparable with the roots. For x^5 - 32 the
    // last term gives 32^0.2 = 2, so the starting points lie on a circle of radius 10.
    const float e = std::pow(std::fabs(a[k]), kExponent[k]);
    if (e > radius) radius = e;
  }

  // The fifth roots of unity turned by 18 degrees.
  constexpr float kStart[5][2] = {{0.95105648f, 0.309017f},
                                  {0.0f, 1.0f},
                                  {-0.95105648f, 0.309017f},
                                  {-0.58778518f, -0.809017f},
                                  {0.58778518f, -0.809017f}};
  float z[5][2];
  for (int k = 0; k < 5; ++k) {
    z[k][0] = 5.0f * radius * kStart[k][0];
    z[k][1] = 5.0f * radius * kStart[k][1];
  }

  // Durand-Kerner iteration: all five estimates are refined together for a fixed number of rounds,
  // with no convergence test. Each new estimate is stored at once, so later ones in the same round
  // already use it.
  for (int iter = 0; iter < 26; ++iter) {
    for (int j = 0; j < 5; ++j) {
      const float zr = z[j][0], zi = z[j][1];
      // Horner's rule on the monic polynomial.
      float pr = 1.0f, pi = 0.0f;
      for (int k = 1; k <= 5; ++k) {
        // The coefficients are real, so they enter the real part only.
        const float nr = pr * zr - pi * zi + a[k];
        const float ni = pr * zi + pi * zr;
        pr = nr;
        pi = ni;
      }
      // Product of the distances from this estimate to the other four. If those four were exact
      // roots, p / d would be exactly this estimate's error, and one step would land on the root.
      float dr = 1.0f, di = 0.0f;
      for (int k = 0; k < 5; ++k) {
        if (k == j) continue;
        const float er = zr - z[k][0], ei = zi - z[k][1];
        const float nr = dr * er - di * ei;
        const float ni = dr * ei + di * er;
        dr = nr;
        di = ni;
      }
      const float p[2] = {pr, pi}, d[2] = {dr, di};
      float step[2];
      Vu0ComplexDiv(step, p, d);
      z[j][0] = zr - step[0];
      z[j][1] = zi - step[1];
    }
  }
  for (int k = 0; k < 5; ++k) {
    // Roots go out as real and imaginary pairs in no sorted order. A real root may keep a tiny
    // imaginary remainder, so compare it with a tolerance rather than with 0.
    roots[2 * k] = z[k][0];
    roots[2 * k + 1] = z[k][1];
  }
}
