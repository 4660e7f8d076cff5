#pragma once
// The wave of the type-3 character's volleys (attacks 77 and 96): it starts at his sword bone,
// flies along his yaw (snapping to the lock-on target when that lies within 30 degrees of the
// line), speeds up and bursts on a hit, on the scenery, out of range or when its effect ends.
#include <cstdint>

#include "game/chara/newkesrin/CPl021ShlBase.h"

class CPl021Shl03 : public CPl021ShlBase {
 public:
  enum : uint8_t { STEP_SETUP = 0, STEP_FLIGHT = 1, STEP_BURST = 2 };
  static constexpr float kStartAhead = 50.0f;
  static constexpr float kAimAhead = 600.0f;
  static constexpr float kLife = 600.0f;
  static constexpr float kBurstTime = 3.0f;

  // The wave from the bone's world matrix (read in its first frame only) along the yaw; null
  // without an owner of the type-3 face or a full heap. Work list 8.
  static CWork* Create(CPlayer* owner, const FMATRIX* boneMatrix, int16_t yaw);

  void Setup() override;
  void Move() override;
  void OnKillRequest() override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  const FMATRIX* mpBoneMatrix = nullptr;
  CEffectRef mWaveEffect;
  FVECTOR mStartPos{};
  FVECTOR mDir{0.0f, 0.0f, 1.0f, 0.0f};
  float mWaveSpeed = 0.0f;
  float mWaveTime = 0.0f;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};

 private:
  void Flight();
  void Burst();
  void StartBurst();
};
