#pragma once
// The first ground wave: six effects on a sphere that slides forward along the floor from beside
// the character, speeding up, until it meets a solid body or its life runs out.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

constexpr int PL000_SHL02_EFFECTS = 6;

class CPl000Shl02 : public CPl000ShlBase {
 public:
  // The row flag picks attack row 21 in place of 20.
  static CPl000Shl02* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw, uint8_t rowFlag);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;

  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  SPl000EffectSlot mEffects[PL000_SHL02_EFFECTS] = {};
  const FMATRIX* mpBone = nullptr;
  float mV = 0.0f;
  FVECTOR mDirection{};
  float mLife = 0.0f;
  float mSoundTimer = 0.0f;
  uint8_t mRowFlag = 0;

 private:
  void End();
};
