#pragma once
// A missile of the launcher's volley (up to ten): it first climbs toward its point of a ring above
// and in front of the main player, then homes on a guide point that walks along the line to its
// target with a random side and height offset that shrinks on the way, re-aiming at the nearest
// lock-on target; it explodes on contact, after 300 frames or 2000 units from its launch point.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CPl000Shl08 : public CPl000ShlBase {
 public:
  static constexpr int kSlots = 10;
  static constexpr float kLifetime = 300.0f;
  static constexpr float kRange = 2000.0f;
  static constexpr float kTurnGrowthTime = 60.0f;
  static constexpr int16_t kTurnGrowth = 1820;
  static constexpr int16_t kTurnLimit = 27307;
  // The slots' rolls of the climb offset (radians).
  static const float kSlotRoll[kSlots];

  static CPl000Shl08* Create(CPlayer* owner, const FVECTOR* start, const FVECTOR* target, uint8_t flag, uint8_t slot);
  // The key under which the owner's style counter books a hit of this attack row.
  static uint64_t StyleKey(const SAttackStatus* status);
  // A 16-bit angle from radians or degrees: rounded by adding a half and cut toward zero.
  static int16_t AngleFromRadians(float radians);
  static int16_t AngleFromDegrees(float degrees);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  uint8_t mFlag = 0;  // kept from the create call
  uint8_t mSlot = 0;
  uint8_t mSecondLeg = 0;
  float mLifetime = 0.0f;
  float mPlanned = 0.0f;
  float mProgress = 0.0f;
  float mTurnTimer = 0.0f;
  float mFirstLeg = 0.0f;
  float mBlastTimer = 0.0f;
  uint8_t mList[3 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  FVECTOR mLaunch{};
  FVECTOR mStart{};
  FVECTOR mTarget{};
  FVECTOR mGuide{};
  FVECTOR mClimb{};
  CEffectRef mEffect;

 private:
  void Fly();
  void Explode();
  FVECTOR GuidePoint(float fraction) const;
  // The nearest of the main player's lock-on entries; false without one.
  bool NearestTarget(FVECTOR* out) const;
  void BuildMatrix();
};
