#pragma once
// The burst wave of the volley (attacks 77 and 96).
#include <cstdint>

#include "game/chara/CPl000ShlBase.h"

class CPlayer;

class CPl021Shl03 : public CPl000ShlBase {
 public:
  // The owner's bone-13 world matrix (read in the first frame only) and yaw.
  static CWork* Create(CPlayer* owner, const FMATRIX* boneMatrix, int16_t yaw);
};
