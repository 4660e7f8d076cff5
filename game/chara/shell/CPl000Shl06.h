#pragma once
// The Laser's lock-on shots: a volley fans out from the muzzle into up to ten slots, waits a
// time that grows with its place in the volley and dashes at its target; a single shot dashes at
// once. A target that leaves the owner's lock-on list is dropped and its last point kept.
#include <cstdint>

#include "game/chara/shell/CPl000ShlBase.h"

class CLockOnTarget;

class CPl000Shl06 : public CPl000ShlBase {
 public:
  enum : uint8_t { PHASE_LAUNCH = 0, PHASE_WAIT = 1, PHASE_DASH = 2 };
  static constexpr int kSlots = 10;
  static constexpr float kDelayStep = 7.5f;
  static constexpr float kStraightDistance = 1000.0f;
  // By slot: the launch direction and the waypoint offset, both turned by the owner's yaw.
  static const FVECTOR kLaunchDirection[kSlots];
  static const FVECTOR kWaypointOffset[kSlots];

  // The volley from the muzzle at the owner's multi-locks (or its lock-on, or straight ahead);
  // false only for a null owner.
  static bool FireVolley(CPlayer* owner, const FMATRIX* muzzle);
  static CPl000Shl06* Create(CPlayer* owner, const FVECTOR* start, int32_t slot, CLockOnTarget* target,
                             const FVECTOR* targetPoint, float delay, uint8_t straight);
  // The key under which the owner's style counter books a hit of this attack row.
  static uint64_t StyleKey(const SAttackStatus* status);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  CEffectRef mEffect;
  CLockOnTarget* mpTarget = nullptr;  // compared against the owner's list before use
  int32_t mSlot = 0;
  float mDelay = 0.0f;
  FVECTOR mWaypoint{};
  FVECTOR mTargetPoint{};
  FVECTOR mLaunchDir{};
  uint8_t mHomingActive = 0;
  uint8_t mStraight = 0;
  uint8_t mPhase = PHASE_LAUNCH;
  float mSpare = 0.0f;  // the loaded block's last value, counted down in the launch and the dash

 private:
  void LoadBlock(const SShellMoveParam& block);
  void TurnedLaunchDirection();
  bool ReplaceEffect(int kind, int no);
  void BuildMatrix();
};
