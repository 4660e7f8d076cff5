/*
 * Checks the Vu0 angle, rotation, view and projection functions on values worked out by hand.
 * Angles come in radians or in 16-bit units, where 0x10000 is a full turn. In the matrices rows 0
 * to 2 are the axes and row 3 is the translation. Results that must match to the bit are compared
 * exactly or with memcmp, the others within a small tolerance. Only the last test relies on global
 * state: it sets up the statics and a current view, and clears that view at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "low/Vu0.h"
#include "tests/support/VectorChecks.h"

namespace {

using test::ExpectMatrixNear;
using test::Identity;

// Copies the row, so the vector functions can work on it without touching the matrix.
FVECTOR RowOf(const FMATRIX& m, int r) { return FVECTOR{m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

// Rows 0-2 orthonormal and right-handed (row0 x row1 = row2), w column 0.
void ExpectRotation(const FMATRIX& m, const char* name) {
  const FVECTOR x = RowOf(m, 0), y = RowOf(m, 1), z = RowOf(m, 2);
  EXPECT_NEAR(Vu0Length(&x), 1.0f, 1e-6f) << name;
  EXPECT_NEAR(Vu0Length(&y), 1.0f, 1e-6f) << name;
  EXPECT_NEAR(Vu0Length(&z), 1.0f, 1e-6f) << name;
  EXPECT_NEAR(Vu0InnerProduct(&x, &y), 0.0f, 1e-6f) << name;
  EXPECT_NEAR(Vu0InnerProduct(&y, &z), 0.0f, 1e-6f) << name;
  FVECTOR c;
  // Separates a rotation from a mirrored frame, which has unit rows at right angles too but gives
  // the opposite of row 2. It also covers rows 0 and 2, whose inner product is not tested above.
  Vu0OuterProduct(&c, &x, &y);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], z[i], 1e-6f) << name;
  EXPECT_EQ(m.m[0][3], 0.0f) << name;
  EXPECT_EQ(m.m[1][3], 0.0f) << name;
  EXPECT_EQ(m.m[2][3], 0.0f) << name;
}

TEST(Vu0AngleTest, SineAndCosineOfExactQuarterTurns) {
  // No float holds a quarter turn exactly, so a plain cosine would leave a tiny remainder here.
  // The exact zeros are what let the quarter-turn matrices further down be compared byte by byte.
  EXPECT_EQ(Vu0CosAngle16(0x4000), 0.0f);
  EXPECT_EQ(Vu0CosAngle16(0xC000), 0.0f);
  EXPECT_EQ(Vu0CosAngle16(-0x4000), 0.0f);
  EXPECT_EQ(Vu0SinAngle16(0x8000), 0.0f);
  EXPECT_EQ(Vu0SinAngle16(0x4000), std::sin(1.5707963f));
  EXPECT_EQ(Vu0SinAngle16(0x4000), 1.0f);
  // Only the low 16 bits count; -0x4000 is 0xC000.
  EXPECT_EQ(Vu0SinAngle16(-0x4000), Vu0SinAngle16(0xC000));
  EXPECT_EQ(Vu0SinAngle16(0x12000), Vu0SinAngle16(0x2000));
}

// Half a turn comes out as +32768, not -32768, so the result does not fit a signed 16-bit value.
// Quarter turns to either side give 16384 and -16384.
TEST(Vu0AngleTest, InverseFunctionsGiveSixteenBitAngles) {
  struct Case {
    const char* name;
    int actual;
    int expected;
  } cases[] = {
      {"atan2(1, 0)", Vu0Atan2Angle16(1.0f, 0.0f), 16384},
      {"atan2(0, -1)", Vu0Atan2Angle16(0.0f, -1.0f), 32768},
      {"atan2(-1, 0)", Vu0Atan2Angle16(-1.0f, 0.0f), -16384},
      {"atan2(0, 1)", Vu0Atan2Angle16(0.0f, 1.0f), 0},
      {"acos(1)", Vu0AcosAngle16(1.0f), 0},
      {"acos(-1)", Vu0AcosAngle16(-1.0f), 32768},
      {"acos(0)", Vu0AcosAngle16(0.0f), 16384},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Vu0AngleTest, WrapAngle) {
  // One turn is taken off or added: 7 becomes about 0.717 and -4 about 2.283. The limits
  // themselves are left alone, so both ends of the range can be returned.
  EXPECT_EQ(Vu0WrapAngle(7.0f), 7.0f - 6.283185f);
  EXPECT_EQ(Vu0WrapAngle(-4.0f), -4.0f + 6.283185f);
  EXPECT_EQ(Vu0WrapAngle(3.1415925f), 3.1415925f);
  EXPECT_EQ(Vu0WrapAngle(-3.1415925f), -3.1415925f);
  EXPECT_EQ(Vu0WrapAngle(1.0f), 1.0f);
}

// The rule as written: a turn at a time, until the angle lies within half a turn of zero.
float WrapStepwise(float a) {
  if (a >= -3.1415925f) {
    while (a > 3.1415925f) a -= 6.283185f;
  } else {
    while (a < -3.1415925f) a += 6.283185f;
  }
  return a;
}

TEST(Vu0AngleTest, WrapAngleReturnsForEveryFiniteAngle) {
  // Angles of a few turns give exactly what the stepwise rule gives.
  for (float a = -100.0f; a <= 100.0f; a += 0.37f) {
    EXPECT_EQ(Vu0WrapAngle(a), WrapStepwise(a)) << a;
  }
  // Far ones give the remainder of a turn (6.283185), within half a turn of zero.
  const struct Case {
    float angle;
    float wrapped;
  } cases[] = {
      {12345.678f, -0.7808008193969727f},
      {1.5e8f, -2.4428091049194336f},
      {-1.5e8f, 2.4428091049194336f},
      {1e30f, 0.769047737121582f},
      {3.4028235e38f, 1.872004508972168f},
  };
  for (const Case& c : cases) EXPECT_EQ(Vu0WrapAngle(c.angle), c.wrapped) << c.angle;
  EXPECT_TRUE(std::isnan(Vu0WrapAngle(std::nanf(""))));
}

TEST(Vu0AngleTest, DirectionToRotationAndVectorCosine) {
  FVECTOR r;
  // The lengths 2 and 3 show that directions need not be normalised. Straight up turns about x,
  // straight right about y.
  const FVECTOR up{0, 2, 0, 0}, right{3, 0, 0, 0};
  Vu0DirToRot(&r, &up);
  EXPECT_NEAR(r.x, 1.5707964f, 1e-6f);
  EXPECT_EQ(r.w, 1.0f);
  Vu0DirToRot(&r, &right);
  EXPECT_NEAR(r.y, 1.5707964f, 1e-6f);
  EXPECT_EQ(r.x, 0.0f);

  const FVECTOR a{1, 1, 0, 0}, b{-2, -2, 0, 0}, zero{0, 0, 0, 0};
  // -4 / (sqrt(2) * sqrt(8)) = -1. A zero vector has no direction, and the result for it is 1, as
  // if the two were parallel.
  EXPECT_EQ(Vu0VectorCos(&a, &b), -1.0f);
  EXPECT_NEAR(Vu0VectorCos(&a, &right), 0.70710677f, 1e-6f);
  EXPECT_EQ(Vu0VectorCos(&a, &zero), 1.0f);
}

TEST(Vu0AngleTest, OwnFrameRotations) {
  // The exact quarter turn about X.
  FMATRIX m = Identity();
  // The translation must come through the rotation unchanged.
  m.m[3][0] = 5.0f;
  Vu0RotMatrixXAngle16(&m, 0x4000);
  const FMATRIX expectedX{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {5, 0, 0, 1}}};
  // memcmp also tells 0.0 from -0.0, which == would not, so the zeros must have the right sign as
  // well.
  EXPECT_EQ(std::memcmp(&m, &expectedX, sizeof(FMATRIX)), 0);

  m = Identity();
  Vu0RotMatrixZAngle16(&m, 0x4000);
  const FMATRIX expectedZ{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_EQ(std::memcmp(&m, &expectedZ, sizeof(FMATRIX)), 0);

  // Own frame: the rotation is applied before the matrix (M' = R * M).
  FMATRIX base = Identity();
  Vu0RotMatrixY(&base, &base, 0.6f);
  FMATRIX own = base;
  Vu0RotMatrixZAngle16(&own, 0x1000);
  FMATRIX rz = Identity(), expected;
  Vu0RotMatrixZ(&rz, &rz, 0x1000 * VU0_RAD_PER_ANGLE16);
  // The second argument is the matrix that acts last, so base before rz gives the product in which
  // rz acts first. 0x1000 is a sixteenth of a turn.
  Vu0MulMatrix(&expected, &base, &rz);
  ExpectMatrixNear(own, expected, 1e-6f);
}

TEST(Vu0AngleTest, AxisAngleRotation) {
  FMATRIX base = Identity();
  Vu0RotMatrixX(&base, &base, 0.4f);
  base.m[3][0] = 1.0f;
  base.m[3][1] = 2.0f;
  base.m[3][2] = 3.0f;

  // An axis without x or y: a Z rotation, negated for a negative z.
  FMATRIX a = base, b = base;
  // The length 2 has no influence; only the sign of z counts, and it turns the angle round.
  const FVECTOR down{0, 0, -2, 0};
  Vu0RotMatrixAxisAngle16(&a, &down, 0x1000);
  Vu0RotMatrixZAngle16(&b, -0x1000);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(FMATRIX)), 0);

  // The X axis through the general path equals the X rotation.
  a = base;
  b = base;
  const FVECTOR xAxis{1, 0, 0, 0};
  Vu0RotMatrixAxisAngle16(&a, &xAxis, 0x1000);
  Vu0RotMatrixXAngle16(&b, 0x1000);
  ExpectMatrixNear(a, b, 1e-6f);

  // Any axis is left fixed by the rotation, which stays orthonormal; row 3 is untouched.
  FMATRIX r = Identity();
  r.m[3][0] = 7.0f;
  // Not of unit length, so the function has to normalise it: an axis used as it is would not give
  // unit rows.
  const FVECTOR axis{1, 2, 3, 0};
  Vu0RotMatrixAxisAngle16(&r, &axis, 0x2345);
  ExpectRotation(r, "axis (1, 2, 3)");
  FVECTOR n, image;
  // The test vector for the fixed axis: a rotation maps its own axis onto itself.
  Vu0Normalize(&n, &axis);
  Vu0ApplyRotMatrix(&image, &r, &n);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(image[i], n[i], 1e-6f);
  EXPECT_EQ(r.m[3][0], 7.0f);
  EXPECT_EQ(r.m[3][3], 1.0f);
}

TEST(Vu0AngleTest, AxisBuildersKeepThePrimaryAxis) {
  // The first letter of each name is the row that takes the primary vector exactly; the second is
  // the row that only leans towards the hint, since it must stay at right angles to the primary.
  struct Case {
    const char* name;
    void (*build)(FMATRIX*, FVECTOR*, FVECTOR*);
    int primaryRow;
    int hintRow;
  } cases[] = {
      {"XY", Vu0AxisMatrixXY, 0, 1}, {"XZ", Vu0AxisMatrixXZ, 0, 2}, {"YX", Vu0AxisMatrixYX, 1, 0},
      {"YZ", Vu0AxisMatrixYZ, 1, 2}, {"ZX", Vu0AxisMatrixZX, 2, 0}, {"ZY", Vu0AxisMatrixZY, 2, 1},
  };
  for (const Case& c : cases) {
    FMATRIX m = Identity();
    m.m[3][0] = 4.0f;
    m.m[3][1] = 5.0f;
    m.m[3][2] = 6.0f;
    // A wrong value on purpose: the builders must set this corner to 1 while they keep the rest of
    // the translation.
    m.m[3][3] = 0.0f;
    // The primary has length 5 and normalises to (0, 0.6, 0.8). The 9 in w must not reach the
    // rows, where ExpectRotation wants 0.
    FVECTOR p{0.0f, 3.0f, 4.0f, 9.0f}, h{1.0f, 1.0f, 0.0f, 9.0f};
    c.build(&m, &p, &h);
    ExpectRotation(m, c.name);
    EXPECT_NEAR(m.m[c.primaryRow][1], 0.6f, 1e-7f) << c.name;
    EXPECT_NEAR(m.m[c.primaryRow][2], 0.8f, 1e-7f) << c.name;
    // The hint row leans towards the hint.
    const FVECTOR hintRow = RowOf(m, c.hintRow);
    EXPECT_GT(Vu0InnerProduct(&hintRow, &h), 0.0f) << c.name;
    EXPECT_EQ(m.m[3][0], 4.0f) << c.name;
    EXPECT_EQ(m.m[3][2], 6.0f) << c.name;
    EXPECT_EQ(m.m[3][3], 1.0f) << c.name;
  }
}

TEST(Vu0AngleTest, AxisBuildersMendDegenerateArguments) {
  FMATRIX m = Identity();
  m.m[0][0] = 3.0f;
  // A zero primary is replaced by the axis it stands for and a zero hint by its own, here x and y.
  // Both replacements are written back to the caller's vectors, as the checks below show.
  FVECTOR p{0, 0, 0, 0}, h{0, 0, 0, 0};
  Vu0AxisMatrixXY(&m, &p, &h);
  const FMATRIX id = Identity();
  EXPECT_EQ(std::memcmp(&m, &id, sizeof(FMATRIX)), 0);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(h.x, 0.0f);
  EXPECT_EQ(h.y, 1.0f);

  // Parallel axes: the hint is nudged in x for the cross product only.
  FVECTOR same{0, 1, 0, 0}, hint{0, 1, 0, 0};
  // With the hint nudged to (e, 1, 0), row 0 is hint x primary = (0, 0, e), normalised to (0, 0,
  // 1). Row 1 is then row 2 x row 0 = (1, 0, 0). The caller's hint keeps its x of 0.
  Vu0AxisMatrixZY(&m, &same, &hint);
  EXPECT_EQ(m.m[2][0], 0.0f);
  EXPECT_EQ(m.m[2][1], 1.0f);
  EXPECT_EQ(m.m[2][2], 0.0f);
  EXPECT_NEAR(m.m[0][2], 1.0f, 1e-7f);
  EXPECT_NEAR(m.m[1][0], 1.0f, 1e-7f);
  EXPECT_EQ(hint.x, 0.0f);
  ExpectRotation(m, "ZY parallel");
}

TEST(Vu0AngleTest, BlendAndDirectionMatrices) {
  FMATRIX m1 = Identity(), m2 = Identity();
  Vu0RotMatrixY(&m2, &m2, 1.5707964f);
  m1.m[3][0] = 2.0f;
  m2.m[3][0] = 4.0f;
  FMATRIX out;
  // The z rows (0, 0, 1) and (1, 0, 0) average to (0.5, 0, 0.5), of length 0.707, so the blend has
  // to be normalised again. The translation is a plain weighted sum: 2 * 0.5 + 4 * 0.5 = 3.
  Vu0BlendMatrix(&out, &m1, &m2, 0.5f, 0.5f);
  ExpectRotation(out, "blend");
  EXPECT_NEAR(out.m[2][0], 0.70710677f, 1e-6f);  // half-way between +z and +x
  EXPECT_NEAR(out.m[2][2], 0.70710677f, 1e-6f);
  EXPECT_EQ(out.m[3][0], 3.0f);
  EXPECT_EQ(out.m[3][3], 1.0f);

  const FVECTOR d{0, 0, 5, 0}, up{0, 1, 0, 0};
  Vu0DirUpMatrix(&out, &d, &up);
  ExpectMatrixNear(out, Identity(), 1e-7f);
  // Spoils the matrix so that the next check shows the identity is really written, not left over.
  out.m[0][0] = 9.0f;
  Vu0DirUpMatrix(&out, &up, &up);  // parallel: the identity
  ExpectMatrixNear(out, Identity(), 0.0f);
}

TEST(Vu0AngleTest, LookAtBuildsTheWorldToCameraMatrix) {
  // The eye sits on +z looking back at the origin, so camera depth is 100 minus world z, x keeps
  // its sign and y is flipped.
  const FVECTOR eye{0, 0, 100, 1}, target{0, 0, 0, 1}, up{0, 1, 0, 1};
  FMATRIX view;
  Vu0LookAtRoll(&view, &eye, &target, &up, 0.0f);
  struct Case {
    FVECTOR world;
    FVECTOR camera;  // z grows away from the eye, y grows downwards on the screen
  } cases[] = {
      {{0, 0, 0, 1}, {0, 0, 100, 1}},
      {{0, 10, 0, 1}, {0, -10, 100, 1}},
      {{5, 0, 0, 1}, {5, 0, 100, 1}},
      {{0, 0, 50, 1}, {0, 0, 50, 1}},
  };
  for (const Case& c : cases) {
    FVECTOR out;
    Vu0ApplyMatrix(&out, &view, &c.world);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.camera[i], 1e-4f);
  }
  // A half-turn roll turns the picture upside down.
  Vu0LookAtRoll(&view, &eye, &target, &up, 3.1415925f);
  FVECTOR out;
  const FVECTOR above{0, 10, 0, 1};
  Vu0ApplyMatrix(&out, &view, &above);
  EXPECT_NEAR(out.y, 10.0f, 1e-4f);
}

TEST(Vu0AngleTest, ProjectionAndClipTests) {
  const FMATRIX id = Identity();
  const FVECTOR v{100, 200, 300, 2};
  IVECTOR out;
  // Divides by w and gives x and y with 4 fraction bits: 100 / 2 * 16 = 800. With the last
  // argument 1, z and w stay whole numbers (150 and 2); with 0 they are scaled by 16 too (2400 and
  // 32).
  Vu0RotTransPers(&out, &id, &v, 1);
  EXPECT_EQ(out.x, 800);
  EXPECT_EQ(out.y, 1600);
  EXPECT_EQ(out.z, 150);
  EXPECT_EQ(out.w, 2);
  Vu0RotTransPers(&out, &id, &v, 0);
  EXPECT_EQ(out.z, 2400);
  EXPECT_EQ(out.w, 32);
  const FVECTOR negative{-10.5f, 7.9f, 0, 1};
  Vu0RotTransPers(&out, &id, &negative, 1);
  EXPECT_EQ(out.x, -168);
  // 7.9 * 16 = 126.4, and the fraction is cut off.
  EXPECT_EQ(out.y, 126);
  // A point with w = 0 cannot be divided: the conversion saturates instead of failing.
  const FVECTOR atEye{1, 1, 1, 0};
  Vu0RotTransPers(&out, &id, &atEye, 1);
  EXPECT_EQ(out.x, INT_MIN);

  struct Case {
    FVECTOR v;
    int expected;
  } cases[] = {
      {{2048, 2048, 5, 0}, 1},  {{1024, 2048, 5, 1}, 1}, {{2048, 3072, 5, 1}, 1},
      {{2048, 2048, 5, 1}, 0},  {{1025, 3071, 5, 0.1f}, 0}, {{2048, 2048, 5, -1}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vu0ClipScreen(&c.v), c.expected) << c.v.x << "," << c.v.y << "," << c.v.w;
  }
}

TEST(Vu0AngleTest, OffScreenBoundsAreExclusive) {
  HighInitStatics();
  const FVECTOR point{30.0f, -12.0f, 200.0f, 0.0f};
  // Must come before SetCurrent below, while there is still no view to project with.
  EXPECT_EQ(Vu0IsOffScreen(&point, 0, 0), 1);  // no current view

  CView view;
  view.Init(0);
  const FMATRIX id = Identity();
  view.SetViewMatrix(&id);
  CView::SetCurrent(&view);

  // The point itself has w = 0; w = 1 is needed here for the translation of the view to count, as
  // for a position.
  const FVECTOR p1{point.x, point.y, point.z, 1.0f};
  IVECTOR s;
  Vu0RotTransPers(&s, view.GetWorldScreen(), &p1, 1);
  // Drops the 4 fraction bits to get whole pixels; the screen centre is at 2048.
  const int sx = s.x >> 4, sy = s.y >> 4;
  // The point must be right of and above the centre, because the margins below are worked out for
  // the right and top edges.
  ASSERT_GT(sx, 2048);
  ASSERT_LT(sy, 2048);
  EXPECT_EQ(Vu0IsOffScreen(&point, 0, 0), 0);
  // Margins that put the right edge exactly on the point: off screen; one more: on.
  const int16_t edge = static_cast<int16_t>(sx - 2048 - gViewScreen.width / 2);
  EXPECT_EQ(Vu0IsOffScreen(&point, edge, 0), 1);
  EXPECT_EQ(Vu0IsOffScreen(&point, static_cast<int16_t>(edge + 1), 0), 0);
  const int16_t top = static_cast<int16_t>(2048 - sy - gViewScreen.displayHeight / 2);
  EXPECT_EQ(Vu0IsOffScreen(&point, 0, top), 1);
  EXPECT_EQ(Vu0IsOffScreen(&point, 0, static_cast<int16_t>(top + 1)), 0);
  // The view is a local variable, so the global pointer must be cleared before it goes out of
  // scope.
  CView::SetCurrent(nullptr);
}

}  // namespace
