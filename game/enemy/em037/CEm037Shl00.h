#pragma once
// The lobbed shot of the final boss's first shell attack: it falls under the record's gravity,
// bounces at the floor height 560 (keeping the speed of its first bounce) and is mirrored back at
// the 1200 circle about the arena centre; it ends with its controller or its boss.
#include <cstdint>

#include "game/enemy/em037/CEm037Shot.h"

class CEm037Shl00Ctrl;

class CEm037Shl00 : public CEm037Shot {
 public:
  static CEm037Shl00* Create(CEm037* boss, const FMATRIX* m, uint8_t side, CEm037Shl00Ctrl* ctrl);

  float GreenChance(int rank) const override;
  int Status() const override { return 0; }
  float CollisionScale() const override { return 7.5f; }
  void Start() override;
  void Step(float step) override;
  void Bounce() override;
  bool Ended() override;

  uint8_t mSide = 0;
  TWorkRef<CEm037Shl00Ctrl> mShl00Ctrl;  // the controller that launched the shot
};
