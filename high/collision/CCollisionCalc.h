#pragma once
// The geometric tests of the collision system, on one stateless object. Shapes are read by
// pointer (x, y, z of each vector); an output is written only on a hit and may be null, which
// only asks whether the shapes meet.
//
// The shapes' layouts are the world-shape slots of a collision volume (CCollision): a sphere's
// radius is the x of its second vector, a capsule's the x of its third, a cylinder's height and
// radius the x and y of its second.
#include <cstddef>
#include <cstdint>

#include "low/Vu0.h"

struct SSegment {
  FVECTOR start;
  FVECTOR end;
};

struct SSphere {
  FVECTOR centre;
  float radius;
};

// A capsule: the segment of its axis and its radius.
struct SCapsule {
  FVECTOR start;
  FVECTOR end;
  float radius;
};

// A box: its corners in the order of the unit cube's corners (1,1,1), (1,1,-1), (-1,1,1),
// (-1,1,-1), (1,-1,-1), (1,-1,1), (-1,-1,-1), (-1,-1,1), then the unit outward normals of its
// faces +Y, +Z, +X, -Y, -Z, -X.
struct SBox {
  FVECTOR corner[8];
  FVECTOR normal[6];
};

// A triangle: corners in the order that agrees with the unit normal (each sub-triangle corner i,
// corner i + 1, inner point faces along it).
struct STriangle {
  FVECTOR corner[3];
  FVECTOR normal;
};

// A cylinder rising along +Y from its base point.
struct SCylinder {
  FVECTOR base;
  float height;
  float radius;
};

// A prism standing on four corners (the base, convex seen from above) and rising along +Y.
struct SQuadPrism {
  FVECTOR corner[4];
  float height;
};

static_assert(offsetof(SSphere, radius) == 16);
static_assert(offsetof(SCapsule, radius) == 32);
static_assert(offsetof(SCylinder, height) == 16 && offsetof(SCylinder, radius) == 20);
static_assert(sizeof(SBox) == 14 * sizeof(FVECTOR));
static_assert(sizeof(STriangle) == 4 * sizeof(FVECTOR));

// Faces of a box as corner quads (in the order that agrees with the face normal), the corner
// on each face's plane that the plane tests measure from, and the twelve edges.
inline constexpr uint8_t kBoxFaceCorners[6][4] = {{0, 1, 3, 2}, {5, 0, 2, 7}, {5, 4, 1, 0},
                                                  {4, 5, 7, 6}, {1, 4, 6, 3}, {2, 3, 6, 7}};
inline constexpr uint8_t kBoxFaceReference[6] = {0, 0, 0, 6, 6, 6};
inline constexpr uint8_t kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                             {7, 6}, {6, 4}, {2, 7}, {5, 0}, {1, 4}, {6, 3}};

// Codes of ClassifySegmentPlane: one bit for where each end lies.
enum : int {
  SEGMENT_START_FRONT = 1,
  SEGMENT_START_BEHIND = 2,
  SEGMENT_END_FRONT = 16,
  SEGMENT_END_BEHIND = 32,
};

class CCollisionCalc {
 public:
  // ---- Pair tests ----
  // The point is strictly inside the sphere; out = the point.
  bool CheckPointSphere(const FVECTOR* point, const SSphere* sphere, FVECTOR* out) const;
  // The point is inside the box or on its surface; out = the point.
  bool CheckPointBox(const FVECTOR* point, const SBox* box, FVECTOR* out) const;
  // The point lies closer to the capsule's axis than its radius; out = the point pushed out onto
  // the surface.
  bool CheckPointCapsule(const FVECTOR* point, const SCapsule* capsule, FVECTOR* out) const;
  // The segments' closest approach is within 0.001; out = the crossing (where a's ends lie on
  // opposite sides of b's line and the crossing lies between b's ends), else a's closest point.
  bool CheckSegmentSegment(const SSegment* a, const SSegment* b, FVECTOR* out) const;
  // Followed from its end toward its start, the segment meets the sphere's surface; out = the
  // first point met (the way out toward the start when the end lies inside).
  bool CheckSegmentSphere(const SSegment* segment, const SSphere* sphere, FVECTOR* out) const;
  // Both ends inside (out = the start, normal (0, 1, 0)), or the segment crosses a face (out =
  // the crossing nearest to the segment's end, normal = that face's). outNormal may be null.
  bool CheckSegmentBox(const SSegment* segment, const SBox* box, FVECTOR* out, FVECTOR* outNormal) const;
  // The segment comes within the radius of the axis; out = on the surface toward the segment.
  bool CheckSegmentCapsule(const SSegment* segment, const SCapsule* capsule, FVECTOR* out) const;
  bool CheckSegmentTriangle(const SSegment* segment, const STriangle* triangle, FVECTOR* out) const;
  // Followed from its end toward its start, the segment meets the cylinder's surface; out = the
  // first point met.
  bool CheckSegmentCylinder(const SSegment* segment, const SCylinder* cylinder, FVECTOR* out) const;
  // The spheres meet or touch; out = on b's surface toward a's centre.
  bool CheckSphereSphere(const SSphere* a, const SSphere* b, FVECTOR* out) const;
  bool CheckSphereBox(const SBox* box, const SSphere* sphere, FVECTOR* out) const;
  // out = on the capsule's surface toward the sphere's centre.
  bool CheckSphereCapsule(const SSphere* sphere, const SCapsule* capsule, FVECTOR* out) const;
  // The centre's projection (within the radius of the plane) lies inside the triangle, or a
  // corner or an edge lies within the radius; out = that projection, corner or edge point.
  bool CheckSphereTriangle(const SSphere* sphere, const STriangle* triangle, FVECTOR* out) const;
  // out = on the sphere's surface toward the cylinder's mid-height axis point.
  bool CheckSphereCylinder(const SSphere* sphere, const SCylinder* cylinder, FVECTOR* out) const;
  // The squared distance from the centre to the triangle is below the squared radius.
  bool IsSphereHitTriangle(const SSphere* sphere, const STriangle* triangle) const;
  // depth = radius - distance to the triangle, written on a miss too.
  bool GetSphereTriangleDepth(const SSphere* sphere, const STriangle* triangle, float* depth) const;
  // An edge of either box passes through the other; out = the average of the corners of each box
  // inside the other, or without any, of the surviving clipped edges' ends.
  bool CheckBoxBox(const SBox* a, const SBox* b, FVECTOR* out) const;
  // The axis comes within the radius of the box; out = by the faces the axis lies in front of (a
  // clipped end, the nearer end on a face, the closest point of an edge, a corner), or else the
  // point of the box closest to the axis.
  bool CheckBoxCapsule(const SBox* box, const SCapsule* capsule, FVECTOR* out) const;
  // A triangle corner lies inside the box or a triangle edge crosses a face (a box edge through
  // the triangle's face alone is no hit); out = that corner or crossing.
  bool CheckBoxTriangle(const SBox* box, const STriangle* triangle, FVECTOR* out) const;
  // The axes come within the two radii; out = on b's surface toward a's axis.
  bool CheckCapsuleCapsule(const SCapsule* a, const SCapsule* b, FVECTOR* out) const;
  // An edge of the triangle comes within the radius of the axis (the face alone is no hit);
  // out = on the surface around that edge point toward the axis.
  bool CheckCapsuleTriangle(const SCapsule* capsule, const STriangle* triangle, FVECTOR* out) const;
  // An edge of either triangle crosses the other; out = the crossing.
  bool CheckTriangleTriangle(const STriangle* a, const STriangle* b, FVECTOR* out) const;
  // Between the base's height and the height above it, and inside the base seen along +Y.
  bool IsPointInQuadPrism(const FVECTOR* point, const SQuadPrism* prism) const;

  // ---- Helpers ----
  float GetPlaneDistance(const FVECTOR* normal, float d, const FVECTOR* point) const;
  // dot(normal, point - planePoint): above 0 in front of the plane.
  float GetPlaneSide(const FVECTOR* planePoint, const FVECTOR* normal, const FVECTOR* point) const;
  // Where a and b lie against the plane (SEGMENT_* bits; an end within 0.001 is on it). When the
  // segment reaches the plane from one side, out = that point (an end on the plane, or the
  // crossing).
  int ClassifySegmentPlane(FVECTOR* out, const FVECTOR* planePoint, const FVECTOR* normal, const FVECTOR* a,
                           const FVECTOR* b) const;
  // The segment crosses the convex polygon (or reaches it with one end); out = that point.
  bool CheckSegmentPolygon(const SSegment* segment, const FVECTOR* corners, int count, const FVECTOR* normal,
                           FVECTOR* out) const;
  // Inside or on the edges of the convex polygon's outline seen along the normal; true for n < 1.
  bool IsPointInPolygon(const FVECTOR* point, const FVECTOR* corners, const FVECTOR* normal, int count) const;
  // On the inner side of all six face planes, or on them.
  bool IsPointInBox(const SBox* box, const FVECTOR* point) const;
  // The point of segment a-b closest to p into out; returns t = dot(p - a, b - a) / |b - a|^2
  // (out is a for t < 0 and b for t > 1). A segment whose squared length is 0.01 or less counts
  // as the point a (t = 0).
  float ClosestPointOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const;
  // The foot of p on segment a-b; false for a segment of squared length 0.01 or less and for a
  // foot within 0.01 (in dot-product measure) of a or beyond b.
  bool GetFootOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const;
  // The corner numbers common to two faces' quads (an edge, in the first face's order) or to three
  // (a corner); false when they share none.
  bool GetSharedCorners(int faceCount, const int* faces, int* corners) const;
  // The average of n points; false (out untouched) for n < 1.
  bool GetCentroid(const FVECTOR* points, int n, FVECTOR* out) const;
  // The squared distance between two segments and their closest points (either may be null).
  float SegmentSegmentSqrDistance(const SSegment* a, const SSegment* b, FVECTOR* pointA, FVECTOR* pointB) const;
  float SegmentSegmentDistance(const SSegment* a, const SSegment* b, FVECTOR* pointA, FVECTOR* pointB) const;
  // The squared distance from the point to the triangle origin + s e0 + t e1 (s, t >= 0, s + t <= 1).
  float PointTriangleSqrDistance(const FVECTOR* point, const FVECTOR* origin, const FVECTOR* edge0,
                                 const FVECTOR* edge1) const;
  float PointTriangleDistance(const FVECTOR* point, const FVECTOR* origin, const FVECTOR* edge0,
                              const FVECTOR* edge1) const;
  // Where origin + t direction (0 <= t <= 1) crosses the sphere's surface: up to two points into
  // points, nearest to the origin first; returns how many. From inside, the way out (which may
  // lie beyond the segment).
  int IntersectSegmentSphere(const FVECTOR* origin, const FVECTOR* direction, const SSphere* sphere,
                             FVECTOR points[2]) const;
  // Parameters t in [0, 1], ascending, where origin + t direction crosses the surface of the
  // closed cylinder around the unit axis through centre (halfHeight above and below it); returns
  // how many (up to 4).
  int IntersectSegmentCylinder(const FVECTOR* origin, const FVECTOR* direction, const FVECTOR* centre,
                               const FVECTOR* axis, float halfHeight, float radius, float t[4]) const;
  // Separating-axis test of the segment start + t direction against the box (centre, three unit
  // axes, three half extents); touching counts as meeting.
  bool IsSegmentInBox(const FVECTOR* start, const FVECTOR* direction, const FVECTOR* centre, const FVECTOR axes[3],
                      const float halfExtents[3]) const;

 private:
  bool BoxCapsuleByFaces(const SBox* box, const SCapsule* capsule, FVECTOR* out) const;
};

extern const CCollisionCalc gCollisionCalc;
