#pragma once
// The heart's sweeping beam.
#include "low/Vu0.h"

class CStageSetHeart;

class CHeartShl00 {
 public:
  // The beam anchored at the heart's muzzle matrix; side 0 starts at -60 degrees, side 1 at +60.
  static CHeartShl00* Create(CStageSetHeart* heart, const FMATRIX* parent, int side);
};
