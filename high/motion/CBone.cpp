// Skeleton joints.
#include "high/motion/CBone.h"

void CBone::Init() {
  Vu0UnitMatrix(&mBlendSource);
  Vu0UnitMatrix(&mLocal);
  Vu0UnitMatrix(&mConstraintMatrix);
  mpJoint = nullptr;
  mBlendSourceScale[0] = mBlendSourceScale[1] = mBlendSourceScale[2] = 1.0f;
  // Taken from the curves and not set to 1.0: a bone initialised again keeps its curve bindings,
  // so the walk's copy must match what the curves hold.
  TakeScaleValues();
  mScale[0] = mScale[1] = mScale[2] = mScale[3] = 1.0f;
  mpParent = nullptr;
  mLayer = 0;
  mIndex = 0;
  mBlendEnable = 1;
  mpConstraint = nullptr;
  mpWorld = nullptr;
  mAxis = BONE_AXIS_X;
  mAxis2 = BONE_AXIS_Y;
  mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
}
