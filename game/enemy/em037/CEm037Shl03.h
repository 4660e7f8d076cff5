#pragma once
// The final boss's body-contact volume: an invisible sphere that stays where it was put (mode 0,
// a landing shock of 370) or rides on the boss (mode 1: 160, at most one hit every 30 frames;
// mode 2: 160, armed only while the boss falls).
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"

class CEm037Shl03 : public CEm037Shell {
 public:
  CEm037Shl03();
  static CEm037Shl03* Create(CEm037* owner, const FMATRIX* m, float life, int mode);

  void Move() override;
  void Setup() override;
  void OnAttackGuarded(uint8_t code, const SAttackStatus* status, IActor* other) override;
  void Arm();
  void Disarm();

  FMATRIX mMatrix;
  float mLife = 0.0f;
  float mRearmTimer = 0.0f;
  float mStartLife = 0.0f;
  int32_t mMode = 0;
  uint8_t mArmed = 0;

 private:
  void Run();
};
