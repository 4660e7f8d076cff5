#pragma once
// One collision volume of an actor (an attack, defence or push volume): built from an 80-byte
// shape record of the actor's data, following one joint matrix, brought into world space once a
// frame. The collision world owns a pool of them, files them into its lists and pairs them; the
// static queries test a sphere or a segment against one polygon record of the scenery.
//
// Shape record (80 bytes, little-endian): +0 u8 kind, +1..15 not read, then by kind:
//   0 point     +16 point (4 x f32)
//   1 line      +16, +32 the two points
//   2 sphere    +16 centre, +32 f32 radius
//   3 box       +16 centre (3 x f32), +28, +32, +36 rotation about X, Y, Z (degrees),
//               +40, +44, +48 half extents
//   4 capsule   +16, +32 the axis ends, +48 f32 radius
//   5 triangle  +16, +32, +48 corners, +64 face normal
//   6 cylinder  +16 base point (rising along +Y), +32 f32 height, +36 f32 radius
// Points are transformed with their stored w (1 takes the matrix's translation, 0 does not); the
// box's centre is a point.
//
// Polygon record (56 bytes, little-endian): +0 u16 surface attribute, +2 u16 flags (callers skip
// polygons whose flags meet their exclusion mask), +4, +16, +28 corners (3 x f32), +40 unit face
// normal (3 x f32), +52 f32 plane offset d (dot(normal, p) + d = 0 on the plane). The corner order
// agrees with the normal.
//
// Collision-list entry (4 bytes): +0 u8 flags (bit 0 attack, bit 1 defence, bit 2 push), +1 u8
// joint, +2 u16 shape number.
#include <cstdint>

#include "high/collision/CCollisionCalc.h"
#include "low/Vu0.h"

class CActor;
class ICollisionHandle;
struct SAttackStatus;

enum : uint8_t {
  COLLISION_KIND_POINT = 0,
  COLLISION_KIND_LINE = 1,
  COLLISION_KIND_SPHERE = 2,
  COLLISION_KIND_BOX = 3,
  COLLISION_KIND_CAPSULE = 4,  // also a swept sphere
  COLLISION_KIND_TRIANGLE = 5,
  COLLISION_KIND_CYLINDER = 6,
  COLLISION_KIND_COUNT = 7,
};

enum : uint8_t {
  COLLISION_ENTRY_ATTACK = 0x01,
  COLLISION_ENTRY_DEFENCE = 0x02,
  COLLISION_ENTRY_PUSH = 0x04,
};

// The three lists a volume is filed in.
enum : int {
  COLLISION_LIST_ATTACK = 0,
  COLLISION_LIST_DEFENCE = 1,
  COLLISION_LIST_PUSH = 2,
  COLLISION_LIST_COUNT = 3,
};

constexpr int COLLISION_GROUP_COUNT = 6;
constexpr uint32_t COLLISION_SHAPE_BYTES = 80;
constexpr uint32_t COLLISION_POLY_BYTES = 56;

// A shape record read into host order: the kind and the sixteen floats from byte 16.
struct SCollisionShape {
  uint8_t kind;
  uint8_t unused[15];
  float value[16];
};
static_assert(sizeof(SCollisionShape) == COLLISION_SHAPE_BYTES);
SCollisionShape ReadCollisionShape(const uint8_t* record);

// A polygon record read into host order.
struct SCollisionPoly {
  uint16_t attribute;
  uint16_t flags;
  float corner[3][3];
  float normal[3];
  float d;
};
static_assert(sizeof(SCollisionPoly) == COLLISION_POLY_BYTES);
SCollisionPoly ReadCollisionPoly(const uint8_t* record);

// What a volume reads of its owner's collision manager.
struct SCollisionOwner {
  uint8_t mGroup = 0;        // 0-5
  uint8_t mListMask = 7;     // which of the group's three lists its volumes may join
  uint32_t mHitMask = 0;     // a fixed mask for all its volumes; 0 = each computes its own
  float mScale = 1.0f;       // multiplies sphere, capsule-sweep and cylinder radii
  FMATRIX mCorrection[2];    // total and stage correction: translations, identity each frame
};

class CCollision {
 public:
  CCollision() = default;
  ~CCollision() { Reset(); }
  CCollision(const CCollision&) = delete;
  CCollision& operator=(const CCollision&) = delete;

  // Back to the free form (owner fields cleared, scale 1, identity matrices); the attack number,
  // the centres, the world shape and the links stay.
  void Init();
  void ClearLinks();
  void Reset();
  // Brings the volume into world space through its parent matrix (identity without one).
  void Update();
  // The volume takes over from a released one: its previous centre and matrix are the released
  // one's and it counts as updated once, so what only a first update sets (a box's bound radius)
  // is set here from its shape.
  void ContinueFrom(const FVECTOR& previousCentre, const FMATRIX& previousMatrix);
  // Re-transforms the moving kinds through the owner's first correction matrix.
  void ApplyCorrection();
  // Adds v's x, y, z to the translation of the owner's correction matrix i (0 or 1).
  void MoveMatrix(const FVECTOR* v, int i);
  // The mask of groups this volume may meet, from its entry's flags and its owner's group.
  uint32_t CalcHitMask();

  // The segment's start lies on or behind the polygon's plane and the segment crosses the
  // polygon; out.xyz = the move that brings the start back onto the plane (cleared on a miss).
  static bool CheckSegmentPoly(const SSegment* segment, const uint8_t* poly, FVECTOR* out);
  // The sphere reaches the polygon; out = the push that takes it off (horizontal for walls and
  // steep slopes, along the normal otherwise; w = its length). Cleared on a miss.
  static bool PushSpherePoly(const SSphere* sphere, const uint8_t* poly, FVECTOR* out);
  static bool IsSphereHitPoly(const SSphere* sphere, const uint8_t* poly);
  // depth = radius - distance to the polygon.
  static bool CheckSpherePoly(const SSphere* sphere, const uint8_t* poly, float* depth);
  // 0 wall, 1 slope, 2 floor or ceiling, by the normal's y.
  static int GetSurfaceType(const FVECTOR* normal);

  // The world shape, by world kind.
  union WorldShape {
    FVECTOR point;
    SSegment line;
    SSphere sphere;
    SBox box;
    SCapsule capsule;  // a swept sphere: from where it was to where it is
    STriangle triangle;
    SCylinder cylinder;
    FVECTOR slot[14];
  };

  uint8_t mState = 0;          // owner: 0 free, 1 taken, 2 registered, 3 released while registered
  uint8_t mUpdated = 0;        // 1 once Update ran
  uint8_t mSingleTarget = 0;   // an attack that reports only its last target of the frame
  uint8_t mSweep = 0;          // 1: a pure attack volume, whose fast sphere sweeps
  uint8_t mCarry = 0;          // a body that carries the bodies standing on it
  uint8_t mPushWeight = 5;     // 0 never pushes; 13 and 14 immovable
  int16_t mAttackNo = 0;
  uint32_t mResult = 0;        // what the volume met in the last resolved frame (hit-mask bit positions)
  uint32_t mHitMask = 0;
  float mBoundRadius = 0.0f;   // about the centre, for the broad phase
  float mScale = 1.0f;
  const FMATRIX* mpParentMatrix = nullptr;
  FMATRIX mMatrix{};
  FMATRIX mPrevMatrix{};
  CCollision* mpHitPartner = nullptr;  // the last target of a single-target attack
  FVECTOR mHitPoint{};
  SCollisionOwner* mpOwner = nullptr;
  uint16_t mIgnoreBits = 0;    // groups' polygon flags this body lets pass (gimmick bodies)
  uint32_t mAttribute = 0;     // reported to segment probes that hit this body
  FVECTOR mCentre{};
  FVECTOR mPrevCentre{};       // owner: the centre of the previous frame
  FVECTOR mCurCentre{};
  const uint8_t* mpEntry = nullptr;
  const uint8_t* mpShape = nullptr;
  uint8_t mWorldKind = 0;
  WorldShape mWorld{};
  CActor* mpActor = nullptr;
  ICollisionHandle* mpUser = nullptr;  // takes the hits in place of the actor (a damage record)
  const SAttackStatus* mpAttackStatus = nullptr;
  CCollision* mpNext[COLLISION_LIST_COUNT] = {};
};
