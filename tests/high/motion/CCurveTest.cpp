/*
 * Builds curve items in memory, registers them with the global curve manager and samples the
 * resulting curves. Entry validates the bytes and files the curve under an id, Find looks it up
 * again, and GetPos evaluates it for a parameter from 0 to 1. Since the manager is shared by the
 * whole program, its statics are reset around each test.
 */
#include "high/motion/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"

namespace {

class CCurveTest : public ::testing::Test {
 protected:
  // Clears ids and counts left by earlier tests; the matching reset in TearDown keeps this test's
  // curves from reaching later ones.
  void SetUp() override { HighInitStatics(); }
  void TearDown() override { HighInitStatics(); }

  static FVECTOR At(const CCurve* curve, float t) {
    FVECTOR out;
    curve->GetPos(&out, t);
    return out;
  }
};

TEST_F(CCurveTest, TheBasisWeights) {
  struct Case {
    float a, weight;
  };
  // These are cubic B-spline weights by distance from a point: 2/3 - a² + |a|³/2 inside 1, (2 -
  // |a|)³/6 up to 2, and 0 beyond. At 0.5 that is 0.6667 - 0.25 + 0.0625 = 23/48.
  const Case cases[] = {{0.0f, 4.0f / 6.0f}, {1.0f, 1.0f / 6.0f}, {-1.0f, 1.0f / 6.0f},
                        {0.5f, 23.0f / 48.0f}, {1.5f, 1.0f / 48.0f}, {2.0f, 0.0f}, {-3.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(CurveBSplineWeight(c.a), c.weight, 1e-6f) << c.a;
}

TEST_F(CCurveTest, ATwoPointCurveRunsFromTheFirstPointThroughTheMiddleToTheLast) {
  const test::ExactBytes item(formats::WriteCurve({{0, 0, 0}, {10, 20, -4}}, std::nullopt, 77));
  const CCurve* curve = gCurveMgr.Entry(item.data(), item.size(), 3);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetSegmentCount(), 1);
  EXPECT_EQ(curve->GetWord(), 77u);
  struct Case {
    float t;
    float x, y, z;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Parameters outside 0 to 1 stick to the nearer end. NaN fails each ordered comparison, so it
  // needs to land somewhere defined, here the start.
  const Case cases[] = {{0.0f, 0, 0, 0}, {0.5f, 5, 10, -2}, {1.0f, 10, 20, -4},
                        {-3.0f, 0, 0, 0}, {7.0f, 10, 20, -4}, {nan, 0, 0, 0}};
  for (const Case& c : cases) {
    const FVECTOR p = At(curve, c.t);
    EXPECT_NEAR(p.x, c.x, 1e-4f) << c.t;
    EXPECT_NEAR(p.y, c.y, 1e-4f) << c.t;
    EXPECT_NEAR(p.z, c.z, 1e-4f) << c.t;
    EXPECT_EQ(p.w, 1.0f);
  }
}

TEST_F(CCurveTest, InnerPointsAreApproachedButNotPassed) {
  const std::vector<uint8_t> item = formats::WriteCurve({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}});
  const CCurve* curve = gCurveMgr.Entry(item.data(), static_cast<uint32_t>(item.size()), 1);
  const FVECTOR middle = At(curve, 0.5f);
  // At the middle point the weights are 1/6, 4/6 and 1/6: x is 40/6 + 20/6 = 10, while y is only
  // 40/6 = 6.67, short of the point's 10.
  EXPECT_NEAR(middle.x, 10.0f, 1e-4f);
  EXPECT_GT(middle.y, 5.0f);
  EXPECT_LT(middle.y, 10.0f);
}

TEST_F(CCurveTest, TheRegistryHoldsTenCurvesAndChecksItsFullnessFirst) {
  const std::vector<uint8_t> item = formats::WriteCurve({{0, 0, 0}, {1, 0, 0}});
  const auto size = static_cast<uint32_t>(item.size());
  const CCurve* first = gCurveMgr.Entry(item.data(), size, 0);
  const std::vector<uint8_t> other = formats::WriteCurve({{5, 0, 0}, {6, 0, 0}});
  // The second item has other points but the same id; getting the first record back shows that
  // registering again neither replaces nor adds anything.
  EXPECT_EQ(gCurveMgr.Entry(other.data(), size, 0), first) << "a known id keeps its record";
  EXPECT_EQ(gCurveMgr.Find(0), first);
  // Id 0 is already in, so ids 1 to 9 fill the table.
  for (int16_t id = 1; id < CURVE_MGR_SIZE; ++id) ASSERT_NE(gCurveMgr.Entry(item.data(), size, id), nullptr);
  AssertRecorder asserts;
  EXPECT_EQ(gCurveMgr.Entry(item.data(), size, 10), nullptr);
  // The full table is noticed before the id is looked up, so even a registered id fails through
  // Entry now. Find is the way to reach it.
  EXPECT_EQ(gCurveMgr.Entry(item.data(), size, 0), nullptr) << "known, but the table is full";
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 144);
  EXPECT_EQ(gCurveMgr.Find(10), nullptr);
}

TEST_F(CCurveTest, ItemsWithoutPointsOrShorterThanTheirPointsAreRefused) {
  AssertRecorder asserts;
  const test::ExactBytes none(formats::WriteCurve({}));
  EXPECT_EQ(gCurveMgr.Entry(none.data(), none.size(), 1), nullptr);
  const std::vector<uint8_t> three = formats::WriteCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // Just one byte short of its three points.
  const test::ExactBytes truncated(std::vector<uint8_t>(three.begin(), three.end() - 1));
  EXPECT_EQ(gCurveMgr.Entry(truncated.data(), truncated.size(), 1), nullptr);
  const test::ExactBytes header(std::vector<uint8_t>(three.begin(), three.begin() + 7));
  EXPECT_EQ(gCurveMgr.Entry(header.data(), header.size(), 1), nullptr);
  // The item claims 0xFFFFFFFF points but holds one. A size computed from that count in 32 bits
  // could wrap around and seem to fit, so this must be refused too.
  const test::ExactBytes huge(formats::WriteCurve({{0, 0, 0}}, 0xFFFFFFFFu));
  EXPECT_EQ(gCurveMgr.Entry(huge.data(), huge.size(), 1), nullptr);
  EXPECT_EQ(asserts.Count(), 4u);
  // Refused items take no slot, which is also why id 1 can be tried four times.
  EXPECT_EQ(gCurveMgr.GetCount(), 0);

  // One point is reported and kept: the curve stays on it.
  asserts.Clear();
  const test::ExactBytes one(formats::WriteCurve({{3, 4, 5}}));
  const CCurve* point = gCurveMgr.Entry(one.data(), one.size(), 2);
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "VtxNum >= 2");
  // With a single point the weights add up to 1 on the same position, so the curve stays at y 4
  // for each parameter.
  for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_NEAR(At(point, t).y, 4.0f, 1e-5f);
}

}  // namespace
