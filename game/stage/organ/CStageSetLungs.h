#pragma once
// The lungs of the organ room: enemy-like organs that feed the heart (set 1000). Type 0 lungs
// inhale now and then, draining the player's transformation gauge into drain particles whose
// arrival charges the heart's orb volley; type 1 lungs draw the room's orbs to themselves: red
// orbs charge the heart's beams, green orbs heal it. Beaten lungs collapse, pay orbs and style,
// expose the heart and recover after a while; once the heart is dead they stay down.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/stage/CStageSet.h"
#include "game/stage/organ/StageSetOrgan.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

struct SStageSetBonedModel;
class CStageSetHeart;
class CUIDCockpit01;

// Joints 1-4 carry the body spheres, the lock-on and the orb pick-up.
constexpr int LUNGS_BONE_NUM = 6;
constexpr int LUNGS_BONE_MIN = 5;
constexpr uint8_t LUNGS_ACTOR_ID = 61;
constexpr uint8_t LUNGS_CLASS = 43;
constexpr float LUNGS_STYLE_REWARD = 210.0f;
constexpr float LUNGS_DRAIN_PULSE = 20.0f;

enum : uint8_t {
  LUNGS_MODE_REST = 0,
  LUNGS_MODE_FLINCH = 1,
  LUNGS_MODE_COLLAPSE = 2,
  LUNGS_MODE_RECOVER = 3,
  LUNGS_MODE_SUPPORT = 4,
  LUNGS_MODE_INHALE = 5,
};

// "model", "type", "pos", "uv".
struct SSLungsParam {
  int32_t model = -1;
  int32_t type = 0;
  FVECTOR pos{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t uv[4] = {-1, -1, -1, -1};
};

class CStageSetLungs : public CNonPlayer, public CStageSet {
 public:
  CStageSetLungs();
  ~CStageSetLungs() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetLungs* Create(const SStageSetPackages& packages, const SSLungsParam& param);

  // Start 0 shows them, 1 also starts the battle, 2 begins the fight.
  void Start(int type) override;
  void Stop(int value) override { mActive = 0; }

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;

  // An orb that reached the lungs as the orb collector: red (kind 0) charges the beams, green
  // (10-12) heals the heart.
  void AbsorbOrb(int kind, int amount);
  // A drain particle arrived.
  void OnDrainArrived();

  // Joint i's world matrix; null outside the model.
  const FMATRIX* JointMatrix(int i) const;
  // Where the drain particles fly to.
  const FMATRIX* GetDrainTarget() const { return mPlace[2].GetMatrix(); }
  // Level x 2 + the heart's half flag.
  int TableIndex() const;

  uint8_t GetMode() const { return mMode; }
  uint8_t GetType() const { return mType; }
  uint8_t GetLevel() const { return mLevel; }
  bool IsStarted() const { return mStarted != 0; }
  bool IsFighting() const { return mFighting != 0; }
  float GetVitality() const { return mVitality; }
  void SetVitality(float v) { mVitality = v; }
  float GetTimer() const { return mTimer; }
  void SetTimer(float t) { mTimer = t; }
  uint32_t GetRedCharge() const { return mRedCharge; }
  uint32_t GetGreenCharge() const { return mGreenCharge; }
  uint32_t GetDrainCharge() const { return mDrainCharge; }
  CStageSetHeart* GetHeart() const { return mpHeart; }
  CUIDCockpit01* GetGauge() const;
  CDrawBase* GetDraw() const { return mpDraw; }

  // The set operation (the event command's motion request) keeps its default beside the own
  // motion helper below.
  using CStageSet::PlayMotion;

  uint8_t mFlinchRequest = 0;
  uint8_t mCollapseRequest = 0;
  uint8_t mSupportRequest = 0;

 private:
  template <class T>
  friend T* StageSetPullBoned(const SStageSetBonedModel& model, const SStageSetPackages& packages, const char* source);

  void StartBattle();
  // The heart link checked: a removed heart is let go, a missing one looked for again.
  void CheckHeart();
  void Fight();
  void TakeModeRequests();
  void EnterRest(bool force);
  void Enter(uint8_t mode);
  void PlayMotion(int motion);
  bool Advance();
  bool RunTimer(float* timer) const;
  void RunMode();
  void MoveRest();
  void MoveFlinch();
  void MoveCollapse();
  void MoveRecover();
  void MoveSupport();
  void MoveInhale();
  void Pulse();
  void TakeHit(float damage, bool oneHit);
  FVECTOR DropPoint() const;
  void Sound(int number, const FMATRIX* at) const;
  void Sound(int number, const FVECTOR& at) const;

  CWorkPullBones<LUNGS_BONE_NUM> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[LUNGS_BONE_NUM] = {};
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  uint8_t mMode = LUNGS_MODE_REST;
  uint8_t mType = 0;
  uint8_t mLevel = 0;
  uint8_t mActive = 1;
  uint8_t mStarted = 0;
  uint8_t mFighting = 0;
  uint8_t mStartRequest = 0;
  uint8_t mFightRequest = 0;
  int32_t mUv[4] = {-1, -1, -1, -1};
  uint32_t mRedCharge = 0;
  uint32_t mGreenCharge = 0;
  uint32_t mDrainCharge = 0;
  COrganFlash mFlash;
  float mDifficulty = 0.0f;
  float mVitality = 0.0f;
  float mTimer = 0.0f;
  float mPulseTimer = 0.0f;
  TWorkRef<CUIDCockpit01> mGauge;
  CStageSetHeart* mpHeart = nullptr;  // the heart of this frame, resolved through mHeartRef
  CWorkRef mHeartRef;
  CTransform mPlace[3];
  CLockOnTarget mLockOn;
  CCollisionMgr mCollision;
  uint8_t mEntry[2][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[2][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mpFollow[2] = {};
};
