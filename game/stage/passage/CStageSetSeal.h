#pragma once
// The magic barrier that closes a door of the room: a scene model whose texture drifts and which
// fades in and out, with a collision that blocks the way while it is on; optionally a guardian
// figure that strikes at a player who comes close and breaks apart when the seal opens. The
// door events close and open it.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawCrush.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CWorkPull.h"

constexpr int SEAL_BONE_MAX = 18;

// The seal's own model items, as the block names them.
struct SSealModels {
  const void* textures = nullptr;
  uint32_t texturesSize = 0;
  uint8_t* seal = nullptr;
  uint32_t sealSize = 0;
  uint8_t* guardian = nullptr;
  uint32_t guardianSize = 0;
  uint8_t* motion = nullptr;
  uint32_t motionSize = 0;
};

enum : uint8_t {
  SEAL_OFF = 0,
  SEAL_CLOSED = 1,
  SEAL_APPEARING = 2,
  SEAL_DISAPPEARING = 3,
  SEAL_DISAPPEARING2 = 4,
  SEAL_OPENED = 6,
};

class CStageSetSeal : public CActor, public CStageSet {
 public:
  CStageSetSeal();
  ~CStageSetSeal() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetSeal* Create(const SSealModels& models, const SSModelParam& set);

  // Closes the seal: with fade it fades in (sound 5), else it stands at once; colour type 0..2.
  void SealOn(int fade, int sealType);
  // Opens the seal: with fade it fades out and the guardian breaks apart, else it goes at once.
  void SealOff(int fade);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void Setup() override;

  // 1: the guardian stays hidden; 2: it may show itself.
  void Start(int value) override;
  // After an opening the seal is gone for the rest of the room.
  void Stop(int value) override;

  uint8_t GetSealState() const { return mSealState; }
  uint8_t GetGuardianState() const { return mGuardianState; }
  uint8_t GetAlpha() const { return mAlpha; }
  uint8_t GetGrey() const { return mGrey; }
  uint8_t IsActive() const { return mActive; }
  uint8_t IsReleased() const { return mReleased; }
  uint8_t HasGuardian() const { return mHasGuardian; }
  uint8_t IsTriggered() const { return mTriggered; }
  float GetRearm() const { return mRearm; }
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawSCM& GetSealDraw() { return mSealDraw; }
  CDraw& GetGuardianDraw() { return mGuardianDraw; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }

 private:
  void Drift();
  void RunSeal();
  void RunGuardian();
  void RunCrush();
  void SetUpCollision();
  void PlaySound(int number);

  CWorkPullBones<SEAL_BONE_MAX> mBoneFrames;
  CBone* mpBones[SEAL_BONE_MAX] = {};
  CDrawSCM mSealDraw;
  CDraw mGuardianDraw;
  CDrawCrush mCrush;
  FMATRIX mWorldMatrix{};
  FVECTOR mScale{1.0f, 1.0f, 1.0f, 1.0f};
  uint8_t mSealState = SEAL_OFF;
  uint8_t mGuardianState = 0;
  uint8_t mAlpha = 0;
  uint8_t mGrey = 0;
  float mRearm = 0.0f;
  float mAppearDelay = 0.0f;
  float mGuardianTimer = 0.0f;
  int32_t mScrollU = 0;
  int32_t mScrollV = 0;
  float mDriftTimer = 0.0f;
  float mDriftPeriod = 0.0f;
  float mDriftAngle = 0.0f;
  float mTurnRate = 1.0f;
  float mDriftSpeed = 5.0f;
  uint8_t mRepeat = 0;
  uint8_t mActive = 1;
  uint8_t mTriggered = 0;
  uint8_t mCrushed = 0;
  uint8_t mStruck = 0;
  uint8_t mReleased = 0;
  uint8_t mDisappearSounded = 0;
  uint8_t mHasGuardian = 0;
  uint8_t mGuardianMode = 1;
  uint8_t mColourType = 0;
  uint8_t mCollisionSet = 0;
  CCollisionMgr mCollision;
  uint8_t mEntries[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
};

// The guardian's strike, shared by every seal.
extern const SAttackStatus kSealAttack;
