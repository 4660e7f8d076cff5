/*
 * Pins a few results of gCollisionCalc: the closest point on a segment, and the test of a point
 * against a capsule.
 */
#include "high/CCollisionCalc.h"

#include <gtest/gtest.h>

namespace {

TEST(CCollisionCalcTest, ClosestPointOnSegment) {
  const FVECTOR a{0.0f, 0.0f, 0.0f, 1.0f};
  const FVECTOR b{10.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* name;
    FVECTOR point;
    float t;
    float x;
  };
  const Case cases[] = {{"inside", {4.0f, 3.0f, 0.0f, 1.0f}, 0.4f, 4.0f},
                        {"before the start", {-2.0f, 1.0f, 0.0f, 1.0f}, -0.2f, 0.0f},
                        {"after the end", {12.0f, 0.0f, 1.0f, 1.0f}, 1.2f, 10.0f}};
  for (const Case& c : cases) {
    FVECTOR out;
    // The returned fraction is not clamped while the written point is: x -2 on a segment of length
    // 10 gives -0.2, but the point stays at the start.
    EXPECT_FLOAT_EQ(gCollisionCalc.ClosestPointOnSegment(&out, &a, &b, &c.point), c.t) << c.name;
    EXPECT_EQ(out.x, c.x) << c.name;
  }
  // A segment of squared length 0.01 or less is its start point.
  const FVECTOR shortEnd{0.09f, 0.0f, 0.0f, 1.0f};
  const FVECTOR p{5.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR out;
  EXPECT_EQ(gCollisionCalc.ClosestPointOnSegment(&out, &a, &shortEnd, &p), 0.0f);
  EXPECT_EQ(out.x, 0.0f);
}

TEST(CCollisionCalcTest, PointsInsideACapsuleArePushedToItsSurface) {
  const SCapsule capsule{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 10.0f, 0.0f, 1.0f}, 2.0f};
  FVECTOR out{};
  const FVECTOR inside{1.0f, 4.0f, 0.0f, 1.0f};
  // The point is 1 from the axis, so it goes out in the same direction to the radius, 2; y keeps
  // its place along the axis.
  ASSERT_TRUE(gCollisionCalc.CheckPointCapsule(&inside, &capsule, &out));
  EXPECT_EQ(out.x, 2.0f);
  EXPECT_EQ(out.y, 4.0f);
  // Past an end the cap is round.
  const FVECTOR cap{0.0f, 11.0f, 1.0f, 1.0f};
  // The offset from the axis end is (0, 1, 1); scaled to length 2 its y is 1.414.
  ASSERT_TRUE(gCollisionCalc.CheckPointCapsule(&cap, &capsule, &out));
  EXPECT_FLOAT_EQ(out.y, 10.0f + 1.4142135f);
  // On the surface is not inside; outside is untouched.
  const FVECTOR surface{2.0f, 5.0f, 0.0f, 1.0f};
  out = FVECTOR{};
  EXPECT_FALSE(gCollisionCalc.CheckPointCapsule(&surface, &capsule, &out));
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_TRUE(gCollisionCalc.CheckPointCapsule(&inside, &capsule, nullptr));
}

}  // namespace
