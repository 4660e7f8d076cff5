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
  // A curve's value set from outside the curve; a scale curve's goes to the walk's copy as well.
  void SetCurveValue(int curve, float value) {
    mCurve[curve].mValue = value;
    if (curve >= BONE_CURVE_SX) mScaleValue[curve - BONE_CURVE_SX] = value;
  }
  // The walk's copy brought up to the scale curves after they set their values themselves
  // (evaluated, reset or bound).
  void TakeScaleValues() {
    for (int k = 0; k < 3; ++k) mScaleValue[k] = mCurve[BONE_CURVE_SX + k].mValue;
  }

  // The world-matrix walk reads one span of 128 bytes, from the copy of the scale curves' values
  // to the axis codes: the copy, the blend switch, the local matrix, the scale, the links and the
  // axis codes. Bones come in 512-byte heap blocks that start 48 bytes into a cache line, so the
  // span starts 16 bytes in, where it covers exactly two lines. The fields the walk does not read
  // fill the rest: the layer and a blend's starting scale the first 16 bytes, then the curves and
  // the constraint and blend state.
  uint16_t mLayer;               // motion layer 0-7 that drives the bone: set by the motion player's binding
  float mBlendSourceScale[3];    // scale x, y, z at the start of a blend
  float mScaleValue[3];          // the scale curves' values (SetCurveValue, TakeScaleValues keep them equal)
  uint16_t mIndex;
  uint16_t mBlendEnable;         // 0 leaves the bone out of CMotion::CalcBlendMatrix
  FMATRIX mLocal;                // pose relative to the parent (rows 0-2 rotation, row 3 translation)
  float mScale[4];               // this bone's scale times its parents', as the last world matrix left it; [3] 1.0
  CBone* mpParent;               // null for a root
  CConstraint* mpConstraint;     // the constraint that computes this bone, or null
  FMATRIX* mpWorld;              // the bone's entry in the model instance's world matrices
  int32_t mAxis;                 // primary axis code
  int32_t mAxis2;                // secondary axis code
  CKeyCurve mCurve[BONE_CURVE_COUNT];
  SMdlJoint* mpJoint;            // the model instance's joint record of this bone
  FVECTOR mVelocity;             // a chain constraint's velocity
  FMATRIX mConstraintMatrix;     // a constraint's state (a chain's last simulated matrix)
  FMATRIX mBlendSource;          // the pose a blend starts from
};
static_assert(sizeof(CKeyCurve) == 24);
static_assert(sizeof(CBone) == 512, "a bone fills one heap block");
// The world-matrix walk's span, from the scale copy to the axis codes.
constexpr size_t BONE_WALK_FIRST = offsetof(CBone, mScaleValue);
constexpr size_t BONE_WALK_END = offsetof(CBone, mAxis2) + sizeof(int32_t);
static_assert(BONE_WALK_FIRST == 16 && BONE_WALK_END - BONE_WALK_FIRST == 128,
              "the walk's span fills the two lines after the first 16 bytes of a block 48 bytes into a line");
static_assert((offsetof(CBone, mVelocity) + 48) / 64 + 1 == (offsetof(CBone, mConstraintMatrix) + sizeof(FMATRIX) - 1 + 48) / 64,
              "a chain constraint's velocity and matrix lie in two lines");
