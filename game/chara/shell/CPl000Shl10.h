#pragma once
// The rain shot: a pair rises from the muzzle, waits, shows up again 2000 above a random point
// near the main player and falls, dangerous only in its last 800 units.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CPl000Shl10 : public CPl000ShlBase {
 public:
  enum : uint8_t { PHASE_RISE = 0, PHASE_WAIT = 1, PHASE_FALL = 2 };
  static constexpr float kDangerRange = 800.0f;
  static constexpr float kDropHeight = 2000.0f;

  // Two shots from the muzzle point (the muzzle matrix applied to (-54, 0, 0)) with the
  // upward muzzle effect; false for a null owner.
  static bool FireRain(CPlayer* owner, const FMATRIX* muzzle, int32_t value);
  static CPl000Shl10* Create(CPlayer* owner, const FVECTOR* position, int32_t value);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  CEffectRef mEffect;
  int32_t mValue = 0;  // kept from the create call
  float mTimer = 0.0f;
  float mV = 0.0f;
  FVECTOR mTarget{};
  uint8_t mMade = 1;
  uint8_t mVolumesOn = 0;
  uint8_t mPhase = PHASE_RISE;

 private:
  void BuildMatrix();
  void Fall();
};
