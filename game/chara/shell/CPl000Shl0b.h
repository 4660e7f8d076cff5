#pragma once
// A blast that flies straight forward from the weapon up to the range of its level (300, 500 or
// 800 from its start), then bursts.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CPl000Shl0b : public CPl000ShlBase {
 public:
  // Level 0..2 (another is reported and clamped).
  static CPl000Shl0b* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, int8_t level);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  CEffectRef mEffect;
  int8_t mLevel = 0;
  const FMATRIX* mpBone = nullptr;
  FVECTOR mStart{};
  FVECTOR mDirection{};
  float mV = 0.0f;
  float mTimer = 0.0f;  // the life while flying, the burst's wait after

 private:
  void Fly();
  void Burst();
};
