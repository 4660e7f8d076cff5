#pragma once
// The swarm minion (enemy id 54): a small flyer whose body trails behind its head through a
// chain constraint. It hovers, circles and lunges at the player and burrows to rise again from
// below. Most are summoned by the swarm boss (CEm032) while it is dived: those take their slot's
// formation point about the player and attack on its commands.
#include <cstdint>
#include <string>

#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm032;
struct SEnemyCreateData;
struct SLoadOne;

constexpr int EM033_ENEMY_ID = 54;
constexpr int EM033_CLASS_CODE = 36;
constexpr int EM033_BONES = 8;
constexpr float EM033_VITALITY = 110.0f;
constexpr float EM033_HEIGHT = 110.0f;
constexpr float EM033_AREA_MIN = 500.0f;
constexpr float EM033_AREA_MAX = 4500.0f;

// The boss package's items the minion reads.
enum : int {
  EM033_ITEM_TEXTURES = 11,
  EM033_ITEM_MODEL = 12,
  EM033_ITEM_CHAIN = 13,
  EM033_ITEM_TEXANIM = 14,
};

// The minion's states.
enum : int32_t {
  EM033_HOVER = 0,
  EM033_FORMATION = 1,
  EM033_CIRCLE = 2,
  EM033_APPROACH = 3,
  EM033_LUNGE = 4,
  EM033_COMMANDED_LUNGE = 5,
  EM033_RECOIL = 6,
  EM033_KNOCKED = 7,
  EM033_LAUNCHED = 8,
  EM033_BURROW = 9,
  EM033_DEATH = 10,
};

extern const SEmDamageWords kEm033Damage;
extern const SAttackStatus kEm033AttackStatus[1];
extern const SComPowerUp kEm033PowerUp;
extern const SComParam kEm033ComParam;

class CEm033 : public CNonPlayerCom, public CComAction {
 public:
  CEm033();
  ~CEm033() override = default;

  // The factory's create (the package's load record when the loader holds it).
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // Pooled create in the enemy work list on the boss package's items: a model of 8 joints
  // exactly (more is the pool's to refuse, "FALSE"); joins the live enemy list. Null when refused.
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return index >= 0 && index < mBoneCount ? mpBones[index] : nullptr; }

  // ---- CCom ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  // The damage and death reactions.
  void SetAction(int32_t type) override;

  // ---- States ----
  void TakeRequest();
  void NextAction();
  void RunState();
  void SetState(int32_t state);
  void StartBurrow();
  void AimLunge();
  int16_t AimYaw();
  void MoveTo(const FVECTOR& point);
  // x and z by the step within the minion's square; false (nothing moved) outside it.
  bool AdvanceXZ(float dx, float dz);
  void SetBodyCollision();
  void SetAttackCollision();
  void SetColour(int mode);
  void UpdateColour();
  IActor* Target() const;
  bool SwarmOn() const;
  // The summoning boss while it is still linked; its run lets go of a boss that has gone.
  CEm032* Boss() const;
  void PlaySe(uint32_t number) const;

  // ---- Data ----
  CEmItems mItems;
  void* mpItem[15] = {};
  uint32_t mItemSize[15] = {};
  SEnemyCreateData mEnemyCreateData{};
  CWorkPullBones<EM033_BONES> mBoneFrames;
  CBone* mpBones[EM033_BONES] = {};
  int mBoneCount = 0;
  TWorkRef<CEm032> mBoss;  // checked: the summoning boss may end and be freed first
  CDraw mDraw;
  CDrawUV mUv;
  std::string mUvText;
  std::string mChainText;
  CTransform mTransform;
  FMATRIX mMatrix{};
  CCnsChain mChain;
  FMATRIX mAimMatrix{};
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCollisionMgr mCollision;
  uint8_t mColList[8] = {};
  uint8_t mColShapes[160] = {};
  CEffectRef mAura;
  FVECTOR mFollowDir{};
  float mHpMax = EM033_VITALITY;
  float mActionTimer = 0.0f;
  float mHeadOffset[2] = {};
  float mHeadBase[2] = {};
  float mMoveSpeed = 0.0f;
  float mRiseSpeed = 0.0f;
  float mDistance = 0.0f;
  float mHitStop = 0.0f;
  float mSoundTimer = 0.0f;
  float mColourTimer = 0.0f;
  float mFrameStep = 1.0f;
  uint32_t mColour = 0;
  int32_t mColourMode = 2;
  uint16_t mBobAngle = 0;
  int16_t mFacing = 0;
  uint8_t mFromBoss = 0;
  int32_t mState = EM033_BURROW;
  uint8_t mFaded = 0;
  uint8_t mFadeValue = 128;
  uint8_t mSlot = 0;
  uint8_t mHighLunge = 0;
  uint8_t mTarget = 0;
  uint8_t mBossPhase = 0;
  uint8_t mActionDone = 0;
  uint8_t mActive = 0;
  uint8_t mReqDie = 0;
  uint8_t mReqRecoil = 0;
  uint8_t mReqKnockAway = 0;
  uint8_t mReqLaunch = 0;
  uint8_t mReqBurrow = 0;
  uint8_t mReqFar = 0;
  uint8_t mReqAttack = 0;

 private:
  bool SetupParts();
  void Run();
  void RebuildMatrix(float drawnHeight);
  void StateHover();
  void StateFormation();
  void StateCircle();
  void StateApproach();
  void StateLunge();
  void StateThrown(float accel, float cap);
  void StateBurrow();
  void StateDeath();
};
