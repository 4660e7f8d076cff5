#pragma once
// The shot controller of the final boss's second shell attack: one glow above the boss, then
// volleys of straight shots (CEm037Shl01) in fans that alternate between even and odd volleys.
#include <cstdint>

#include "game/enemy/em037/CEm037ShotCtrl.h"

struct SEm037Shl01Param {
  SEm037ShotTiming timing;
  float muzzleHeight;
  float speedBase[2];   // even, odd volleys
  float halfAngle[2];   // degrees
  int32_t directions[2];
  float spread[2];      // degrees between the shots of one direction
  int32_t shots[2];
  float delayStep[2];
  float speedStep[2];
  uint8_t randomFan;
  uint8_t aim;
};
extern const SEm037Shl01Param kEm037Shl01Param[8];

class CEm037Shl01Ctrl : public CEm037ShotCtrl {
 public:
  static CEm037Shl01Ctrl* Create(CEm037* owner);
  const SEm037Shl01Param& Param() { return kEm037Shl01Param[RecordIndex()]; }
  SEm037ShotTiming Timing() override { return Param().timing; }
  void Place() override;
  void FireVolley() override;
  bool VolleySoundAt(FVECTOR* at) override;
  // The angle of direction k of n in a fan of half-angle a: -a + k x 2a / (n - 1); -a alone.
  static float FanAngle(int k, int n, float a);
};
