#pragma once
// The spectral sword of the type-3 character: a single sword shot at the enemy, or one of the four
// to six swords of the ring that circles him until a release sends one, all, or all in a second
// pattern at the target. It carries its own model with a pooled bone work, and a damage record:
// enemy attacks can break it.
#include <cstdint>

#include "game/chara/newkesrin/CPl021ShlBase.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"

class CPl021Shl01;

// The sword's body record: hits on it count against the sword.
class CPl021SwordDamage : public CDamage {
 public:
  void OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision* attack,
             CCollision* hitVolume) override;
  // The sword's own attack landed.
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  CPl021Shl01* mpSword = nullptr;
};

class CPl021Shl01 : public CPl021ShlBase {
 public:
  enum : uint8_t { STEP_SETUP = 0, STEP_RUN = 1, STEP_END = 2, STEP_REMOVE = 3 };
  enum : int32_t { PHASE_SINGLE = 0, PHASE_RING = 1, PHASE_RELEASE_ALL = 2, PHASE_RELEASE_AIM = 3 };
  enum : int32_t { KIND_SINGLE = 0, KIND_RING = 1 };
  static constexpr int kMaxBoneWorks = 1;
  // The byte of the model header that gives the bone-work count; the header is at least 18 bytes.
  static constexpr uint32_t kBoneCountByte = 17;
  // The ring layout around the owner's facing (x, y, z).
  static constexpr float kLayout[PL021_RING_SLOTS][3] = {
      {80.0f, 140.0f, -50.0f},    {-80.0f, 140.0f, -50.0f},   {27.36f, 215.2f, -50.0f},
      {-27.36f, 215.2f, -50.0f},  {65.52f, 185.92f, -50.0f},  {-65.52f, 185.92f, -50.0f},
  };

  // A sword of kind 0 (single, index = shot index) or 1 (ring, index = ring position) for command
  // '2', '3' or '4'. Null (with nothing kept) without an owner of the type-3 face, without the
  // model item or with a header asking for more than one bone work, or when the heap is full.
  static CPl021Shl01* Create(CPlayer* owner, int kind, int index, char command);
  // The release order of a release of kind 1.
  void SetOrder(int order) { mOrder = order; }

  void Setup() override;
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;

  // The acceleration of the pull-back over t frames: (2 x +0xDC - 2 x +0xE0 x t) / t^2, 0 for t <= 0.
  static float PullAccel(float distance, float startSpeed, float t);
  // The orbit step of the command in degrees: 90, 72 or 60.
  static float OrbitStepDegrees(char command);

  // ---- State ----
  CDraw mDraw;
  uint8_t mModelBound = 0;
  CWorkPullBones<kMaxBoneWorks> mBoneFrames;
  CBone* mBones[kMaxBoneWorks] = {};
  int32_t mBoneCount = 0;
  CPl021SwordDamage mDamage;
  CDamageCalc mDamageCalc;
  SDamageParam mDamageParam{};
  SDamageCalcParam mCalcParam{};
  SDamageResult mDamageResult{};
  int32_t mOrder = 0;
  int32_t mKind = KIND_SINGLE;
  int32_t mPhase = PHASE_SINGLE;
  int32_t mHitsTaken = 0;
  int32_t mHitBudget = 0;
  float mPhaseTime = 0.0f;
  float mSubTime = 0.0f;
  float mPullDist = 0.0f;
  float mRearmTime = -1.0f;
  float mAccel = 0.0f;   // the pull-back acceleration a
  int16_t mHeldAngle = 0;
  FVECTOR mAimPos{};
  int16_t mAimYaw = 0;
  uint8_t mAimLocked = 0;
  uint8_t mAimFrozen = 0;
  char mCommand = '2';
  int8_t mTargetSlot = -1;
  uint8_t mRingSize = 0;
  uint32_t mFrameSeen = 0;
  uint8_t mPlaced = 0;
  uint8_t mVisible = 0;
  uint8_t mCollideOn = 0;
  uint8_t mRearm = 0;
  uint8_t mContactArmed = 0;
  uint8_t mOwnerActive = 1;
  FVECTOR mDir{0.0f, 0.0f, 1.0f, 0.0f};
  FVECTOR mScaleVec{1.0f, 1.0f, 1.0f, 1.0f};
  CEffectRef mSwordEffect;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};

  // ---- Placing (each marks the sword placed this frame) ----
  void PlaceAtLayout(int index, float pull);
  void PlacePulledBack(float pull);
  void PlaceOrbit(int16_t angle);
  void PlaceReleaseOrbit(int16_t angle, bool equalSpacing);
  void PlaceAtAimLayout(int index, float pull);

 private:
  void Single();
  void Ring();
  void ReleaseAll();
  void ReleaseAim();
  void EndPhase();
  void StartEnd();
  void TakeAim();
  void SwordEffect();
  void SetSlot(int entry);
  // The contact sphere reports the scenery from now on (set or still to be set).
  void ArmContact();
  // The owner's target-list entry of mTargetSlot while it is set and alive.
  bool TargetPos(FVECTOR* out) const;
  // The forward flight of the released kinds: speed to its cap, along the unit direction.
  void FlyForward();
  // The flight of the released kinds after their launch: a spent hit budget (or a hit taken) starts
  // the linger at sub-step `lingerStep`; else the scenery or the end of the phase time ends them.
  void FlyOn(uint8_t lingerStep);
  // The linger: the sub time runs out, then the end.
  void Linger();
  // The pull-back time of the command.
  float PullTime() const;
  int16_t OrbitStep() const;
  bool Scenery() const { return mContactArmed != 0 && (mResult & PL000_RESULT_CONTACT) != 0; }

  uint32_t mResult = 0;
};
