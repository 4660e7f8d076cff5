/*
 * Checks gCollisionCalc's hit, contact and distance queries on hand-worked shapes and on random
 * ones. RunCases drives the larger tables: each entry runs one query, which must give the same
 * verdict with and without an output and leave the output alone on a miss. The random tests make
 * shapes in double precision, round them to the float types and compare the verdict with a slow
 * reference that minimises a convex distance. Rounds too near the boundary to call are skipped, so
 * counters at the end make sure that enough of both verdicts were tried.
 */
#include "high/collision/CCollisionCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "rigs/CollisionShapes.h"
#include "tests/support/VectorChecks.h"

namespace {

using rigs::AxisBox;
using test::ExpectPoint;
using rigs::P;
using rigs::Triangle;

// The floor triangle under (0..10, 0, 0..10), facing +Y.
const STriangle kFloor = Triangle(P(0, 0, 0), P(0, 0, 10), P(10, 0, 0));
// Spans -1 to 1 on each axis: the last three arguments are half extents, so each face is 1 from
// the centre and each edge is 2 long.
const SBox kUnitBox = AxisBox(0, 0, 0, 1, 1, 1);

// A test, whether it hits, and where (when it does).
struct PairCase {
  const char* name;
  // A plain function pointer, so a case's lambda can capture nothing: it builds its shapes itself
  // or uses the constants above.
  bool (*run)(FVECTOR* out);
  bool hit;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A failed ASSERT here returns from this function only. The remaining cases of the table are
// skipped, but the calling test goes on with whatever follows its RunCases call.
void RunCases(const PairCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PairCase& c = cases[i];
    // No expected contact has an x of -7, so finding it intact after a miss shows that x was not
    // written.
    FVECTOR out{-7.0f, -7.0f, -7.0f, -7.0f};
    ASSERT_EQ(c.run(&out), c.hit) << c.name;
    if (c.hit) {
      ExpectPoint(out, c.x, c.y, c.z, c.name);
    } else {
      EXPECT_EQ(out.x, -7.0f) << c.name << ": a miss leaves the output";
    }
    // The output is optional. Running the case again with null checks that the verdict does not
    // depend on it and that null is not written through.
    EXPECT_EQ(c.run(nullptr), c.hit) << c.name << " without an output";
  }
}

TEST(CCollisionCalcTest, ClosestPointOnSegment) {
  const FVECTOR a{0.0f, 0.0f, 0.0f, 1.0f};
  const FVECTOR b{10.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* name;
    FVECTOR point;
    // The fraction along the segment as returned, which may lie outside 0 to 1; x is that of the
    // written point, which may not.
    float t;
    float x;
  };
  const Case cases[] = {{"inside", {4.0f, 3.0f, 0.0f, 1.0f}, 0.4f, 4.0f},
                        {"before the start", {-2.0f, 1.0f, 0.0f, 1.0f}, -0.2f, 0.0f},
                        {"after the end", {12.0f, 0.0f, 1.0f, 1.0f}, 1.2f, 10.0f}};
  for (const Case& c : cases) {
    FVECTOR out;
    // For the point at x 12 on a segment of length 10 the fraction is 1.2, telling the caller that
    // the foot lies past the end, while the point written is the end itself, x 10.
    EXPECT_FLOAT_EQ(gCollisionCalc.ClosestPointOnSegment(&out, &a, &b, &c.point), c.t) << c.name;
    EXPECT_EQ(out.x, c.x) << c.name;
  }
  // A segment of squared length 0.01 or less is its start point.
  const FVECTOR shortEnd{0.09f, 0.0f, 0.0f, 1.0f};
  const FVECTOR p{5.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR out;
  // The squared length is 0.09 * 0.09 = 0.0081, under the limit of 0.01. The result is therefore
  // fraction 0 and the start, although p at x 5 lies far beyond the other end.
  EXPECT_EQ(gCollisionCalc.ClosestPointOnSegment(&out, &a, &shortEnd, &p), 0.0f);
  EXPECT_EQ(out.x, 0.0f);
}

TEST(CCollisionCalcTest, PointsInsideACapsuleArePushedToItsSurface) {
  const SCapsule capsule{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 10.0f, 0.0f, 1.0f}, 2.0f};
  FVECTOR out{};
  const FVECTOR inside{1.0f, 4.0f, 0.0f, 1.0f};
  // The nearest axis point is (0, 4, 0), 1 away. The contact keeps that direction and takes the
  // radius as its length, which gives (2, 4, 0).
  ASSERT_TRUE(gCollisionCalc.CheckPointCapsule(&inside, &capsule, &out));
  EXPECT_EQ(out.x, 2.0f);
  EXPECT_EQ(out.y, 4.0f);
  // Past an end the cap is round.
  const FVECTOR cap{0.0f, 11.0f, 1.0f, 1.0f};
  // The nearest axis point is the end (0, 10, 0) and the offset from it (0, 1, 1). Scaled from
  // length 1.414 to the radius 2, its y becomes 1.414.
  ASSERT_TRUE(gCollisionCalc.CheckPointCapsule(&cap, &capsule, &out));
  EXPECT_FLOAT_EQ(out.y, 10.0f + 1.4142135f);
  // On the surface is not inside; outside is untouched.
  const FVECTOR surface{2.0f, 5.0f, 0.0f, 1.0f};
  // Cleared so that a write shows: pushing the surface point out would put x at 2.
  out = FVECTOR{};
  EXPECT_FALSE(gCollisionCalc.CheckPointCapsule(&surface, &capsule, &out));
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_TRUE(gCollisionCalc.CheckPointCapsule(&inside, &capsule, nullptr));
}

TEST(CCollisionCalcTest, GeometricCases) {
  static const PairCase cases[] = {
      {"a segment in the triangle's plane (ends within 0.001) does not hit",
       [](FVECTOR* out) {
         // Both ends are 0.0005 from the plane, one on each side. Less than 0.001 counts as on the
         // plane, so there is no change of side to report as a crossing.
         const SSegment s{P(1, 0.0005f, 1), P(2, -0.0005f, 1)};
         return gCollisionCalc.CheckSegmentTriangle(&s, &kFloor, out);
       },
       false},
      {"a segment ending on the triangle hits with its end",
       [](FVECTOR* out) {
         // The end is 0.0004 above the plane and so counts as on it. The contact is the end as
         // given, y 0.0004, and not its projection to y 0.
         const SSegment s{P(2, 5, 2), P(2, 0.0004f, 2)};
         return gCollisionCalc.CheckSegmentTriangle(&s, &kFloor, out);
       },
       true, 2, 0.0004f, 2},
      {"a segment through the triangle hits where it crosses",
       [](FVECTOR* out) {
         // The heights are 3 and -1, so the plane is met 3/4 of the way along: x = 2 + 2 * 3/4 =
         // 3.5.
         const SSegment s{P(2, 3, 2), P(4, -1, 2)};
         return gCollisionCalc.CheckSegmentTriangle(&s, &kFloor, out);
       },
       true, 3.5f, 0, 2},
      {"a segment crossing the plane beside the triangle misses",
       [](FVECTOR* out) {
         // It meets the plane at (8, 0, 8). The triangle's long side is the line x + z = 10, and 8
         // + 8 is beyond it.
         const SSegment s{P(8, 3, 8), P(8, -3, 8)};
         return gCollisionCalc.CheckSegmentTriangle(&s, &kFloor, out);
       },
       false},
      {"a point on a sphere's surface is not inside",
       [](FVECTOR* out) {
         // The distance equals the radius exactly, so this pins a strict comparison. The sphere
         // pair further down is the opposite: there, touching counts.
         const SSphere sphere{P(0, 0, 0), 2};
         const FVECTOR p = P(2, 0, 0);
         return gCollisionCalc.CheckPointSphere(&p, &sphere, out);
       },
       false},
      {"a point inside a sphere is itself",
       [](FVECTOR* out) {
         // Unlike the capsule test, this one does not push the point to the surface; the contact
         // is the point itself.
         const SSphere sphere{P(0, 0, 0), 2};
         const FVECTOR p = P(1.9f, 0, 0);
         return gCollisionCalc.CheckPointSphere(&p, &sphere, out);
       },
       true, 1.9f, 0, 0},
      {"touching spheres hit, on B toward A",
       [](FVECTOR* out) {
         // The centres are 3 apart and the radii add up to 3. From B's centre, 2 toward A gives x
         // = 3 - 2 = 1.
         const SSphere a{P(0, 0, 0), 1}, b{P(3, 0, 0), 2};
         return gCollisionCalc.CheckSphereSphere(&a, &b, out);
       },
       true, 1, 0, 0},
      {"segment/sphere with its end inside returns the way out toward the start",
       [](FVECTOR* out) {
         // The line meets the sphere at x -2 and 2. With the end inside, only the crossing at -2
         // lies on the segment.
         const SSegment s{P(-10, 0, 0), P(0.5f, 0, 0)};
         const SSphere sphere{P(0, 0, 0), 2};
         return gCollisionCalc.CheckSegmentSphere(&s, &sphere, out);
       },
       true, -2, 0, 0},
      {"segment/sphere through the sphere returns the entry seen from the end",
       [](FVECTOR* out) {
         // Both crossings lie on the segment here, and the expected one is x 2, nearest the end. A
         // caller who wants the first contact along the direction of travel must swap the ends.
         const SSegment s{P(-10, 0, 0), P(10, 0, 0)};
         const SSphere sphere{P(0, 0, 0), 2};
         return gCollisionCalc.CheckSegmentSphere(&s, &sphere, out);
       },
       true, 2, 0, 0},
      {"a capsule through a triangle's interior away from its edges does not hit",
       [](FVECTOR* out) {
         // The axis pierces the face at the origin, but the nearest edge is over 60 away against a
         // radius of 1. The expected miss pins that this query answers for the edges, not for the
         // face's interior.
         const STriangle big = Triangle(P(-100, 0, -100), P(0, 0, 200), P(200, 0, -100));
         const SCapsule capsule{P(0, -10, 0), P(0, 10, 0), 1};
         return gCollisionCalc.CheckCapsuleTriangle(&capsule, &big, out);
       },
       false},
      {"a capsule across a triangle's edge hits on its surface around the edge",
       [](FVECTOR* out) {
         // The axis passes 0.5 above the edge that runs along x at z 0. The nearest edge point is
         // (2, 0, 0), and one radius from it toward the axis gives (2, 1, 0).
         const SCapsule capsule{P(2, 0.5f, -5), P(2, 0.5f, 5), 1};
         return gCollisionCalc.CheckCapsuleTriangle(&capsule, &kFloor, out);
       },
       true, 2, 1, 0},
      {"a box edge piercing a large triangle with no corner inside does not hit",
       [](FVECTOR* out) {
         // The box's four upright edges cross the triangle's plane at x and z of 1 or -1, well
         // within the triangle. No triangle corner or edge comes near the box, and the expected
         // answer is a miss.
         const STriangle big = Triangle(P(-100, 0, -100), P(0, 0, 200), P(200, 0, -100));
         return gCollisionCalc.CheckBoxTriangle(&kUnitBox, &big, out);
       },
       false},
      {"a triangle corner inside a box is the contact",
       [](FVECTOR* out) {
         // Edges leaving this corner also cross the box's faces on their way to x 5. The expected
         // contact shows that a corner inside takes precedence over such crossings.
         const STriangle t = Triangle(P(0.5f, 0.5f, 0.5f), P(5, 0, 5), P(5, 0, -5));
         return gCollisionCalc.CheckBoxTriangle(&kUnitBox, &t, out);
       },
       true, 0.5f, 0.5f, 0.5f},
      {"a triangle edge through a box face crosses it",
       [](FVECTOR* out) {
         // The first edge runs down the y axis and crosses the box at y 1 and at y -1. The contact
         // is the crossing nearer the edge's first corner, whereas CheckSegmentBox reports the one
         // nearest the segment's end.
         const STriangle t = Triangle(P(0, 5, 0), P(0, -5, 0), P(5, 0, 0));
         return gCollisionCalc.CheckBoxTriangle(&kUnitBox, &t, out);
       },
       true, 0, 1, 0},
      {"crossing segments meet where they cross",
       [](FVECTOR* out) {
         const SSegment a{P(-1, 0, 0), P(1, 0, 0)}, b{P(0, -1, 0), P(0, 1, 0)};
         return gCollisionCalc.CheckSegmentSegment(&a, &b, out);
       },
       true, 0, 0, 0},
      {"a segment passing beyond the other's end misses",
       [](FVECTOR* out) {
         // The two lines cross at (0, 2, 0), which is on a but 1 past b's end at y 1.
         const SSegment a{P(-1, 2, 0), P(1, 2, 0)}, b{P(0, -1, 0), P(0, 1, 0)};
         return gCollisionCalc.CheckSegmentSegment(&a, &b, out);
       },
       false},
      {"a segment on one side of the other misses",
       [](FVECTOR* out) {
         // Here the lines cross at the origin, which is on b but 1 before a's start at x 1. With
         // the case above, this checks the limits of both segments.
         const SSegment a{P(1, 0, 0), P(2, 0, 0)}, b{P(0, -1, 0), P(0, 1, 0)};
         return gCollisionCalc.CheckSegmentSegment(&a, &b, out);
       },
       false},
  };
  RunCases(cases, std::size(cases));
}

TEST(CCollisionCalcTest, SphereCapsuleAndCylinderPairs) {
  static const PairCase cases[] = {
      {"segment/capsule: on the surface toward the segment",
       [](FVECTOR* out) {
         // The closest points are (0.5, 5, 0) on the segment and (0, 5, 0) on the axis. One radius
         // from the axis toward the segment gives (1, 5, 0), which is on the capsule and not on
         // the segment.
         const SSegment s{P(0.5f, 5, -5), P(0.5f, 5, 5)};
         const SCapsule c{P(0, 0, 0), P(0, 10, 0), 1};
         return gCollisionCalc.CheckSegmentCapsule(&s, &c, out);
       },
       true, 1, 5, 0},
      {"segment/capsule beyond the radius",
       [](FVECTOR* out) {
         const SSegment s{P(1.5f, 5, -5), P(1.5f, 5, 5)};
         const SCapsule c{P(0, 0, 0), P(0, 10, 0), 1};
         return gCollisionCalc.CheckSegmentCapsule(&s, &c, out);
       },
       false},
      {"capsules at exactly their two radii hit, on B toward A",
       [](FVECTOR* out) {
         // The axes are 3 apart, just the sum of the radii, and equality counts as a hit. From b's
         // axis at x 3, its radius 2 toward a leads to x 1.
         const SCapsule a{P(0, 0, 0), P(0, 10, 0), 1}, b{P(3, 5, -5), P(3, 5, 5), 2};
         return gCollisionCalc.CheckCapsuleCapsule(&a, &b, out);
       },
       true, 1, 5, 0},
      {"sphere/capsule: the axis point where it enters the grown sphere, pushed to the capsule's surface",
       [](FVECTOR* out) {
         // The sphere grown by the capsule's radius has radius 3 and covers y 9 to 15. The axis,
         // coming from y 0, enters it at y 9, and adding the capsule's radius 1 toward the sphere
         // gives y 10.
         const SSphere s{P(0, 12, 0), 2};
         const SCapsule c{P(0, 0, 0), P(0, 10, 0), 1};
         return gCollisionCalc.CheckSphereCapsule(&s, &c, out);
       },
       true, 0, 10, 0},
      {"sphere/capsule apart",
       [](FVECTOR* out) {
         // The axis ends at y 10, 4 below the centre, while the two radii add up to only 3.
         const SSphere s{P(0, 14, 0), 2};
         const SCapsule c{P(0, 0, 0), P(0, 10, 0), 1};
         return gCollisionCalc.CheckSphereCapsule(&s, &c, out);
       },
       false},
      {"segment/cylinder through the side: the side nearest the end",
       [](FVECTOR* out) {
         // A cylinder is given by its base centre, height and radius, and stands along +Y: this
         // one fills y 0 to 10 out to 2 from the axis. The sides are crossed at x -2 and 2, and
         // the one nearest the end is kept.
         const SSegment s{P(-5, 5, 0), P(5, 5, 0)};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSegmentCylinder(&s, &c, out);
       },
       true, 2, 5, 0},
      {"segment/cylinder from inside out through the top",
       [](FVECTOR* out) {
         // The end is inside, so the one crossing is where the segment comes in through the top,
         // at y 10.
         const SSegment s{P(0, 20, 0), P(0, 5, 0)};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSegmentCylinder(&s, &c, out);
       },
       true, 0, 10, 0},
      {"segment/cylinder above it",
       [](FVECTOR* out) {
         const SSegment s{P(-5, 20, 0), P(5, 20, 0)};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSegmentCylinder(&s, &c, out);
       },
       false},
      {"sphere/cylinder at the side: on the sphere toward the mid-height axis point",
       [](FVECTOR* out) {
         // The contact is measured on the sphere: from x 3, its radius 1.5 toward the axis point
         // (0, 5, 0) gives x 1.5. That is inside the cylinder, not on its side at x 2.
         const SSphere s{P(3, 5, 0), 1.5f};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSphereCylinder(&s, &c, out);
       },
       true, 1.5f, 5, 0},
      {"sphere/cylinder above the rim: its cross-section at the top reaches the rim",
       [](FVECTOR* out) {
         // At y 10 the sphere's cross-section has radius sqrt(1 - 0.8 * 0.8) = 0.6 and reaches in
         // to x 2.5 - 0.6 = 1.9, within the rim at 2. The contact is 1 from the centre toward (0,
         // 5, 0), which is 6.316 away: x = 2.5 - 2.5 / 6.316 = 2.104.
         const SSphere s{P(2.5f, 10.8f, 0), 1};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSphereCylinder(&s, &c, out);
       },
       true, 2.1041667f, 9.881672f, 0},
      {"sphere/cylinder above the rim: its cross-section at the top falls short",
       [](FVECTOR* out) {
         // Only 0.1 higher, the cross-section's radius is sqrt(1 - 0.9 * 0.9) = 0.436, so it
         // reaches in to x 2.064 and stays outside the rim.
         const SSphere s{P(2.5f, 10.9f, 0), 1};
         const SCylinder c{P(0, 0, 0), 10, 2};
         return gCollisionCalc.CheckSphereCylinder(&s, &c, out);
       },
       false},
      {"sphere/triangle: the centre's projection",
       [](FVECTOR* out) {
         const SSphere s{P(2, 0.5f, 2), 1};
         return gCollisionCalc.CheckSphereTriangle(&s, &kFloor, out);
       },
       true, 2, 0, 2},
      {"sphere/triangle: a corner",
       [](FVECTOR* out) {
         // The centre is level with the triangle but outside it at the right-angled corner, 0.707
         // away. This is under the radius, and the corner is the nearest point.
         const SSphere s{P(-0.5f, 0, -0.5f), 1};
         return gCollisionCalc.CheckSphereTriangle(&s, &kFloor, out);
       },
       true, 0, 0, 0},
      {"sphere/triangle: the foot on an edge",
       [](FVECTOR* out) {
         // The centre projects outside the triangle, 0.5 from the edge along x. The foot on that
         // edge lies between its ends, so it is the contact rather than a corner.
         const SSphere s{P(5, 0, -0.5f), 1};
         return gCollisionCalc.CheckSphereTriangle(&s, &kFloor, out);
       },
       true, 5, 0, 0},
      {"sphere/triangle beside it",
       [](FVECTOR* out) {
         const SSphere s{P(5, 0, -2), 1};
         return gCollisionCalc.CheckSphereTriangle(&s, &kFloor, out);
       },
       false},
  };
  RunCases(cases, std::size(cases));

  // The squared-distance tests and the depth, which a miss writes too.
  const SSphere touching{P(2, 0.5f, 2), 1}, above{P(2, 1.5f, 2), 1};
  float depth = 0.0f;
  EXPECT_TRUE(gCollisionCalc.IsSphereHitTriangle(&touching, &kFloor));
  EXPECT_TRUE(gCollisionCalc.GetSphereTriangleDepth(&touching, &kFloor, &depth));
  // Depth is the radius less the distance: 1 - 0.5 = 0.5. For the sphere above it is 1 - 1.5 =
  // -0.5, so a negative depth is the size of the gap.
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_FALSE(gCollisionCalc.IsSphereHitTriangle(&above, &kFloor));
  EXPECT_FALSE(gCollisionCalc.GetSphereTriangleDepth(&above, &kFloor, &depth));
  EXPECT_FLOAT_EQ(depth, -0.5f);
}

TEST(CCollisionCalcTest, BoxPairs) {
  static const PairCase cases[] = {
      {"point in a box, on its face counts",
       [](FVECTOR* out) {
         const FVECTOR p = P(1, 0.5f, 0);
         return gCollisionCalc.CheckPointBox(&p, &kUnitBox, out);
       },
       true, 1, 0.5f, 0},
      {"sphere touching one face: the projection",
       [](FVECTOR* out) {
         const SSphere s{P(0, 1.5f, 0), 1};
         return gCollisionCalc.CheckSphereBox(&kUnitBox, &s, out);
       },
       true, 0, 1, 0},
      {"sphere wholly in front of a face",
       [](FVECTOR* out) {
         const SSphere s{P(0, 2.5f, 0), 1};
         return gCollisionCalc.CheckSphereBox(&kUnitBox, &s, out);
       },
       false},
      {"sphere touching two faces: the closest point of their edge",
       [](FVECTOR* out) {
         // The centre is in front of +X and +Y, 0.5 from each. The nearest point is on their
         // common edge, 0.707 away and within the radius.
         const SSphere s{P(1.5f, 1.5f, 0), 1};
         return gCollisionCalc.CheckSphereBox(&kUnitBox, &s, out);
       },
       true, 1, 1, 0},
      {"sphere touching two faces but beyond their edge",
       [](FVECTOR* out) {
         // Each face plane is 0.8 away, within the radius, but the edge is 0.8 * 1.414 = 1.13
         // away. Testing the planes one at a time would report a false hit here.
         const SSphere s{P(1.8f, 1.8f, 0), 1};
         return gCollisionCalc.CheckSphereBox(&kUnitBox, &s, out);
       },
       false},
      {"sphere touching three faces: their corner",
       [](FVECTOR* out) {
         // The corner is sqrt(3 * 0.3 * 0.3) = 0.52 from the centre, within the radius of 1.
         const SSphere s{P(1.3f, 1.3f, 1.3f), 1};
         return gCollisionCalc.CheckSphereBox(&kUnitBox, &s, out);
       },
       true, 1, 1, 1},
      {"centre deep inside: the centre",
       [](FVECTOR* out) {
         // The nearest face is 4.5 from the centre and the radius is 1, so no face is touched and
         // there is nothing to project onto. The centre itself is the contact.
         const SBox big = AxisBox(0, 0, 0, 5, 5, 5);
         const SSphere s{P(0.5f, 0, 0), 1};
         return gCollisionCalc.CheckSphereBox(&big, &s, out);
       },
       true, 0.5f, 0, 0},
      {"centre inside near one face: its projection",
       [](FVECTOR* out) {
         const SBox big = AxisBox(0, 0, 0, 5, 5, 5);
         // The face at y 5 is 0.5 away, within the radius, so the centre is projected outward onto
         // it.
         const SSphere s{P(0, 4.5f, 0), 1};
         return gCollisionCalc.CheckSphereBox(&big, &s, out);
       },
       true, 0, 5, 0},
      {"segment with both ends inside: its start",
       [](FVECTOR* out) {
         // The segment crosses no face, so its start serves as the contact.
         const SSegment s{P(-0.5f, 0, 0), P(0.5f, 0, 0)};
         return gCollisionCalc.CheckSegmentBox(&s, &kUnitBox, out, nullptr);
       },
       true, -0.5f, 0, 0},
      {"segment through the box: the crossing nearest its end",
       [](FVECTOR* out) {
         const SSegment s{P(0, 5, 0), P(0, -5, 0)};
         return gCollisionCalc.CheckSegmentBox(&s, &kUnitBox, out, nullptr);
       },
       true, 0, -1, 0},
      {"capsule axis cut by a face: the cut end",
       [](FVECTOR* out) {
         const SCapsule c{P(0, 0, 0), P(0, 5, 0), 0.5f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       true, 0, 1, 0},
      {"capsule axis wholly inside: its middle onto the nearest face",
       [](FVECTOR* out) {
         // No face cuts the axis. Its middle (0, 0.8, 0) is nearest the face at y 1, 0.2 away, and
         // moves straight onto it.
         const SCapsule c{P(-0.5f, 0.8f, 0), P(0.5f, 0.8f, 0), 0.5f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       true, 0, 1, 0},
      {"capsule in front of one face: its nearer end onto the face",
       [](FVECTOR* out) {
         // The ends are 0.3 and 0.6 above the face, so the start is the nearer one. It is within
         // the radius 0.5 and projects to (-0.5, 1, 0); the next case has radius 0.2 and falls
         // short.
         const SCapsule c{P(-0.5f, 1.3f, 0), P(0.5f, 1.6f, 0), 0.5f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       true, -0.5f, 1, 0},
      {"capsule in front of one face, beyond its radius",
       [](FVECTOR* out) {
         const SCapsule c{P(-0.5f, 1.3f, 0), P(0.5f, 1.6f, 0), 0.2f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       false},
      {"capsule in front of two faces: the closest point of their edge",
       [](FVECTOR* out) {
         // The axis lies on the line x + y = 3.2 and passes the edge at (1, 1) at a distance of
         // 1.2 / 1.414 = 0.849. Radius 1 reaches it, and radius 0.8 in the next case does not.
         const SCapsule c{P(2, 1.2f, 0), P(1.2f, 2, 0), 1};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       true, 1, 1, 0},
      {"capsule in front of two faces, beyond its radius of their edge",
       [](FVECTOR* out) {
         const SCapsule c{P(2, 1.2f, 0), P(1.2f, 2, 0), 0.8f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       false},
      {"capsule in front of three faces: their corner",
       [](FVECTOR* out) {
         // The axis is nearest the corner at its middle, (1.35, 1.5, 1.65), which is 0.892 away.
         // This lies between the radius 1 used here and the 0.8 of the next case.
         const SCapsule c{P(1.5f, 1.2f, 1.8f), P(1.2f, 1.8f, 1.5f), 1};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       true, 1, 1, 1},
      {"capsule in front of three faces, beyond its radius of their corner",
       [](FVECTOR* out) {
         const SCapsule c{P(1.5f, 1.2f, 1.8f), P(1.2f, 1.8f, 1.5f), 0.8f};
         return gCollisionCalc.CheckBoxCapsule(&kUnitBox, &c, out);
       },
       false},
      {"overlapping boxes: the average of the corners inside the other",
       [](FVECTOR* out) {
         // Box b spans 0.5 to 2.5. Its corner at 0.5 is inside the unit box and the unit box's
         // corner at 1 is inside b, so the average is 0.75 on each axis.
         const SBox b = AxisBox(1.5f, 1.5f, 1.5f, 1, 1, 1);
         return gCollisionCalc.CheckBoxBox(&kUnitBox, &b, out);
       },
       true, 0.75f, 0.75f, 0.75f},
      {"boxes crossing with no corner inside: the average of the clipped edge ends",
       [](FVECTOR* out) {
         const SBox a = AxisBox(0, 0, 0, 10, 1, 1);
         // Box b's long edges at y -0.5 pass through a and are cut at z -1 and 1, with x 1 and 3;
         // they average to (2, -0.5, 0). Long edges of a at y 1 pass through b too, but counting
         // them would raise y to 0.25, so the expected point comes from b's edges alone.
         const SBox b = AxisBox(2, 0.5f, 0, 1, 1, 10);
         return gCollisionCalc.CheckBoxBox(&a, &b, out);
       },
       true, 2, -0.5f, 0},
      {"boxes apart",
       [](FVECTOR* out) {
         const SBox b = AxisBox(3, 0, 0, 1, 1, 1);
         return gCollisionCalc.CheckBoxBox(&kUnitBox, &b, out);
       },
       false},
  };
  RunCases(cases, std::size(cases));

  // The face a segment crosses last comes with its normal.
  const SSegment through{P(0, 5, 0), P(0, -5, 0)}, inside{P(-0.5f, 0, 0), P(0.5f, 0, 0)};
  FVECTOR out, normal;
  // The segment leaves through the bottom, so the normal is -Y. It belongs to the same crossing as
  // the contact, the one nearest the end.
  ASSERT_TRUE(gCollisionCalc.CheckSegmentBox(&through, &kUnitBox, &out, &normal));
  ExpectPoint(normal, 0, -1, 0, "crossed face");
  // With no face crossed a normal is still written: +Y, the normal of face 0 in the order that
  // TurnedBox fills.
  ASSERT_TRUE(gCollisionCalc.CheckSegmentBox(&inside, &kUnitBox, &out, &normal));
  ExpectPoint(normal, 0, 1, 0, "both ends inside");
}

// Containment and crossings are found whichever shape comes first.
TEST(CCollisionCalcTest, BoxesAndTrianglesMeetInEitherOrder) {
  const SBox big = AxisBox(0, 0, 0, 10, 10, 10);
  const SBox small = AxisBox(1, 2, 3, 1, 1, 1);
  FVECTOR out;
  // The eight corners of small are all inside big and average to its centre, (1, 2, 3). None of
  // big's corners is inside small, so a test of one box's corners only would fail in one of the
  // two orders.
  ASSERT_TRUE(gCollisionCalc.CheckBoxBox(&big, &small, &out));
  ExpectPoint(out, 1, 2, 3, "small inside big");
  ASSERT_TRUE(gCollisionCalc.CheckBoxBox(&small, &big, &out));
  ExpectPoint(out, 1, 2, 3, "big around small");

  // A small horizontal triangle through a large upright one: only its own edges cross.
  const STriangle upright = Triangle(P(-100, -100, 0), P(100, -100, 0), P(0, 100, 0));
  // Its first edge crosses the plane z 0 at x 0.5 and its third at x -0.5. The expected contact is
  // the first crossing and not their average, which would be x 0.
  const STriangle flat = Triangle(P(0, 0, -1), P(1, 0, 1), P(-1, 0, 1));
  ASSERT_TRUE(gCollisionCalc.CheckTriangleTriangle(&upright, &flat, &out));
  ExpectPoint(out, 0.5f, 0, 0, "flat's edges through upright");
  ASSERT_TRUE(gCollisionCalc.CheckTriangleTriangle(&flat, &upright, &out));
  ExpectPoint(out, 0.5f, 0, 0, "upright crossed by flat's edges");
  // All its corners have z 5 or more, so no edge reaches the upright triangle's plane.
  const STriangle away = Triangle(P(0, 0, 5), P(1, 0, 7), P(-1, 0, 7));
  EXPECT_FALSE(gCollisionCalc.CheckTriangleTriangle(&upright, &away, nullptr));
  EXPECT_FALSE(gCollisionCalc.CheckTriangleTriangle(&away, &upright, nullptr));
}

TEST(CCollisionCalcTest, SegmentAgainstPlanesAndPolygons) {
  const FVECTOR origin = P(0, 0, 0);
  const FVECTOR up{0, 1, 0, 0};
  struct Case {
    const char* name;
    float ya, yb;
    // Start and end each add one flag for their side of the plane, and an end on the plane adds
    // none. Code 0 therefore means that the whole segment lies on the plane.
    int code;
    float crossingY;  // NAN: none written
  };
  const Case cases[] = {
      {"start in front, end behind", 3, -1, SEGMENT_START_FRONT | SEGMENT_END_BEHIND, 0},
      {"start behind, end in front", -1, 3, SEGMENT_START_BEHIND | SEGMENT_END_FRONT, 0},
      {"start in front, end on the plane", 3, 0.0009f, SEGMENT_START_FRONT, 0.0009f},
      {"start on the plane, end behind", -0.0009f, -2, SEGMENT_END_BEHIND, -0.0009f},
      {"both in front", 1, 2, SEGMENT_START_FRONT | SEGMENT_END_FRONT, NAN},
      {"both behind", -1, -2, SEGMENT_START_BEHIND | SEGMENT_END_BEHIND, NAN},
      {"both on the plane", 0.0005f, -0.0005f, 0, NAN},
      {"0.001 away is off the plane", 0.001f, -0.001f, SEGMENT_START_FRONT | SEGMENT_END_BEHIND, 0},
  };
  for (const Case& c : cases) {
    // The ends differ in x as well, so that the segment is slanted; y is the signed distance from
    // the plane.
    const FVECTOR a = P(0, c.ya, 0), b = P(4, c.yb, 0);
    FVECTOR out{-7, -7, -7, -7};
    EXPECT_EQ(gCollisionCalc.ClassifySegmentPlane(&out, &origin, &up, &a, &b), c.code) << c.name;
    // NAN compares unequal to everything, itself included, so the mark has to be tested with
    // isnan.
    if (std::isnan(c.crossingY)) {
      EXPECT_EQ(out.y, -7.0f) << c.name;
    } else {
      // When one end is on the plane, that end is the crossing, as the table's 0.0009 shows;
      // otherwise it is interpolated to y 0.
      EXPECT_NEAR(out.y, c.crossingY, 1e-6f) << c.name;
    }
  }
  // The crossing is interpolated by the two distances: 3 in front and 1 behind cross at 3/4.
  FVECTOR out;
  const FVECTOR a = P(0, 3, 0), b = P(4, -1, 0);
  gCollisionCalc.ClassifySegmentPlane(&out, &origin, &up, &a, &b);
  EXPECT_FLOAT_EQ(out.x, 3.0f);

  // A point on a polygon's edge is inside it; n below 1 takes every point.
  const FVECTOR square[4] = {P(0, 0, 0), P(0, 0, 1), P(1, 0, 1), P(1, 0, 0)};
  const FVECTOR onEdge = P(0, 0, 0.5f), outside = P(-0.1f, 0, 0.5f);
  EXPECT_TRUE(gCollisionCalc.IsPointInPolygon(&onEdge, square, &up, 4));
  EXPECT_FALSE(gCollisionCalc.IsPointInPolygon(&outside, square, &up, 4));
  // The same outside point is accepted with a count of 0, because there is no edge left to reject
  // it. Callers must not pass an empty polygon and expect a miss.
  EXPECT_TRUE(gCollisionCalc.IsPointInPolygon(&outside, square, &up, 0));
}

TEST(CCollisionCalcTest, ASegmentThroughTheSharedEdgeOfTwoTrianglesHitsOneOfThem) {
  // A slope rising 4 in 3 along +x, 100 across, cut along the diagonal from (x - 50, 50) to
  // (x + 50, -50), near the origin and far from it. Slanting segments through points of the
  // diagonal meet one triangle or the other; through points 0.1 beyond the quad's outline, neither.
  for (const float x : {0.0f, 15.0f, 1500.0f, 15000.0f}) {
    // The distances double as a check on rounding: near x 15000 neighbouring floats are about
    // 0.001 apart, so computations made relative to the origin lose much of their precision there.
    const float h = 50.0f, rise = h * 4.0f / 3.0f;
    const FVECTOR n0 = P(x - h, -rise, -h), n1 = P(x - h, -rise, h), f0 = P(x + h, rise, -h), f1 = P(x + h, rise, h);
    // Both halves use the corners n1 and f0 and turn the same way, so they face the same side and
    // share the diagonal exactly.
    const STriangle halves[2] = {Triangle(n0, n1, f0), Triangle(f0, n1, f1)};
    auto hits = [&](const FVECTOR& p) {
      // The segment is centred on p. The slope's unit normal is (-0.8, 0.6, 0), so the ends lie
      // 0.8 * 3 - 0.6 * 5 = 0.6 away on either side, far beyond the 0.001 that counts as on the
      // plane.
      const SSegment segment{P(p.x + 3, p.y + 5, p.z + 2), P(p.x - 3, p.y - 5, p.z - 2)};
      FVECTOR out;
      return gCollisionCalc.CheckSegmentTriangle(&segment, &halves[0], &out) ||
             gCollisionCalc.CheckSegmentTriangle(&segment, &halves[1], &out);
    };
    int misses = 0;
    for (int k = 1; k < 64; ++k) {
      const float t = static_cast<float>(k) / 64.0f;
      // Walks 63 points strictly between the ends of the diagonal. A point that neither half
      // claims adds 1, which would be a gap for something to fall through.
      misses += hits(P(n1.x + (f0.x - n1.x) * t, n1.y + (f0.y - n1.y) * t, n1.z + (f0.z - n1.z) * t)) ? 0 : 1;
    }
    EXPECT_EQ(misses, 0) << "the diagonal at x " << x;
    // Beyond each side of the outline (the slope's own rise keeps the point on its plane).
    EXPECT_FALSE(hits(P(x - h - 0.1f, -rise - 0.4f / 3.0f, 0))) << x;
    EXPECT_FALSE(hits(P(x + h + 0.1f, rise + 0.4f / 3.0f, 0))) << x;
    EXPECT_FALSE(hits(P(x, 0, -h - 0.1f))) << x;
    EXPECT_FALSE(hits(P(x, 0, h + 0.1f))) << x;
    // The same 0.1 step inward must hit, which shows that the misses above come from the outline
    // and not from the segment failing to reach the slope.
    EXPECT_TRUE(hits(P(x - h + 0.1f, -rise + 0.4f / 3.0f, 0))) << x;
  }
}

TEST(CCollisionCalcTest, SegmentSphereIntersections) {
  const SSphere sphere{P(0, 0, 0), 2};
  struct Case {
    const char* name;
    // The direction is the whole vector from start to end, not a unit vector, so a crossing is on
    // the segment when its fraction is between 0 and 1.
    FVECTOR origin, direction;
    int count;
    float x0, x1;
  };
  // Through: x = -4 + 8t meets the sphere at t 0.25 and 0.75, both on the segment. With both ends
  // inside, x = -1 + 2t leaves at t 1.5 and this point is still reported, so a count of 1 does not
  // promise a point within the segment. In the last case the entry is at t = 2 / 1.99999 =
  // 1.000005, inside the small allowance.
  const Case cases[] = {
      {"through: entry and exit", P(-4, 0, 0), {8, 0, 0, 0}, 2, -2, 2},
      {"ends inside: the entry", P(-4, 0, 0), {4, 0, 0, 0}, 1, -2, 0},
      {"starts inside: the way out", P(1, 0, 0), {4, 0, 0, 0}, 1, 2, 0},
      {"both ends inside: the way out beyond the segment", P(-1, 0, 0), {2, 0, 0, 0}, 1, 2, 0},
      {"stops short", P(-6, 0, 0), {3, 0, 0, 0}, 0, 0, 0},
      {"grazing the surface at one point", P(-4, 2, 0), {8, 0, 0, 0}, 1, 0, 0},
      {"passing by", P(-4, 3, 0), {8, 0, 0, 0}, 0, 0, 0},
      {"pointing away", P(3, 0, 0), {2, 0, 0, 0}, 0, 0, 0},
      {"reaching the entry within 1.00001 of the segment", P(-4, 0, 0), {1.99999f, 0, 0, 0}, 1, -2, 0},
  };
  for (const Case& c : cases) {
    FVECTOR points[2];
    ASSERT_EQ(gCollisionCalc.IntersectSegmentSphere(&c.origin, &c.direction, &sphere, points), c.count) << c.name;
    // Only the counted points are compared; the zeros in the remaining columns are fillers.
    if (c.count >= 1) {
      EXPECT_NEAR(points[0].x, c.x0, 1e-4f) << c.name;
    }
    if (c.count >= 2) {
      EXPECT_NEAR(points[1].x, c.x1, 1e-4f) << c.name;
    }
  }
}

TEST(CCollisionCalcTest, DistanceHelpers) {
  struct SegmentCase {
    const char* name;
    SSegment a, b;
    float distance;
  };
  // The parallel pair has no single closest pair of points, so only the distance is checked. End
  // to end, the gap from (1, 0, 0) to (4, 4, 0) is a 3-4-5 triangle. The last pair starts with a
  // segment only 0.05 long, nearly a point.
  const SegmentCase segments[] = {
      {"crossing", {P(-1, 0, 0), P(1, 0, 0)}, {P(0, -1, 0), P(0, 1, 0)}, 0},
      {"skew", {P(-1, 0, 0), P(1, 0, 0)}, {P(0, 3, -1), P(0, 3, 1)}, 3},
      {"parallel", {P(0, 0, 0), P(4, 0, 0)}, {P(1, 2, 0), P(3, 2, 0)}, 2},
      {"end to end", {P(0, 0, 0), P(1, 0, 0)}, {P(4, 4, 0), P(4, 8, 0)}, 5},
      {"a point and a segment", {P(2, 3, 0), P(2, 3, 0.05f)}, {P(0, 0, 0), P(4, 0, 0)}, 3},
  };
  for (const SegmentCase& c : segments) {
    EXPECT_NEAR(gCollisionCalc.SegmentSegmentDistance(&c.a, &c.b, nullptr, nullptr), c.distance, 1e-3f) << c.name;
  }
  FVECTOR onA, onB;
  const SSegment a{P(-1, 0, 0), P(1, 0, 0)}, b{P(0.5f, 3, -1), P(0.5f, 3, 1)};
  // The squared form is 3 * 3 = 9. Its output points are the two feet, which differ only in y
  // because the segments run along x and z.
  EXPECT_FLOAT_EQ(gCollisionCalc.SegmentSegmentSqrDistance(&a, &b, &onA, &onB), 9.0f);
  ExpectPoint(onA, 0.5f, 0, 0, "closest on a");
  ExpectPoint(onB, 0.5f, 3, 0, "closest on b");

  // Point to triangle, one case per region.
  const FVECTOR origin = P(0, 0, 0), e0{0, 0, 10, 0}, e1{10, 0, 0, 0};
  struct PointCase {
    const char* name;
    FVECTOR p;
    float distance;
  };
  // The corner cases are again 3-4-5 triangles, for example (0, 4, 13) is 4 up and 3 past corner
  // 1. Edge 1-2 is the line x + z = 10, so (6, 0, 6) is 2 / 1.414 = 1.414 beyond it.
  const PointCase points[] = {
      {"above the face", P(2, 3, 2), 3},     {"beyond corner 0", P(-3, 0, -4), 5},
      {"beyond corner 1", P(0, 4, 13), 5},   {"beyond corner 2", P(13, 4, 0), 5},
      {"beyond edge 0-1", P(-2, 0, 5), 2},   {"beyond edge 0-2", P(5, 0, -2), 2},
      {"beyond edge 1-2", P(6, 0, 6), 1.4142135f},
  };
  for (const PointCase& c : points) {
    EXPECT_NEAR(gCollisionCalc.PointTriangleDistance(&c.p, &origin, &e0, &e1), c.distance, 1e-4f) << c.name;
  }

  // A foot is on a segment only from 0.01 (dot-product measure) past its start to its end.
  const FVECTOR s0 = P(0, 0, 0), s1 = P(10, 0, 0);
  FVECTOR foot;
  // Measured by the dot product with the segment of length 10: mid gives 40, nearStart 0.005,
  // which is under 0.01, and past 105, which is over the squared length of 100.
  const FVECTOR mid = P(4, 2, 0), nearStart = P(0.0005f, 2, 0), past = P(10.5f, 2, 0);
  ASSERT_TRUE(gCollisionCalc.GetFootOnSegment(&foot, &s0, &s1, &mid));
  ExpectPoint(foot, 4, 0, 0, "foot");
  EXPECT_FALSE(gCollisionCalc.GetFootOnSegment(&foot, &s0, &s1, &nearStart));
  EXPECT_FALSE(gCollisionCalc.GetFootOnSegment(&foot, &s0, &s1, &past));
  // A segment without length has a dot product of 0, below the 0.01 limit, so it is refused before
  // a division by its length could matter.
  EXPECT_FALSE(gCollisionCalc.GetFootOnSegment(&foot, &s0, &s0, &mid));
}

TEST(CCollisionCalcTest, BoxTablesAndPrisms) {
  // +Y and +X share corners 0 and 1; +Y, +Z and +X corner 0; +Y and -Y nothing.
  int corners[2];
  // The values are face numbers: 0 is +Y, 1 is +Z, 2 is +X and 3 is -Y, the order in which
  // TurnedBox writes its normals.
  const int edge[2] = {0, 2}, corner[3] = {0, 1, 2}, opposite[2] = {0, 3};
  ASSERT_TRUE(gCollisionCalc.GetSharedCorners(2, edge, corners));
  EXPECT_EQ(corners[0], 0);
  EXPECT_EQ(corners[1], 1);
  ASSERT_TRUE(gCollisionCalc.GetSharedCorners(3, corner, corners));
  EXPECT_EQ(corners[0], 0);
  EXPECT_FALSE(gCollisionCalc.GetSharedCorners(2, opposite, corners));

  // Touching a cell counts as meeting it.
  const FVECTOR centre = P(0, 0, 0);
  const FVECTOR axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const float half[3] = {1, 1, 1};
  // The query takes a start and a whole direction vector. This line runs along the face x 1 and
  // touches it, while beside is 0.01 further out.
  const FVECTOR along = P(1, -3, 0), up{0, 6, 0, 0};
  const FVECTOR beside = P(1.01f, -3, 0);
  // From (2, 0, 0) the diagonal just touches the corner (1, -1). Moved out by 0.01 it misses,
  // although its x and y ranges each still overlap the cell, so comparing ranges axis by axis is
  // not enough.
  const FVECTOR overCorner = P(2, 0, 0), pastCorner = P(2.01f, 0, 0), diagonal{-2, -2, 0, 0};
  EXPECT_TRUE(gCollisionCalc.IsSegmentInBox(&along, &up, &centre, axes, half));
  EXPECT_FALSE(gCollisionCalc.IsSegmentInBox(&beside, &up, &centre, axes, half));
  EXPECT_TRUE(gCollisionCalc.IsSegmentInBox(&overCorner, &diagonal, &centre, axes, half));
  EXPECT_FALSE(gCollisionCalc.IsSegmentInBox(&pastCorner, &diagonal, &centre, axes, half));

  // A prism on a quad with corners in either turn.
  SQuadPrism prism{{P(0, 1, 0), P(4, 1, 0), P(4, 1, 4), P(0, 1, 4)}, 2};
  struct Case {
    const char* name;
    FVECTOR p;
    bool inside;
  };
  const Case cases[] = {{"inside", P(2, 2, 2), true},          {"on the base", P(2, 1, 2), true},
                        {"at the top", P(2, 3, 2), true},      {"above", P(2, 3.01f, 2), false},
                        {"below", P(2, 0.99f, 2), false},     {"beside", P(5, 2, 2), false},
                        {"on a side", P(4, 2, 2), true}};
  for (int turn = 0; turn < 2; ++turn) {
    for (const Case& c : cases) EXPECT_EQ(gCollisionCalc.IsPointInQuadPrism(&c.p, &prism), c.inside) << c.name;
    // Exchanging two opposite corners reverses the turn without changing the outline. The second
    // pass must give the same answers, with the prism still rising toward +Y.
    std::swap(prism.corner[1], prism.corner[3]);
  }
}


// ---- Against a double-precision reference ----
// The reference finds closest approaches by golden-section search along one segment of a distance
// that is convex along it: independent of how the tests under check work them out.

struct Vec3 {
  double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double DotOf(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double LengthOf(Vec3 a) { return std::sqrt(DotOf(a, a)); }
// Widening to double is exact while F rounds. The reference measures what the queries were given
// when it is fed V of the float members rather than the doubles they came from.
Vec3 V(const FVECTOR& v) { return {v.x, v.y, v.z}; }
FVECTOR F(Vec3 v) { return P(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)); }

// The smallest value of a function convex on [0, 1].
template <typename F>
double MinimumOnUnit(F f) {
  // The golden ratio's inverse, whose square is 1 minus itself. Thanks to that, one of the two
  // probes of an interval falls on a probe place of the next one, and each step needs only one new
  // evaluation.
  const double ratio = 0.6180339887498949;
  double lo = 0.0, hi = 1.0;
  double m1 = hi - ratio * (hi - lo), m2 = lo + ratio * (hi - lo);
  double f1 = f(m1), f2 = f(m2);
  for (int i = 0; i < 90; ++i) {
    // The minimum cannot lie beyond the higher probe, so that end is cut off. When f1 is lower, hi
    // moves to m2 and the old m1 becomes the new m2; the other branch mirrors this. The moves must
    // happen in this order, or a value is overwritten before it is passed on.
    if (f1 < f2) {
      hi = m2;
      m2 = m1;
      f2 = f1;
      m1 = hi - ratio * (hi - lo);
      f1 = f(m1);
    } else {
      lo = m1;
      m1 = m2;
      f1 = f2;
      m2 = lo + ratio * (hi - lo);
      f2 = f(m2);
    }
  }
  // The probes are always inside the interval, so a minimum at an end is only approached;
  // evaluating both ends gives it exactly. After 90 steps the interval has shrunk by about 1e-19,
  // beyond what double can resolve.
  return std::fmin(std::fmin(f(0.0), f(1.0)), std::fmin(f1, f2));
}

double PointSegmentDistance(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const double l = DotOf(d, d);
  // A segment without length has no direction to project on, so its start is used. Clamping the
  // fraction next turns a foot beyond an end into that end.
  double t = l > 0.0 ? DotOf(p - a, d) / l : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return LengthOf(p - (a + d * t));
}

double ReferenceSegmentSegment(Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1) {
  // For each point of a the distance to b is exact, so the search runs over one variable. The
  // distance to a convex shape is convex along a line, as MinimumOnUnit requires.
  return MinimumOnUnit([&](double s) { return PointSegmentDistance(a0 + (a1 - a0) * s, b0, b1); });
}

// A box by its middle, three unit axes and half extents.
struct RefBox {
  Vec3 centre;
  Vec3 axis[3];
  double half[3];
};

double PointBoxDistance(Vec3 p, const RefBox& box) {
  double squared = 0.0;
  for (int i = 0; i < 3; ++i) {
    // How far the point is beyond the pair of faces on this axis; zero or less means between them
    // and adds nothing, so a point inside the box has distance 0. With half extents (2, 1, 3), the
    // point (2.3, 1.1, 0) is 0.3 and 0.1 out, which makes 0.316.
    const double outside = std::fabs(DotOf(p - box.centre, box.axis[i])) - box.half[i];
    if (outside > 0.0) squared += outside * outside;
  }
  return std::sqrt(squared);
}

double ReferenceSegmentBox(Vec3 a, Vec3 b, const RefBox& box) {
  return MinimumOnUnit([&](double t) { return PointBoxDistance(a + (b - a) * t, box); });
}

// The box turned by angles about X, Y and Z, as its corners and face normals.
SBox TurnedBox(const RefBox& box) {
  // Corner and face order must match what the queries expect of an SBox. Corners 0 and 1 have +X
  // and +Y in common, as the shared-corner test requires; reordering a row here would give a box
  // whose faces and corners disagree.
  static constexpr double kCorners[8][3] = {{1, 1, 1},  {1, 1, -1},  {-1, 1, 1},  {-1, 1, -1},
                                            {1, -1, -1}, {1, -1, 1}, {-1, -1, -1}, {-1, -1, 1}};
  static constexpr int kFaces[6][2] = {{1, 1}, {2, 1}, {0, 1}, {1, -1}, {2, -1}, {0, -1}};  // axis, sign
  SBox out;
  for (int i = 0; i < 8; ++i) {
    Vec3 p = box.centre;
    for (int k = 0; k < 3; ++k) p = p + box.axis[k] * (box.half[k] * kCorners[i][k]);
    // Rounding moves a corner slightly off the double-precision box that the reference uses, one
    // of the reasons for kReferenceMargin.
    out.corner[i] = F(p);
  }
  for (int f = 0; f < 6; ++f) {
    const Vec3 n = box.axis[kFaces[f][0]] * kFaces[f][1];
    out.normal[f] = FVECTOR{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), 0.0f};
  }
  return out;
}

RefBox RandomBox(std::mt19937& random) {
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586), extent(0.2, 3.0), shift(-1.0, 1.0);
  const double ax = angle(random), ay = angle(random), az = angle(random);
  // Rows of the turn about X, then Y, then Z.
  auto turn = [&](Vec3 v) {
    // The braces build the whole new vector before it is assigned, so both y and z are worked out
    // from the old v. All three axes go through the same turn and stay unit length and
    // perpendicular, which PointBoxDistance relies on.
    v = {v.x, v.y * std::cos(ax) - v.z * std::sin(ax), v.y * std::sin(ax) + v.z * std::cos(ax)};
    v = {v.x * std::cos(ay) + v.z * std::sin(ay), v.y, -v.x * std::sin(ay) + v.z * std::cos(ay)};
    return Vec3{v.x * std::cos(az) - v.y * std::sin(az), v.x * std::sin(az) + v.y * std::cos(az), v.z};
  };
  return RefBox{{shift(random), shift(random), shift(random)},
                {turn({1, 0, 0}), turn({0, 1, 0}), turn({0, 0, 1})},
                {extent(random), extent(random), extent(random)}};
}

// Near the answer's edge floats may go either way: only cases clear of the radius by this count.
constexpr double kReferenceMargin = 1e-3;

TEST(CCollisionCalcTest, BoxCapsuleHitsExactlyTheCapsulesWithinTheirRadiusOfTheBox) {
  // Past the edge of a box with half extents (2, 1, 3), 0.316 from it, radius 0.5.
  {
    const SBox box = AxisBox(0, 0, 0, 2, 1, 3);
    // The start is nearest the edge at (2, 1): 0.3 and 0.1 away, so sqrt(0.1) = 0.316, and the
    // axis leads away from there.
    const SCapsule capsule{P(2.3f, 1.1f, 0), P(1.9f, 3, 0), 0.5f};
    FVECTOR out;
    ASSERT_TRUE(gCollisionCalc.CheckBoxCapsule(&box, &capsule, &out)) << "a sword swing past the box's edge";
    ExpectPoint(out, 2, 1, 0, "the edge point nearest to the axis");
  }
  // A fixed seed repeats the same rounds on each run. The standard does not fix how
  // uniform_real_distribution maps the numbers, so another library may give other rounds; the
  // counts below leave room for that.
  std::mt19937 random(38);
  std::uniform_real_distribution<double> place(-5.0, 5.0), radius(0.05, 2.0);
  int hits = 0, misses = 0;
  for (int round = 0; round < 4000; ++round) {
    const RefBox ref = RandomBox(random);
    const SBox box = TurnedBox(ref);
    Vec3 a{place(random), place(random), place(random)}, b{place(random), place(random), place(random)};
    if (round % 4 == 0) b = a + (b - a) * 0.1;  // short capsules, near a point
    const SCapsule capsule{F(a), F(b), static_cast<float>(radius(random))};
    // Uses the rounded capsule ends, so that the distance belongs to the capsule actually tested.
    const double distance = ReferenceSegmentBox(V(capsule.start), V(capsule.end), ref);
    if (std::fabs(distance - capsule.radius) < kReferenceMargin) continue;
    const bool expected = distance < capsule.radius;
    FVECTOR out{-7, -7, -7, -7};
    // ASSERT ends the test at the first wrong verdict, and the message carries what is needed to
    // find the round again.
    ASSERT_EQ(gCollisionCalc.CheckBoxCapsule(&box, &capsule, &out), expected)
        << "round " << round << ": distance " << distance << ", radius " << capsule.radius;
    EXPECT_EQ(gCollisionCalc.CheckBoxCapsule(&box, &capsule, nullptr), expected) << "round " << round;
    if (!expected) {
      ++misses;
      continue;
    }
    ++hits;
    // The contact lies on (or in) the box; for an axis that stays outside the box, within the
    // radius of the axis (an axis inside gives the nearest face's point, however far).
    EXPECT_LT(PointBoxDistance(V(out), ref), kReferenceMargin) << "round " << round;
    // A distance of about 0 means that the axis touches or enters the box, where the bound on the
    // contact does not hold.
    if (distance > kReferenceMargin) {
      EXPECT_LT(PointSegmentDistance(V(out), V(capsule.start), V(capsule.end)), capsule.radius + kReferenceMargin)
          << "round " << round;
    }
  }
  // Guards against a test that passes without testing: if rounds were mostly skipped or all fell
  // on one side, these counts would fail.
  EXPECT_GT(hits, 400);
  EXPECT_GT(misses, 400);
}

TEST(CCollisionCalcTest, SegmentsHitOnlyWhereTheyMeet) {
  {
    // Across each other seen along b's line, 5 apart in depth.
    const SSegment a{P(0, 5, -5), P(0, 5, 5)}, b{P(-1, 0, 0), P(1, 0, 0)};
    EXPECT_FALSE(gCollisionCalc.CheckSegmentSegment(&a, &b, nullptr));
  }
  std::mt19937 random(380);
  std::uniform_real_distribution<double> place(-5.0, 5.0), reach(0.1, 3.0), unit(-1.0, 1.0);
  auto direction = [&] {
    Vec3 d{unit(random), unit(random), unit(random)};
    const double l = LengthOf(d);
    // Scales to unit length. A vector of 0.01 or less is replaced by the X axis, which avoids
    // dividing by a length near zero.
    return l > 0.01 ? d * (1.0 / l) : Vec3{1, 0, 0};
  };
  int crossing = 0, apart = 0;
  for (int round = 0; round < 4000; ++round) {
    SSegment a, b;
    if (round % 2 == 0) {
      // Through one point, on or past each other's ends.
      const Vec3 x{place(random), place(random), place(random)};
      const Vec3 da = direction(), db = direction();
      a = SSegment{F(x - da * reach(random)), F(x + da * reach(random))};
      // One round in four reaches past x, so the segments really cross. In the other even rounds b
      // stops 0.05 short of x, a near miss unless the directions are almost parallel.
      b = SSegment{F(x - db * reach(random)), F(x + db * (round % 4 == 0 ? reach(random) : -0.05))};
    } else {
      a = SSegment{F({place(random), place(random), place(random)}), F({place(random), place(random), place(random)})};
      b = SSegment{F({place(random), place(random), place(random)}), F({place(random), place(random), place(random)})};
    }
    const double distance = ReferenceSegmentSegment(V(a.start), V(a.end), V(b.start), V(b.end));
    FVECTOR out{-7, -7, -7, -7};
    // Under 1e-4 must hit and over 0.002 must miss. In between lies the 0.001 at which the query
    // gives up, so rounds there are left undecided.
    if (distance < 1e-4) {
      ++crossing;
      ASSERT_TRUE(gCollisionCalc.CheckSegmentSegment(&a, &b, &out)) << "round " << round;
      // The contact must be close to both segments, which a point taken from the wrong one would
      // fail.
      EXPECT_LT(PointSegmentDistance(V(out), V(a.start), V(a.end)), kReferenceMargin) << "round " << round;
      EXPECT_LT(PointSegmentDistance(V(out), V(b.start), V(b.end)), kReferenceMargin) << "round " << round;
    } else if (distance > 0.001 + kReferenceMargin) {
      ++apart;
      ASSERT_FALSE(gCollisionCalc.CheckSegmentSegment(&a, &b, &out)) << "round " << round << ": " << distance
                                                                     << " apart";
      EXPECT_EQ(out.x, -7.0f);
    }
  }
  // About 1000 of the 4000 rounds are built to cross, and most of the others lie apart.
  EXPECT_GT(crossing, 800);
  EXPECT_GT(apart, 2000);
}

}  // namespace
