#pragma once
// The cut created at a distance by attacks 9 and 10.
#include <cstdint>

#include "game/chara/CPl000ShlBase.h"

class CPlayer;

class CPl021Shl02 : public CPl000ShlBase {
 public:
  // The point in front of the owner and that point minus the owner's position.
  static CWork* Create(const FVECTOR& position, const FVECTOR& direction, CPlayer* owner, uint8_t attackId);
};
