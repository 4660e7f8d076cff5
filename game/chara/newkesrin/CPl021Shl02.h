#pragma once
// The ranged cut of the type-3 character's attacks 9 and 10: an attack sphere placed in front of
// him that waits, strikes for a while and vanishes with its cut effect.
#include <cstdint>

#include "game/chara/newkesrin/CPl021ShlBase.h"

class CPl021Shl02 : public CPl021ShlBase {
 public:
  enum : uint8_t { STEP_SETUP = 0, STEP_WAIT = 1, STEP_STRIKE = 2, STEP_REMOVE = 3 };

  // The cut at the position along the direction for attack 9 or 10; null without an owner of the
  // type-3 face or a full heap. Work list 9.
  static CWork* Create(const FVECTOR& position, const FVECTOR& direction, CPlayer* owner, uint8_t attackId);

  void Setup() override;
  void Move() override;
  void OnKillRequest() override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  CEffectRef mCutEffect;  // checked: it may end and go while the slash list is paused
  float mCutTime = 0.0f;
  uint8_t mCutAttackId = 9;
  FVECTOR mDirection{0.0f, 0.0f, 1.0f, 0.0f};
  uint8_t mList[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
};
