#pragma once
// Two-bone inverse kinematics (legs, arms): bends a root and a middle bone in the plane of their
// animated pose so that the end bone reaches a target, by the law of cosines.
#include <cstdint>

#include "high/motion/CConstraint.h"

class CCnsIK final : public CConstraint {
 public:
  void Init();
  // The three bones; root and middle take both axis codes; all three are owned by this constraint.
  void SetBone(CBone* root, CBone* middle, CBone* end, int32_t axis, int32_t axis2);
  // Computes all three bones when called for the root; nothing for the other two.
  void Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) override;

  CBone* mpRoot = nullptr;
  CBone* mpMiddle = nullptr;
  CBone* mpEnd = nullptr;
  FVECTOR mTarget{};
  uint8_t mTargetOn = 0;     // 0: the end bone's animated position
  float mFloorLimit = -10000000.0f;
  float mReach = 50.0f;      // farthest the target may lie from the animated end
};

// The cosine of the angle opposite `opposite` in a triangle with the other sides a and b,
// clamped to [-1, 1]; 1 for a side of length 0.
float IKCosAngle(float opposite, float a, float b);
