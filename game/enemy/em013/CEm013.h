#pragma once
// The archer of enemy id 31: a many-armed bowman whose body is driven by five character tables at
// once. Layer 0 is the body, layer 1 a second body layer that follows it, layers 2 to 4 three bow
// arms that aim and shoot their volleys independently. Every layer holds an action state; a
// whole-body state puts the same state in all five layers, an arm state lives in one arm layer.
// The object is its own body, AI controller and action set: CEm013.cpp holds the object and its
// life cycle, CEm013State.cpp the action-state machine and its ordinary states, CEm013Damage.cpp
// the reactions and deaths, CEm013Think.cpp the think modes and the arms' aim.
#include <cstddef>
#include <cstdint>

#include "game/enemy/CEmShl000.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsRandom.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CSpreadBone.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CModel;

constexpr int EM013_ENEMY_ID = 31;
constexpr int EM013_CLASS_CODE = 13;
constexpr int EM013_BONES = 42;    // the body's skeleton
constexpr int EM013_BONES_B = 4;   // the second model's
constexpr int EM013_LAYERS = 5;
constexpr int EM013_ARMS = 3;      // layers 2, 3 and 4
constexpr int EM013_FIRST_ARM = 2;
constexpr int EM013_ITEMS = 12;

// The package items.
enum : int {
  EM013_ITEM_TEXTURES = 0,
  EM013_ITEM_MODEL = 1,
  EM013_ITEM_MODEL_B = 2,
  EM013_ITEM_TABLE = 3,
  EM013_ITEM_MOTIONS = 4,  // four banks, items 4 to 7
  EM013_ITEM_ARROW = 8,
  EM013_ITEM_EFFECTS = 9,
  EM013_ITEM_COLLISION = 10,
  EM013_ITEM_SHAPES = 11,
};
constexpr int EM013_MOTION_BANKS = 4;

// The action states. DEF_SET_STATE_NUM is the size of the flag table, SET_STATE_NUM the count of
// state numbers; they must agree.
enum : int32_t {
  EM013_AS_APPEAR_WAIT = 0,
  EM013_AS_STAND = 1,
  EM013_AS_ARM_SHOOT = 2,
  EM013_AS_DODGE_A = 4,
  EM013_AS_DODGE_B = 5,
  EM013_AS_DODGE_C = 6,
  EM013_AS_ARM_SHOOT2 = 7,
  EM013_AS_DMG_LIGHT_A = 8,
  EM013_AS_DMG_LIGHT_B = 9,
  EM013_AS_DMG_BLOW_A = 10,
  EM013_AS_DMG_BLOW_B = 11,
  EM013_AS_DMG_BLOW_C = 12,
  EM013_AS_DMG_BLOW_D = 13,
  EM013_AS_DMG_BLOW_E = 14,
  EM013_AS_DMG_BLOW_F = 15,
  EM013_AS_DMG_DOWN_A = 16,
  EM013_AS_DMG_DOWN_B = 17,
  EM013_AS_DMG_GETUP_A = 18,
  EM013_AS_DMG_GETUP_B = 19,
  EM013_AS_DMG_SPIN_A = 20,
  EM013_AS_DMG_SPIN_B = 21,
  EM013_AS_DMG_AIR_A = 23,
  EM013_AS_DMG_AIR_B = 24,
  EM013_AS_DMG_AIR_C = 25,
  EM013_AS_DMG_AIR_D = 26,
  EM013_AS_DMG_AIR_E = 27,
  EM013_AS_DMG_AIR_F = 28,
  EM013_AS_FALL = 32,
  EM013_AS_LAND = 33,
  EM013_AS_TURN = 34,
  EM013_AS_DMG_DIE = 35,
  EM013_AS_DMG_STUN = 36,
  EM013_AS_DMG_KNOCK = 37,
  EM013_AS_DMG_SLAM = 38,
  EM013_AS_DMG_NEKOROBI_DIE = 42,
  EM013_AS_DMG_FALL_DIE = 43,
  EM013_AS_DMG_FALL_DIE_FALL = 44,
  EM013_AS_DMG_FALL_DIE_END = 45,
  EM013_AS_DODGE_D = 46,
  EM013_AS_DODGE_E = 47,
  EM013_AS_SHOOT_TURN = 48,
  EM013_AS_DMG_LIGHT_C = 49,
  EM013_AS_APPEAR = 50,
  EM013_AS_ENTRANCE = 51,
  SET_STATE_NUM = 52,
  EM013_AS_NONE = 52,  // the empty queue
};

// State flag bits.
enum : uint32_t {
  EM013_SF_GROUNDED = 1,     // follows the ground
  EM013_SF_TURNABLE = 2,
  EM013_SF_TURN_MODE = 4,    // the think's turning mode may run
  EM013_SF_CHOOSE = 8,       // the think may choose a new action
  EM013_SF_TURN_START = 16,  // the think may start the turn state
};
constexpr int DEF_SET_STATE_NUM = 52;
extern const uint32_t kEm013StateFlags[DEF_SET_STATE_NUM];

// The think modes.
enum : int32_t {
  EM013_THINK_NONE = 0,
  EM013_THINK_ENTRANCE = 1,
  EM013_THINK_IDLE = 2,
  EM013_THINK_TURN = 3,
  EM013_THINK_COMBAT = 4,
  EM013_THINK_REACTION = 5,
  EM013_THINK_DEATH = 7,
};

// One damage parameter block (84 bytes) in the damage calculator's layout.
struct SEm013DamageBlock {
  float classRate[8];  // +0
  float typeRate[2];   // +32
  uint8_t filter[4];   // +40: the damage object's ignore bytes by hit type
  float hp;            // +44: word 11
  float gauge1;        // +48
  float gauge2;        // +52: word 13
  float word14[3];     // +56
  float styleExp;      // +68
  float word18[3];     // +72
};
static_assert(sizeof(SEm013DamageBlock) == 84);
static_assert(offsetof(SEm013DamageBlock, hp) == 44 && offsetof(SEm013DamageBlock, gauge2) == 52);
// Nine blocks by level index + 3 x behaviour mode.
extern const SEm013DamageBlock kEm013DamageBlocks[9];

// One row of the per-level table.
struct SEm013Level {
  float engageDistance;
  float aimDistance;
  float dodgeRange;
  float dodgeChance;   // percent per frame
  uint16_t backDodgeHalfAngle;
  uint8_t armFlag;     // a dodge or light hit leaves a shooting arm shooting
  float sidestepFrom;
  float sidestepTo;
  int32_t turnSpeed;   // 16-bit angle per frame at work speed 1
  float redArrowChance;  // percent
  float dodgeSpeed;    // root-motion factor of the dodges
};
extern const SEm013Level kEm013Levels[3];

// A row of the arm reload table: the bases of the arms of layers 2, 3 and 4 and the random range.
struct SEm013Reload {
  float base[EM013_ARMS];
  float range;
};
extern const SEm013Reload kEm013Reload[6];
// The weights of volley states 2 and 7, same row index (mHighAim + 2 x level).
extern const float kEm013ShotWeights[6][2];
// The scatter sets A to E.
extern const SSpreadParam kEm013Scatter[5];
// The arrow spread offsets written over the arrows' landing table every run frame.
extern const float kEm013ArrowSpread[6];

class CEm013 : public CNonPlayerCom, public CComAction, public IEmArrowOwner {
 public:
  CEm013();
  ~CEm013() override = default;

  // The pooled create with 46 bones (42 for the body, 4 for the second model); null when memory
  // runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- CActor / IActor ----
  CBone* GetJointWork(int index) override { return index >= 0 && index < EM013_BONES ? mpBone[index] : nullptr; }
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnStepPointUsed(int32_t index) override;  // the hit notice that shakes the body
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }

  // ---- INonPlayer ----
  // Both jitter constraints on for 10 frames; the argument is not read.
  void StartHitSwing(int which) override { StartHitShake(which); }
  bool StartHitShake(int which);

  // ---- CCom ----
  void Think() override {}  // the think runs from the run step
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t type) override;

  // ---- IEmArrowOwner ----
  const FMATRIX* GetArrowJoint(int joint) override;
  void SetArrowLanded() override { mArrowLanded = 1; }
  const SAttackStatus* GetArrowAttackTable(int* count) override;

  // The number of level thresholds the level is above (0 to 2).
  static int GetLevelIndex(float level);

  void HideAll();
  void ShowAll();
  // 1 the dying look, 0 the living one.
  void SetDeadParts(int dead);
  bool FollowGroundStep();

  // ---- State machine (CEm013State.cpp) ----
  void StartState(int32_t state, int armFlag = 0);
  void StartArmState(int layer, int32_t state);
  void StartQueuedState();
  void CheckStateChange(int32_t state);
  void SetStandLayer(int layer, int16_t startFrame, uint8_t interpolation, uint8_t loop, uint8_t frames);
  void ResetLayersToStand();
  void SetStandAll(int16_t startFrame, uint8_t interpolation, uint8_t loop, uint8_t frames);
  bool IsShootingLayer(int layer) const;
  void DispatchLayers();
  void CheckArmDrawEffects();
  void DropTurnEffects();
  bool CheckLanding(float lift);
  void RootMotion();
  uint32_t StateFlags(int layer = 0) const;

  // ---- Reactions and deaths (CEm013Damage.cpp) ----
  bool FindLedge(int16_t offset);

  // ---- Think (CEm013Think.cpp) ----
  void RunThink();
  void UpdateAim();
  void UpdateTargetYaw();
  bool TurnToTarget();
  void SetWanderTimer();
  bool IsDodging() const;
  void SetAimsOn(bool on);

  FVECTOR& Velocity() { return mVector[1]; }
  FVECTOR& Acceleration() { return mVector[2]; }
  float Hp() const { return mDamageResult.hp; }
  const SEm013DamageBlock& DamageBlock() const { return kEm013DamageBlocks[mLevel + 3 * mMode]; }
  // The block of the present level and behaviour mode into the damage parameters (both change in
  // the fight, so every hit takes it again).
  void LoadDamageBlock();

  static float sFadeTimer;

  // What the package and its loader hold; 0 unknown (then every item is refused).
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  void* mpItem[EM013_ITEMS] = {};
  uint32_t mItemSize[EM013_ITEMS] = {};

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM013_BONES + EM013_BONES_B> mBoneFrames;
  CBone* mpBone[EM013_BONES] = {};
  CBone* mpBoneB[EM013_BONES_B] = {};
  uint8_t mLayerStep[EM013_LAYERS][4] = {};
  uint8_t mThinkStep = 0;
  uint8_t mLevel = 0;
  uint8_t mAppeared = 0;
  uint8_t mAiStopped = 0;
  uint8_t mLockOnEnable = 0;
  uint8_t mRedArrow = 0;
  uint8_t mArrowLanded = 0;  // an arrow of this archer struck something
  uint8_t mVisible = 0;
  SEnemyCreateData mEnemyCreateData{};
  SMotionBank mMotionBank[EM013_MOTION_BANKS]{};
  CDraw mDraw[3];
  uint8_t mHasSecondModel = 0;
  FVECTOR mSecondPos{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mSecondRot{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mAppearKind = 0;
  float mAppearTime = 0.0f;
  CCharTblMgr mTbl[EM013_LAYERS];
  CModel* mTblModels[1] = {};  // the tables keep this list and read it when they switch volumes
  CCollisionMgr mCollision;
  CCnsDirPos mAim[EM013_ARMS];
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamage mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  CCnsRandom mJitter[2];
  float mHpMax = 600.0f;
  float mLifeTimer = 0.0f;
  int32_t mMode = 0;
  TWorkRef<CEfcShadow> mShadow;  // checked: a shadow may end on its own
  // Checked: the arm, turn and aura effects may end on their own.
  CEffectRef mArmDrawEffect[EM013_ARMS];
  CEffectRef mArmReleaseEffect[EM013_ARMS];
  CEffectRef mTurnEffect[2];
  CEffectRef mDreadfireAura;
  CSpreadBone mSpread;
  FMATRIX mBodyMatrix{};
  FMATRIX mSecondMatrix{};
  float mHitStop = 0.0f;
  float mPlayerDist = 0.0f;
  float mGroundHeight = 0.0f;
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
  float mHeightAboveGround = 0.0f;
  // The surface attribute of the ground the probe found (the ground record the tables read for
  // their footstep keys) and whether it found one.
  uint8_t mGroundAttr = 0;
  uint8_t mGroundFound = 0;

  // State block.
  int32_t mLayerState[EM013_LAYERS] = {};
  uint8_t mArmDone[EM013_LAYERS] = {};
  int32_t mQueuedState = EM013_AS_NONE;
  uint8_t mHighAim = 1;
  float mArmReload[EM013_ARMS] = {};
  uint8_t mArmShotLimit[EM013_ARMS] = {};
  float mArmPause[EM013_ARMS] = {};
  int16_t mTurnRest = 0;
  float mMotionSpeed = 0.0f;
  int32_t mThinkMode = EM013_THINK_IDLE;
  uint8_t mHitFlag = 0;
  int16_t mFallYaw = 0;
  int16_t mFallStep = 0;
  uint8_t mLedgeDeath = 0;
  int32_t mActionType = -1;  // the last type SetAction was given

  // Think.
  float mAimRise = 0.0f;
  float mAimPause = 0.0f;
  float mWanderTimer = 0.0f;
  float mDyingAlpha = 128.0f;
  uint8_t mRewardGiven = 0;
  int16_t mAttackerYaw = 0;
  int16_t mTargetYaw = 0;
  uint8_t mLightToggle = 0;  // type 0 alternates 9 and 49
  uint8_t mSpinToggle = 0;   // types 8 and 9 alternate 20 and 21
  FVECTOR mAimPoint{0.0f, 0.0f, 0.0f, 1.0f};

 private:
  bool SetupParts();
  void RunStep();
  void BuildMatrices();
  void DropDeadLinks();
  void RunStateRoutine(int layer, int32_t state);
  void StartWhole(int32_t state, int armFlag);
  void StartTurnEffects(int16_t offset, int number);
  void ArmVolley(int layer);
  void FireArrow(int layer);
  void ArmEffect(int arm, int number, CEffectRef* slot);
  void UpdateReaction(int32_t state);
  void KnockBack(int32_t state);
  bool IntegrateMove(float gravityScale = 1.0f);
  void DeathChoice();
  void ThinkEntrance();
  void ThinkIdle();
  void ThinkTurn();
  void ThinkCombat();
  void ThinkDeath();
  void DrawReload(int arm, bool bare);
};
