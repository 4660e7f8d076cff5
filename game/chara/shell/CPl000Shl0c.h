#pragma once
// The ice wave, which slides along the ground without hitting anything and drops an ice spike
// every 8 frames, and the spike: two effects, then an attack volume for 10 frames, each spike
// leaning 20 degrees more than the one before.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CPl000Shl0c : public CPl000ShlBase {
 public:
  static CPl000Shl0c* Create(CPlayer* player, const FMATRIX* bone, int16_t yaw);

  void Move() override;
  void Setup() override;
  // The wave never hits: nothing passes on to the owner.
  void OnDamageGiven(const SAttackStatus*, IActor*) override {}
  void HitFeedback(const SAttackStatus*, float, float, float, uint8_t) override {}

  const FMATRIX* mpBone = nullptr;
  FVECTOR mDirection{};
  float mV = 0.0f;
  float mLife = 0.0f;
  float mSpikeTimer = 0.0f;
  uint8_t mSpikeCount = 0;
};

class CPl000Shl0cICE : public CPl000ShlBase {
 public:
  // The matrix is copied.
  static CPl000Shl0cICE* Create(const FMATRIX* matrix, int16_t yaw, uint8_t index, CPlayer* player);

  void Move() override;
  void Setup() override;

  FMATRIX mSpawn{};  // turned about x by 20 degrees per index at set-up
  float mTimer = 0.0f;
  uint8_t mIndex = 0;
};
