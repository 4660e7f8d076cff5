/*
 * Checks the Vu0 matrix and vector functions on small inputs whose results can be worked out by
 * hand. Raw bytes are compared where a result must match to the last bit, and a tolerance is given
 * where rounding is allowed. Points are row vectors, so a transform is the point times the matrix,
 * with the translation in row 3. Some functions leave a partial sum in the global Vu0Acc, so the
 * order of calls matters wherever that is read or continued.
 */
#include "low/Vu0.h"
#include "low/Vu0Rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "tests/support/VectorChecks.h"

namespace {

using test::ExpectMatrixNear;
using test::Identity;

// A rigid transform: rotations about all three axes and a translation.
FMATRIX Rigid() {
  // m is both input and output of each call, which relies on the functions reading before they
  // write; OutputMayAliasAnInput checks that.
  FMATRIX m = Identity();
  Vu0RotMatrixX(&m, &m, 0.3f);
  Vu0RotMatrixY(&m, &m, -1.1f);
  Vu0RotMatrixZ(&m, &m, 2.0f);
  const FVECTOR t{4.0f, -5.0f, 6.5f, 0.0f};
  Vu0TransMatrix(&m, &m, &t);
  return m;
}

// Compares w too. A tolerance of 0 asks for equal values, but +0 and -0 still count as equal, and
// a NaN fails.
void ExpectVectorNear(const FVECTOR& a, const FVECTOR& b, float tolerance) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Stricter than ==: +0 and -0 differ here, while two NaNs with the same bit pattern match.
bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

TEST(Vu0Test, IdentityLeavesPointsAndMatricesUnchanged) {
  const FMATRIX id = Identity();
  const FVECTOR v{1.5f, -2.0f, 3.25f, 1.0f};
  FVECTOR out;
  Vu0ApplyMatrix(&out, &id, &v);
  EXPECT_TRUE(SameBits(&out, &v, sizeof(v)));

  const FMATRIX r = Rigid();
  FMATRIX p;
  Vu0MulMatrix(&p, &id, &r);
  EXPECT_TRUE(SameBits(&p, &r, sizeof(r)));
  Vu0MulMatrix(&p, &r, &id);
  EXPECT_TRUE(SameBits(&p, &r, sizeof(r)));
}

TEST(Vu0Test, RowVectorConventionAndProductOrder) {
  // Rotating the X axis a quarter turn about Z gives the Y axis (row 0 is (c, s, 0)).
  FMATRIX rz = Identity();
  // The float nearest to pi/2 has a cosine of about -4e-8, not 0, so the checks below need a
  // tolerance.
  Vu0RotMatrixZ(&rz, &rz, 1.5707964f);
  const FVECTOR x{1.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR out;
  Vu0ApplyMatrix(&out, &rz, &x);
  ExpectVectorNear(out, FVECTOR{0.0f, 1.0f, 0.0f, 1.0f}, 1e-6f);

  // Vu0MulMatrix (m0, m1, m2): m2 is applied first, then m1.
  FMATRIX t = Identity();
  const FVECTOR move{10.0f, 0.0f, 0.0f, 0.0f};
  Vu0TransMatrix(&t, &t, &move);
  FMATRIX translateThenRotate;
  // The move takes (1, 0, 0) to (11, 0, 0), and the quarter turn then gives (0, 11, 0).
  Vu0MulMatrix(&translateThenRotate, &rz, &t);
  Vu0ApplyMatrix(&out, &translateThenRotate, &x);
  ExpectVectorNear(out, FVECTOR{0.0f, 11.0f, 0.0f, 1.0f}, 1e-5f);

  FMATRIX rotateThenTranslate;
  // With the operands swapped the turn comes first: (1, 0, 0) becomes (0, 1, 0), then the move
  // gives (10, 1, 0).
  Vu0MulMatrix(&rotateThenTranslate, &t, &rz);
  Vu0ApplyMatrix(&out, &rotateThenTranslate, &x);
  ExpectVectorNear(out, FVECTOR{10.0f, 1.0f, 0.0f, 1.0f}, 1e-5f);
}

// Each element of the product is the sum of the four products in turn, each rounded as a float:
// the product's values are those of that element-by-element sum to the bit, whatever the inputs
// (rounding-sensitive values, signed zeros, infinities).
TEST(Vu0Test, ProductIsTheElementByElementSumToTheBit) {
  // Near 1e8 neighbouring floats are 8 apart, so (1e8 + 1) - 1e8 gives 0 but (1e8 - 1e8) + 1 gives
  // 1. Adding the terms in another order can therefore change the bits.
  const float first[4][4] = {{0.1f, -0.0f, 1.0e-7f, 3.0f},
                             {1.0e8f, 1.0f, -1.0e8f, 0.3f},
                             {-0.0f, -0.0f, 0.0f, -0.0f},
                             {1.7f, std::nextafter(1.0f, 2.0f), -2.5e-3f, 1.0f}};
  // When this matrix is the second operand, its infinity meets the zero row of the other one.
  // Infinity times zero is NaN, so the last row of that product is NaN.
  const float second[4][4] = {{0.7f, 1.0e-8f, -3.3f, 0.0f},
                              {1.0f / 3.0f, 2.0f / 3.0f, -0.0f, 5.0e7f},
                              {-1.0e-30f, 123.456f, 0.9f, -0.0f},
                              {0.25f, -1.0f, INFINITY, 1.0f}};
  FMATRIX m1, m2;
  std::memcpy(m1.m, first, sizeof first);
  std::memcpy(m2.m, second, sizeof second);
  for (const auto& [a, b] : {std::pair{m1, m2}, std::pair{m2, m1}, std::pair{Rigid(), m1}}) {
    volatile float sum;  // each partial sum rounded to a float, as the definition has it
    FMATRIX expected;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        // The first product is stored as it is, because adding it to 0 would turn -0 into +0. With
        // a = m2 and b = m1, element [2][0] sums four products that are each -0, such as -0 * 0.7
        // and 0 * -1e-30, and must stay -0.
        sum = b.m[i][0] * a.m[0][j];
        sum = sum + b.m[i][1] * a.m[1][j];
        sum = sum + b.m[i][2] * a.m[2][j];
        sum = sum + b.m[i][3] * a.m[3][j];
        expected.m[i][j] = sum;
      }
    }
    FMATRIX product;
    Vu0MulMatrix(&product, &a, &b);
    EXPECT_TRUE(SameBits(&product, &expected, sizeof product));
  }
}

TEST(Vu0Test, InverseOfRigidTransformGivesIdentity) {
  const FMATRIX m = Rigid();
  FMATRIX inv, p;
  Vu0InverseMatrix(&inv, &m);
  Vu0MulMatrix(&p, &inv, &m);
  ExpectMatrixNear(p, Identity(), 1e-5f);
  // No tolerance here: the last column has to be exact, since an error in it would leak into w of
  // later products. The corner entry equals that of m.
  EXPECT_EQ(inv.m[0][3], 0.0f);
  EXPECT_EQ(inv.m[1][3], 0.0f);
  EXPECT_EQ(inv.m[2][3], 0.0f);
  EXPECT_EQ(inv.m[3][3], m.m[3][3]);
}

TEST(Vu0Test, EulerRotationOrders) {
  const FMATRIX id = Identity();
  const float a = 0.7f, b = -0.4f;

  FMATRIX euler, single;
  const FVECTOR onlyZ{0.0f, 0.0f, a, 0.0f};
  Vu0RotMatrix(&euler, &id, &onlyZ);
  Vu0RotMatrixZ(&single, &id, a);
  ExpectMatrixNear(euler, single, 1e-7f);

  // Vu0RotMatrix applies Y before X; Vu0RotMatrixXYZ applies X before Y.
  const FVECTOR xy{a, b, 0.0f, 0.0f};
  FMATRIX yThenX = id, xThenY = id;
  Vu0RotMatrixY(&yThenX, &yThenX, b);
  Vu0RotMatrixX(&yThenX, &yThenX, a);
  Vu0RotMatrixX(&xThenY, &xThenY, a);
  Vu0RotMatrixY(&xThenY, &xThenY, b);

  Vu0RotMatrix(&euler, &id, &xy);
  ExpectMatrixNear(euler, yThenX, 1e-6f);
  FMATRIX xyz;
  Vu0RotMatrixXYZ(&xyz, &id, &xy);
  ExpectMatrixNear(xyz, xThenY, 1e-6f);
  // If the two orders gave the same matrix, the checks above could not tell them apart. Entry
  // [0][1] has size sin(0.7) * sin(0.4), about 0.25, in one order and is 0 in the other; [1][2]
  // differs by about 0.05.
  EXPECT_GT(std::fabs(euler.m[0][1] - xyz.m[0][1]) + std::fabs(euler.m[1][2] - xyz.m[1][2]), 0.1f);
}

// The rotation built on the identity gives the bits of the identity taken through the three full
// products, zeros' signs included, also where an angle is a zero of either sign or a quarter turn;
// and so does the inline form the motion player takes for its (always finite) angles.
TEST(Vu0Test, UnitRotationXYZIsTheIdentityRotatedToTheBit) {
  struct Case {
    const char* name;
    float x, y, z;
  };
  const Case cases[] = {
      {"all zero", 0.0f, 0.0f, 0.0f},
      {"negative zeros", -0.0f, -0.0f, -0.0f},
      {"yaw alone", 0.0f, 2.3f, 0.0f},
      {"negative yaw alone", -0.0f, -2.3f, 0.0f},
      {"pitch and roll", 0.4f, 0.0f, -1.2f},
      {"quarter turns", 1.5707964f, -1.5707964f, 3.1415927f},
      {"all three", 0.3f, -1.1f, 2.0f},
      {"tiny and large", 1.0e-20f, 40.0f, -7.5f},
  };
  for (const Case& c : cases) {
    FMATRIX expected = Identity();
    const FVECTOR r{c.x, c.y, c.z, 0.0f};
    Vu0RotMatrixXYZ(&expected, &expected, &r);
    FMATRIX built;
    // The fill makes each float about 3.4e38, far outside the range -1 to 1 of a rotation matrix,
    // so a skipped entry cannot match by chance.
    std::memset(&built, 0x7F, sizeof built);  // every entry must be written
    Vu0UnitRotMatrixXYZ(&built, c.x, c.y, c.z);
    EXPECT_TRUE(SameBits(&built, &expected, sizeof built)) << c.name;
    // built holds the right answer from the call before; without a second fill, an entry the
    // inline form skipped would still compare equal.
    std::memset(&built, 0x7F, sizeof built);
    vu0rows::UnitRotMatrixXYZFinite(&built, c.x, c.y, c.z);
    EXPECT_TRUE(SameBits(&built, &expected, sizeof built)) << c.name << ", the inline form for finite angles";
  }
}

// Every function must read its inputs before writing: the aliased call must give the same
// bits as the call into a separate output.
TEST(Vu0Test, OutputMayAliasAnInput) {
  const FMATRIX m1 = Rigid();
  FMATRIX m2 = Identity();
  Vu0RotMatrixY(&m2, &m2, 0.9f);
  const FVECTOR v{1.0f, 2.0f, -3.0f, 0.5f};
  const FVECTOR w{-0.5f, 4.0f, 2.0f, 1.0f};

  struct MatrixCase {
    const char* name;
    std::function<void(FMATRIX* out, const FMATRIX* in)> call;
  };
  const MatrixCase matrixCases[] = {
      {"MulMatrix first", [&](FMATRIX* o, const FMATRIX* i) { Vu0MulMatrix(o, i, &m2); }},
      {"MulMatrix second", [&](FMATRIX* o, const FMATRIX* i) { Vu0MulMatrix(o, &m2, i); }},
      {"InverseMatrix", [](FMATRIX* o, const FMATRIX* i) { Vu0InverseMatrix(o, i); }},
      {"RotMatrixX", [](FMATRIX* o, const FMATRIX* i) { Vu0RotMatrixX(o, i, 0.3f); }},
      {"RotMatrixY", [](FMATRIX* o, const FMATRIX* i) { Vu0RotMatrixY(o, i, 0.3f); }},
      {"RotMatrixZ", [](FMATRIX* o, const FMATRIX* i) { Vu0RotMatrixZ(o, i, 0.3f); }},
      {"RotMatrix", [&](FMATRIX* o, const FMATRIX* i) { Vu0RotMatrix(o, i, &v); }},
      {"RotMatrixXYZ", [&](FMATRIX* o, const FMATRIX* i) { Vu0RotMatrixXYZ(o, i, &v); }},
      {"TransMatrix", [&](FMATRIX* o, const FMATRIX* i) { Vu0TransMatrix(o, i, &v); }},
      {"ScaleMatrix", [&](FMATRIX* o, const FMATRIX* i) { Vu0ScaleMatrix(o, i, &v); }},
      {"TransposeMatrix", [](FMATRIX* o, const FMATRIX* i) { Vu0TransposeMatrix(o, i); }},
      {"CopyMatrix", [](FMATRIX* o, const FMATRIX* i) { Vu0CopyMatrix(o, i); }},
  };
  for (const MatrixCase& c : matrixCases) {
    FMATRIX separate;
    c.call(&separate, &m1);
    FMATRIX aliased = m1;
    c.call(&aliased, &aliased);
    EXPECT_TRUE(SameBits(&separate, &aliased, sizeof(FMATRIX))) << c.name;
  }

  struct VectorCase {
    const char* name;
    std::function<void(FVECTOR* out, const FVECTOR* in)> call;
  };
  // OuterProduct is listed twice, like MulMatrix above, so that each of its inputs shares storage
  // with the output in turn.
  const VectorCase vectorCases[] = {
      {"ApplyMatrix", [&](FVECTOR* o, const FVECTOR* i) { Vu0ApplyMatrix(o, &m1, i); }},
      {"TransformPoint", [&](FVECTOR* o, const FVECTOR* i) { Vu0TransformPoint(o, &m1, i); }},
      {"ApplyRotMatrix", [&](FVECTOR* o, const FVECTOR* i) { Vu0ApplyRotMatrix(o, &m1, i); }},
      {"OuterProduct first", [&](FVECTOR* o, const FVECTOR* i) { Vu0OuterProduct(o, i, &w); }},
      {"OuterProduct second", [&](FVECTOR* o, const FVECTOR* i) { Vu0OuterProduct(o, &w, i); }},
      {"Normalize", [](FVECTOR* o, const FVECTOR* i) { Vu0Normalize(o, i); }},
      {"UnitVector", [](FVECTOR* o, const FVECTOR* i) { Vu0UnitVector(o, i); }},
      {"AddVector", [&](FVECTOR* o, const FVECTOR* i) { Vu0AddVector(o, i, &w); }},
      {"InterVector", [&](FVECTOR* o, const FVECTOR* i) { Vu0InterVector(o, &w, i, 0.25f); }},
      {"ScaleToLength", [](FVECTOR* o, const FVECTOR* i) { Vu0ScaleToLength(o, i, 3.0f); }},
      {"UnitDirection", [&](FVECTOR* o, const FVECTOR* i) { Vu0UnitDirection(o, i, &w); }},
  };
  for (const VectorCase& c : vectorCases) {
    // Starts as a copy of v so that a component the function leaves alone has the same value in
    // both results.
    FVECTOR separate = v;
    c.call(&separate, &v);
    FVECTOR aliased = v;
    c.call(&aliased, &aliased);
    EXPECT_TRUE(SameBits(&separate, &aliased, sizeof(FVECTOR))) << c.name;
  }
}

TEST(Vu0Test, ZeroVectorsAndZeroDivisors) {
  // w is 7 to show what becomes of it: Normalize and UnitVector write 0 there, while NormalizeSelf
  // leaves it at 7.
  const FVECTOR zero{0.0f, 0.0f, 0.0f, 7.0f};
  FVECTOR out{9.0f, 9.0f, 9.0f, 9.0f};
  Vu0Normalize(&out, &zero);
  ExpectVectorNear(out, FVECTOR{0, 0, 0, 0}, 0.0f);
  out = FVECTOR{9.0f, 9.0f, 9.0f, 9.0f};
  Vu0UnitVector(&out, &zero);
  ExpectVectorNear(out, FVECTOR{0, 0, 0, 0}, 0.0f);

  FVECTOR self = zero;
  Vu0NormalizeSelf(&self);
  ExpectVectorNear(self, zero, 0.0f);
  EXPECT_EQ(Vu0NormalizeGetLength(&self), 0.0f);

  FVECTOR v{3.0f, 0.0f, 4.0f, 2.0f};
  // sqrt(9 + 0 + 16) = 5. The call returns the old length and divides x, y and z by it; w stays 2.
  EXPECT_EQ(Vu0NormalizeGetLength(&v), 5.0f);
  ExpectVectorNear(v, FVECTOR{0.6f, 0.0f, 0.8f, 2.0f}, 1e-7f);

  // Division by zero writes nothing.
  FVECTOR kept{1.0f, 2.0f, 3.0f, 4.0f};
  const FVECTOR src{8.0f, 8.0f, 8.0f, 8.0f};
  Vu0DivVector(&kept, &src, 0.0f);
  ExpectVectorNear(kept, FVECTOR{1.0f, 2.0f, 3.0f, 4.0f}, 0.0f);
  // w is copied, not divided: x, y and z become 8 / 2 = 4, w stays 8.
  Vu0DivVector(&kept, &src, 2.0f);
  ExpectVectorNear(kept, FVECTOR{4.0f, 4.0f, 4.0f, 8.0f}, 0.0f);

  EXPECT_EQ(Vu0InvSquare(0.0f), 0.0f);
  EXPECT_EQ(Vu0InvSquare(2.0f), 0.25f);
  FVECTOR scaled;
  Vu0ScaleToLength(&scaled, &zero, 5.0f);
  ExpectVectorNear(scaled, FVECTOR{0, 0, 0, 0}, 0.0f);
}

TEST(Vu0Test, PointAndDirectionTransforms) {
  const FMATRIX m = Rigid();
  const FVECTOR p{1.0f, 2.0f, 3.0f, 0.0f};  // w is ignored by TransformPoint
  FVECTOR asPoint, expected;
  Vu0TransformPoint(&asPoint, &m, &p);
  const FVECTOR p1{1.0f, 2.0f, 3.0f, 1.0f};
  // Both transforms take the same point with a w of 1, so the sum expected in Vu0Acc is the same
  // for either. Read it before calling anything else that writes it.
  Vu0ApplyMatrix(&expected, &m, &p1);
  ExpectVectorNear(asPoint, expected, 1e-6f);
  // The accumulator keeps the sum without the translation row.
  ExpectVectorNear(Vu0Acc, FVECTOR{expected.x - m.m[3][0], expected.y - m.m[3][1],
                                   expected.z - m.m[3][2], expected.w - m.m[3][3]},
                   1e-5f);

  FVECTOR dir;
  Vu0ApplyRotMatrix(&dir, &m, &p);
  ExpectVectorNear(dir, FVECTOR{expected.x - m.m[3][0], expected.y - m.m[3][1],
                                expected.z - m.m[3][2], 0.0f},
                   1e-5f);

  // Moving along the matrix's own axes.
  FMATRIX local = m;
  // The move adds 1 * row 0 + 2 * row 1 + 3 * row 2 to row 3, which is the image of the point (1,
  // 2, 3), so expected can be reused.
  Vu0TransMatrixLocal(&local, 1.0f, 2.0f, 3.0f);
  EXPECT_NEAR(local.m[3][0], expected.x, 1e-5f);
  EXPECT_NEAR(local.m[3][1], expected.y, 1e-5f);
  EXPECT_NEAR(local.m[3][2], expected.z, 1e-5f);
  EXPECT_EQ(local.m[0][0], m.m[0][0]);
}

TEST(Vu0Test, AccumulatorCrossAndShuffles) {
  const FVECTOR p{1.0f, 2.0f, 3.0f, 0.0f}, q{-4.0f, 0.5f, 2.0f, 0.0f};
  FVECTOR t, out, direct;
  // The cross product is made in two calls, the second with p and q swapped, and the accumulator
  // carries the first half over, so nothing that writes it may come between. The result here is
  // (2.5, -14, 8.5).
  Vu0AccCrossBegin(&t, &p, &q);
  Vu0AccCrossEnd(&out, &q, &p);
  Vu0OuterProduct(&direct, &p, &q);
  EXPECT_EQ(out.x, direct.x);
  EXPECT_EQ(out.y, direct.y);
  EXPECT_EQ(out.z, direct.z);

  const FVECTOR a{1, 2, 3, 4}, b{5, 6, 7, 8};
  // a holds 1 to 4 and b holds 5 to 8, so each value names its source. The interleaves and PairLow
  // put b first, but PairHigh puts a first.
  struct Case {
    const char* name;
    void (*fn)(FVECTOR*, const FVECTOR*, const FVECTOR*);
    FVECTOR expected;
  } cases[] = {
      {"InterleaveLow", Vu0InterleaveLow, {5, 1, 6, 2}},
      {"InterleaveHigh", Vu0InterleaveHigh, {7, 3, 8, 4}},
      {"PairLow", Vu0PairLow, {5, 6, 1, 2}},
      {"PairHigh", Vu0PairHigh, {3, 4, 7, 8}},
  };
  for (const Case& c : cases) {
    FVECTOR r;
    c.fn(&r, &a, &b);
    EXPECT_TRUE(SameBits(&r, &c.expected, sizeof(FVECTOR))) << c.name;
  }
}

TEST(Vu0Test, PlaneNormal) {
  const FVECTOR a{0, 0, 0, 1}, b{1, 0, 0, 1}, c{1, 0, 1, 3};
  FVECTOR n;
  // The edges from a, (1, 0, 0) and (1, 0, 1), have the cross product (0, -1, 0); w comes from the
  // third point.
  EXPECT_EQ(Vu0PlaneNormal(&a, &b, &c, &n), 1);
  ExpectVectorNear(n, FVECTOR{0, -1, 0, 3}, 0.0f);
  const FVECTOR d{2, 0, 0, 5};
  // a, b and d lie on one line, so there is no normal: the return value is 0 and x, y and z are
  // zeroed, but w is still taken from d.
  EXPECT_EQ(Vu0PlaneNormal(&a, &b, &d, &n), 0);
  ExpectVectorNear(n, FVECTOR{0, 0, 0, 5}, 0.0f);
}

TEST(Vu0Test, InterpolationWeightsTheFirstSource) {
  const FVECTOR a{10, 10, 10, 10}, b{0, 0, 0, 0};
  FVECTOR out;
  // The weight belongs to a: 10 * 0.25 + 0 * 0.75 = 2.5.
  Vu0InterVector(&out, &a, &b, 0.25f);
  ExpectVectorNear(out, FVECTOR{2.5f, 2.5f, 2.5f, 2.5f}, 0.0f);
  out.w = 99.0f;
  Vu0InterVectorXYZ(&out, &a, &b, 1.0f);
  ExpectVectorNear(out, FVECTOR{10, 10, 10, 99}, 0.0f);
}

TEST(Vu0Test, LengthsDistancesAndScales) {
  // Length is sqrt(9 + 144 + 16) = 13; counting the w of 9 would break it. In XZ, a and c are 6
  // and 4 apart, so the squared distance is 36 + 16 = 52.
  const FVECTOR a{3, 12, 4, 9}, b{0, 0, 0, 1}, c{-3, 1, 0, 0};
  struct Case {
    const char* name;
    float actual, expected;
  } cases[] = {
      {"Length", Vu0Length(&a), 13.0f},
      {"LengthXZ", Vu0LengthXZ(&a), 5.0f},
      {"Distance", Vu0Distance(&a, &b), 13.0f},
      {"DistanceXZ", Vu0DistanceXZ(&a, &c), std::sqrt(52.0f)},
      {"DotProduct ignores w", Vu0DotProduct(&a, &c), 3.0f},
      {"InnerProductXZ", Vu0InnerProductXZ(&a, &c), -9.0f},
      {"Fabs", Vu0Fabs(-2.5f), 2.5f},
      {"Abs", static_cast<float>(Vu0Abs(-7)), 7.0f},
      {"Pow", Vu0Pow(2.0f, 10.0f), 1024.0f},
  };
  for (const Case& k : cases) EXPECT_NEAR(k.actual, k.expected, 1e-5f) << k.name;

  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = 5.0f;
  const FVECTOR s{2, 3, 4, 100};
  FMATRIX scaled;
  // The first three rows are multiplied and row 3 is kept, so the translation stays 5. The scale's
  // w of 100 has no effect.
  Vu0ScaleMatrix(&scaled, &m, &s);
  EXPECT_EQ(scaled.m[0][0], 2.0f);
  EXPECT_EQ(scaled.m[1][1], 3.0f);
  EXPECT_EQ(scaled.m[2][2], 4.0f);
  EXPECT_EQ(scaled.m[3][0], 5.0f);
  EXPECT_EQ(scaled.m[3][3], 1.0f);
  Vu0ScaleMatrixXYZ(&m, 2, 3, 4);
  EXPECT_EQ(std::memcmp(&m, &scaled, sizeof(FMATRIX)), 0);

  FVECTOR v{1, 1, 1, 1};
  Vu0AddScaledVector(&v, &a, 2.0f);
  EXPECT_EQ(v.y, 25.0f);
  EXPECT_EQ(v.w, 1.0f);
  FVECTOR len;
  // The factor is 26 / 13 = 2 and applies to w too, so 9 becomes 18.
  Vu0ScaleToLength(&len, &a, 26.0f);
  EXPECT_EQ(len.x, 6.0f);
  EXPECT_EQ(len.w, 18.0f);
}

TEST(Vu0Test, CubicRoots) {
  // Coefficients run from the highest power down and need not start with 1. count is the number of
  // distinct real roots, so the double root at 1 is listed once. The expected order is not sorted:
  // with three roots it is smallest, largest, middle.
  struct Case {
    const char* name;
    float c[4];
    int count;
    float roots[3];
  } cases[] = {
      {"x^3", {1, 0, 0, 0}, 1, {0, 0, 0}},
      {"x^3 - x", {1, 0, -1, 0}, 3, {-1, 1, 0}},
      {"x^3 + x + 10 (one real root)", {1, 0, 1, 10}, 1, {-2, 0, 0}},
      {"(x - 1)^2 (x + 2)", {1, 0, -3, 2}, 2, {-2, 1, 0}},
      {"2 (x - 1)(x - 2)(x - 3)", {2, -12, 22, -12}, 3, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    float roots[3] = {};
    ASSERT_EQ(Vu0SolveCubic(roots, c.c), c.count) << c.name;
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-4f) << c.name << " " << i;
  }
}

TEST(Vu0Test, QuinticRootsAndComplexDivision) {
  // (x^2 - 1)(x^2 - 4)(x - 3)
  const float c[6] = {2, -6, -10, 30, 8, -24};
  // Holds five pairs of real and imaginary part. The coefficients are twice the product written
  // above, which does not move the roots.
  float roots[10];
  Vu0SolveQuintic(roots, c);
  // The roots may come in any order. The expected values are at least 1 apart and the tolerance is
  // 1e-3, so a computed root matches at most one of them, and five hits mean each was found once.
  bool found[5] = {};
  const float expected[5] = {1, -1, 2, -2, 3};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(roots[2 * k + 1], 0.0f, 1e-3f);
    for (int e = 0; e < 5; ++e) {
      if (std::fabs(roots[2 * k] - expected[e]) < 1e-3f) found[e] = true;
    }
  }
  for (int e = 0; e < 5; ++e) EXPECT_TRUE(found[e]) << expected[e];

  const float a[2] = {1, 2}, b[2] = {3, 4}, zero[2] = {0, 0};
  float q[2];
  // (1 + 2i)(3 - 4i) / (9 + 16) = (11 + 2i) / 25.
  Vu0ComplexDiv(q, a, b);
  EXPECT_NEAR(q[0], 11.0f / 25.0f, 1e-7f);
  EXPECT_NEAR(q[1], 2.0f / 25.0f, 1e-7f);
  // A zero divisor gives back the numerator; q held the earlier quotient, so both values were
  // really written.
  Vu0ComplexDiv(q, a, zero);
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_EQ(q[1], 2.0f);
}

TEST(Vu0Test, SetMatrixTransWritesOnlyTheTranslationRow) {
  FMATRIX m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(r * 4 + c + 1);
  const FVECTOR v{-3.0f, 7.5f, 100.0f, 42.0f};
  // Returns the matrix it was given. The vector's w is 42 and the corner entry 16, so copying all
  // four components would be noticed.
  EXPECT_EQ(Vu0SetMatrixTrans(&m, &v), &m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], static_cast<float>(r * 4 + c + 1));
  EXPECT_EQ(m.m[3][0], -3.0f);
  EXPECT_EQ(m.m[3][1], 7.5f);
  EXPECT_EQ(m.m[3][2], 100.0f);
  EXPECT_EQ(m.m[3][3], 16.0f);  // the row's w is the matrix's own
}

}  // namespace
