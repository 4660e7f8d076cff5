#pragma once
// The chained boss of enemy id 43: a body fixed at the centre of its arena, three armoured parts
// mounted on it (each its own skeleton, models, armour, vitality and collision) and five chains to
// the arena walls. CEm025.cpp holds the object, its creation, set-up and frame; CEm025Chain.cpp the
// chains and colour animation; CEm025Think.cpp the decisions; CEm025Damage.cpp damage and armour.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/EmAttackStatus.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDraw.h"
#include "game/world/SAttackStatus.h"
#include "game/world/CDrawCrush.h"
#include "game/world/IChainedBoss.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsRandom.h"
#include "high/motion/CClothSim1D.h"
#include "high/motion/CKeyCurve.h"
#include "high/motion/CMotion.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
class CModel;
class CPlayer;
class CUIDCockpit01;
class CWork;

constexpr int EM025_ENEMY_ID = 43;
constexpr int EM025_CLASS_CODE = 25;
constexpr int EM025_PARTS = 3;
constexpr int EM025_CHAINS = 5;
constexpr int EM025_CHAIN_POINTS = 10;
constexpr int EM025_ITEMS = 33;
constexpr int EM025_BONE_SLOTS = 400;
constexpr int EM025_BODY_BONES = 40;
constexpr int EM025_PART_BONES = 60;     // each of the two arrays of a part
constexpr int EM025_ANCHOR_BONES = 40;
constexpr float EM025_HP_MAX = 7200.0f;
constexpr FVECTOR EM025_ARENA_CENTRE{2500.0f, 0.0f, 3250.0f, 1.0f};
constexpr float EM025_PART_HP_SUM_PHASE2 = 3200.0f;

// Package items.
enum : int {
  EM025_ITEM_TEXTURES = 0,
  EM025_ITEM_BODY = 1,
  EM025_ITEM_PART = 2,        // 2, 3, 4
  EM025_ITEM_ANCHOR = 5,
  EM025_ITEM_CHAIN = 6,
  EM025_ITEM_BODY_ARMOR = 12,
  EM025_ITEM_PART_ARMOR = 13,  // 13, 14, 15
  EM025_ITEM_ORNAMENT = 16,    // 16, 17, 18
  EM025_ITEM_BODY_MOTION = 19,
  EM025_ITEM_PART_MOTION = 20,  // by role, 20, 21, 22
  EM025_ITEM_EFFECTS = 23,
  EM025_ITEM_KEYS = 24,
  EM025_ITEM_BODY_TABLE = 25,
  EM025_ITEM_PART_TABLE = 26,  // by role, 26, 27, 28
  EM025_ITEM_COLLISION = 29,
  EM025_ITEM_SHAPES = 30,
  EM025_ITEM_CHAIN_ENTRIES = 31,
  EM025_ITEM_CHAIN_SHAPES = 32,
};

// The draws, in the object's order.
enum : int {
  EM025_DRAW_BODY = 0,
  EM025_DRAW_BODY_ARMOR = 1,
  EM025_DRAW_PART = 2,        // 2, 3, 4
  EM025_DRAW_PART_ARMOR = 5,  // 5, 6, 7
  EM025_DRAW_CHAIN = 8,       // 8 .. 12
  EM025_DRAW_ANCHOR = 13,
  EM025_DRAW_ORNAMENT = 14,   // 14, 15, 16
  EM025_DRAWS = 17,
};

// Armour sets: the body's two sides, then the parts.
enum : int { EM025_ARMOR_LEFT = 0, EM025_ARMOR_RIGHT = 1, EM025_ARMOR_PART = 2, EM025_ARMOR_SETS = 5 };

// Actions.
enum : int {
  EM025_ACT_IDLE = 0,
  EM025_ACT_TURN = 1,
  EM025_ACT_RATTLE = 4,
  EM025_ACT_LEAD_TURN = 5,
  EM025_ACT_LUNGE = 8,
  EM025_ACT_SPRAY_A = 11,
  EM025_ACT_SPRAY_B = 12,
  EM025_ACT_BODY_EFFECT_A = 13,
  EM025_ACT_BODY_EFFECT_B = 14,
  EM025_ACT_STAGGER = 15,
  EM025_ACT_ROAR_TURN = 17,
  EM025_ACT_COUNTER = 19,
  EM025_ACT_REGROW = 20,
  EM025_ACT_PART0 = 21,
  EM025_ACT_PART1 = 24,
  EM025_ACT_PART2 = 28,
  EM025_ACT_CHAIN_BREAK = 36,
  EM025_ACT_CHAIN_BREAK_RUN = 37,
  EM025_ACT_NONE = 38,
  EM025_ACTIONS = 39,
};

// The damage parameter block: attack-kind rates then hit-type rates, in percent.
struct SEm025DamageBlock {
  float kindRate[8];  // +0
  float typeRate[2];  // +32
};
static_assert(sizeof(SEm025DamageBlock) == 40);
extern const SEm025DamageBlock kEm025DamageBlock;

// An attack-status record of the boss and its shells in their table's column order: class, kind,
// hit type, attack value, critical chance, second-gauge damage, reaction kind and value, direction
// code, push values, hit-stop time, closing float and the third closing byte.
constexpr SAttackStatus Em025Status(uint8_t cls, uint8_t kind, float value, float critical, float gauge2,
                                    uint8_t reaction, float reactionValue, int32_t direction, float push0, float push1,
                                    float hitStop, float closing, uint8_t closeByte0, uint8_t closeByte2) {
  return EmStatus(cls | (uint32_t{kind} << 8), value, critical, 0.0f, 0.0f, gauge2, reaction, reactionValue, direction,
                  push0, push1, hitStop, 0, 0, closing, closeByte0 | (uint32_t{closeByte2} << 16));
}
extern const SAttackStatus kEm025AttackStatus[20];

// A rock rain row: start delay, spread, gravity, floor time, size.
struct SEm025RainRow {
  float delay;
  float spread;
  float gravity;
  float floorTime;
  float size;
};
static_assert(sizeof(SEm025RainRow) == 20);
// The rain of the level index (0..3) and phase: its rows and their count.
const SEm025RainRow* Em025RainRows(int levelIndex, int phase, int* count);

// One attack-table entry: the code and its weights by sector row 1..5.
struct SEm025AttackEntry {
  int32_t code;
  float weight[5];
};
static_assert(sizeof(SEm025AttackEntry) == 24);
extern const std::array<std::array<SEm025AttackEntry, 20>, 12> kEm025Attacks;
extern const int8_t kEm025Combos[8][4];

// A 64-byte table row of twelve floats by level index x 3 + phase and padding.
struct SEm025Row {
  float value[12];  // +0
  float spare[4];   // +48
};
static_assert(sizeof(SEm025Row) == 64);
extern const SEm025Row kEm025WindowRate;
extern const SEm025Row kEm025StaggerRate;
extern const SEm025Row kEm025RegrowRate;
extern const SEm025Row kEm025WaitTime;
extern const SEm025Row kEm025RegrowTime;
extern const SEm025Row kEm025CounterThreshold;
extern const SEm025Row kEm025ChargeRate;

class CEm025 : public CNonPlayerCom, public IComAction, public IChainedBoss {
 public:
  CEm025();
  ~CEm025() override;

  // The pooled create with the skeleton sizes of the package's models; null when memory runs out,
  // a skeleton is larger than its array or the bones pass the 400 slots.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The same with the package's size known (the loader's, or a caller's own package).
  static CNonPlayer* CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize);

  // The room's main player; null without one.
  static CPlayer* MainPlayer();
  // Its position, or the arena centre without a player.
  static FVECTOR PlayerPos();

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override {}
  void PreMove() override;

  // ---- CActor / IActor ----
  CBone* GetJointWork(int index) override { return index >= 0 && index < EM025_BODY_BONES ? mpBodyBone[index] : nullptr; }
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override {
    OnPartHit(status, attacker, hit, part);
  }
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void GetHp(float* out) override { *out = mHp; }
  void GetHpMax(float* out) override { *out = EM025_HP_MAX; }
  void Setup() override;

  // ---- CCom ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  // The boss switches its actions in its own frame flow: a requested reaction code is dropped.
  void SetAction(int32_t /*action*/) override {}

  // ---- IComAction ----
  int32_t GetAction() override { return mComActionType; }
  int32_t GetAirFlag() override { return mComActionChanged; }
  int32_t GetActionParam1() override { return mComActionWord[0]; }
  int32_t GetActionParam2() override { return mComActionWord[1]; }
  int32_t GetActionCount1() override { return mComActionWord[2]; }
  int32_t GetActionCount2() override { return mComActionWord[3]; }
  void UpdateAction() override { UpdatePowerUp(); }
  void ChangeAction(int32_t type) override;

  // ---- IChainedBoss ----
  uint8_t IsPartAlive(int k) const override { return k >= 0 && k < EM025_PARTS ? mPartAlive[k] : 0; }
  bool GetPartPoint(int k, FVECTOR* out) const override;

  virtual void InitAi(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* owner);

  // ---- Frame (CEm025.cpp) ----
  void MoveRun();
  void MoveDeath();
  void MoveFade();
  void StartDeath();
  void SetMotionAll(int no);
  void SetMotionAllEx(int no, int frames);
  void UpdateMotion();
  void BindCharTables();
  void RotateRoles(int dir);
  int GetLeadPosition() const;
  void UpdateBones();
  void UpdatePartMotions();
  void UpdateAimWeight();
  void UpdateCrush(bool runningStep);
  void UpdateCounters();
  void RunAction();
  void GiveReward();
  void ForgetEndedEffects();
  int LevelRow() const { return GetLevelIndex() * 3 + mPhase; }
  int GetLevelIndex() const;
  const FMATRIX* PartBoneMatrix(int k, int bone) const;

  // ---- Chains and colour (CEm025Chain.cpp) ----
  void CreateChains();
  void UpdateChains();
  void SettleChains();
  void ReleaseChain(int k, bool anchored);
  // Every chain's forced link length on or off.
  void SetForcedLinks(bool on);
  // The forced link length on for the chains still anchored to their walls.
  void ForceAnchoredLinks();
  void UpdateColorAnim();

  // ---- Decisions (CEm025Think.cpp) ----
  void Think(int frames);
  void ActIdle();
  void SelectAttack();
  int GetSector();
  float GetWaitRate() const;
  float GetWaitPause() const;
  void StartAttackCode(int code);
  void StartAction(int action);
  void StartIdleEffects();

  // ---- Actions (CEm025Action.cpp) ----
  void KillActionEffects();
  void EndPartMotions();
  void PlaySe(int no, const FVECTOR* at);
  FVECTOR BodyTrans() const;
  void StartPartAttack(int position);
  void BeginPartAttack(bool turned);
  void RunWaitTimer();
  void ActTurn(int action);
  void ActLunge(int action);
  void ActSpray(bool second);
  void ActRegrow();
  void ActPart0();
  void ActPart1(int action);
  void ActPart2(int action);
  void ActChainBreak();
  void ActChainBreakRun();

  // ---- Damage (CEm025Damage.cpp) ----
  void OnPartHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, int k);
  float CalcDamage(const SAttackStatus* status, IActor* attacker);
  void DestroyPart(int k);
  bool ArmorExhausted(int set) const;
  void BreakArmor(int set, const FVECTOR* hit);
  int BodySide(const FVECTOR* hit) const;
  void Spark(const FVECTOR* hit);
  void SumHp();

  // What the package holds.
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  void* mpItem[EM025_ITEMS] = {};
  uint32_t mItemSize[EM025_ITEMS] = {};

  // Bones.
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM025_BONE_SLOTS> mBoneFrames;
  int32_t mBodyBones = 0;
  int32_t mPartBones[EM025_PARTS] = {};
  int32_t mAnchorBones = 0;
  CBone* mpBodyBone[EM025_BODY_BONES] = {};
  CBone* mpPartBone[EM025_PARTS][EM025_PART_BONES] = {};
  CBone* mpPartBoneB[EM025_PARTS][EM025_PART_BONES] = {};
  CBone* mpAnchorBone[EM025_ANCHOR_BONES] = {};

  SEnemyCreateData mEnemyCreateData{};
  CDraw mDraw[EM025_DRAWS];
  SMotionBank mBodyMotion{};
  SMotionBank mPartMotion[EM025_PARTS]{};
  CMotion mPartPlayer[EM025_PARTS];
  CCharTblMgr mBodyTbl;
  CCharTblMgr mPartTblA[EM025_PARTS];
  CCharTblMgr mPartTblB[EM025_PARTS];
  CModel* mBodyModels[1] = {};
  CModel* mPartModels[EM025_PARTS][1] = {};
  CLockOnTarget mLockOn[5];
  CCollisionMgr mBodyCollision;
  CCollisionMgr mPartCollision[EM025_PARTS];
  CCollisionMgr mFreeCollision[2];
  // The free volumes' one-entry lists and shapes: A a sphere (radius at byte 32), B a box (half
  // extents at bytes 40, 44, 48).
  uint8_t mFreeList[2][4] = {{0x01, 0, 0, 0}, {0x01, 0, 0, 0}};
  uint8_t mFreeShape[2][80] = {};
  void SetFreeSphereRadius(float radius);
  CDamageMulti mBodyDamage;
  CDamageMulti mPartDamage[EM025_PARTS];
  SDamageParam mDamageRates{};
  SEnemyDamageParam mDamageParam{};
  CClothSim1D mChain[EM025_CHAINS];
  CCnsDirPos mAim;
  CCnsRandom mJitter[5];
  CKeyCurve mKeyCurve[2];
  CDrawCrush mCrush[EM025_PARTS];
  FMATRIX mBodyMtx{};
  FMATRIX mBodyMtxCopy{};
  CWorkRef mGauge;  // the vitality gauge (a CUIDCockpit01), which can end before the boss
  // Checked: the idle and action effects may end on their own.
  CEffectRef mIdleEffect[5];
  CEffectRef mActionEffect[7];

  // Vitality and phases.
  float mBodyHp = 2400.0f;
  float mPartHp[EM025_PARTS] = {1650.0f, 1600.0f, 1550.0f};
  float mHp = EM025_HP_MAX;
  int32_t mPhase = 0;
  uint8_t mPartAlive[EM025_PARTS] = {1, 1, 1};
  int32_t mPartKillLeft = 3;
  uint8_t mPartRole[EM025_PARTS] = {0, 1, 2};
  uint8_t mDead = 0;
  uint8_t mReqChainBreak = 0;
  uint8_t mReqStagger = 0;
  uint8_t mReqLeadTurn = 0;
  uint8_t mRegrowForced = 0;
  uint8_t mForceCounter = 0;
  uint8_t mPartHitThisFrame = 0;
  uint8_t mInvulnerableHold = 0;
  uint8_t mPartMotionHold = 0;
  int32_t mPartHitCount = 0;
  int32_t mArmorBroken[EM025_ARMOR_SETS] = {};
  float mArmorCounter[EM025_ARMOR_SETS] = {99.0f, 99.0f, 99.0f, 99.0f, 99.0f};
  float mDamageWindow = 1000.0f;
  float mStaggerGauge = 1000.0f;
  float mRegrowTimer = 0.0f;

  // Frame.
  float mHitStop = 0.0f;
  int32_t mMotionNo = 0;
  float mMotionSpeed = 1.0f;
  float mFrameStep = 1.0f;
  uint8_t mPartMotionState[EM025_PARTS] = {};
  uint8_t mPartMotionRequest[EM025_PARTS] = {};
  int32_t mPartMotionTable[EM025_PARTS] = {};
  int32_t mPartMotionLast[EM025_PARTS] = {};
  float mPartBlend[EM025_PARTS] = {1.0f, 1.0f, 1.0f};
  uint8_t mCrushState[EM025_PARTS] = {};
  uint8_t mCrushStarted[EM025_PARTS] = {};
  float mCrushTimer[EM025_PARTS] = {};
  int32_t mAimState = 0;
  uint8_t mAimFadeIn = 0;
  uint8_t mAimFadeOut = 0;
  float mAimWeight = 0.0f;
  float mFadeTimer = 0.0f;
  uint8_t mRemoved = 0;  // left the live enemy list
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};

  // Decisions.
  int32_t mSector = 0;
  int32_t mSectorRow = 1;
  float mWaitTimer = 0.0f;
  int32_t mWaitStep = 0;
  float mWaitPause = 0.0f;
  uint8_t mComboActive = 0;
  int32_t mComboRow = 0;
  int32_t mComboPos = 0;
  float mTurnRate = 0.0f;

  // Chains and colour.
  uint8_t mChainAnchored[EM025_CHAINS] = {1, 1, 1, 1, 1};
  int32_t mChainActive[EM025_CHAINS] = {8, 8, 8, 8, 8};
  uint8_t mForcedLink[EM025_CHAINS] = {};  // each chain's switch of the forced link length
  uint8_t mColorOn = 0;
  uint8_t mColorNo = 0;
  float mColorTime = 0.0f;
  uint32_t mColorWordA = 0;  // the packed colours of the last step
  uint32_t mColorWordB = 0;

  // Actions.
  int32_t mLungePhase = 0;
  FVECTOR mLungeVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mLungeSoundTimer = 0.0f;
  FMATRIX mVolume[10]{};  // the free attack volumes of manager A
  FMATRIX mBreathMtx{};
  FMATRIX mBoxMtx{};  // the box volume of the later phases' breath
  float mSprayTime = 0.0f;
  uint8_t mSprayOn = 0;
  int32_t mRegrowPos[EM025_ARMOR_SETS] = {-1, -1, -1, -1, -1};  // the next piece to show, -1 not started
  int32_t mRegrowStep[EM025_ARMOR_SETS] = {};
  int32_t mRegrowFrames = 0;
  int32_t mAttackPosition = 0;
  int32_t mAttackTurn = 0;
  CEffectRef mAttackEffect[6];

  // The IComAction record.
  int32_t mComActionType = 0;
  int32_t mComActionChanged = 0;
  int32_t mComActionWord[4] = {};

 private:
  bool SetupParts();
};
