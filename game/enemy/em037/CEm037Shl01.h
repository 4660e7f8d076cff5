#pragma once
// The straight shot of the final boss's second shell attack: it waits its place in the volley,
// flies at the player turned by its fan angle, bounces at the floor height 560 and vanishes at the
// 1200 circle, after 120 frames, or with its controller or boss.
#include <cstdint>

#include "game/enemy/em037/CEm037Shot.h"

class CEm037Shl01Ctrl;

class CEm037Shl01 : public CEm037Shot {
 public:
  static CEm037Shl01* Create(CEm037* boss, const FMATRIX* m, int index, float angle, CEm037Shl01Ctrl* ctrl,
                             int parity);

  float GreenChance(int rank) const override;
  int Status() const override { return 1; }
  void Start() override;
  bool Wait() override;
  void Step(float step) override;
  void Bounce() override;
  bool Ended() override;
  void Draw() override;

  int32_t mIndex = 0;
  float mAngle = 0.0f;
  int32_t mParity = 0;
  float mDelay = 0.0f;
  TWorkRef<CEm037Shl01Ctrl> mShl01Ctrl;  // the controller that launched the shot
};
