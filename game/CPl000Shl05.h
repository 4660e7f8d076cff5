#pragma once
// The transformation burst shell of the player characters.
#include "low/Vu0.h"

class CPlayer;
class CWork;

class CPl000Shl05 {
 public:
  // The burst at a position, of a kind, with the committed gauge units; null when none is made.
  static CWork* Create(CPlayer* player, const FVECTOR* position, int kind, int units);
};
