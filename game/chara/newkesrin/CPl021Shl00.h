#pragma once
// The thrown blade of the type-3 character's attack 40: it spins toward the target (or straight
// ahead), sticks in the first actor it hits and strikes it again at intervals, then flies back to
// his hand. The character learns of its end only through the blade weapon's state, which the
// catch sets back to 0.
#include <cstdint>

#include "game/chara/newkesrin/CPl021ShlBase.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"

class CAfterImage;

class CPl021Shl00 : public CPl021ShlBase {
 public:
  enum : uint8_t { STEP_SETUP = 0, STEP_FLIGHT = 1, STEP_STUCK = 2, STEP_RETURN = 3, STEP_REMOVE = 4 };
  static constexpr uint8_t kBladeId = 13;
  static constexpr float kReturnBudget = 240.0f;
  static constexpr float kCatchDistance = 100.0f;
  static constexpr float kAimAhead = 10000.0f;

  // The blade from the position with the velocity; null without an owner of the type-3 face or a
  // full heap. Work list 8.
  static CWork* Create(const FVECTOR& position, const FVECTOR& velocity, CPlayer* owner);

  void Setup() override;
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  CEffectRef mBladeEffect;
  TWorkRef<CAfterImage> mTrail;  // one-shot: it may end on its own
  FVECTOR mAimPos{};
  FVECTOR mAimNow{};
  float mFlightTime = 0.0f;
  int16_t mSpin = 0;
  float mStickTime = 0.0f;
  float mRehitTime = 0.0f;
  int32_t mStuck = 0;
  CDraw mDraw;
  CDrawShadow mShadow;
  uint8_t mModelBound = 0;
  uint8_t mShadowBound = 0;
  uint8_t mList[3 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[3 * COLLISION_SHAPE_BYTES] = {};

 private:
  void Flight();
  void Stuck();
  void Return();
  void ChangeStep(uint8_t step);
  // This frame's aim: the blade target's lock-on record, the owner's lock-on, else the fixed aim.
  void UpdateAim();
  // Attack volume 0 again with a new attack number: the same body can be hit again.
  void RenewAttack();
  // The spin, the matrix, the volumes and the draw request of every moving frame.
  void Finish();
};
