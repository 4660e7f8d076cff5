#pragma once
// The transformation burst and riding shell of character type 0.
#include "low/Vu0.h"

class CActor;
class CPlayer;

class CPl000Shl05 {
 public:
  // A shell of the kind for the owner at the position (units: the committed gauge units or the
  // ride's parameter); null when it cannot be made.
  static CActor* Create(CPlayer* owner, const FVECTOR* position, int kind, int units);
};
