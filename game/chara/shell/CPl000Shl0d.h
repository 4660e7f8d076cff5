#pragma once
// One wave of a burst of 1 to 3 waves started 7 frames apart: it flies forward and hits a body
// in its path again every 2 frames.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

constexpr float PL000_SHL0D_WAVE_GAP = 7.0f;
constexpr float PL000_SHL0D_REHIT = 2.0f;

class CPl000Shl0d : public CPl000ShlBase {
 public:
  // Level 0..2 sends 1, 2 or 3 waves (another level is reported and clamped).
  static void CreateBurst(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t level);
  static CPl000Shl0d* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t level, float delay);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  uint8_t mLevel = 0;
  FVECTOR mStart{};
  FVECTOR mDirection{};
  float mV = 0.0f;
  float mLife = 0.0f;
  float mDelay = 0.0f;
  float mRehitTimer = 0.0f;
  const FMATRIX* mpBone = nullptr;
  CEffectRef mEffect;
};
