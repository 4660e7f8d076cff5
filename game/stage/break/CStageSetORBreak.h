#pragma once
// The orb crystal: struck, it counts down 720 frames in which every hit adds up and red orbs
// burst out at most every 30 frames, more the more damage it took; then it vanishes. A room
// keeps its crystal only until the first hit.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/effect/CEffectRef.h"

enum : uint8_t {
  SSORB_WAITING = 0,
  SSORB_COUNTING = 1,
  SSORB_GONE = 2,
};

constexpr int SSORB_EFFECTS = 5;
constexpr float SSORB_COUNTDOWN = 720.0f;
constexpr float SSORB_ORB_COOLDOWN = 30.0f;

class CStageSetORBreak : public CActor, public CStageSet {
 public:
  CStageSetORBreak();
  ~CStageSetORBreak() override;

  // The block's parser: nothing is made in a room whose crystal was struck before.
  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetORBreak* Create(const SStageSetPackages& packages, const SSModelParam& model);
  // The marker a struck crystal leaves in the visited-spot list: the room's stage index | 0x100.
  static int RoomMarker();

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void Start(int value) override { mEnabled = 1; }
  void Stop(int value) override { mEnabled = 0; }

  uint8_t GetPhase() const { return mPhase; }
  uint8_t IsHidden() const { return mHidden; }
  float GetAccumulated() const { return mAccumulated; }
  float GetTimer() const { return mTimer; }
  float GetOrbCooldown() const { return mOrbCooldown; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawBase* GetDraw() const { return mpDraw; }
  // 0 the idle glow, 1..4 the countdown's; null when not running.
  CEffectBase* GetEffect(int k) const { return k >= 0 && k < SSORB_EFFECTS ? mEffect[k].Get() : nullptr; }
  // The orb factor of an accumulated damage (its step is the damage over 750, at most 6).
  static float OrbFactor(float accumulated);

 private:
  void ForgetEffects();
  void KillEffects();

  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  uint8_t mEnabled = 1;
  uint8_t mHidden = 0;
  uint8_t mPhase = SSORB_WAITING;
  uint8_t mSetUp = 0;
  float mAccumulated = 0.0f;
  float mTimer = 0.0f;
  float mOrbCooldown = -1.0f;
  // Held by reference: a stopped crystal does not look after them, and they may end meanwhile.
  CEffectRef mEffect[SSORB_EFFECTS];
  CLockOnTarget mLockOnTarget;
};
