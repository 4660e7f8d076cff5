#pragma once
// A transform record: translation, Euler rotation (radians) and scale, and the matrix built from
// them. Works keep one by value per drawn piece; they write the translation directly and call
// the setters and CalcMatrix as their values change.
#include <cstdint>

#include "low/Vu0.h"

class CTransform {
 public:
  // Tag 0, translation (0, 0, 0), rotation 0, scale 1, and the matrix built (the identity).
  void Reset();

  void SetTrans(float x, float y, float z) { mTrans = FVECTOR{x, y, z, 1.0f}; }
  void SetRot(float x, float y, float z) { mRot = FVECTOR{x, y, z, 1.0f}; }
  void SetScale(float x, float y, float z) { mScale = FVECTOR{x, y, z, 1.0f}; }
  // matrix := identity, rotated (flag 0: about Z, then Y, then X; otherwise X, then Y, then Z),
  // translated, then rows 0 to 2 scaled: a point is scaled, rotated, then moved.
  void CalcMatrix(uint8_t flag);

  const FMATRIX* GetMatrix() const { return &mMatrix; }

  int32_t mTag = 0;
  FVECTOR mTrans{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mRot{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mScale{1.0f, 1.0f, 1.0f, 1.0f};
  FMATRIX mMatrix{};
};
