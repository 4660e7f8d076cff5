// Collision primitives.
#include "high/CCollisionCalc.h"

#include <cmath>

namespace {

// A segment this short (squared) is treated as a point.
constexpr float POINT_SEGMENT_SQUARED = 0.01f;

}  // namespace

constinit const CCollisionCalc gCollisionCalc{};

float CCollisionCalc::ClosestPointOnSegment(FVECTOR* out, const FVECTOR* a, const FVECTOR* b, const FVECTOR* p) const {
  const FVECTOR d{b->x - a->x, b->y - a->y, b->z - a->z, 0.0f};
  const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
  if (lengthSquared <= POINT_SEGMENT_SQUARED) {
    *out = *a;
    return 0.0f;
  }
  const float t = ((p->x - a->x) * d.x + (p->y - a->y) * d.y + (p->z - a->z) * d.z) / lengthSquared;
  if (t < 0.0f) {
    *out = *a;
  } else if (t > 1.0f) {
    *out = *b;
  } else {
    *out = FVECTOR{a->x + t * d.x, a->y + t * d.y, a->z + t * d.z, a->w};
  }
  return t;
}

bool CCollisionCalc::CheckPointCapsule(const FVECTOR* point, const SCapsule* capsule, FVECTOR* out) const {
  FVECTOR axis;
  ClosestPointOnSegment(&axis, &capsule->start, &capsule->end, point);
  const FVECTOR d{point->x - axis.x, point->y - axis.y, point->z - axis.z, 0.0f};
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(distance < capsule->radius)) return false;
  if (out != nullptr) {
    // On the axis itself there is no direction to push along: the point stays on the axis.
    const float k = distance > 0.0f ? capsule->radius / distance : 0.0f;
    *out = FVECTOR{axis.x + d.x * k, axis.y + d.y * k, axis.z + d.z * k, point->w};
  }
  return true;
}
