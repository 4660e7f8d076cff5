// Collision primitives.
#include "high/collision/CCollisionCalc.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// A point this close to a plane lies on it.
constexpr float PLANE_EPSILON = 0.001f;
// A segment this short (squared) is treated as a point; a foot this close (in dot-product
// measure) to a segment's start is not on it.
constexpr float POINT_SEGMENT_SQUARED = 0.01f;
// Two segments whose closest-point system has a determinant at most this are parallel.
constexpr float PARALLEL_DETERMINANT = 0.00001f;
// How far past the segment's end the sphere's entry point may lie and still count.
constexpr float SPHERE_ENTRY_LIMIT = 1.00001f;
// Terms of the line/cylinder solution that count as zero.
constexpr float CYLINDER_ZERO = 0.000000000001f;
// The nearest-face search of box/capsule starts from this distance.
constexpr float FACE_SEARCH_START = 8000.0f;
constexpr int NEXT_CORNER[3] = {1, 2, 0};
// How far outside an edge a point may seem and still lie on it, as a share of the point's distance
// from the edge's start plus its distance from the origin. Float rounding puts a point that lies on
// an edge up to about 3e-7 of those lengths to either side (the ulp of a coordinate is at most
// 1.2e-7 of it, and a computed point carries a few); 4e-6 covers that more than ten times over
// while widening a polygon by no visible amount (0.006 at 1500 from the origin).
constexpr float EDGE_ROUNDING = 4e-6f;
// Two segments this close touch: lines in space seldom meet exactly in floats.
constexpr double SEGMENT_TOUCH_DISTANCE = 0.001;

FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
FVECTOR Add(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
FVECTOR Scale(const FVECTOR& a, float s) { return FVECTOR{a.x * s, a.y * s, a.z * s, 0.0f}; }
// a + d * s as a point.
FVECTOR Along(const FVECTOR& a, const FVECTOR& d, float s) {
  return FVECTOR{a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, 1.0f};
}
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FVECTOR Cross(const FVECTOR& a, const FVECTOR& b) {
  return FVECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
float LengthSquared(const FVECTOR& a) { return Dot(a, a); }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// from + (to - from) scaled to length; from itself when the two coincide.
FVECTOR Toward(const FVECTOR& from, const FVECTOR& to, float length) {
  const FVECTOR d = Sub(to, from);
  const float l = std::sqrt(LengthSquared(d));
  if (l == 0.0f) return FVECTOR{from.x, from.y, from.z, 1.0f};
  return Along(from, d, length / l);
}

float FaceSide(const SBox& box, int face, const FVECTOR& p) {
  return Dot(box.normal[face], Sub(p, box.corner[kBoxFaceReference[face]]));
}

void FaceQuad(const SBox& box, int face, FVECTOR quad[4]) {
  for (int k = 0; k < 4; ++k) quad[k] = box.corner[kBoxFaceCorners[face][k]];
}

// Clips segment a-b to the inner side of the box's six face planes; false when it lies wholly in
// front of one of them.
bool ClipToBox(const SBox& box, FVECTOR* a, FVECTOR* b) {
  for (int f = 0; f < 6; ++f) {
    const float sa = FaceSide(box, f, *a);
    const float sb = FaceSide(box, f, *b);
    if (sa > 0.0f && sb > 0.0f) return false;
    if (sa > 0.0f) {
      *a = Along(*a, Sub(*b, *a), sa / (sa - sb));
    } else if (sb > 0.0f) {
      *b = Along(*b, Sub(*a, *b), sb / (sb - sa));
    }
  }
  return true;
}

// Sums of points for an average.
struct PointSum {
  void Add(const FVECTOR& p) {
    x += p.x;
    y += p.y;
    z += p.z;
    ++n;
  }
  FVECTOR Average() const {
    const float k = 1.0f / static_cast<float>(n);
    return FVECTOR{x * k, y * k, z * k, 1.0f};
  }
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int n = 0;
};

// Edges of `edges` that pass through `box` add their clipped ends to ends; true when any does.
bool ClipEdges(const SBox& box, const SBox& edges, PointSum* ends) {
  bool any = false;
  for (const auto& edge : kBoxEdges) {
    FVECTOR a = edges.corner[edge[0]];
    FVECTOR b = edges.corner[edge[1]];
    if (!ClipToBox(box, &a, &b)) continue;
    if (ends == nullptr) return true;
    ends->Add(a);
    ends->Add(b);
    any = true;
  }
  return any;
}

bool TriangleEdgesCross(const CCollisionCalc& calc, const STriangle& edges, const STriangle& face, FVECTOR* out) {
  for (int i = 0; i < 3; ++i) {
    const SSegment edge{edges.corner[i], edges.corner[NEXT_CORNER[i]]};
    if (calc.CheckSegmentPolygon(&edge, face.corner, 3, &face.normal, out)) return true;
  }
  return false;
}

// The closest approach of segments p0-p1 and q0-q1, worked in doubles with no point tolerance:
// the squared distance, with the parameters of the closest pair into s and t.
double ClosestApproach(const FVECTOR& p0, const FVECTOR& p1, const FVECTOR& q0, const FVECTOR& q1, double* s,
                       double* t) {
  double d1[3], d2[3], r[3];
  for (int k = 0; k < 3; ++k) {
    d1[k] = static_cast<double>(p1[k]) - p0[k];
    d2[k] = static_cast<double>(q1[k]) - q0[k];
    r[k] = static_cast<double>(p0[k]) - q0[k];
  }
  auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  auto clamp01 = [](double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); };
  double sc = 0.0, tc = 0.0;
  if (a == 0.0 && e == 0.0) {
    // two points
  } else if (a == 0.0) {
    tc = clamp01(f / e);
  } else {
    const double c = dot(d1, r);
    if (e == 0.0) {
      sc = clamp01(-c / a);
    } else {
      const double b = dot(d1, d2);
      const double denominator = a * e - b * b;
      // Parallel: any s will do, the clamping below finds the matching t.
      sc = denominator > 1e-12 * a * e ? clamp01((b * f - c * e) / denominator) : 0.0;
      tc = (b * sc + f) / e;
      if (tc < 0.0) {
        tc = 0.0;
        sc = clamp01(-c / a);
      } else if (tc > 1.0) {
        tc = 1.0;
        sc = clamp01((b - c) / a);
      }
    }
  }
  double squared = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double gap = r[k] + sc * d1[k] - tc * d2[k];
    squared += gap * gap;
  }
  *s = sc;
  *t = tc;
  return squared;
}

// The closest approach of segment a-b to the solid box, worked in doubles in the box's own axes
// (its +X, +Y and +Z face normals through its middle): the distance, with the point of the box
// nearest to the segment into onBox. The squared distance along the segment is a convex quadratic
// between the places where one coordinate crosses a face's plane; each piece is minimised.
double SegmentBoxDistance(const SBox& box, const FVECTOR& a, const FVECTOR& b, FVECTOR* onBox) {
  static constexpr int kAxisFace[3] = {2, 0, 1};  // +X, +Y, +Z
  double centre[3], axis[3][3], half[3], pa[3], d[3];
  for (int k = 0; k < 3; ++k) centre[k] = (static_cast<double>(box.corner[0][k]) + box.corner[6][k]) * 0.5;
  for (int i = 0; i < 3; ++i) {
    const FVECTOR& n = box.normal[kAxisFace[i]];
    half[i] = 0.0;
    pa[i] = 0.0;
    d[i] = 0.0;
    for (int k = 0; k < 3; ++k) {
      axis[i][k] = n[k];
      half[i] += (box.corner[0][k] - centre[k]) * n[k];
      pa[i] += (a[k] - centre[k]) * n[k];
      d[i] += (static_cast<double>(b[k]) - a[k]) * n[k];
    }
    if (half[i] < 0.0) half[i] = 0.0;
  }
  double cuts[8];
  int count = 0;
  cuts[count++] = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0) continue;
    for (const double face : {-half[i], half[i]}) {
      const double t = (face - pa[i]) / d[i];
      if (!(t > 0.0 && t < 1.0)) continue;
      // Kept in ascending order.
      int at = count++;
      for (; at > 0 && cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
      cuts[at] = t;
    }
  }
  cuts[count++] = 1.0;
  double best = -1.0, bestT = 0.0;
  for (int piece = 0; piece + 1 < count; ++piece) {
    const double t0 = cuts[piece], t1 = cuts[piece + 1];
    const double middle = (t0 + t1) * 0.5;
    // On this piece each coordinate stays inside its slab or beyond one face: a quadratic.
    double qa = 0.0, qb = 0.0, qc = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double v = pa[i] + middle * d[i];
      if (v >= -half[i] && v <= half[i]) continue;
      const double offset = pa[i] - (v > 0.0 ? half[i] : -half[i]);
      qa += d[i] * d[i];
      qb += 2.0 * offset * d[i];
      qc += offset * offset;
    }
    double t = qa > 0.0 ? -qb / (2.0 * qa) : t0;
    t = t < t0 ? t0 : (t > t1 ? t1 : t);
    const double value = (qa * t + qb) * t + qc;
    if (best < 0.0 || value < best) {
      best = value;
      bestT = t;
    }
  }
  double p[3] = {centre[0], centre[1], centre[2]};
  for (int i = 0; i < 3; ++i) {
    double v = pa[i] + bestT * d[i];
    v = v < -half[i] ? -half[i] : (v > half[i] ? half[i] : v);
    for (int k = 0; k < 3; ++k) p[k] += v * axis[i][k];
  }
  *onBox = FVECTOR{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), 1.0f};
  return std::sqrt(best > 0.0 ? best : 0.0);
}

}  // namespace

constinit const CCollisionCalc gCollisionCalc{};

// ---- Helpers ----

float CCollisionCalc::GetPlaneDistance(const FVECTOR* normal, float d, const FVECTOR* point) const {
  return Dot(*normal, *point) + d;
}

float CCollisionCalc::GetPlaneSide(const FVECTOR* planePoint, const FVECTOR* normal, const FVECTOR* point) const {
  return Dot(*normal, *point) - Dot(*normal, *planePoint);
}

int CCollisionCalc::ClassifySegmentPlane(FVECTOR* out, const FVECTOR* planePoint, const FVECTOR* normal,
                                         const FVECTOR* a, const FVECTOR* b) const {
  const float da = GetPlaneSide(planePoint, normal, a);
  const float db = GetPlaneSide(planePoint, normal, b);
  int code = 0;
  if (da >= PLANE_EPSILON) {
    code |= SEGMENT_START_FRONT;
  } else if (da <= -PLANE_EPSILON) {
    code |= SEGMENT_START_BEHIND;
  }
  if (db >= PLANE_EPSILON) {
    code |= SEGMENT_END_FRONT;
  } else if (db <= -PLANE_EPSILON) {
    code |= SEGMENT_END_BEHIND;
  }
  switch (code) {
    case SEGMENT_START_FRONT:
    case SEGMENT_START_BEHIND:
      *out = *b;
      break;
    case SEGMENT_END_FRONT:
    case SEGMENT_END_BEHIND:
      *out = *a;
      break;
    case SEGMENT_START_BEHIND | SEGMENT_END_FRONT:
    case SEGMENT_START_FRONT | SEGMENT_END_BEHIND: {
      const float fa = std::fabs(da), fb = std::fabs(db);
      const float sum = fa + fb;
      const float ka = fb / sum, kb = fa / sum;
      *out = FVECTOR{a->x * ka + b->x * kb, a->y * ka + b->y * kb, a->z * ka + b->z * kb, 1.0f};
      break;
    }
    default:
      break;
  }
  return code;
}

bool CCollisionCalc::CheckSegmentPolygon(const SSegment* segment, const FVECTOR* corners, int count,
                                         const FVECTOR* normal, FVECTOR* out) const {
  FVECTOR p;
  switch (ClassifySegmentPlane(&p, &corners[0], normal, &segment->start, &segment->end)) {
    case SEGMENT_START_FRONT:
    case SEGMENT_START_BEHIND:
    case SEGMENT_END_FRONT:
    case SEGMENT_END_BEHIND:
    case SEGMENT_START_BEHIND | SEGMENT_END_FRONT:
    case SEGMENT_START_FRONT | SEGMENT_END_BEHIND:
      break;
    default:  // both ends on one side, or both on the plane
      return false;
  }
  if (!IsPointInPolygon(&p, corners, normal, count)) return false;
  if (out != nullptr) *out = p;
  return true;
}

bool CCollisionCalc::IsPointInPolygon(const FVECTOR* point, const FVECTOR* corners, const FVECTOR* normal,
                                      int count) const {
  for (int i = 0; i < count; ++i) {
    const FVECTOR& a = corners[i];
    const FVECTOR& b = corners[i + 1 < count ? i + 1 : 0];
    // The sub-triangle (a, b, point) faces along the normal, or is flat with the point on the edge.
    const FVECTOR edge = Sub(b, a);
    const FVECTOR fromA = Sub(*point, a);
    const float side = Dot(Cross(edge, fromA), *normal);
    if (side >= 0.0f) continue;
    // side is |edge| |normal| times the point's distance outside the edge's line. A point on the
    // edge may come out a hair outside through rounding (of the point itself, a crossing or a
    // projection, and of the products here): that much still counts as on the edge.
    const float reach = std::sqrt(LengthSquared(fromA)) + std::sqrt(LengthSquared(*point));
    if (side < -EDGE_ROUNDING * reach * std::sqrt(LengthSquared(edge) * LengthSquared(*normal))) return false;
  }
  return true;
}

bool CCollisionCalc::IsPointInBox(const SBox* box, const FVECTOR* point) const {
  for (int f = 0; f < 6; ++f) {
    if (GetPlaneSide(&box->corner[kBoxFaceReference[f]], &box->normal[f], point) > 0.0f) return false;
  }
  return true;
}

float CCollisionCalc::ClosestPointOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const {
  const FVECTOR d = Sub(*b, *a);
  const float lengthSquared = LengthSquared(d);
  if (lengthSquared <= POINT_SEGMENT_SQUARED) {
    *out = *a;
    return 0.0f;
  }
  const float t = Dot(Sub(*p, *a), d) / lengthSquared;
  if (t < 0.0f) {
    *out = *a;
  } else if (t > 1.0f) {
    *out = *b;
  } else {
    *out = FVECTOR{a->x + t * d.x, a->y + t * d.y, a->z + t * d.z, a->w};
  }
  return t;
}

bool CCollisionCalc::GetFootOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const {
  const FVECTOR d = Sub(*b, *a);
  const float lengthSquared = LengthSquared(d);
  if (lengthSquared <= POINT_SEGMENT_SQUARED) return false;
  const float k = Dot(Sub(*p, *a), d);
  if (k < POINT_SEGMENT_SQUARED || k > lengthSquared) return false;
  *out = Along(*a, d, k / lengthSquared);
  return true;
}

bool CCollisionCalc::GetSharedCorners(int faceCount, const int* faces, int* corners) const {
  int found = 0;
  for (const uint8_t corner : kBoxFaceCorners[faces[0]]) {
    bool shared = true;
    for (int k = 1; k < faceCount && shared; ++k) {
      shared = false;
      for (const uint8_t other : kBoxFaceCorners[faces[k]]) shared = shared || other == corner;
    }
    if (shared && found < 2) corners[found++] = corner;
  }
  return found == (faceCount == 2 ? 2 : 1);
}

bool CCollisionCalc::GetCentroid(const FVECTOR* points, int n, FVECTOR* out) const {
  if (n < 1) return false;
  PointSum sum;
  for (int i = 0; i < n; ++i) sum.Add(points[i]);
  *out = sum.Average();
  return true;
}

float CCollisionCalc::SegmentSegmentSqrDistance(const SSegment* a, const SSegment* b, FVECTOR* pointA,
                                                FVECTOR* pointB) const {
  const FVECTOR d1 = Sub(a->end, a->start);
  const FVECTOR d2 = Sub(b->end, b->start);
  const FVECTOR r = Sub(a->start, b->start);
  const float la = LengthSquared(d1);
  const float lb = LengthSquared(d2);
  const float f = Dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (la <= POINT_SEGMENT_SQUARED && lb <= POINT_SEGMENT_SQUARED) {
    // two points
  } else if (la <= POINT_SEGMENT_SQUARED) {
    t = Clamp01(f / lb);
  } else {
    const float c = Dot(d1, r);
    if (lb <= POINT_SEGMENT_SQUARED) {
      s = Clamp01(-c / la);
    } else {
      const float k = Dot(d1, d2);
      const float determinant = la * lb - k * k;
      // Parallel segments: any closest pair will do, start from a's start.
      s = determinant > PARALLEL_DETERMINANT ? Clamp01((k * f - c * lb) / determinant) : 0.0f;
      t = (k * s + f) / lb;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / la);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((k - c) / la);
      }
    }
  }
  const FVECTOR ca = Along(a->start, d1, s);
  const FVECTOR cb = Along(b->start, d2, t);
  if (pointA != nullptr) *pointA = ca;
  if (pointB != nullptr) *pointB = cb;
  return LengthSquared(Sub(ca, cb));
}

float CCollisionCalc::SegmentSegmentDistance(const SSegment* a, const SSegment* b, FVECTOR* pointA,
                                             FVECTOR* pointB) const {
  return std::sqrt(SegmentSegmentSqrDistance(a, b, pointA, pointB));
}

float CCollisionCalc::PointTriangleSqrDistance(const FVECTOR* point, const FVECTOR* origin, const FVECTOR* edge0,
                                               const FVECTOR* edge1) const {
  // Region classification by the barycentric tests of the point against the corners and edges.
  const FVECTOR& a = *origin;
  const FVECTOR& ab = *edge0;
  const FVECTOR& ac = *edge1;
  const FVECTOR ap = Sub(*point, a);
  const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return LengthSquared(ap);
  const FVECTOR bp = Sub(ap, ab);
  const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return LengthSquared(bp);
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return LengthSquared(Sub(ap, Scale(ab, d1 / (d1 - d3))));
  const FVECTOR cp = Sub(ap, ac);
  const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return LengthSquared(cp);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return LengthSquared(Sub(ap, Scale(ac, d2 / (d2 - d6))));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
    const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return LengthSquared(Sub(bp, Scale(Sub(ac, ab), w)));
  }
  const float sum = va + vb + vc;
  if (sum == 0.0f) {
    // A flat triangle: the nearest of its edges.
    const FVECTOR b = Add(a, ab), c = Add(a, ac);
    float best = INFINITY;
    const FVECTOR* ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& e : ends) {
      FVECTOR q;
      ClosestPointOnSegment(&q, e[0], e[1], point);
      best = std::fmin(best, LengthSquared(Sub(*point, q)));
    }
    return best;
  }
  const float v = vb / sum, w = vc / sum;
  return LengthSquared(Sub(Sub(ap, Scale(ab, v)), Scale(ac, w)));
}

float CCollisionCalc::PointTriangleDistance(const FVECTOR* point, const FVECTOR* origin, const FVECTOR* edge0,
                                            const FVECTOR* edge1) const {
  return std::sqrt(PointTriangleSqrDistance(point, origin, edge0, edge1));
}

int CCollisionCalc::IntersectSegmentSphere(const FVECTOR* origin, const FVECTOR* direction, const SSphere* sphere,
                                           FVECTOR points[2]) const {
  const FVECTOR oc = Sub(*origin, sphere->centre);
  const float r2 = sphere->radius * sphere->radius;
  const float a = LengthSquared(*direction);
  if (a == 0.0f) {
    // A segment without length meets the sphere only when it lies inside.
    if (!(LengthSquared(oc) < r2)) return 0;
    points[0] = Along(*origin, *direction, 0.0f);
    return 1;
  }
  const float b = Dot(oc, *direction);
  const float w = b * b - (LengthSquared(oc) - r2) * a;
  if (w < 0.0f) return 0;
  if (w == 0.0f) {
    const float t = -b / a;
    if (t < 0.0f || t > 1.0f) return 0;
    points[0] = Along(*origin, *direction, t);
    return 1;
  }
  const float root = std::sqrt(w);
  const float t1 = (-b - root) / a;
  const float t2 = (root - b) / a;
  if (t1 > SPHERE_ENTRY_LIMIT || t2 < 0.0f) return 0;
  if (t1 < 0.0f) {
    // The origin lies inside: the way out.
    points[0] = Along(*origin, *direction, t2);
    return 1;
  }
  points[0] = Along(*origin, *direction, t1);
  if (t2 > 1.0f) return 1;
  points[1] = Along(*origin, *direction, t2);
  return 2;
}

int CCollisionCalc::IntersectSegmentCylinder(const FVECTOR* origin, const FVECTOR* direction, const FVECTOR* centre,
                                             const FVECTOR* axis, float halfHeight, float radius, float t[4]) const {
  // An orthonormal frame (v, w, axis), v built from the larger of the axis's x and y.
  const FVECTOR& u = *axis;
  FVECTOR v;
  if (std::fabs(u.x) >= std::fabs(u.y)) {
    const float k = 1.0f / std::sqrt(u.x * u.x + u.z * u.z);
    v = FVECTOR{-u.z * k, 0.0f, u.x * k, 0.0f};
  } else {
    const float k = 1.0f / std::sqrt(u.y * u.y + u.z * u.z);
    v = FVECTOR{0.0f, u.z * k, -u.y * k, 0.0f};
  }
  const FVECTOR w = Cross(u, v);
  const FVECTOR rel = Sub(*origin, *centre);
  const float ov = Dot(rel, v), ow = Dot(rel, w), ou = Dot(rel, u);
  const float dv = Dot(*direction, v), dw = Dot(*direction, w), du = Dot(*direction, u);

  int count = 0;
  auto keep = [&](float value) {
    if (value >= 0.0f && value <= 1.0f) t[count++] = value;
  };
  // The side: (ov + t dv)^2 + (ow + t dw)^2 = r^2 within the height.
  const float qa = dv * dv + dw * dw;
  if (std::fabs(qa) > CYLINDER_ZERO) {
    const float qb = 2.0f * (ov * dv + ow * dw);
    const float qc = ov * ov + ow * ow - radius * radius;
    float disc = qb * qb - 4.0f * qa * qc;
    if (std::fabs(disc) <= CYLINDER_ZERO) disc = 0.0f;
    if (disc >= 0.0f) {
      const float root = std::sqrt(disc);
      const float roots[2] = {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)};
      for (int k = 0; k < (disc == 0.0f ? 1 : 2); ++k) {
        if (std::fabs(ou + roots[k] * du) <= halfHeight) keep(roots[k]);
      }
    }
  }
  // The two caps.
  if (std::fabs(du) > CYLINDER_ZERO) {
    for (const float h : {-halfHeight, halfHeight}) {
      const float s = (h - ou) / du;
      const float pv = ov + s * dv, pw = ow + s * dw;
      if (pv * pv + pw * pw <= radius * radius) keep(s);
    }
  }
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0 && t[j] < t[j - 1]; --j) std::swap(t[j], t[j - 1]);
  }
  return count;
}

bool CCollisionCalc::IsSegmentInBox(const FVECTOR* start, const FVECTOR* direction, const FVECTOR* centre,
                                    const FVECTOR axes[3], const float halfExtents[3]) const {
  const FVECTOR half = Scale(*direction, 0.5f);
  const FVECTOR m = Sub(Add(*start, half), *centre);
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(Dot(m, axes[i])) > halfExtents[i] + std::fabs(Dot(half, axes[i]))) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const FVECTOR c = Cross(half, axes[i]);
    float reach = 0.0f;
    for (int j = 0; j < 3; ++j) reach += halfExtents[j] * std::fabs(Dot(axes[j], c));
    if (std::fabs(Dot(m, c)) > reach) return false;
  }
  return true;
}

// ---- Pair tests ----

bool CCollisionCalc::CheckPointSphere(const FVECTOR* point, const SSphere* sphere, FVECTOR* out) const {
  if (!(std::sqrt(LengthSquared(Sub(*point, sphere->centre))) - sphere->radius < 0.0f)) return false;
  if (out != nullptr) *out = *point;
  return true;
}

bool CCollisionCalc::CheckPointBox(const FVECTOR* point, const SBox* box, FVECTOR* out) const {
  if (!IsPointInBox(box, point)) return false;
  if (out != nullptr) *out = *point;
  return true;
}

bool CCollisionCalc::CheckPointCapsule(const FVECTOR* point, const SCapsule* capsule, FVECTOR* out) const {
  FVECTOR axis;
  ClosestPointOnSegment(&axis, &capsule->start, &capsule->end, point);
  const FVECTOR d = Sub(*point, axis);
  const float distance = std::sqrt(LengthSquared(d));
  if (!(distance < capsule->radius)) return false;
  if (out != nullptr) {
    // On the axis itself there is no direction to push along: the point stays on the axis.
    const float k = distance > 0.0f ? capsule->radius / distance : 0.0f;
    *out = FVECTOR{axis.x + d.x * k, axis.y + d.y * k, axis.z + d.z * k, point->w};
  }
  return true;
}

bool CCollisionCalc::CheckSegmentSegment(const SSegment* a, const SSegment* b, FVECTOR* out) const {
  // The crossing test alone looks along b's line only, so segments far apart in depth would pass
  // it: they touch only when their closest approach says so.
  double s = 0.0, t = 0.0;
  const double squared = ClosestApproach(a->start, a->end, b->start, b->end, &s, &t);
  if (!(squared <= SEGMENT_TOUCH_DISTANCE * SEGMENT_TOUCH_DISTANCE)) return false;
  if (out == nullptr) return true;
  // Where the crossing test finds the crossing, that is the point; otherwise (touching within the
  // tolerance, or b too short for the test) the closest point of a.
  FVECTOR p = Along(a->start, Sub(a->end, a->start), static_cast<float>(s));
  const FVECTOR d = Sub(b->end, b->start);
  const float lengthSquared = LengthSquared(d);
  if (lengthSquared > POINT_SEGMENT_SQUARED) {
    // The offsets of a's ends from their feet on b's line.
    const FVECTOR o0 = Sub(a->start, Along(b->start, d, Dot(Sub(a->start, b->start), d) / lengthSquared));
    const FVECTOR o1 = Sub(a->end, Along(b->start, d, Dot(Sub(a->end, b->start), d) / lengthSquared));
    const float l0 = std::sqrt(LengthSquared(o0));
    const float l1 = std::sqrt(LengthSquared(o1));
    if (Dot(o0, o1) <= 0.0f && l0 + l1 > 0.0f) {
      const FVECTOR crossing = Along(a->start, Sub(a->end, a->start), l0 / (l0 + l1));
      const float along = Dot(Sub(crossing, b->start), d) / lengthSquared;
      if (along >= 0.0f && along <= 1.0f) p = crossing;
    }
  }
  *out = FVECTOR{p.x, p.y, p.z, 1.0f};
  return true;
}

bool CCollisionCalc::CheckSegmentSphere(const SSegment* segment, const SSphere* sphere, FVECTOR* out) const {
  const FVECTOR direction = Sub(segment->start, segment->end);
  FVECTOR points[2];
  if (IntersectSegmentSphere(&segment->end, &direction, sphere, points) == 0) return false;
  if (out != nullptr) *out = points[0];
  return true;
}

bool CCollisionCalc::CheckSegmentBox(const SSegment* segment, const SBox* box, FVECTOR* out,
                                     FVECTOR* outNormal) const {
  if (IsPointInBox(box, &segment->start) && IsPointInBox(box, &segment->end)) {
    if (out != nullptr) *out = segment->start;
    if (outNormal != nullptr) *outNormal = FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
    return true;
  }
  int bestFace = -1;
  float bestDistance = 0.0f;
  FVECTOR best;
  for (int f = 0; f < 6; ++f) {
    FVECTOR quad[4], p;
    FaceQuad(*box, f, quad);
    if (!CheckSegmentPolygon(segment, quad, 4, &box->normal[f], &p)) continue;
    const float distance = LengthSquared(Sub(p, segment->end));
    if (bestFace < 0 || distance < bestDistance) {
      bestFace = f;
      bestDistance = distance;
      best = p;
    }
  }
  if (bestFace < 0) return false;
  if (out != nullptr) *out = best;
  if (outNormal != nullptr) *outNormal = box->normal[bestFace];
  return true;
}

bool CCollisionCalc::CheckSegmentCapsule(const SSegment* segment, const SCapsule* capsule, FVECTOR* out) const {
  const SSegment axis{capsule->start, capsule->end};
  FVECTOR onSegment, onAxis;
  if (!(SegmentSegmentDistance(segment, &axis, &onSegment, &onAxis) <= capsule->radius)) return false;
  if (out != nullptr) *out = Toward(onAxis, onSegment, capsule->radius);
  return true;
}

bool CCollisionCalc::CheckSegmentTriangle(const SSegment* segment, const STriangle* triangle, FVECTOR* out) const {
  return CheckSegmentPolygon(segment, triangle->corner, 3, &triangle->normal, out);
}

bool CCollisionCalc::CheckSegmentCylinder(const SSegment* segment, const SCylinder* cylinder, FVECTOR* out) const {
  const float halfHeight = cylinder->height * 0.5f;
  const FVECTOR centre{cylinder->base.x, cylinder->base.y + halfHeight, cylinder->base.z, 1.0f};
  const FVECTOR axis{0.0f, 1.0f, 0.0f, 0.0f};
  const FVECTOR direction = Sub(segment->start, segment->end);
  float t[4];
  if (IntersectSegmentCylinder(&segment->end, &direction, &centre, &axis, halfHeight, cylinder->radius, t) == 0) {
    return false;
  }
  if (out != nullptr) *out = Along(segment->end, direction, t[0]);
  return true;
}

bool CCollisionCalc::CheckSphereSphere(const SSphere* a, const SSphere* b, FVECTOR* out) const {
  if (!(std::sqrt(LengthSquared(Sub(a->centre, b->centre))) <= a->radius + b->radius)) return false;
  if (out != nullptr) *out = Toward(b->centre, a->centre, b->radius);
  return true;
}

bool CCollisionCalc::CheckSphereBox(const SBox* box, const SSphere* sphere, FVECTOR* out) const {
  const FVECTOR& c = sphere->centre;
  const float r = sphere->radius;
  int touching[6], nearFaces[6];
  int touchingCount = 0, nearCount = 0, farCount = 0;
  float side[6];
  for (int f = 0; f < 6; ++f) {
    side[f] = FaceSide(*box, f, c);
    if (side[f] >= r) return false;  // wholly in front of this face
    if (side[f] >= 0.0f) {
      touching[touchingCount++] = f;
    } else if (side[f] > -r) {
      nearFaces[nearCount++] = f;
    } else {
      ++farCount;
    }
  }
  auto projection = [&](int f) { return Along(c, box->normal[f], -side[f]); };
  FVECTOR contact;
  int corners[2];
  switch (touchingCount) {
    case 0:
      if (nearCount + farCount < 6) return false;
      if (nearCount == 0) {
        contact = FVECTOR{c.x, c.y, c.z, 1.0f};
      } else if (nearCount == 1) {
        contact = projection(nearFaces[0]);
      } else if (nearCount == 2 && GetSharedCorners(2, nearFaces, corners)) {
        ClosestPointOnSegment(&contact, &box->corner[corners[0]], &box->corner[corners[1]], &c);
      } else if (nearCount == 3 && GetSharedCorners(3, nearFaces, corners)) {
        contact = box->corner[corners[0]];
      } else {
        // The centre is inside a box thinner than the sphere: the nearest face.
        int nearest = nearFaces[0];
        for (int k = 1; k < nearCount; ++k) {
          if (side[nearFaces[k]] > side[nearest]) nearest = nearFaces[k];
        }
        contact = projection(nearest);
      }
      break;
    case 1: {
      contact = projection(touching[0]);
      FVECTOR quad[4];
      FaceQuad(*box, touching[0], quad);
      if (!IsPointInPolygon(&contact, quad, &box->normal[touching[0]], 4)) return false;
      break;
    }
    case 2:
      if (!GetSharedCorners(2, touching, corners)) return false;
      ClosestPointOnSegment(&contact, &box->corner[corners[0]], &box->corner[corners[1]], &c);
      if (!(std::sqrt(LengthSquared(Sub(contact, c))) < r)) return false;
      break;
    case 3:
      if (!GetSharedCorners(3, touching, corners)) return false;
      contact = box->corner[corners[0]];
      if (!(std::sqrt(LengthSquared(Sub(contact, c))) < r)) return false;
      break;
    default:
      return false;
  }
  if (out != nullptr) *out = contact;
  return true;
}

bool CCollisionCalc::CheckSphereCapsule(const SSphere* sphere, const SCapsule* capsule, FVECTOR* out) const {
  const SSegment axis{capsule->start, capsule->end};
  const SSphere grown{sphere->centre, sphere->radius + capsule->radius};
  FVECTOR onAxis;
  if (!CheckSegmentSphere(&axis, &grown, &onAxis)) return false;
  if (out != nullptr) *out = Toward(onAxis, sphere->centre, capsule->radius);
  return true;
}

bool CCollisionCalc::CheckSphereTriangle(const SSphere* sphere, const STriangle* triangle, FVECTOR* out) const {
  const FVECTOR& c = sphere->centre;
  const float r = sphere->radius;
  const float h = GetPlaneSide(&triangle->corner[0], &triangle->normal, &c);
  FVECTOR contact;
  bool hit = false;
  if (std::fabs(h) < r) {
    contact = Along(c, triangle->normal, -h);
    hit = IsPointInPolygon(&contact, triangle->corner, &triangle->normal, 3);
  }
  for (int i = 0; i < 3 && !hit; ++i) {
    const FVECTOR& a = triangle->corner[i];
    if (std::sqrt(LengthSquared(Sub(a, c))) < r) {
      contact = a;
      hit = true;
    } else if (GetFootOnSegment(&contact, &a, &triangle->corner[NEXT_CORNER[i]], &c)) {
      hit = std::sqrt(LengthSquared(Sub(contact, c))) < r;
    }
  }
  if (hit && out != nullptr) *out = contact;
  return hit;
}

bool CCollisionCalc::CheckSphereCylinder(const SSphere* sphere, const SCylinder* cylinder, FVECTOR* out) const {
  const FVECTOR& c = sphere->centre;
  const float r = sphere->radius;
  const float bottom = cylinder->base.y;
  const float top = bottom + cylinder->height;
  const float dx = c.x - cylinder->base.x, dz = c.z - cylinder->base.z;
  const float horizontal = std::sqrt(dx * dx + dz * dz);
  if (!(horizontal <= r + cylinder->radius)) return false;
  if (c.y - r > top || c.y + r < bottom) return false;
  // Above the top or below the base only the sphere's cross-section at that height reaches out.
  const float h = c.y > top ? c.y - top : (c.y < bottom ? bottom - c.y : 0.0f);
  if (h > 0.0f && !(std::sqrt(r * r - h * h) >= horizontal - cylinder->radius)) return false;
  if (out != nullptr) {
    const FVECTOR middle{cylinder->base.x, bottom + cylinder->height * 0.5f, cylinder->base.z, 1.0f};
    *out = Toward(c, middle, r);
  }
  return true;
}

bool CCollisionCalc::IsSphereHitTriangle(const SSphere* sphere, const STriangle* triangle) const {
  const FVECTOR e0 = Sub(triangle->corner[1], triangle->corner[0]);
  const FVECTOR e1 = Sub(triangle->corner[2], triangle->corner[0]);
  return PointTriangleSqrDistance(&sphere->centre, &triangle->corner[0], &e0, &e1) < sphere->radius * sphere->radius;
}

bool CCollisionCalc::GetSphereTriangleDepth(const SSphere* sphere, const STriangle* triangle, float* depth) const {
  const FVECTOR e0 = Sub(triangle->corner[1], triangle->corner[0]);
  const FVECTOR e1 = Sub(triangle->corner[2], triangle->corner[0]);
  const float distance = PointTriangleDistance(&sphere->centre, &triangle->corner[0], &e0, &e1);
  *depth = sphere->radius - distance;
  return distance < sphere->radius;
}

bool CCollisionCalc::CheckBoxBox(const SBox* a, const SBox* b, FVECTOR* out) const {
  PointSum ends;
  PointSum* collect = out != nullptr ? &ends : nullptr;
  if (!ClipEdges(*a, *b, collect) && !ClipEdges(*b, *a, collect)) return false;
  if (out == nullptr) return true;
  PointSum inside;
  for (const FVECTOR& corner : b->corner) {
    if (IsPointInBox(a, &corner)) inside.Add(corner);
  }
  for (const FVECTOR& corner : a->corner) {
    if (IsPointInBox(b, &corner)) inside.Add(corner);
  }
  // Crossing edges with no corner inside either box: the middle of where the edges pass through.
  *out = inside.n > 0 ? inside.Average() : ends.Average();
  return true;
}

bool CCollisionCalc::CheckBoxCapsule(const SBox* box, const SCapsule* capsule, FVECTOR* out) const {
  FVECTOR contact;
  if (!BoxCapsuleByFaces(box, capsule, &contact)) {
    // The face-by-face clipping misses capsules that pass a box's edge or corner within their
    // radius: the true closest approach decides, and its point on the box is the contact.
    if (!(SegmentBoxDistance(*box, capsule->start, capsule->end, &contact) <= capsule->radius)) return false;
  }
  if (out != nullptr) *out = contact;
  return true;
}

// The axis clipped against the faces in turn, then the contact by how many faces it lies wholly in
// front of. Every hit it finds is real; it misses some (see CheckBoxCapsule).
bool CCollisionCalc::BoxCapsuleByFaces(const SBox* box, const SCapsule* capsule, FVECTOR* out) const {
  FVECTOR a = capsule->start, b = capsule->end;
  bool cutStart = false, cutEnd = false;
  int outside[6];
  int outsideCount = 0;
  for (int f = 0; f < 6; ++f) {
    const float sa = FaceSide(*box, f, a);
    const float sb = FaceSide(*box, f, b);
    if (sa > 0.0f && sb > 0.0f) {
      outside[outsideCount++] = f;
    } else if (sa > 0.0f) {
      a = Along(a, Sub(b, a), sa / (sa - sb));
      cutStart = true;
    } else if (sb > 0.0f) {
      b = Along(b, Sub(a, b), sb / (sb - sa));
      cutEnd = true;
    }
  }
  const float r = capsule->radius;
  FVECTOR contact;
  int corners[2];
  switch (outsideCount) {
    case 0:
      // The axis reaches into the box.
      if (cutStart || cutEnd) {
        contact = cutStart ? a : b;
      } else {
        const FVECTOR middle = Along(a, Sub(b, a), 0.5f);
        float nearest = FACE_SEARCH_START;
        contact = middle;
        for (int f = 0; f < 6; ++f) {
          const float s = FaceSide(*box, f, middle);
          if (std::fabs(s) < nearest) {
            nearest = std::fabs(s);
            contact = Along(middle, box->normal[f], -s);
          }
        }
      }
      break;
    case 1: {
      const int f = outside[0];
      const float sa = FaceSide(*box, f, a);
      const float sb = FaceSide(*box, f, b);
      const FVECTOR& nearer = sa <= sb ? a : b;
      const float s = sa <= sb ? sa : sb;
      if (!(s < r)) return false;
      contact = Along(nearer, box->normal[f], -s);
      break;
    }
    case 2: {
      if (!GetSharedCorners(2, outside, corners)) return false;
      const SSegment axis{a, b};
      const SSegment edge{box->corner[corners[0]], box->corner[corners[1]]};
      FVECTOR onEdge;
      if (!(SegmentSegmentDistance(&axis, &edge, nullptr, &onEdge) <= r)) return false;
      contact = onEdge;
      break;
    }
    case 3: {
      if (!GetSharedCorners(3, outside, corners)) return false;
      const FVECTOR& corner = box->corner[corners[0]];
      FVECTOR foot;
      if (!GetFootOnSegment(&foot, &a, &b, &corner)) return false;
      if (!(std::sqrt(LengthSquared(Sub(corner, foot))) < r)) return false;
      contact = corner;
      break;
    }
    default:
      return false;
  }
  *out = contact;
  return true;
}

bool CCollisionCalc::CheckBoxTriangle(const SBox* box, const STriangle* triangle, FVECTOR* out) const {
  for (const FVECTOR& corner : triangle->corner) {
    if (IsPointInBox(box, &corner)) {
      if (out != nullptr) *out = corner;
      return true;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const SSegment edge{triangle->corner[i], triangle->corner[NEXT_CORNER[i]]};
    for (int f = 0; f < 6; ++f) {
      FVECTOR quad[4];
      FaceQuad(*box, f, quad);
      if (CheckSegmentPolygon(&edge, quad, 4, &box->normal[f], out)) return true;
    }
  }
  return false;
}

bool CCollisionCalc::CheckCapsuleCapsule(const SCapsule* a, const SCapsule* b, FVECTOR* out) const {
  const SSegment axisA{a->start, a->end};
  const SSegment axisB{b->start, b->end};
  FVECTOR onA, onB;
  if (!(SegmentSegmentDistance(&axisA, &axisB, &onA, &onB) <= a->radius + b->radius)) return false;
  if (out != nullptr) *out = Toward(onB, onA, b->radius);
  return true;
}

bool CCollisionCalc::CheckCapsuleTriangle(const SCapsule* capsule, const STriangle* triangle, FVECTOR* out) const {
  const SSegment axis{capsule->start, capsule->end};
  float best = INFINITY;
  FVECTOR bestAxis{}, bestEdge{};
  for (int i = 0; i < 3; ++i) {
    const SSegment edge{triangle->corner[i], triangle->corner[NEXT_CORNER[i]]};
    FVECTOR onAxis, onEdge;
    const float d = SegmentSegmentSqrDistance(&axis, &edge, &onAxis, &onEdge);
    if (d < best) {
      best = d;
      bestAxis = onAxis;
      bestEdge = onEdge;
    }
  }
  const float distance = std::sqrt(best);
  if (!(distance < capsule->radius)) return false;
  if (out != nullptr) *out = distance < PLANE_EPSILON ? bestEdge : Toward(bestEdge, bestAxis, capsule->radius);
  return true;
}

bool CCollisionCalc::CheckTriangleTriangle(const STriangle* a, const STriangle* b, FVECTOR* out) const {
  return TriangleEdgesCross(*this, *b, *a, out) || TriangleEdgesCross(*this, *a, *b, out);
}

bool CCollisionCalc::IsPointInQuadPrism(const FVECTOR* point, const SQuadPrism* prism) const {
  const float base = prism->corner[0].y;
  if (!(point->y >= base && point->y <= base + prism->height)) return false;
  // Seen along +Y: on one side of all four edges, whichever way the corners turn.
  bool left = false, right = false;
  for (int i = 0; i < 4; ++i) {
    const FVECTOR& a = prism->corner[i];
    const FVECTOR& b = prism->corner[(i + 1) & 3];
    const float cross = (b.x - a.x) * (point->z - a.z) - (b.z - a.z) * (point->x - a.x);
    left = left || cross > 0.0f;
    right = right || cross < 0.0f;
  }
  return !(left && right);
}
