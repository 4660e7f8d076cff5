// The push solver of the collision frame: how far a body sphere and the body it meets must move
// apart, and how the move is shared between them.
#include <algorithm>
#include <cmath>

#include "game/world/CCollisionGame.h"

namespace {

constexpr float SEPARATE_EPSILON = 0.001f;

FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const FVECTOR& v) { return std::sqrt(Dot(v, v)); }
FVECTOR Unit(const FVECTOR& v) {
  FVECTOR out;
  Vu0UnitVector(&out, &v);
  return out;
}
FVECTOR Scaled(const FVECTOR& v, float s) { return FVECTOR{v.x * s, v.y * s, v.z * s, 0.0f}; }

bool Near(const CCollision* a, const CCollision* b) {
  return Vu0Distance(&a->mCentre, &b->mCentre) < a->mBoundRadius + b->mBoundRadius;
}

bool SphereSphere(const CCollision* p, const SSphere& s, const SSphere& other, FVECTOR* n, float* amount) {
  const float d = Vu0Distance(&s.centre, &other.centre);
  const float reach = s.radius + other.radius;
  if (!(d < reach)) return false;
  if (d >= SEPARATE_EPSILON) {
    *n = Unit(FVECTOR{other.centre.x - s.centre.x, 0.0f, other.centre.z - s.centre.z, 0.0f});
    *amount = reach - d;
  } else {
    // One inside the other: apart along P's forward axis.
    *n = Unit(FVECTOR{p->mMatrix.m[2][0], 0.0f, p->mMatrix.m[2][2], 0.0f});
    *amount = reach;
  }
  return true;
}

// The box's faces, their planes and outlines.
struct BoxFaces {
  const SBox& box;

  const FVECTOR& Normal(int f) const { return box.normal[f]; }
  float Side(int f, const FVECTOR& point) const { return Dot(Sub(point, box.corner[kBoxFaceReference[f]]), Normal(f)); }
  bool InOutline(int f, const FVECTOR& point) const {
    FVECTOR outline[4];
    for (int k = 0; k < 4; ++k) outline[k] = box.corner[kBoxFaceCorners[f][k]];
    return gCollisionCalc.IsPointInPolygon(&point, outline, &Normal(f), 4);
  }
  // The point of the edge two faces share nearest to the point; false without a shared edge.
  bool EdgePoint(int f0, int f1, const FVECTOR& point, FVECTOR* out) const {
    const int faces[2] = {f0, f1};
    int corners[2];
    if (!gCollisionCalc.GetSharedCorners(2, faces, corners)) return false;
    gCollisionCalc.ClosestPointOnSegment(out, &box.corner[corners[0]], &box.corner[corners[1]], &point);
    return true;
  }
  bool CornerPoint(const int faces[3], FVECTOR* out) const {
    int corners[2];
    if (!gCollisionCalc.GetSharedCorners(3, faces, corners)) return false;
    *out = box.corner[corners[0]];
    return true;
  }
};

// The push of a sphere (centre c, previous centre p, radius r) out of a box, decided by the first
// case that applies: entry through a face, then the faces it touches, then the faces it lies
// behind.
bool SphereBox(const FVECTOR& c, const FVECTOR& p, float r, const SBox& box, FVECTOR* n, float* amount) {
  const BoxFaces faces{box};
  for (int f = 0; f < 6; ++f) {
    const float a = faces.Side(f, p);
    const float b = faces.Side(f, c);
    if (!(a >= 0.0f && b < 0.0f)) continue;
    const FVECTOR path = Sub(p, c);
    const float across = Dot(path, faces.Normal(f));
    const float t = across != 0.0f ? a / across : a;
    const FVECTOR x{p.x - path.x * t, p.y - path.y * t, p.z - path.z * t, 1.0f};
    if (!faces.InOutline(f, x)) continue;
    // Back along the path to one radius before the crossing.
    *n = Unit(Sub(c, x));
    *amount = Length(Sub(c, x)) + r;
    return true;
  }
  int touching[6], nearFaces[6];
  int touchingCount = 0, nearCount = 0;
  float e[6];
  bool behindAll = true;
  for (int f = 0; f < 6; ++f) {
    e[f] = faces.Side(f, c);
    if (e[f] >= r) {
      behindAll = false;
    } else if (e[f] >= 0.0f) {
      touching[touchingCount++] = f;
      behindAll = false;
    } else if (e[f] > -r) {
      nearFaces[nearCount++] = f;
    }
  }
  const auto throughFace = [&](int f) {
    const FVECTOR& normal = faces.Normal(f);
    const FVECTOR onPlane{c.x - normal.x * e[f], c.y - normal.y * e[f], c.z - normal.z * e[f], 1.0f};
    if (!faces.InOutline(f, onPlane)) return false;
    *n = Scaled(normal, -1.0f);
    *amount = r - e[f];
    return true;
  };
  FVECTOR k;
  switch (touchingCount) {
    case 1:
      return throughFace(touching[0]);
    case 2:
      if (!faces.EdgePoint(touching[0], touching[1], c, &k)) return false;
      *n = Unit(Sub(k, c));
      *amount = r - Length(Sub(k, c));
      return *amount >= 0.0f;
    case 3:
      if (!faces.CornerPoint(touching, &k)) return false;
      *n = Unit(Sub(k, c));
      *amount = r - Length(Sub(k, c));
      return *amount >= 0.0f;
    default:
      break;
  }
  if (!behindAll) return false;
  // Inside: out through the one, two or three faces it lies near, to one radius beyond.
  switch (nearCount) {
    case 1:
      return throughFace(nearFaces[0]);
    case 2:
      if (!faces.EdgePoint(nearFaces[0], nearFaces[1], c, &k)) return false;
      break;
    case 3:
      if (!faces.CornerPoint(nearFaces, &k)) return false;
      break;
    default:
      return false;
  }
  *n = Unit(Sub(c, k));
  *amount = Length(Sub(c, k)) + r;
  return true;
}

// Walls push horizontally, floors and ceilings vertically, slopes along the direction.
FVECTOR BySurfaceClass(FVECTOR n) {
  switch (CCollision::GetSurfaceType(&n)) {
    case 0:
      n.y = 0.0f;
      return Unit(n);
    case 2:
      return FVECTOR{0.0f, n.y > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f};
    default:
      return n;
  }
}

bool SphereCapsule(const SSphere& s, const SCapsule& capsule, FVECTOR* n, float* amount) {
  FVECTOR axis;
  gCollisionCalc.ClosestPointOnSegment(&axis, &capsule.start, &capsule.end, &s.centre);
  const float d = Length(Sub(axis, s.centre));
  const float reach = s.radius + capsule.radius;
  if (!(d < reach)) return false;
  *n = Unit(Sub(axis, s.centre));
  *amount = reach - d;
  return true;
}

bool SphereCylinder(const SSphere& s, const SCylinder& cylinder, FVECTOR* n, float* amount) {
  const FVECTOR& c = s.centre;
  const float r = s.radius;
  const FVECTOR toAxis{cylinder.base.x - c.x, 0.0f, cylinder.base.z - c.z, 0.0f};
  const float horizontal = Length(toAxis);
  const float e = r + cylinder.radius - horizontal;
  const float bottom = cylinder.base.y;
  const float top = bottom + cylinder.height;
  const float vertical = std::min(c.y + r, top) - std::max(c.y - r, bottom);
  if (e < 0.0f || vertical < 0.0f) return false;
  if (vertical <= e) {
    if (c.y <= bottom + cylinder.height * 0.5f) {
      *n = FVECTOR{0.0f, 1.0f, 0.0f, 0.0f};
      *amount = c.y + r - bottom;
    } else {
      *n = FVECTOR{0.0f, -1.0f, 0.0f, 0.0f};
      *amount = top - (c.y - r);
    }
    return true;
  }
  // Sideways by the overlap of the sphere's section at the rim it reaches past.
  float section = r;
  if (c.y > top || c.y < bottom) {
    const float dy = c.y > top ? c.y - top : bottom - c.y;
    section = std::sqrt(std::max(0.0f, r * r - dy * dy));
  }
  *amount = c.y > top || c.y < bottom ? section + cylinder.radius - horizontal : e;
  if (!(*amount > 0.0f)) return false;
  *n = Unit(toAxis);
  return true;
}

// A triangle body pushes the sphere out along its normal to one radius in front of its plane.
bool SphereTriangle(const SSphere& s, const STriangle& triangle, FVECTOR* n, float* amount) {
  if (!gCollisionCalc.IsSphereHitTriangle(&s, &triangle)) return false;
  const float distance = Dot(Sub(s.centre, triangle.corner[0]), triangle.normal);
  *amount = s.radius - distance;
  if (!(*amount > 0.0f)) return false;
  *n = Scaled(triangle.normal, -1.0f);
  return true;
}

}  // namespace

bool CCollisionPush::Solve(const CCollision* p, const CCollision* q, FVECTOR* direction, float* amount) const {
  const SSphere& s = p->mWorld.sphere;
  switch (q->mWorldKind) {
    case COLLISION_KIND_SPHERE:
      return SphereSphere(p, s, q->mWorld.sphere, direction, amount);
    case COLLISION_KIND_BOX:
      if (!Near(p, q) || !SphereBox(s.centre, p->mPrevCentre, s.radius, q->mWorld.box, direction, amount)) return false;
      *direction = BySurfaceClass(*direction);
      return true;
    case COLLISION_KIND_CAPSULE:
      return Near(p, q) && SphereCapsule(s, q->mWorld.capsule, direction, amount);
    case COLLISION_KIND_CYLINDER:
      return SphereCylinder(s, q->mWorld.cylinder, direction, amount);
    case COLLISION_KIND_TRIANGLE:
      return SphereTriangle(s, q->mWorld.triangle, direction, amount);
    default:
      return false;
  }
}

void CCollisionPush::Split(uint8_t weightP, uint8_t weightQ, float amount, float* shareP, float* shareQ) {
  float p = 0.0f;
  float q = 0.0f;
  if (weightP == 0 || weightQ == 0) {
    // nobody moves
  } else if (weightP == 14) {
    if (weightQ != 14) q = amount;
  } else if (weightQ == 14) {
    p = amount;
  } else if (weightP == 13) {
    if (weightQ != 13) q = amount;
  } else if (weightQ == 13) {
    p = amount;
  } else if (weightP > 8 && weightQ <= 8) {
    q = amount;
  } else if (weightP <= 8 && weightQ > 8) {
    p = amount;
  } else if (weightP == weightQ) {
    p = q = amount * 0.5f;
  } else {
    // The heavier body moves less.
    p = amount * static_cast<float>(weightQ) / static_cast<float>(weightP + weightQ);
    q = amount - p;
  }
  *shareP = p;
  *shareQ = q;
}

bool CCollisionPush::Push(const CCollision* a, const CCollision* b, FVECTOR* moveA, FVECTOR* moveB) const {
  const bool sphereFirst = a->mWorldKind == COLLISION_KIND_SPHERE;
  if (!sphereFirst && b->mWorldKind != COLLISION_KIND_SPHERE) return false;
  const CCollision* p = sphereFirst ? a : b;
  const CCollision* q = sphereFirst ? b : a;
  FVECTOR n;
  float amount;
  if (!Solve(p, q, &n, &amount)) return false;
  float shareP, shareQ;
  Split(p->mPushWeight, q->mPushWeight, amount, &shareP, &shareQ);
  const FVECTOR moveP = Scaled(n, -shareP);
  const FVECTOR moveQ = Scaled(n, shareQ);
  *moveA = sphereFirst ? moveP : moveQ;
  *moveB = sphereFirst ? moveQ : moveP;
  return true;
}
