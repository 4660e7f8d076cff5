#pragma once
// The splitting flyer (enemy id 32): it hovers at the player's height, drifts, dives, splits into
// copies of itself when hurt and, after heavy damage, drops into an armoured second form. The
// object is its own body, AI controller and action set; its behaviour is the numbered routines
// of CEm014Process.cpp chosen by Think.
#include <cstddef>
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
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;

constexpr int EM014_ENEMY_ID = 32;
constexpr int EM014_CLASS_CODE = 14;
constexpr int EM014_BONES = 21;
constexpr int EM014_ITEMS = 9;
constexpr int EM014_ROUTINES = 28;

enum : uint32_t {
  EM014_FLAG_SPLIT_FX = 0x1000,
  EM014_FLAG_CHAIN_OFF = 0x2000,
  EM014_FLAG_EVADE = 0x4000,
  EM014_FLAG_FORM2 = 0x8000,
  EM014_FLAG_LOW = 0x4000000,
  EM014_FLAG_HOVER = 0x10000000,
  EM014_FLAG_NODRAW = 0x80000000,
  EM014_FLAG_FRAME_MASK = 0xFFFF0000,  // cleared at the start of every running frame
};

// The enemy base's status flags as this enemy sets them.
enum : uint32_t {
  EM014_STATUS_ATTACK = 1,
  EM014_STATUS_HIT = 2,
  EM014_STATUS_DYING = 4,
  EM014_STATUS_RUNNING = 8,
  EM014_STATUS_SPLIT = 0x80000000,
};

// The package items, in item order.
enum : int {
  EM014_ITEM_TEXTURES = 0,
  EM014_ITEM_MODEL = 1,
  EM014_ITEM_TEXANIM = 2,
  EM014_ITEM_CLOTH = 3,
  EM014_ITEM_COLLISION = 4,
  EM014_ITEM_SHAPES = 5,
  EM014_ITEM_TABLE = 6,
  EM014_ITEM_EFFECTS = 7,
  EM014_ITEM_MOTIONS = 8,
};

// The damage parameter record as the program's data holds it: 21 words.
struct SEm014DamageTable {
  float classRate[8];  // +0
  float typeRate[2];   // +32
  uint8_t filter[4];   // +40: the damage object's ignore bytes by hit type, then two spare
  float hp;            // +44
  float gauge1;        // +48
  float gauge2;        // +52
  float spare0[3];     // +56
  float styleExp;      // +68: given to the killing player
  float spare1[3];     // +72
};
static_assert(sizeof(SEm014DamageTable) == 84);
static_assert(offsetof(SEm014DamageTable, hp) == 44 && offsetof(SEm014DamageTable, styleExp) == 68);

// One row of the per-routine table.
struct SEm014RoutineRow {
  float baseTime[4];   // by level; the fourth is spare
  float extraTime[4];
  uint8_t turnSpeed[4];  // degrees per frame
  uint8_t thinkTable;    // 0 table A, 1 table B
};

// One weighted row of a think band, and a band (a range with its rows).
struct SEm014ThinkRow {
  float weight[4];  // by level; the fourth is spare
  uint16_t routine;
};
struct SEm014ThinkBand {
  const SEm014ThinkRow* rows;
  int rowCount;
  uint16_t angleOffset;
  uint16_t fieldOfView;
  float range;
};

struct SEm014Level {
  uint16_t threshold;
  uint16_t spareCount;
  float formThreshold;
  float decayForm2;
  float decayForm1;
};
static_assert(sizeof(SEm014Level) == 16);

// An effect of kind 3 that follows the matrix (link mode 1).
CEffectBase* Em014FollowEffect(int no, const FMATRIX* matrix);

// The first level index whose threshold is above the difficulty value; `keep` when none is.
int Em014LevelFor(float difficulty, int keep);

class CEm014 : public CNonPlayerCom, public CComAction {
 public:
  using RoutineFn = void (CEm014::*)();

  CEm014();
  ~CEm014() override = default;

  // The pooled create with 21 bones; null when memory runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor ----
  // Set-up from the create record and the package; the enemy removes itself when it fails.
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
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

  // Bone `index`; null at or above the bone count (reported).
  CBone* GetBone(int index);
  // The grab shells' question: only a living second-form enemy may be seized.
  bool IsGrabbable();
  bool CanSplit();
  CNonPlayer* SpawnSplit();

  // ---- Routines (CEm014Process.cpp) ----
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
  void Routine19();
  void Routine20();
  void Routine21();
  void Routine22();
  void Routine23();
  void Routine24();
  void Routine25();
  void Routine26();
  void Routine27();

  // What the package and its loader hold; 0 unknown (then every item is refused).
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM014_BONES> mBoneFrames;
  FVECTOR mPrevPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mStartPos{0.0f, 0.0f, 0.0f, 1.0f};
  SEmSubTransform mTransform{};
  TWorkRef<CWork> mAura;  // checked: the power-up aura may end on its own
  float mMotionFrame = 0.0f;
  uint8_t mTriggered = 0;
  uint8_t mMotionNo = 255;
  uint8_t mLevel = 0;
  float mHpMax = 300.0f;
  float mMotionSpeed = 1.0f;
  float mTimer2 = 0.0f;
  float mTimer = 0.0f;
  uint32_t mFlags = 0;
  float mScale = 1.0f;
  float mHpPrev = 300.0f;
  float mHitStop = 0.0f;
  TWorkRef<CWork> mShl00;  // checked: a shell may end on its own
  float mHoverHeight = 50.0f;
  float mHoverTimer = 300.0f;
  float mAngerGauge = 0.0f;
  float mRecentDamage = 0.0f;
  float mSplitTimer = 300.0f;
  float mWallHitTimer = 0.0f;
  int32_t mSplitLeft = 5;
  uint8_t mBig = 0;
  uint8_t mSplitMax = 5;
  float mDifficulty = 0.0f;  // the controller's difficulty value the levels are chosen by
  SEnemyCreateData mEnemyCreateData{};
  void* mpItem[EM014_ITEMS] = {};
  uint32_t mItemSize[EM014_ITEMS] = {};
  CBone* mpBones[EM014_BONES] = {};
  const FMATRIX* mpBoneMatrix[EM014_BONES] = {};
  int mBoneCount = 0;
  SMotionBank mMotionBank{};
  CDraw mDraw;
  CDrawUV mDrawUV;
  std::string mUvText;
  std::string mClothText;
  CCnsChain mChain;
  CCnsRandom mShake[5];  // on bones 1, 7, 10 and 13, then bone 0
  CCharTblMgr mCharTbl;
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamage mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  const SEm014DamageTable* mpDamageTbl = nullptr;
  const SAttackStatus* mpAttackTbl = nullptr;

 private:
  bool SetupParts();
  void RunFrame();
  void MoveDie();
  void BindHitMark(bool form2);
  uint8_t LevelFromDifficulty(uint8_t keep) const;
  bool PlayerInAction17Near(float distance) const;
  void EvadeCheck(float distance);
  // Counts the routine's timer down; when it runs out, the sub-step restarts and the enemy thinks anew.
  void ThinkWhenTimerEnds();
  void ApplyGravity();
  bool Landed();
  void SetModelColor(uint32_t color);
  void SetTransform(float scale) { EmSubSetWorldMatrix(this, &mTransform, scale); }
  void KnockedEntry(float vy, float vz, float ay);
  void KnockedFrame(int landA, int landB);
  void LandEntry(float spread, bool motionMove);
  void LandFrame(int next, bool motionMove);
  void GroundedFrame(bool setColour);
};
