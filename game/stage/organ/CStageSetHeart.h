#pragma once
// The heart of the organ room: a boss that is part of the room. It stands in the live enemy list
// while the battle runs, owns the boss gauge, is hurt through two body spheres on joints 4 and 5
// only while weak or strong, and fires beams and orb volleys. It does not decide when to attack:
// the room's lungs raise its requests and heal it; the event script starts the battle (Start 1)
// and the fight (Start 2). Nine companion sets of the room follow its state.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/stage/organ/StageSetOrgan.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
struct SStageSetBonedModel;
class CUIDCockpit01;

// The model must carry joints 4 and 5 (the body spheres, the lock-on, the shells' muzzle).
constexpr int HEART_BONE_NUM = 9;
constexpr int HEART_BONE_MIN = 6;
constexpr int HEART_SET_NO = 1000;
constexpr float HEART_VITALITY_MAX = 6500.0f;
constexpr float HEART_STYLE_REWARD = 4900.0f;
// The room whose event script pays the heart's orbs itself.
constexpr int HEART_PAID_LATER_ROOM = 302;
constexpr int HEART_CAMERA_MODE = 8;
constexpr int HEART_GAUGE_KIND = 3;
constexpr uint8_t HEART_ACTOR_ID = 60;
constexpr uint8_t HEART_CLASS = 42;

enum : uint8_t {
  HEART_MODE_REST = 0,
  HEART_MODE_EXPOSED = 1,
  HEART_MODE_ATTACK = 2,
  HEART_MODE_DEATH = 3,
};

// "model", "pos", "uv".
struct SSHeartParam {
  int32_t model = -1;
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t uv[4] = {-1, -1, -1, -1};  // part, texture key, u step, v step per frame
};

class CStageSetHeart : public CNonPlayer, public CStageSet {
 public:
  CStageSetHeart();
  ~CStageSetHeart() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetHeart* Create(const SStageSetPackages& packages, const SSHeartParam& param);

  // The room's heart (number 1000, type checked), or null.
  static CStageSetHeart* Find();

  // Stage-set operations: Start 0 shows it, 1 also starts the battle, 2 begins the fight.
  void Start(int type) override;
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override { mFlagNo = static_cast<int16_t>(value); }

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;

  // Vitality up to the maximum; nothing once death is pending or served.
  void Heal(float amount);
  // The beam's life at the current level and half.
  float GetBeamTime() const;
  // Level x 2 + half: the row of the timing tables.
  int TableIndex() const { return mLevel * 2 + mHalf; }
  // The level a difficulty value gives (0..4).
  static int LevelOf(float difficulty);
  // Joint i's world matrix; null outside the model.
  const FMATRIX* JointMatrix(int i) const;

  uint8_t GetMode() const { return mMode; }
  uint8_t GetLevel() const { return mLevel; }
  uint8_t GetHalf() const { return mHalf; }
  bool IsStarted() const { return mStarted != 0; }
  bool IsFighting() const { return mFighting != 0; }
  bool IsWeak() const { return mWeak != 0; }
  bool IsStrong() const { return mStrong != 0; }
  bool IsDeathPending() const { return mDeathRequest != 0; }
  float GetVitality() const { return mVitality; }
  void SetVitality(float v) { mVitality = v; }
  float GetTimer() const { return mTimer; }
  uint8_t GetVariant() const { return mVariant; }
  CUIDCockpit01* GetGauge() const;
  CCollisionMgr& GetCollisionMgr() { return mCollision; }
  CDrawBase* GetDraw() const { return mpDraw; }

  // The set operation (the event command's motion request) keeps its default beside the own
  // motion helper below.
  using CStageSet::PlayMotion;

  // Written by the lungs.
  uint8_t mExposureRequest = 0;
  uint8_t mLongExposureRequest = 0;
  uint8_t mAttackRequest[2] = {};

 private:
  template <class T>
  friend T* StageSetPullBoned(const SStageSetBonedModel& model, const SStageSetPackages& packages, const char* source);

  void StartBattle();
  void EnterRest(bool force);
  void EnterExposure(bool longer);
  void EnterAttack(uint8_t variant);
  void EnterDeath();
  void SetMode(uint8_t mode, int motion);
  void PlayMotion(int motion);
  // True when the motion ended this step.
  bool Advance();
  // Counts the timer down; true once it dropped below 0.
  bool RunTimer(float* timer) const;
  void MoveRest();
  void MoveExposure();
  void MoveAttack();
  void MoveDeath();
  void FireAttack();
  void PayReward();
  void ShowCompanions(bool show);
  void SignalSets(bool variant0, bool variant1, bool exposure);
  void Sound(int number) const;
  void Effect(int number, const FVECTOR* at) const;
  void EndChargeEffect();
  void Die();

  CWorkPullBones<HEART_BONE_NUM> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[HEART_BONE_NUM] = {};
  int16_t mFlagNo = -1;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  uint8_t mMode = HEART_MODE_REST;
  uint8_t mVariant = 0;
  uint8_t mLevel = 0;
  uint8_t mHalf = 0;
  uint8_t mLongExposure = 0;
  uint8_t mActive = 1;
  uint8_t mStarted = 0;
  uint8_t mFighting = 0;
  uint8_t mStartRequest = 0;
  uint8_t mFightRequest = 0;
  uint8_t mDeathRequest = 0;
  uint8_t mWeak = 0;
  uint8_t mStrong = 0;
  int32_t mUv[4] = {-1, -1, -1, -1};
  COrganFlash mFlash;
  float mDifficulty = 0.0f;
  float mVitality = HEART_VITALITY_MAX;
  float mTimer = 0.0f;
  float mTimer2 = 0.0f;
  TWorkRef<CUIDCockpit01> mGauge;
  CTransform mPlace[3];
  CLockOnTarget mLockOn;
  CCollisionMgr mCollision;
  uint8_t mEntry[2][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mpFollow[2] = {};
  CEffectRef mChargeEffect;  // checked: the effect may end on its own
};
