#pragma once
// The global depth fog of the 3D scene. A fog value is a byte-range number: 255 means no
// fog, 0 full fog colour. The value is linear in 1 / depth: it equals the maximum at the
// near distance and the minimum at the far distance, and goes on changing beyond them
// until the clamp.
#include <cstdint>

#include "low/Vu0.h"

class CFog {
 public:
  // Stores the values (colours masked to their low byte) and computes the coefficients.
  // Leaves the enabled flag alone: that is the callers' to set.
  void Set(float minimum, float maximum, float nearDist, float farDist, int red, int green,
           int blue);
  // Minimum 0, maximum 255, near 1000, far 10000, black.
  void SetDefault();
  // The limit, the colour word and the two coefficients from the stored values.
  void Apply();

  // Coefficient A when fog is on, else 255 (no fog at any depth).
  float GetOffset() const;
  // Coefficient B when fog is on, else 0.
  float GetScale() const;
  // The fog value of a world point seen through the current view.
  int32_t CalcFog(const FVECTOR* point) const;
  // The fog value of a matrix's translation.
  int32_t CalcMatrixFog(const FMATRIX* matrix) const;

  int32_t mEnabled;  // 1 = fog on
  float mMinimum;    // fog value at the far distance
  float mMaximum;    // fog value at the near distance
  float mNear;       // depths
  float mFar;
  int32_t mRed;      // colour bytes, 0..255
  int32_t mGreen;
  int32_t mBlue;
  float mLimit;      // 255.0
  float mOffset;     // coefficient A
  float mScale;      // coefficient B
  uint64_t mColor;   // red + green * 256 + blue * 65536
};

// The process-wide fog.
extern CFog gFog;
