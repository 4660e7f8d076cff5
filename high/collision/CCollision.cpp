// Collision volumes and the scenery polygon queries.
#include "high/collision/CCollision.h"

#include <cmath>

#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "high/CCollision";
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// A point this close to a polygon's plane lies on it.
constexpr float PLANE_EPSILON = 0.001f;

// The corners of a cube with half size 1. Their w of 1 lets the box matrix's translation move
// them.
constexpr FVECTOR UNIT_CORNERS[8] = {{1, 1, 1, 1},   {1, 1, -1, 1},   {-1, 1, 1, 1},   {-1, 1, -1, 1},
                                     {1, -1, -1, 1}, {1, -1, 1, 1},   {-1, -1, -1, 1}, {-1, -1, 1, 1}};
// Directions, hence w = 0. Entry i + 3 is the face opposite entry i.
constexpr FVECTOR UNIT_NORMALS[6] = {{0, 1, 0, 0},  {0, 0, 1, 0},  {1, 0, 0, 0},
                                     {0, -1, 0, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}};

// The groups each list flag lets a volume meet, by the owner's group.
constexpr uint32_t HIT_MASKS[3][COLLISION_GROUP_COUNT] = {
    {0xF00, 0xF00, 0xCC0, 0xCC0, 0xBC0, 0x7C0},
    {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},
    {0x3D000, 0x3C000, 0x37000, 0x33000, 0x2F000, 0x1F000},
};

// Reads four floats from value[i], which sits at byte 16 + 4 * i of the record: i = 4 gives the
// vector at +32. The largest usable i is 12.
FVECTOR ShapeVector(const SCollisionShape& shape, int i) {
  return FVECTOR{shape.value[i], shape.value[i + 1], shape.value[i + 2], shape.value[i + 3]};
}

FVECTOR Transformed(const FMATRIX& m, const FVECTOR& v) {
  FVECTOR out;
  Vu0ApplyMatrix(&out, &m, &v);
  return out;
}

FVECTOR Midpoint(const FVECTOR& a, const FVECTOR& b) {
  return FVECTOR{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
}

// The box's matrix: its half extents, turned about X, then Y, then Z, moved to its centre, then m.
FMATRIX BoxMatrix(const FMATRIX& m, const SCollisionShape& shape) {
  // The half extents go on the diagonal, so a unit corner is first scaled to the box's size and
  // only then turned.
  FMATRIX local{};
  local.m[0][0] = shape.value[6];
  local.m[1][1] = shape.value[7];
  local.m[2][2] = shape.value[8];
  local.m[3][3] = 1.0f;
  Vu0RotMatrixX(&local, &local, shape.value[3] * DEGREES_TO_RADIANS);
  Vu0RotMatrixY(&local, &local, shape.value[4] * DEGREES_TO_RADIANS);
  Vu0RotMatrixZ(&local, &local, shape.value[5] * DEGREES_TO_RADIANS);
  // The centre is written after the turns, so they do not swing it about the origin.
  local.m[3][0] = shape.value[0];
  local.m[3][1] = shape.value[1];
  local.m[3][2] = shape.value[2];
  FMATRIX box;
  Vu0MulMatrix(&box, &m, &local);
  return box;
}

FVECTOR BoxCentre(const FMATRIX& m, const SCollisionShape& shape) {
  return Transformed(m, FVECTOR{shape.value[0], shape.value[1], shape.value[2], 1.0f});
}

// The matrix already holds the half extents: with 2, 1, 3, no turn and the centre at the origin,
// unit corner (1, 1, -1) lands on (2, 1, -3).
void BuildBoxCorners(const FMATRIX& box, SBox* out) {
  for (int i = 0; i < 8; ++i) out->corner[i] = Transformed(box, UNIT_CORNERS[i]);
}

STriangle PolyTriangle(const SCollisionPoly& poly) {
  STriangle triangle;
  for (int i = 0; i < 3; ++i) {
    triangle.corner[i] = FVECTOR{poly.corner[i][0], poly.corner[i][1], poly.corner[i][2], 1.0f};
  }
  triangle.normal = FVECTOR{poly.normal[0], poly.normal[1], poly.normal[2], 1.0f};
  return triangle;
}

}  // namespace

// Callers index value[] by record offset: value[4] is byte 32 and value[8] is byte 48. An unknown
// kind is passed through; Update reports it.
SCollisionShape ReadCollisionShape(const uint8_t* record) {
  SCollisionShape shape{};
  shape.kind = record[0];
  for (int i = 0; i < 16; ++i) shape.value[i] = ReadF32LE(record + 16 + 4 * i);
  return shape;
}

SCollisionPoly ReadCollisionPoly(const uint8_t* record) {
  SCollisionPoly poly;
  poly.attribute = ReadU16LE(record);
  poly.flags = ReadU16LE(record + 2);
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) poly.corner[i][k] = ReadF32LE(record + 4 + 12 * i + 4 * k);
    poly.normal[i] = ReadF32LE(record + 40 + 4 * i);
  }
  poly.d = ReadF32LE(record + 52);
  return poly;
}

void CCollision::Init() {
  // Makes the next Update count as a first one, so a reused volume takes its present centre as the
  // previous one and does not sweep from its former place.
  mUpdated = 0;
  mSingleTarget = 0;
  mSweep = 0;
  mCarry = 0;
  mPushWeight = 5;
  mResult = 0;
  mScale = 1.0f;
  mpParentMatrix = nullptr;
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mPrevMatrix);
  mpHitPartner = nullptr;
  mpOwner = nullptr;
  mpEntry = nullptr;
  mpShape = nullptr;
  mpActor = nullptr;
  mpUser = nullptr;
  mpAttackStatus = nullptr;
  mIgnoreBits = 0;
  mAttribute = 0;
}

// Only this volume's own next pointers are cleared. A volume that points to this one in a list
// still does, so unfiling it is up to the list's holder.
void CCollision::ClearLinks() {
  for (CCollision*& next : mpNext) next = nullptr;
}

void CCollision::Reset() {
  Init();
  ClearLinks();
}

void CCollision::ContinueFrom(const FVECTOR& previousCentre, const FMATRIX& previousMatrix) {
  mPrevCentre = previousCentre;
  mPrevMatrix = previousMatrix;
  // The next Update is then not a first one and keeps the previous centre handed over here.
  mUpdated = 1;
  if (mpShape == nullptr) return;
  const SCollisionShape shape = ReadCollisionShape(mpShape);
  if (shape.kind == COLLISION_KIND_BOX) {
    // The pool object may have held another shape: its bound radius would be that one's.
    const FVECTOR half{shape.value[6], shape.value[7], shape.value[8], 0.0f};
    mBoundRadius = Vu0Length(&half);
  }
}

// Rebuilds the world shape from the record on each call. Past the first run it leaves mPrevCentre
// alone, so the sweep test for spheres relies on that centre being advanced elsewhere between
// frames.
void CCollision::Update() {
  if (mpParentMatrix != nullptr) {
    // A copy, so ApplyCorrection later works from the same pose even if the joint has moved since.
    mMatrix = *mpParentMatrix;
  } else {
    Vu0UnitMatrix(&mMatrix);
  }
  // Without a shape the matrix is still refreshed, but the world shape and mUpdated stay as they
  // were.
  if (mpShape == nullptr) {
    KernelAssert(false, "false", SOURCE, __LINE__);
    return;
  }
  const SCollisionShape shape = ReadCollisionShape(mpShape);
  const FMATRIX& m = mMatrix;
  const bool first = mUpdated == 0;
  switch (shape.kind) {
    case COLLISION_KIND_POINT:
      // A point sets neither the centre nor the bound radius; both keep their earlier values.
      mWorld.point = Transformed(m, ShapeVector(shape, 0));
      mWorldKind = COLLISION_KIND_POINT;
      break;
    case COLLISION_KIND_LINE:
      mWorld.line.start = Transformed(m, ShapeVector(shape, 0));
      mWorld.line.end = Transformed(m, ShapeVector(shape, 4));
      mWorldKind = COLLISION_KIND_LINE;
      mCentre = Midpoint(mWorld.line.start, mWorld.line.end);
      mBoundRadius = Vu0Distance(&mWorld.line.start, &mWorld.line.end);
      break;
    case COLLISION_KIND_SPHERE: {
      const FVECTOR c = Transformed(m, ShapeVector(shape, 0));
      const float radius = shape.value[4];
      mCentre = c;
      mCurCentre = c;
      if (first) {
        // Set before the sweep code reads the kind: a capsule left in a reused object must not
        // supply the start of a new sweep.
        mWorldKind = COLLISION_KIND_SPHERE;
        mPrevCentre = c;
        mPrevMatrix = mMatrix;
      }
      // A fast attack sphere becomes a capsule from where it was to where it is, and keeps
      // growing from the last swept end while it stays fast.
      if (mSweep != 0 && Vu0Distance(&c, &mPrevCentre) > radius * 2.0f) {
        // Taken by value before the capsule is overwritten. The shapes share one union, so the old
        // end may be read only if the last kind was a capsule. For centres at x = 0, 5, 10 and
        // radius 1 the sweeps run 0 to 5, then 5 to 10. An end shifted by ApplyCorrection becomes
        // the next start.
        const FVECTOR from = mWorldKind == COLLISION_KIND_CAPSULE ? mWorld.capsule.end : mPrevCentre;
        mWorld.capsule.start = from;
        mWorld.capsule.end = c;
        mWorld.capsule.radius = mScale * radius;
        // mCentre is the capsule's end here, not its middle, so the bound needs the full length: a
        // sweep of 6 with radius 1 gives 7.
        mBoundRadius = Vu0Distance(&mWorld.capsule.start, &mWorld.capsule.end) + mWorld.capsule.radius;
        mWorldKind = COLLISION_KIND_CAPSULE;
      } else {
        mWorldKind = COLLISION_KIND_SPHERE;
        mWorld.sphere.centre = c;
        mWorld.sphere.radius = mScale * radius;
        mBoundRadius = mScale * radius;
      }
      break;
    }
    case COLLISION_KIND_BOX: {
      const FVECTOR c = BoxCentre(m, shape);
      mCentre = c;
      mCurCentre = c;
      if (first) {
        mPrevCentre = c;
        mPrevMatrix = mMatrix;
        const FVECTOR half{shape.value[6], shape.value[7], shape.value[8], 0.0f};
        // The distance from the centre to a corner: half extents 2, 3 and 6 give 7. It comes from
        // the record alone, so later updates need not repeat it.
        mBoundRadius = Vu0Length(&half);
      }
      mWorldKind = COLLISION_KIND_BOX;
      const FMATRIX box = BoxMatrix(m, shape);
      BuildBoxCorners(box, &mWorld.box);
      for (int i = 0; i < 6; ++i) {
        FVECTOR n;
        // The box matrix also carries the half extents, which stretch each normal: a half extent
        // of 3 turns (0, 1, 0) into length 3. Hence the normalising that follows.
        Vu0ApplyRotMatrix(&n, &box, &UNIT_NORMALS[i]);
        Vu0UnitVector(&mWorld.box.normal[i], &n);
      }
      break;
    }
    case COLLISION_KIND_CAPSULE: {
      mWorld.capsule.start = Transformed(m, ShapeVector(shape, 0));
      mWorld.capsule.end = Transformed(m, ShapeVector(shape, 4));
      mWorld.capsule.radius = mScale * shape.value[8];
      mCentre = Midpoint(mWorld.capsule.start, mWorld.capsule.end);
      mWorldKind = COLLISION_KIND_CAPSULE;
      // The centre is the midpoint, so half the length is enough: ends 6 apart with radius 1 give
      // 4.
      mBoundRadius = Vu0Distance(&mWorld.capsule.start, &mWorld.capsule.end) * 0.5f + mWorld.capsule.radius;
      break;
    }
    case COLLISION_KIND_TRIANGLE: {
      STriangle& t = mWorld.triangle;
      // The corners are at value[0], value[4] and value[8], and the normal follows at value[12].
      for (int i = 0; i < 3; ++i) t.corner[i] = Transformed(m, ShapeVector(shape, 4 * i));
      const FVECTOR normal = ShapeVector(shape, 12);
      FVECTOR turned;
      // Only the rotation part applies to a direction; normalising then removes any scale in the
      // joint matrix.
      Vu0ApplyRotMatrix(&turned, &m, &normal);
      Vu0UnitVector(&t.normal, &turned);
      mWorldKind = COLLISION_KIND_TRIANGLE;
      // For the broad phase: the corners' centroid and the farthest corner from it.
      gCollisionCalc.GetCentroid(t.corner, 3, &mCentre);
      mCurCentre = mCentre;
      // Cleared first, since the loop only ever raises it and last frame's value would otherwise
      // survive.
      mBoundRadius = 0.0f;
      for (const FVECTOR& corner : t.corner) mBoundRadius = std::fmax(mBoundRadius, Vu0Distance(&corner, &mCentre));
      break;
    }
    case COLLISION_KIND_CYLINDER: {
      const FVECTOR c = Transformed(m, ShapeVector(shape, 0));
      mCentre = c;
      mCurCentre = c;
      if (first) mPrevCentre = c;
      mWorldKind = COLLISION_KIND_CYLINDER;
      // Only the base follows the matrix. The height is kept as a plain number along +Y, so a
      // turning joint does not tilt the cylinder.
      mWorld.cylinder.base = c;
      mWorld.cylinder.height = shape.value[4];
      mWorld.cylinder.radius = mScale * shape.value[5];
      mBoundRadius = mWorld.cylinder.radius;
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      // Returns before mUpdated is set, so an unknown kind does not count as an update.
      return;
  }
  mUpdated = 1;
}

// Run it after Update, whose mMatrix and mWorldKind it uses. Each call starts again from the
// record, so calling it repeatedly as the total correction grows does not add a shift twice. Radii
// and bound radii are left alone because a translation does not change them.
void CCollision::ApplyCorrection() {
  if (!KernelAssert(mpOwner != nullptr && mpShape != nullptr, "false", SOURCE, __LINE__)) return;
  FMATRIX w;
  // The joint matrix applies first and the correction after it, so the shift is in world axes.
  Vu0MulMatrix(&w, &mpOwner->mCorrection[0], &mMatrix);
  const SCollisionShape shape = ReadCollisionShape(mpShape);
  switch (mWorldKind) {
    case COLLISION_KIND_SPHERE:
      mCentre = Transformed(w, ShapeVector(shape, 0));
      mWorld.sphere.centre = mCentre;
      break;
    case COLLISION_KIND_BOX:
      mCentre = BoxCentre(w, shape);
      // The face normals from Update still hold, as the correction moves the box without turning
      // it.
      BuildBoxCorners(BoxMatrix(w, shape), &mWorld.box);
      break;
    case COLLISION_KIND_CAPSULE:
      // A swept sphere and a true capsule share one world kind; only the record's kind tells them
      // apart. A sphere record has no second axis end to read.
      if (shape.kind != COLLISION_KIND_CAPSULE) {
        // A swept sphere: only where it is now moves.
        mCentre = Transformed(w, ShapeVector(shape, 0));
        mWorld.capsule.end = mCentre;
      } else {
        mWorld.capsule.start = Transformed(w, ShapeVector(shape, 0));
        mWorld.capsule.end = Transformed(w, ShapeVector(shape, 4));
        mCentre = Midpoint(mWorld.capsule.start, mWorld.capsule.end);
      }
      break;
    case COLLISION_KIND_POINT:
    case COLLISION_KIND_LINE:
    case COLLISION_KIND_TRIANGLE:
    case COLLISION_KIND_CYLINDER:
      // These kinds stay where Update put them.
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

// Moves add up in the owner, shared by its volumes; no world shape changes until ApplyCorrection
// runs, and that reads matrix 0 only.
void CCollision::MoveMatrix(const FVECTOR* v, int i) {
  if (!KernelAssert(mpOwner != nullptr && (i == 0 || i == 1), "false", SOURCE, __LINE__)) return;
  float* row = mpOwner->mCorrection[i].m[3];
  row[0] += v->x;
  row[1] += v->y;
  row[2] += v->z;
  row[3] = 1.0f;
}

uint32_t CCollision::CalcHitMask() {
  // On failure the earlier mask is returned unchanged.
  if (!KernelAssert(mpOwner != nullptr && mpEntry != nullptr, "false", SOURCE, __LINE__)) return mHitMask;
  const int group = mpOwner->mGroup;
  const uint8_t flags = mpEntry[0];
  uint32_t mask = 0;
  for (int bit = 0; bit < 3; ++bit) {
    if (!(flags & (1u << bit))) continue;
    if (!KernelAssert(group < COLLISION_GROUP_COUNT, "false", SOURCE, __LINE__)) continue;
    // Each flag picks a row, and the rows are joined: group 0 with attack and defence gives 0xF00
    // | 0x3F = 0xF3F. No flags give 0, and a group past the table adds nothing. The owner's fixed
    // mask is not consulted here.
    mask |= HIT_MASKS[bit][group];
  }
  mHitMask = mask;
  return mask;
}

bool CCollision::CheckSegmentPoly(const SSegment* segment, const uint8_t* poly, FVECTOR* out) {
  const SCollisionPoly p = ReadCollisionPoly(poly);
  const FVECTOR normal{p.normal[0], p.normal[1], p.normal[2], 0.0f};
  float h = gCollisionCalc.GetPlaneDistance(&normal, p.d, &segment->start);
  // A start resting on the plane may come out slightly in front through rounding: 0.0005 becomes 0
  // and still counts as on the plane.
  if (std::fabs(h) < PLANE_EPSILON) h = 0.0f;
  const STriangle triangle = PolyTriangle(p);
  if (h > 0.0f || !gCollisionCalc.CheckSegmentTriangle(segment, &triangle, nullptr)) {
    out->x = out->y = out->z = 0.0f;
    return false;
  }
  // The move that brings the start back onto the plane.
  const float back = std::fabs(h);
  // A hit has h at or below 0, so moving along the normal lifts the start: h = -0.25 with normal
  // (0, 1, 0) gives (0, 0.25, 0). With h = 0 the move is zero as on a miss, so only the return
  // value tells them apart. out's w is not written.
  out->x = normal.x * back;
  out->y = normal.y * back;
  out->z = normal.z * back;
  return true;
}

bool CCollision::PushSpherePoly(const SSphere* sphere, const uint8_t* poly, FVECTOR* out) {
  const SCollisionPoly p = ReadCollisionPoly(poly);
  const STriangle triangle = PolyTriangle(p);
  if (!gCollisionCalc.IsSphereHitTriangle(sphere, &triangle)) {
    *out = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    return false;
  }
  static const float kSin60 = std::sin(1.0471975f);
  const FVECTOR normal{p.normal[0], p.normal[1], p.normal[2], 0.0f};
  float h = gCollisionCalc.GetPlaneDistance(&normal, p.d, &sphere->centre);
  if (std::fabs(h) < PLANE_EPSILON) h = 0.0f;
  // Walls and steep slopes push horizontally (not renormalised), the rest along the normal.
  FVECTOR push{normal.x, normal.y, normal.z, 1.0f};
  // Sin 60 is about 0.866, so surfaces tilted more than 30 degrees from level lose their vertical
  // push. Normal (0.8, 0.6, 0) with radius 1 and h = 0.4 gives a push of (0.48, 0, 0).
  if (-kSin60 < push.y && push.y < kSin60) push.y = 0.0f;
  // h is signed, so a centre behind the plane is pushed farther: radius 1 and h = -0.3 give 1.3,
  // enough to bring the whole sphere to the front along a full normal.
  Vu0MulVectorScalar(out, &push, std::fabs(sphere->radius - h));
  return true;
}

bool CCollision::IsSphereHitPoly(const SSphere* sphere, const uint8_t* poly) {
  const STriangle triangle = PolyTriangle(ReadCollisionPoly(poly));
  return gCollisionCalc.IsSphereHitTriangle(sphere, &triangle);
}

bool CCollision::CheckSpherePoly(const SSphere* sphere, const uint8_t* poly, float* depth) {
  const STriangle triangle = PolyTriangle(ReadCollisionPoly(poly));
  return gCollisionCalc.GetSphereTriangleDepth(sphere, &triangle, depth);
}

int CCollision::GetSurfaceType(const FVECTOR* normal) {
  static const float kSin30 = std::sin(0.52359873f);
  static const float kSin45 = std::sin(0.7853981f);
  const float y = normal->y;
  // The narrow band must be tested first, as the wider one contains it. The limits are about 0.5
  // and 0.707: y = 0.3 gives 0, 0.6 gives 1, and both 0.9 and -0.9 give 2. PushSpherePoly has its
  // own limit, so a surface with y = 0.8 is type 2 here yet pushes horizontally there.
  if (-kSin30 < y && y < kSin30) return 0;
  if (-kSin45 < y && y < kSin45) return 1;
  return 2;
}
