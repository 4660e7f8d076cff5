#pragma once
// The shot controller of the final boss's first shell attack: two glows beside the boss, then
// volleys of two lobbed shots (CEm037Shl00), one from each side.
#include "game/enemy/em037/CEm037ShotCtrl.h"

struct SEm037Shl00Param {
  SEm037ShotTiming timing;
  float muzzleHeight;
  float sideOffset;
  float speedBase;
  float speedRandom;
  float vyBase;
  float vyRandom;
  float gravity;
};
// By 2 x level rank + second half.
extern const SEm037Shl00Param kEm037Shl00Param[8];

class CEm037Shl00Ctrl : public CEm037ShotCtrl {
 public:
  static CEm037Shl00Ctrl* Create(CEm037* owner);
  const SEm037Shl00Param& Param() { return kEm037Shl00Param[RecordIndex()]; }
  SEm037ShotTiming Timing() override { return Param().timing; }
  void Place() override;
  void FireVolley() override;
  // The muzzle of a side (1: +X of the body, 0: -X).
  FVECTOR Muzzle(int side);
};
