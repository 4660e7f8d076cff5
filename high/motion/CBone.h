#pragma once
// One joint of a skeleton as the motion player and the constraints drive it. Actors own arrays
// of bones; a motion player binds them to a model instance.
#include <cstddef>
#include <cstdint>

#include "high/motion/CKeyCurve.h"
#include "low/Vu0.h"

class CConstraint;
struct SMdlJoint;

// The nine curves of a bone, in channel order.
enum : int {
  BONE_CURVE_TX = 0,
  BONE_CURVE_TY,
  BONE_CURVE_TZ,
  BONE_CURVE_RX,
  BONE_CURVE_RY,
  BONE_CURVE_RZ,
  BONE_CURVE_SX,
  BONE_CURVE_SY,
  BONE_CURVE_SZ,
  BONE_CURVE_COUNT,
};

// Axis codes of a bone's primary and secondary axes (the matrix row that points along a
// constraint's chain): 0 X, 1 Y, 2 Z, 3 -X, 4 -Y, 5 -Z.
enum : int32_t {
  BONE_AXIS_X = 0,
  BONE_AXIS_Y = 1,
  BONE_AXIS_Z = 2,
  BONE_AXIS_NX = 3,
  BONE_AXIS_NY = 4,
  BONE_AXIS_NZ = 5,
};

// The matrix row of an axis code, negated for -X, -Y and -Z.
inline FVECTOR BoneAxisRow(const FMATRIX& m, int32_t code) {
  const int r = code % 3;
  const float sign = code >= BONE_AXIS_NX ? -1.0f : 1.0f;
  return FVECTOR{sign * m.m[r][0], sign * m.m[r][1], sign * m.m[r][2], 0.0f};
}

class CBone {
 public:
  CBone() { Init(); }

  // Identity matrices, unit scales, no parent, no constraint, layer 0, blend enabled, axes X
  // and Y, no velocity, no joint record. The curves keep their bindings.
  void Init();

  float CurveValue(int curve) const { return mCurve[curve].mValue; }

  // The curves lead; the fields the world-matrix walk reads follow the scale curves without a gap,
  // so that it reads one span of at most 192 bytes: the scale curves' values, the local matrix,
  // the scale, the links and the axis codes. Bones come in 512-byte heap blocks that start 48
  // bytes into a cache line, where the span covers exactly three lines (four at other offsets).
  // The blend and constraint state after them.
  CKeyCurve mCurve[BONE_CURVE_COUNT];
  uint16_t mLayer;               // motion layer 0-7 that drives the bone: set by the motion player's binding
  uint16_t mIndex;
  uint16_t mBlendEnable;         // 0 leaves the bone out of CMotion::CalcBlendMatrix
  FMATRIX mLocal;                // pose relative to the parent (rows 0-2 rotation, row 3 translation)
  float mScale[4];               // this bone's scale times its parents', as the last world matrix left it; [3] 1.0
  CBone* mpParent;               // null for a root
  CConstraint* mpConstraint;     // the constraint that computes this bone, or null
  FMATRIX* mpWorld;              // the bone's entry in the model instance's world matrices
  int32_t mAxis;                 // primary axis code
  int32_t mAxis2;                // secondary axis code
  FMATRIX* mpLocal;              // &mLocal
  SMdlJoint* mpJoint;            // the model instance's joint record of this bone
  FVECTOR mBlendSourceScale;     // scale x, y, z at the start of a blend, w 0
  FMATRIX mBlendSource;          // the pose a blend starts from
  FMATRIX mConstraintMatrix;     // a constraint's state (a chain's last simulated matrix)
  FVECTOR mVelocity;             // a chain constraint's velocity
};
static_assert(sizeof(CKeyCurve) == 24);
static_assert(sizeof(CBone) == 512, "a bone fills one heap block");
// The world-matrix walk's span, from the first scale curve's value to the axis codes.
constexpr size_t BONE_WALK_FIRST = offsetof(CBone, mCurve) + BONE_CURVE_SX * sizeof(CKeyCurve);
constexpr size_t BONE_WALK_END = offsetof(CBone, mAxis2) + sizeof(int32_t);
static_assert(offsetof(CBone, mLocal) == offsetof(CBone, mCurve) + sizeof(CBone::mCurve) + 8 &&
                  BONE_WALK_END - BONE_WALK_FIRST <= 192 && (BONE_WALK_FIRST + 48) % 64 == 0,
              "the walk's span follows the curves and fills three lines of a block 48 bytes into a line");
