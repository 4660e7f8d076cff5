#include "high/motion/CSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "low/EngineDma.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/VectorChecks.h"

namespace {

// Curve points are compared to a thousandth.
void ExpectPoint(const FVECTOR& v, float x, float y, float z, const char* name) {
  test::ExpectPoint(v, x, y, z, name, 1e-3f);
}

FVECTOR Pos(const CSpline& spline, int segment, float t) {
  FVECTOR out{-7, -7, -7, -7};
  spline.GetPos(&out, segment, t);
  return out;
}

TEST(CSplineTest, SolvesTheTridiagonalSystem) {
  const float lower[3] = {0, 1, 1}, diag[3] = {2, 2, 2}, upper[3] = {1, 1, 0}, rhs[3] = {4, 8, 8};
  float gamma[3], x[3];
  SplineSolveTridiagonal(lower, diag, upper, rhs, gamma, x, 3);
  EXPECT_FLOAT_EQ(x[0], 1.0f);
  EXPECT_FLOAT_EQ(x[1], 2.0f);
  EXPECT_FLOAT_EQ(x[2], 3.0f);
  // A zero pivot gives a zero factor, never a division by zero.
  const float zero[3] = {0, 0, 0};
  SplineSolveTridiagonal(zero, zero, zero, rhs, gamma, x, 3);
  for (const float v : x) EXPECT_EQ(v, 0.0f);
}

TEST(CSplineTest, Evaluation) {
  CSpline spline;
  const float line[] = {0, 0, 0, 10, 20, 30};
  ASSERT_TRUE(spline.SetPosData(line, 2));
  EXPECT_FLOAT_EQ(spline.GetLength(0), 0.01f * std::sqrt(1400.0f));
  ExpectPoint(Pos(spline, 0, 0.5f), 5, 10, 15, "two points: the midpoint");
  EXPECT_EQ(Pos(spline, 0, 0.5f).w, 1.0f);
  ExpectPoint(Pos(spline, 0, 2.0f), 10, 20, 30, "t above 1");
  ExpectPoint(Pos(spline, 0, -1.0f), 0, 0, 0, "t below 0");
  ExpectPoint(Pos(spline, 0, NAN), 0, 0, 0, "t not a number");
  EXPECT_EQ(Pos(spline, 1, 0.5f).x, -7.0f) << "segment count - 1 leaves the output";
  EXPECT_EQ(Pos(spline, -1, 0.5f).x, -7.0f);

  // Equal chords, y 0, 100, 0: the middle derivative is 0 and the ends' second derivatives are 0,
  // so at the middle of the first segment y = 50 + L x m0 / 8 with m0 = 150 / L.
  const float arch[] = {0, 0, 0, 100, 100, 0, 200, 0, 0};
  ASSERT_TRUE(spline.SetPosData(arch, 3));
  ExpectPoint(Pos(spline, 0, 0.5f), 50, 68.75f, 0, "arch");
  ExpectPoint(Pos(spline, 1, 0.5f), 150, 68.75f, 0, "arch, mirrored");
  ExpectPoint(Pos(spline, 1, 0.0f), 100, 100, 0, "through the middle point");

  // Coincident points make a segment of length 0 that stays at its point.
  const float stop[] = {0, 0, 0, 5, 5, 5, 5, 5, 5, 10, 0, 0};
  ASSERT_TRUE(spline.SetPosData(stop, 4));
  EXPECT_EQ(spline.GetLength(1), 0.0f);
  for (const float t : {0.0f, 0.3f, 1.0f}) ExpectPoint(Pos(spline, 1, t), 5, 5, 5, "coincident");
  ExpectPoint(Pos(spline, 2, 1.0f), 10, 0, 0, "after the stop");
}

TEST(CSplineTest, PassesThroughEveryPointWithSmoothJoins) {
  const float points[] = {0, 0, 0, 120, 40, -30, 200, -20, 60, 260, 90, 10, 400, 0, 0};
  CSpline spline;
  ASSERT_TRUE(spline.SetPosData(points, 5));
  for (int i = 0; i < 4; ++i) {
    ExpectPoint(Pos(spline, i, 0.0f), points[3 * i], points[3 * i + 1], points[3 * i + 2], "start");
    ExpectPoint(Pos(spline, i, 1.0f), points[3 * i + 3], points[3 * i + 4], points[3 * i + 5], "end");
  }
  // The direction per unit of length is continuous at the inner points.
  for (int i = 0; i < 3; ++i) {
    const float h = 1e-3f;
    const FVECTOR a0 = Pos(spline, i, 1.0f - h), a1 = Pos(spline, i, 1.0f);
    const FVECTOR b0 = Pos(spline, i + 1, 0.0f), b1 = Pos(spline, i + 1, h);
    const float la = h * spline.GetLength(i), lb = h * spline.GetLength(i + 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((a1[k] - a0[k]) / la, (b1[k] - b0[k]) / lb, 0.05f * 100) << i;
  }
}

TEST(CSplineTest, RefusalsChangeNothing) {
  CSpline spline;
  const float line[] = {0, 0, 0, 10, 0, 0};
  ASSERT_TRUE(spline.SetPosData(line, 2));
  const int freeBefore = cpSprFreeCount();

  AssertRecorder asserts;
  std::vector<float> many(3 * 33, 1.0f);
  EXPECT_FALSE(spline.SetPosData(many.data(), 33));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "mPosNum <= SPLINE_PNT_MAX");
  EXPECT_EQ(spline.GetPosNum(), 2);
  ExpectPoint(Pos(spline, 0, 0.5f), 5, 0, 0, "the former path");

  // Without 80 free scratchpad quadwords.
  const float other[] = {0, 0, 0, 0, 10, 0};
  void* held = cpSprAlloc(static_cast<unsigned>(freeBefore - SPLINE_SCRATCH_QWORDS + 1));
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(spline.SetPosData(other, 2));
  ExpectPoint(Pos(spline, 0, 0.5f), 5, 0, 0, "the former path");
  cpSprFree(static_cast<unsigned>(freeBefore - SPLINE_SCRATCH_QWORDS + 1));
  EXPECT_TRUE(spline.SetPosData(other, 2));
  EXPECT_EQ(cpSprFreeCount(), freeBefore) << "the scratchpad comes back whole";
  ExpectPoint(Pos(spline, 0, 0.5f), 0, 5, 0, "the new path");
}

// Brute force: the smallest distance to the spline over fine steps of every segment.
float NearestDistance(const CSpline& spline, const FVECTOR& q, bool xzOnly) {
  float best = INFINITY;
  for (int i = 0; i + 1 < spline.GetPosNum(); ++i) {
    for (int step = 0; step <= 2000; ++step) {
      const FVECTOR p = Pos(spline, i, step / 2000.0f);
      const float dy = xzOnly ? 0.0f : p.y - q.y;
      best = std::fmin(best, std::sqrt((p.x - q.x) * (p.x - q.x) + dy * dy + (p.z - q.z) * (p.z - q.z)));
    }
  }
  return best;
}

TEST(CSplineTest, NearestPoint) {
  const float points[] = {0, 0, 0, 100, 0, 30, 150, 0, 0};
  CSpline spline;
  ASSERT_TRUE(spline.SetPosData(points, 3));
  int segment = -1;
  float t = -1.0f;

  // Nearest to the second point, yet nearer the third than the first: segment 1 is searched, its
  // best lies before its start, and segment 0 holds the answer.
  const FVECTOR before{95, 0, 25, 1};
  ASSERT_TRUE(spline.GetNearestPos(&segment, &t, &before, false));
  EXPECT_EQ(segment, 0);
  const FVECTOR found = Pos(spline, segment, t);
  EXPECT_NEAR(Vu0Distance(&found, &before), NearestDistance(spline, before, false), 1e-2f);

  // On the path: itself.
  const FVECTOR on = Pos(spline, 1, 0.4f);
  ASSERT_TRUE(spline.GetNearestPos(&segment, &t, &on, false));
  EXPECT_EQ(segment, 1);
  EXPECT_NEAR(t, 0.4f, 1e-3f);

  // In x and z only, height does not count.
  const FVECTOR high{120, 500, 40, 1}, level{120, 0, 40, 1};
  int levelSegment = -1;
  float levelT = -1.0f;
  ASSERT_TRUE(spline.GetNearestPos(&segment, &t, &high, true));
  ASSERT_TRUE(spline.GetNearestPos(&levelSegment, &levelT, &level, false));
  EXPECT_EQ(segment, levelSegment);
  EXPECT_NEAR(t, levelT, 1e-3f);

  // No candidate: a path that does not move.
  const float still[] = {5, 5, 5, 5, 5, 5};
  ASSERT_TRUE(spline.SetPosData(still, 2));
  EXPECT_FALSE(spline.GetNearestPos(&segment, &t, &high, false));
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(t, 0.0f);
}

}  // namespace
