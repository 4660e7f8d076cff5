#pragma once
// The heart's homing orbs.
#include "low/Vu0.h"

class CStageSetHeart;

class CHeartShl01 {
 public:
  // `count` orbs out of the point (0, 0, 250) of the joint matrix; false without a heart.
  static bool CreateVolley(CStageSetHeart* heart, const FMATRIX* joint, int count);
};
