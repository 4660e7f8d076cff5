/*
 * Declares a stage block that hits push to a fixed end point, with the parameters it is parsed
 * into. Factory fills an SSSlideParam and hands it to Create, which copies what the block needs
 * into its own fields. From then on Damage feeds mPending and Move drains it together with
 * mRemaining.
 */
#pragma once
// The slide block: every hit from behind adds to a pending shift, and the block slides along
// its axis until it has covered its distance; there it sets its event flag and stays.
#include <cstdint>

#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"

// The state only goes forward: Finish sets ARRIVED and nothing here leaves it.
enum : int32_t {
  SSSLIDE_SETUP = 0,
  SSSLIDE_MOVABLE = 1,
  SSSLIDE_ARRIVED = 3,
};

struct SSSlideParam {
  SSHitShape hit;
  SSHitAttr attr;
  // Above zero, shift per point of damage; at zero or below, its absolute value is the shift of
  // each hit.
  float zure = 1.0f;
  int32_t dir = 0;  // +x, +y, +z, -x, -y, -z
  float dist = 0.0f;
};

class CStageSetSlide : public CActor, public CStageSet {
 public:
  CStageSetSlide();
  ~CStageSetSlide() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetSlide* Create(const SStageSetPackages& packages, const SSModelParam& model, const SSSlideParam& param);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override;
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  int GetState() const { return mState; }
  float GetPending() const { return mPending; }
  float GetRemaining() const { return mRemaining; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }

 private:
  void Finish();
  void PlaceLockOn();

  int32_t mState = SSSLIDE_SETUP;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  uint8_t mActive = 1;
  // -1 means no event flag: none is tested and none is set.
  int16_t mFlagNo = -1;
  FVECTOR mStart{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mDir = 0;
  FVECTOR mDirection{1.0f, 0.0f, 0.0f, 1.0f};
  float mZure = 1.0f;
  float mDist = 0.0f;
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  int32_t mMaterial = 0;
  CLockOnTarget mLockOnTarget;
  // mLockOnTarget points at this matrix, so it has to live as long as the block.
  FMATRIX mLockOnMatrix{};
  float mPending = 0.0f;
  float mRemaining = 0.0f;
};
