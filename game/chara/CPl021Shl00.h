#pragma once
// The thrown blade of the second character's attack 40.
#include "game/chara/CPl000ShlBase.h"

class CPlayer;

class CPl021Shl00 : public CPl000ShlBase {
 public:
  // Position: bone 13's translation; velocity: the throw's, turned by the owner's yaw. Null
  // without room.
  static CWork* Create(const FVECTOR& position, const FVECTOR& velocity, CPlayer* owner);
};
