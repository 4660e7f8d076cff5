#pragma once
// The player characters' shells that the player framework and the weapons start: the thrown
// sword, the transformation burst and the launcher's missile. Built with the characters.
#include <cstdint>

#include "low/Vu0.h"

class CPlayer;
class CWork;

class CPl000Shl03 {
 public:
  // The thrown sword from the weapon's world matrix along the yaw; it keeps the sword's thrown-pose
  // transform and the player's weapon state for the sword. Null when it cannot be made.
  static CWork* Create(CPlayer* player, const FMATRIX* weaponWorld, int16_t yaw);
};

class CPl000Shl05 {
 public:
  // The transformation burst at a position, of a kind, with the committed gauge units; null when
  // none is made.
  static CWork* Create(CPlayer* player, const FVECTOR* position, int kind, int units);
};

class CPl000Shl07 {
 public:
  // The launcher's missile from the attack handler's four values, with the gun's texture package
  // and missile model items. Null when it cannot be made.
  static CWork* Create(const float* values, void* textures, void* missileModel);
};
