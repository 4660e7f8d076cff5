#pragma once
// The player characters' shells that the player framework, the weapons and the first character's
// attacks start: the attack volumes, bullets and waves (one header each), the thrown sword and the
// launcher's missile.
#include <cstdint>

#include "game/chara/CPl000Shl00.h"
#include "game/chara/CPl000Shl01.h"
#include "game/chara/CPl000Shl02.h"
#include "game/chara/CPl000Shl04.h"
#include "game/chara/CPl000Shl05.h"
#include "game/chara/CPl000Shl0a.h"
#include "game/chara/CPl000Shl0b.h"
#include "game/chara/CPl000Shl0c.h"
#include "game/chara/CPl000Shl0d.h"
#include "game/chara/CPl000Shl0f.h"
#include "low/Vu0.h"

class CPlayer;
class CWork;

class CPl000Shl03 {
 public:
  // The thrown sword from the weapon's world matrix along the yaw; it keeps the sword's thrown-pose
  // transform and the player's weapon state for the sword. Null when it cannot be made.
  static CWork* Create(CPlayer* player, const FMATRIX* weaponWorld, int16_t yaw);
};

class CPl000Shl07 {
 public:
  // The launcher's missile from the attack handler's four values, with the gun's texture package
  // and missile model items. Null when it cannot be made.
  static CWork* Create(const float* values, void* textures, void* missileModel);
};
