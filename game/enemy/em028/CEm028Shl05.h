#pragma once
// The seizing boss's recovery blast (actions 33 and 34): after 40 frames a blast of five frames.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl05 : public CEm028Shell {
 public:
  static CEm028Shl05* Create(CEm028* owner, const FMATRIX* start);
  void Move() override;
  void Setup() override;
};
