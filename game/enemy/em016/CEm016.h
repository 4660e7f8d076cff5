#pragma once
// The fading grabber (enemy id 34): it floats near the player, fades out of sight while watched,
// teleports, dashes and seizes the player, draining his gauge until he mashes free. Like the
// splitting flyer it is its own body, AI controller and action set; its routines are in
// CEm016Process.cpp.
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsRandom.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
class CEfcShadow;
class CPlayer;

constexpr int EM016_ENEMY_ID = 34;
constexpr int EM016_CLASS_CODE = 16;
constexpr int EM016_BONES = 24;
constexpr int EM016_ITEMS = 10;
constexpr int EM016_ROUTINES = 19;
constexpr int EM016_CHAINS = 6;
constexpr float EM016_SEEN_FULL = 30.0f;  // the visibility timer of an enemy nobody watches

enum : uint32_t {
  EM016_FLAG_MASHED = 0x4000,
  EM016_FLAG_NOGRAB = 0x4000000,
  EM016_FLAG_HOLD = 0x8000000,
  EM016_FLAG_HOVER = 0x10000000,
  EM016_FLAG_FREEZE_SEEN = 0x20000000,
  EM016_FLAG_NODRAW = 0x80000000,
  EM016_FLAG_FRAME_MASK = 0xFFFF0000,
};

enum : uint32_t {
  EM016_STATUS_ATTACK = 1,
  EM016_STATUS_HIT = 2,
  EM016_STATUS_DYING = 4,
  EM016_STATUS_RUNNING = 8,
  EM016_STATUS_HOLDING = 0x4000000,
};

enum : int {
  EM016_ITEM_TEXTURES = 0,
  EM016_ITEM_MODEL = 1,
  EM016_ITEM_TEXANIM = 2,
  EM016_ITEM_CLOTH = 3,
  EM016_ITEM_COLLISION = 4,
  EM016_ITEM_SHAPES = 5,
  EM016_ITEM_TABLE = 6,
  EM016_ITEM_EFFECTS = 7,
  EM016_ITEM_MOTIONS = 8,
  EM016_ITEM_CAUGHT_MOTIONS = 9,  // the seized player's motions
};

// Hold states and the player state codes sent with them.
enum : uint8_t {
  EM016_HOLD_NONE = 0,
  EM016_HOLD_LIFT = 1,
  EM016_HOLD_STILL = 2,
  EM016_HOLD_WAIT_MASH = 3,
  EM016_HOLD_STRUGGLE = 4,
  EM016_HOLD_RELEASED = 5,
  EM016_HOLD_DROP = 6,
};

// The first level index whose threshold (330, 530, 9999) is above the difficulty; `keep` when none.
int Em016LevelFor(float difficulty, int keep);

class CEm016 : public CNonPlayerCom, public CComAction {
 public:
  using RoutineFn = void (CEm016::*)();

  CEm016();
  ~CEm016() override = default;

  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  // Switches the hit shake on for 10 frames.
  void OnStepPointUsed(int32_t index) override { Shake(index); }
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t action) override;

  void Shake(int32_t ignored);
  CBone* GetBone(int index);
  bool IsGrabbable();
  // The hit of a faded-out body: a mark in the blow's direction, no damage.
  void HitWhileHidden(const SAttackStatus* status, IActor* attacker);
  void UpdateHold();
  void PullToPlayer(float factor);
  void PickTeleportPoint();
  // The glow on the pulse matrix, when there is none.
  void SetGlow();

  // ---- Routines (CEm016Process.cpp) ----
  void ChangeRoutine(int n);
  void SetRoutineMotion(int n);
  void SetWaitTime();
  int16_t GetTurnStep() const;
  void RunRoutine();

  uint8_t Routine() const { return CWork::mStep[1]; }
  uint8_t SubStep() const { return CWork::mStep[2]; }
  float Hp() const { return mDamageResult.hp; }
  FVECTOR& Velocity() { return EnemyMove(this); }
  FVECTOR& Acceleration() { return EnemyAccel(this); }
  FVECTOR& Rotation() { return EnemyRotation(this); }

  void Routine00();
  void Routine01();
  void Routine02();
  void Routine03();
  void Routine04();
  void Routine05();
  void Routine06();
  void Routine07();
  void Routine08();
  void Routine09();
  void Routine10();
  void Routine11();
  void Routine12();
  void Routine13();
  void Routine14();
  void Routine15();
  void Routine16();
  void Routine17();
  void Routine18();

  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM016_BONES> mBoneFrames;
  FVECTOR mPrevPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  SEmSubTransform mTransform{};
  TWorkRef<CWork> mAura;  // checked: the power-up aura may end on its own
  float mMotionFrame = 0.0f;
  uint8_t mAttackCount = 0;
  uint8_t mTriggered = 0;
  uint8_t mMotionNo = 255;
  uint8_t mLevel = 0;
  float mHpMax = 300.0f;
  float mMotionSpeed = 1.0f;
  float mWaitCount = 0.0f;
  float mTimer = 0.0f;
  uint32_t mFlags = 0;
  float mScale = 1.0f;
  float mHpPrev = 300.0f;
  float mHitStop = 0.0f;
  FMATRIX mPulseMatrix{};
  float mPulse = 1.0f;
  float mHoverHeight = 50.0f;
  float mHoverTimer = 300.0f;
  float mSeenTimer = 0.0f;
  float mFade = 0.0f;
  float mLiftSpeed = 0.0f;
  float mHoldTimer = 0.0f;
  uint8_t mHoldTicket = 0;
  uint8_t mHoldState = 0;
  uint8_t mPowerUpPending = 0;
  // Checked: the glow and the hold effect may end on their own.
  CEffectRef mGlow;
  CEffectRef mHoldFx;
  TWorkRef<CEfcShadow> mShadow;  // checked: a shadow may end on its own
  float mDifficulty = 0.0f;
  SEnemyCreateData mEnemyCreateData{};
  void* mpItem[EM016_ITEMS] = {};
  uint32_t mItemSize[EM016_ITEMS] = {};
  CBone* mpBones[EM016_BONES] = {};
  const FMATRIX* mpBoneMatrix[EM016_BONES] = {};
  int mBoneCount = 0;
  std::string mClothText;
  std::string mUvText;
  CCnsChain mChain[EM016_CHAINS];
  SMotionBank mMotionBank{};
  SMotionBank mCaughtBank{};  // package item 9, handed to the seized player
  CDraw mDraw;
  CDrawUV mDrawUV;
  CCharTblMgr mCharTbl;
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamage mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  CCnsRandom mShake;

 private:
  bool SetupParts();
  void MoveRun();
  void MoveDie();
  void UpdateVisibility(float seenBefore);
  void SetModelColor(uint32_t color);
  void SetModelGrey(int value);
  void SetTransform(float scale) { EmSubSetWorldMatrix(this, &mTransform, scale); }
  void AttackCheck();
  void HeightTowardPlayer();
  void HandEffects();
  void KillEffects();
  void SetShadowVisible(bool on);
  bool InPlayerView() const;
};
