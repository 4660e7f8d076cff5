#pragma once
// The final boss (enemy id 62): fought in three fights about a fixed arena centre (3500, 492,
// 3500) that it never leaves by more than 1000. Its own AI controller and action set: think
// numbers are requests, turned into action numbers by one think routine; the action's update runs
// every frame. It publishes its camera code to the boss camera and raises event signals 0 (second
// half), 1 (died on the ground) and 2 (died hovering).
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CEm037Ball;
class CEm037Shl03;
class CEm037Shl04Ctrl;
class CEm037Shl05Ctrl;
class CEm037Shl07;
class CEm037ShotCtrl;
class CPlayer;
class CUIDCockpit01;
struct SLoadOne;

constexpr int EM037_ENEMY_ID = 62;
constexpr int EM037_CLASS_CODE = 44;
constexpr int EM037_BONE_FRAMES = 53;
constexpr int EM037_BODY_BONES = 36;
constexpr int EM037_SECOND_BONES = 17;
constexpr int EM037_BODY_CHAINS = 36;
constexpr int EM037_SECOND_CHAINS = 17;
constexpr int EM037_ITEMS = 20;
// Fixed masks of the shells' and the orb's volumes: the orb is struck by the player and the
// player's shots and touches the player's body; a shot reaches the player alone, a green one
// only opens itself to the player's blows and shots; a thrown bomb reaches and touches the player.
constexpr uint32_t EM037_BALL_HIT_MASK = 0x1003;
constexpr uint32_t EM037_SHOT_HIT_MASK = 0x40;
constexpr uint32_t EM037_GREEN_SHOT_HIT_MASK = 0x3;
constexpr uint32_t EM037_BOMB_HIT_MASK = 0x1040;
constexpr int EM037_ACTIONS = 68;
constexpr float EM037_FLOOR = 492.0f;
constexpr float EM037_ARENA_RADIUS = 1000.0f;
constexpr FVECTOR EM037_CENTRE{3500.0f, 492.0f, 3500.0f, 1.0f};

// The package items.
enum : int {
  EM037_ITEM_TEXTURES = 0,
  EM037_ITEM_BODY = 1,
  EM037_ITEM_SHADOW = 2,
  EM037_ITEM_MOTION = 3,  // motion banks 3..6
  EM037_ITEM_SECOND = 7,
  EM037_ITEM_CLOTH_BODY = 8,
  EM037_ITEM_CLOTH_SECOND = 9,
  EM037_ITEM_EFFECTS = 10,
  EM037_ITEM_TABLE = 11,
  EM037_ITEM_COLLISION = 12,
  EM037_ITEM_SHAPES = 13,
  EM037_ITEM_PROP_TEXTURES = 14,
  EM037_ITEM_PROP = 15,
  EM037_ITEM_BALL_TEXTURES = 16,
  EM037_ITEM_BALL = 17,
  EM037_ITEM_BALL_TEXANIM = 18,
  EM037_ITEM_BALL_MOTION = 19,
};

// The event signals it raises.
enum : int {
  EM037_SIGNAL_SECOND_HALF = 0,
  EM037_SIGNAL_DIED_GROUND = 1,
  EM037_SIGNAL_DIED_HOVER = 2,
};

// Per fight: the maximum vitality and the vitality below which the second half begins.
struct SEm037Fight {
  float maxHp;
  float secondHalfBelow;
};

// Per level rank.
struct SEm037Level {
  float attackWait;
  float downTime[2];  // first half, second half
  float downTimeOrbBreak;
  float slowTimeFactor;
  float fatiguePerDamage;
  float fatiguePerWarp;
  float fatigueLimit[2];
};

// A ring of points about the boss (flag 0) or the player (flag 1).
struct SEm037Ring {
  uint8_t aboutPlayer;
  float spread;
  float radius;
};

// A motion number's character-table entry.
struct SEm037Motion {
  uint8_t group;
  uint8_t number;
};

extern const SEm037Fight kEm037Fight[3];
extern const SEm037Level kEm037Level[4];
extern const SEm037Ring kEm037Ring[9];
extern const SAttackStatus kEm037AttackStatus[9];
extern const SHitMarkEffect kEm037HitMarks[10];
extern const SEmDamageWords kEm037Damage[7];
constexpr int EM037_MOTIONS = 34;
SEm037Motion Em037Motion(int motion);

// Binds a model of the boss's package to a draw whose bone list holds `bones` works; false when the
// model is absent or refused, or has more joints than the list (reported under the caller's
// source and line).
bool Em037SetDrawModel(CDraw* draw, void* model, void* textures, uint32_t texturesSize, int bones,
                       const char* source, int line);

// The level rank of a level value: 0 below 290, 1 below 470, 2 below 700, 3 from 700 and for a
// negative value.
int Em037LevelRank(float level);

// Slots of the boss's effect works after the three aura works and the charge.
enum : int {
  EM037_EFFECT_OPENING = 4,  // the rise out of the floor
  EM037_EFFECT_RISE = 5,     // the second half's rise
  EM037_EFFECT_END = 6,      // the collapse (death on the orb, the broken orb)
  EM037_EFFECT_END2 = 7,     // the last fall of the death
};
// The body bones that shudder on a hit.
constexpr int EM037_SHUDDER_BONES[4] = {4, 11, 7, 2};

class CEm037 : public CNonPlayerCom, public CComAction, public IBossState {
 public:
  CEm037();
  ~CEm037() override;

  // The pooled create in the enemy work list: one bone work per joint of the body (item 1, at most
  // 36) and the second model (item 7, at most 17). Null when memory runs short, a model is absent,
  // larger than its list, or lacks a bone the class names ("FALSE"); nothing stays linked.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  // The same on a package of `size` bytes.
  static CNonPlayer* CreateSized(SEnemyCreateData* record, void* package, uint32_t size);
  // The current final boss, published by its create; null when there is none.
  static CEm037* GetFinalBoss();

  // The event script's operations: resume (after an event hold), back to the arena centre, end.
  void EventResume();
  void EventReset();
  void EventEnd();

  // ---- CWork ----
  void Move() override;
  void PreMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;

  // ---- IActor ----
  void Setup() override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- IBossState: the camera code the boss camera reads ----
  int GetPhase() const override { return mCameraCode; }

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  // A think request: dropped under the think lock or in the final AI state.
  void SetAction(int32_t think) override;

  // ---- CComAction ----
  void ChangeAction(int32_t action) override;
  void UpdateAction() override;

  // Body bone 0..35; null above.
  CBone* GetBone(int index);
  float Hp() const { return mDamageResult.hp; }
  int FightNo() const { return mFightNo; }

  // ---- Decisions (CEm037Think.cpp) ----
  void RunFrame();
  void ChooseAttack();
  void CountDownTime();
  int PickAttack3();
  int PickAttack5();
  int PickExtra();
  void AddFatigue(bool hit);
  void CheckFatigue();
  void ArenaClamp();
  FVECTOR PickRingPoint(int n);
  void PickWarpSpot(int n);
  void TurnToPlayer(float rate);
  void SetMotion(int motion);
  bool MotionEnd() const { return mTable.IsEnd(); }
  // Starts the action of a think (the table of the think numbers).
  void StartThink(int think);

  // The action block of the action interface: gravity off, the attack kind (0 plain, 2 rise, 3
  // melee, 4 jumps and rolls) and the two reaction counters.
  void Block(int gravityOff, int attackKind, int count1 = 0, int count2 = 0);
  void FacePlayer();
  float Step() const { return mSpeed; }
  // A leap or fall under mGravity: true in the frame it lands on the floor.
  bool Fall(bool halfStep);
  // Back to think 100, or in the second half on the ground to a leap onto the orb.
  void BackToNeutral();
  void StartSecondHalf();
  void StartSecondThink(int think);
  // A bounce of the bouncing attack aimed at the player.
  void AimBounce();
  void SelectDamageRow(const SAttackStatus* status);

  // ---- Actions (CEm037Action.cpp, CEm037Second.cpp) ----
  void UpdateFirstHalf();
  void UpdateShellAttack();
  void UpdateSecondHalf();
  void UpdateDeath();
  int ShellAttackIndex() const { return (mActionNo - 21) / 8; }
  // The row of the shot controllers' records for the level and half: 2 x level rank + half.
  int ShotRecordIndex() const { return std::clamp(2 * mLevelRank + (mSecondHalf != 0 ? 1 : 0), 0, 7); }
  // The attack length of a shell attack (0..2): the first field of its controller's record.
  float AttackLength(int attack) const;

  // The charge aura: start (state 0 -> 1), per-frame step, end (state 2 -> 3), kill.
  void AuraStart();
  void AuraStep();
  void AuraEnd();
  void AuraKill();
  void BeginPowerUp() override;
  void EndPowerUp() override;

  // ---- Damage and death (CEm037Damage.cpp) ----
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  void OnStepPointUsed(int32_t index) override;
  void OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) override {}
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void StartDeath();
  void Shudder();
  // Value effect n at a matrix; kept in effect slot `slot` when it is not -1, and then ending
  // gently on a removal request.
  CEffectBase* ValueEffect(int no, const FMATRIX* at, int slot = -1, bool keep = false);
  void KillEffect(int slot);
  // The shadow's size and the camera fade of the three draws, once a frame.
  void UpdateLook();
  void Flash();
  void SendSignal(int n);
  bool HoldsCall() const;

  CPlayer* Player() const;
  // The orb's requests and the calls the orb makes.
  void AlignBall();
  // The orb while its work is linked (whatever its life state); null once it was freed.
  CEm037Ball* Ball() const;
  void BallScale(float x, float y, float z);
  void BallMotion(int n, int blend = 8);
  void BallBroken();
  void ResetRollTimer();
  // The shells of the attacks: the jump-attack volume (created with the body matrix, life 10000,
  // mode 2 unless given), its end, the shot controller of a shell attack and the second-half extras.
  void JumpShell(int mode = 2, float life = 10000.0f);
  void KillJumpShell();
  void CreateShotCtrl(int attack);
  void CreateExtra();
  void EndExtra();
  // The extra of kind 0 is still making or throwing a bomb.
  bool ExtraBusy();
  // An item of the package and its size; null when absent.
  void* Item(int n, uint32_t* size) const;
  FVECTOR& BodyPos() { return *reinterpret_cast<FVECTOR*>(&mBodyMatrix.m[3][0]); }

  CEmItems mItems;
  void* mpPackage = nullptr;
  SEnemyCreateData mEnemyCreateData{};
  uint8_t mFightNo = 0;
  CWorkPullBones<EM037_BONE_FRAMES> mBoneFrames;
  int32_t mBodyBoneNum = 0;
  int32_t mSecondBoneNum = 0;
  CBone* mpBody[EM037_BODY_BONES] = {};
  CBone* mpSecond[EM037_SECOND_BONES] = {};
  void* mpItem[EM037_ITEMS] = {};
  uint32_t mItemSize[EM037_ITEMS] = {};
  SMotionBank mBank[4]{};
  CDraw mDraw[3];  // body, second model, prop
  CDrawShadow mShadow;
  CCnsMatrix mSecondRoot;
  CCnsChain mChain[EM037_BODY_CHAINS + EM037_SECOND_CHAINS];
  int32_t mChainNum[2] = {};
  std::string mClothText[2];
  CCharTblMgr mTable;
  CModel* mTableModels[1] = {};
  float mTableSpeed = 1.0f;
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn[2];
  SDamageResult mDamageResult{};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  TWorkRef<CUIDCockpit01> mGauge;
  TWorkRef<CEfcShadow> mShadowEffect;
  float mHpMax = 5000.0f;
  FMATRIX mBodyMatrix;
  FMATRIX mSecondMatrix;

  float mHitStop = 0.0f;
  float mRollEffect[2] = {};     // aiming, running countdowns
  float mRollInterval[2] = {};   // their reload values
  float mStepTimer = 0.0f;
  float mFatigue = 0.0f;
  uint8_t mDownTime = 0;
  float mDownTimer = 0.0f;
  int32_t mNextAttack = -1;
  TWorkRef<CEm037Ball> mBall;
  TWorkRef<CEm037Shl03> mJumpShell;
  TWorkRef<CEm037ShotCtrl> mShotCtrl[3];
  TWorkRef<CEm037Shl04Ctrl> mShl04Ctrl;
  TWorkRef<CEm037Shl05Ctrl> mShl05Ctrl;
  TWorkRef<CEm037Shl07> mShl07;
  CEffectRef mSlotEffect[8];  // three aura works, charge, opening, rise, end and its companion
  FMATRIX mHideMatrix;        // where a shell attack hid the boss
  CEffectRef mHideEffect;
  int32_t mBounceCount = 0;
  uint8_t mClampedY = 0;
  uint8_t mClampedXZ = 0;
  int32_t mMotionNo = -1;
  int32_t mPrevMotionNo = -1;
  int32_t mFlash[2] = {};
  uint8_t mSecondHalfReq = 0;
  uint8_t mLastHit = 0;
  int32_t mPickStrike = -1;
  int32_t mPickAttack = -1;
  int32_t mPickExtra = -1;
  int32_t mDamageRow = 0;
  int32_t mExtraKind = 0;
  int32_t mCameraCode = 0;
  uint8_t mInRoll = 0;
  int32_t mLeapRing = 0;
  int32_t mLeapTarget = -1;
  int32_t mVanishMark = 0;
  int32_t mAppear[3] = {};
  int32_t mAuraState = 0;
  float mAuraTimer = 0.0f;
  FMATRIX mAuraMatrix;
  CEffectRef mAura[3];  // start, loop, end
  CEffectRef mPowerUpEffect;
  uint8_t mEventHold = 0;
  int32_t mShl04Count = 0;

  // Think state.
  uint8_t mThinkReq = 0;
  uint8_t mThinkLock = 0;
  uint8_t mFatigueFull = 0;
  int32_t mActionNo = 1;
  int32_t mThinkNo = 0;
  uint8_t mActive = 1;
  uint8_t mFloat = 1;
  uint8_t mSecondHalf = 0;
  int32_t mLevelRank = 0;
  float mLevelValue = 0.0f;
  float mHoverHeight = 150.0f;
  float mLastDamage = 0.0f;
  uint8_t mLastHitKind = 0;
  CCnsRandom mShudder[4];
  float mTimer = 0.0f;
  FVECTOR mVelocity{};
  float mGravity = 0.0f;

 private:
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items, void* package);
  bool SetupModels();
  void SetupCloth();
  void DropGoneLinks();
};
