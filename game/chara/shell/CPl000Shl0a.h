#pragma once
// A ground wave that starts in front of the character; it hits a body in its path again every
// 6 frames.
#include "game/chara/shell/CPl000ShlBase.h"

constexpr int PL000_SHL0A_EFFECTS = 5;
constexpr float PL000_SHL0A_REHIT = 6.0f;

class CPl000Shl0a : public CPl000ShlBase {
 public:
  static CPl000Shl0a* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  SPl000EffectSlot mEffects[PL000_SHL0A_EFFECTS] = {};
  const FMATRIX* mpBone = nullptr;
  float mV = 0.0f;
  FVECTOR mDirection{};
  float mLife = 0.0f;
  float mRehitTimer = 0.0f;
};
