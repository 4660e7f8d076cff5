#pragma once
// The orbiting shot of the final boss's third shell attack: it circles the arena centre at its
// orbit radius and bounces between the floor height 560 and the ceiling of the record; it ends
// with its controller (or when that finishes) or its boss.
#include <cstdint>

#include "game/enemy/em037/CEm037Shot.h"

class CEm037Shl02Ctrl;

class CEm037Shl02 : public CEm037Shot {
 public:
  static CEm037Shl02* Create(CEm037* boss, const FMATRIX* muzzle, int number, float radius, CEm037Shl02Ctrl* ctrl);

  float GreenChance(int rank) const override;
  int Status() const override { return 2; }
  void Start() override;
  void Step(float step) override;
  void Bounce() override;
  bool Ended() override;

  int32_t mNumber = 0;
  float mRadius = 0.0f;
  float mOrbit = 0.0f;
  float mCeiling = 550.0f;
  TWorkRef<CEm037Shl02Ctrl> mShl02Ctrl;  // the controller that launched the shot
};
