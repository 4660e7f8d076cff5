#pragma once
// The geometric tests of the collision system, on one stateless object. Shapes are read by
// pointer (x, y, z of each vector); an output is written only on a hit.
#include "low/Vu0.h"

// A capsule: the segment of its axis and its radius.
struct SCapsule {
  FVECTOR start;
  FVECTOR end;
  float radius;
};

class CCollisionCalc {
 public:
  // The point of segment a-b closest to p into out; returns t = dot(p - a, b - a) / |b - a|^2
  // (out is a for t < 0 and b for t > 1). A segment whose squared length is 0.01 or less counts
  // as the point a (t = 0).
  float ClosestPointOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const;
  // A hit when the point lies closer to the capsule's axis than its radius; out (may be null) is
  // then the point pushed out onto the surface.
  bool CheckPointCapsule(const FVECTOR* point, const SCapsule* capsule, FVECTOR* out) const;
};

extern const CCollisionCalc gCollisionCalc;
