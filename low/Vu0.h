#pragma once
// The vector and matrix library: free functions over four-float vectors and 4x4 float
// matrices in the shape of a console vector-unit library (output argument first).
//
// Vectors are row vectors: v' = v * M. Rows 0, 1 and 2 of a matrix are the images of the
// X, Y and Z axes, row 3 is the translation (elements 12, 13, 14), element 15 is 1 for an
// affine matrix. Every function reads all its inputs before writing its output, so the
// output may be the same object as any input.
#include <cstdint>
#include <limits>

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

// Screen coordinates (12.4 fixed point x and y) from the projection functions.
struct alignas(16) IVECTOR {
  int32_t x, y, z, w;
};
static_assert(sizeof(IVECTOR) == 16);

// The accumulator register of the vector unit: the multiply-accumulate primitives and the
// composite functions built on them leave their last partial sum here.
extern FVECTOR Vu0Acc;

// ---- Core group ----
void Vu0UnitMatrix(FMATRIX* m);
void Vu0CopyMatrix(FMATRIX* dst, const FMATRIX* src);
void Vu0ApplyMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v);
// m0 = m2 * m1: transforming by m0 is transforming by m2, then by m1.
void Vu0MulMatrix(FMATRIX* m0, const FMATRIX* m1, const FMATRIX* m2);
void Vu0TransMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* v);
// Inverse of a rigid transform (rotation and translation only).
void Vu0InverseMatrix(FMATRIX* m0, const FMATRIX* m1);
// m0 = m1 followed by a rotation of a radians about the parent's axis.
void Vu0RotMatrixX(FMATRIX* m0, const FMATRIX* m1, float a);
void Vu0RotMatrixY(FMATRIX* m0, const FMATRIX* m1, float a);
void Vu0RotMatrixZ(FMATRIX* m0, const FMATRIX* m1, float a);
void Vu0ScaleVector(FVECTOR* out, const FVECTOR* v, float s);
void Vu0AddVector(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0Normalize(FVECTOR* out, const FVECTOR* v);
float Vu0InnerProduct(const FVECTOR* a, const FVECTOR* b);
void Vu0OuterProduct(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0TransposeMatrix(FMATRIX* dst, const FMATRIX* src);

// ---- Extended group ----
// Euler rotation: Z applied first, then Y, then X.
void Vu0RotMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* r);
// X applied first, then Y, then Z.
void Vu0RotMatrixXYZ(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* r);
// The identity rotated about X, then Y, then Z: Vu0UnitMatrix and Vu0RotMatrixXYZ, bit for bit for
// finite angles, without the products' zero terms.
void Vu0UnitRotMatrixXYZ(FMATRIX* m, float rx, float ry, float rz);
void Vu0ScaleMatrix(FMATRIX* m0, const FMATRIX* m1, const FVECTOR* v);
// x, y, z of the translation row into out; out's w is left as it was. Answers out.
FVECTOR* Vu0GetMatrixTrans(FVECTOR* out, const FMATRIX* m);
// The vector's x, y, z into the translation row; the row's w and the rest stay. Answers m.
FMATRIX* Vu0SetMatrixTrans(FMATRIX* m, const FVECTOR* v);
void Vu0ScaleMatrixXYZ(FMATRIX* m, float sx, float sy, float sz);
void Vu0TransformPoint(FVECTOR* out, const FMATRIX* m, const FVECTOR* v);
void Vu0ApplyRotMatrix(FVECTOR* out, const FMATRIX* m, const FVECTOR* v);
void Vu0TransMatrixLocal(FMATRIX* m, float x, float y, float z);
void Vu0UnitVector(FVECTOR* out, const FVECTOR* v);
void Vu0NormalizeSelf(FVECTOR* v);
float Vu0NormalizeGetLength(FVECTOR* v);
void Vu0ScaleToLength(FVECTOR* out, const FVECTOR* v, float len);
void Vu0MulVectorScalar(FVECTOR* out, const FVECTOR* v, float s);
void Vu0DivVector(FVECTOR* out, const FVECTOR* v, float s);
void Vu0AddScaledVector(FVECTOR* v, const FVECTOR* d, float s);
// out = a * t + b * (1 - t): t weights the first source.
void Vu0InterVector(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, float t);
void Vu0InterVectorXYZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, float t);
void Vu0UnitDirection(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
float Vu0DotProduct(const FVECTOR* a, const FVECTOR* b);
float Vu0InnerProductXZ(const FVECTOR* a, const FVECTOR* b);
float Vu0Length(const FVECTOR* v);
float Vu0LengthXZ(const FVECTOR* v);
float Vu0Distance(const FVECTOR* a, const FVECTOR* b);
float Vu0DistanceXZ(const FVECTOR* a, const FVECTOR* b);
// Unit normal of the triangle a, b, c; the output comes last here.
int Vu0PlaneNormal(const FVECTOR* a, const FVECTOR* b, const FVECTOR* c, FVECTOR* out);
float Vu0InvSquare(float x);
float Vu0Fabs(float x);
int Vu0Abs(int x);
float Vu0Sqrt(float x);
float Vu0Pow(float x, float y);

// ---- Multiply-accumulate primitives ----
void Vu0AccCrossBegin(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0AccCrossEnd(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0AccMulX(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0AccMaddY(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0AccMaddZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0MaddW(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0MaddZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0MaddZXYZ(FVECTOR* out, const FVECTOR* a, const FVECTOR* s);
void Vu0InterleaveLow(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0InterleaveHigh(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0PairLow(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);
void Vu0PairHigh(FVECTOR* out, const FVECTOR* a, const FVECTOR* b);

// ---- Root solvers ----
// Real roots of c[0] x^3 + c[1] x^2 + c[2] x + c[3]; returns how many were written (1 to 3).
int Vu0SolveCubic(float roots[3], const float c[4]);
// The five complex roots (re, im pairs) of c[0] x^5 + ... + c[5].
void Vu0SolveQuintic(float roots[10], const float c[6]);
// out = a / b for (re, im) pairs; a zero divisor gives a.
void Vu0ComplexDiv(float out[2], const float a[2], const float b[2]);

// ---- 16-bit angles (0x10000 is a full turn; the low 16 bits count) ----
constexpr float VU0_PI = 3.1415925f;              // 0x40490FDA
constexpr float VU0_TWO_PI = 6.283185f;           // 0x40C90FDA
constexpr float VU0_RAD_PER_ANGLE16 = 9.5873795e-05f;  // 0x38C90FDA
constexpr float VU0_ANGLE16_PER_RAD = 10430.379f;      // 0x4622F984

float Vu0SinAngle16(int angle16);
float Vu0CosAngle16(int angle16);
int Vu0AcosAngle16(float x);
int Vu0Atan2Angle16(float y, float x);
float Vu0WrapAngle(float a);
void Vu0DirToRot(FVECTOR* out, const FVECTOR* d);
float Vu0VectorCos(const FVECTOR* a, const FVECTOR* b);

// Rotations in the matrix's own frame (M' = R * M); row 3 is never touched.
void Vu0RotMatrixXAngle16(FMATRIX* m, int angle16);
void Vu0RotMatrixZAngle16(FMATRIX* m, int angle16);
void Vu0RotMatrixAxisAngle16(FMATRIX* m, const FVECTOR* axis, int angle16);

// Orthonormal builders: p is the primary axis (kept, normalised), h a hint for a second
// axis. Zero-length arguments are replaced in the caller's vectors by (1,0,0,0) and
// (0,1,0,0). The translation (elements 12-14) is left as it was.
void Vu0AxisMatrixXY(FMATRIX* out, FVECTOR* p, FVECTOR* h);
void Vu0AxisMatrixXZ(FMATRIX* out, FVECTOR* p, FVECTOR* h);
void Vu0AxisMatrixYX(FMATRIX* out, FVECTOR* p, FVECTOR* h);
void Vu0AxisMatrixYZ(FMATRIX* out, FVECTOR* p, FVECTOR* h);
void Vu0AxisMatrixZX(FMATRIX* out, FVECTOR* p, FVECTOR* h);
void Vu0AxisMatrixZY(FMATRIX* out, FVECTOR* p, FVECTOR* h);

void Vu0BlendMatrix(FMATRIX* out, const FMATRIX* m1, const FMATRIX* m2, float a, float b);
void Vu0DirUpMatrix(FMATRIX* out, const FVECTOR* d, const FVECTOR* up);
// The world-to-camera matrix of a camera at pos looking along z.
void Vu0CameraMatrix(FMATRIX* out, const FVECTOR* pos, const FVECTOR* z, const FVECTOR* up);
void Vu0ViewMatrix(FMATRIX* out, const FVECTOR* pos, const FVECTOR* z, const FVECTOR* up);
void Vu0LookAtRoll(FMATRIX* out, const FVECTOR* eye, const FVECTOR* target, const FVECTOR* up,
                   float roll);

// ---- Projection and screen tests ----
// Mode 0: all four outputs in 12.4 fixed point; otherwise z and w are plain integers.
void Vu0RotTransPers(IVECTOR* out, const FMATRIX* m, const FVECTOR* v, int mode);
// 0 when the point lies strictly inside the central 2048-unit square with w > 0, else 1.
int Vu0ClipScreen(const FVECTOR* v);
// 1 when the point projects outside the displayed area widened by the margins, else 0.
int Vu0IsOffScreen(const FVECTOR* pos, int16_t marginX, int16_t marginY);

// Float to int truncated toward zero; NaN and values outside the int range give INT32_MIN,
// as the processor's truncating conversion does. Inline: the motion player quantises three
// angles of every bone of every frame through it.
inline int32_t Vu0FloatToInt(float f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}
