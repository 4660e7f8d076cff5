#pragma once
// The heart's sweeping beam: a pair of long attack capsules anchored at the heart's muzzle joint,
// shown by a value effect, that swing 120 degrees from one side to the other and back, with a
// pause at each end, for the heart's beam time. It ends with its effect or with the heart.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CStageSetHeart;

constexpr float HEART_BEAM_LIMIT = 60.0f;        // degrees either side
constexpr float HEART_BEAM_SWEEP_STEP = 2.0f;    // degrees a frame
constexpr float HEART_BEAM_PAUSE = 30.0f;
constexpr float HEART_BEAM_RENEWAL = 60.0f;      // frames between new attack numbers and the hum

class CHeartShl00 : public CShell {
 public:
  CHeartShl00();
  ~CHeartShl00() override;

  // The beam anchored at the heart's muzzle matrix; side 0 starts at -60 degrees, side 1 at +60.
  // Null when the pool has no room.
  static CHeartShl00* Create(CStageSetHeart* heart, const FMATRIX* parent, int side);

  void Move() override;
  void Setup() override;
  void Draw() override {}
  void OnExit() override {}
  void OnKillRequest() override;

  float GetAngle() const { return mAngle; }
  float GetLife() const { return mLife; }
  uint8_t GetSweepState() const { return mStep[1]; }
  CEffectBase* GetEffect() const { return mEffect.Get(); }
  CCollisionMgr& GetCollisionMgr(int i) { return i == 0 ? mCollision[0] : mCollision[1]; }

 private:
  void Frame();
  void Sweep(float s);
  void CalcMatrices();

  CCollisionMgr mCollision[2];
  uint8_t mEntry[2][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2][COLLISION_SHAPE_BYTES] = {};
  uint8_t mSide = 0;
  float mPitch = 5.0f;
  float mAngle = -HEART_BEAM_LIMIT;
  float mLife = 0.0f;
  float mPauseTimer = 0.0f;
  float mSoundTimer = 0.0f;
  float mRenewalTimer = 0.0f;
  FVECTOR mScale{1.0f, 1.0f, 3.0f, 1.0f};
  FMATRIX mBeamMatrix{};
  FMATRIX mEffectMatrix{};
  const FMATRIX* mpParent = nullptr;
  const FMATRIX* mpBeamMatrices[1] = {};
  CWorkRef mHeart;  // held by reference: a removed heart is not read again
  CEffectRef mEffect;  // held by reference: the beam may be held while its effect ends
};
