#pragma once
// The swarm boss (enemy id 53): a body (model A) with a second part (model B) fixed on its bone 2
// that carries every attack volume. It fights in a square arena about (2500, -50, 2500), walks,
// turns, sweeps, throws homing chains (CEm032Shl01), seizes the player and now and then dives out
// of sight to summon a swarm of up to 16 minions (CEm033) that circle the player and attack on its
// commands, then drops back in from above. Decisions come from request flags that the damage
// reactions, the view-cone timers and the dive timers raise and one think routine turns into
// actions (CEm032Action.cpp).
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em032/CDamageHaine2.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectRef.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CHide.h"
#include "high/motion/CTransform.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEffectBase;
class CEm033;
class CPlayer;
class CUIDCockpit01;
struct SLoadOne;

constexpr int EM032_ENEMY_ID = 53;
constexpr int EM032_CLASS_CODE = 35;
constexpr int EM032_MINION_ID = 54;
constexpr int EM032_BONES = 52;
constexpr int EM032_BODY_BONES = 40;  // model A: entries 0..39
constexpr int EM032_ARM_FIRST = 40;   // model B: entries 40..51
constexpr int EM032_ARM_BONES = 12;
// The bones the boss names: model A up to bone 17, model B up to its bone 9 (entry 49, the hand).
constexpr int EM032_BODY_BONES_NEEDED = 18;
constexpr int EM032_ARM_BONES_NEEDED = 10;
constexpr int EM032_HAND_ENTRY = 49;
// The arm's fixed mask: struck by the player's blows, its own blows and body reaching the player
// only (never the player's shots, the other enemies or the gimmicks).
constexpr uint32_t EM032_ARM_HIT_MASK = 0x1041;
// The test kind of the body's and the arm's volumes: firmer than any character's body.
constexpr uint8_t EM032_TEST_KIND = 12;
constexpr int EM032_ITEMS = 11;
constexpr int EM032_ACTIONS = 25;
constexpr int EM032_CHILD_SLOTS = 40;
constexpr int EM032_EFFECTS = 8;
constexpr int EM032_ATTACK_STATUS = 6;
constexpr float EM032_VITALITY = 18000.0f;
constexpr float EM032_STYLE_REWARD = 7000.0f;
constexpr int EM032_ROOM_HALF = 421;
constexpr float EM032_CENTRE_X = 2500.0f;
constexpr float EM032_CENTRE_Z = 2500.0f;
constexpr float EM032_GROUND = -50.0f;
constexpr float EM032_ARENA_MIN = 2000.0f;
constexpr float EM032_ARENA_MAX = 3000.0f;

// The package items.
enum : int {
  EM032_ITEM_TEXTURES = 0,
  EM032_ITEM_BODY_MODEL = 1,
  EM032_ITEM_ARM_MODEL = 2,
  EM032_ITEM_BODY_MOTIONS = 3,
  EM032_ITEM_ARM_MOTIONS = 4,
  EM032_ITEM_CATCH_MOTIONS = 5,
  EM032_ITEM_TABLE = 6,
  EM032_ITEM_COLLISION = 7,
  EM032_ITEM_SHAPES = 8,
  EM032_ITEM_EFFECTS = 9,
  EM032_ITEM_TEXANIM = 10,
};

// The actions.
enum : int32_t {
  EM032_ACT_IDLE = 0,
  EM032_ACT_RETURN = 1,
  EM032_ACT_FACE = 2,
  EM032_ACT_DROP_POSE = 3,
  EM032_ACT_FALL = 4,
  EM032_ACT_LAND = 5,
  EM032_ACT_FLINCH = 6,
  EM032_ACT_RECOVER = 7,
  EM032_ACT_MOTION8 = 8,
  EM032_ACT_MOTION9 = 9,
  EM032_ACT_DEATH = 10,
  EM032_ACT_DIVE = 11,
  EM032_ACT_VOLLEY = 12,
  EM032_ACT_SIDE_A = 13,
  EM032_ACT_SIDE_B = 14,
  EM032_ACT_SWEEP_A = 15,
  EM032_ACT_SWEEP_B = 16,
  EM032_ACT_SWEEP_C = 17,
  EM032_ACT_GRAB = 18,
  EM032_ACT_HOLD = 19,
  EM032_ACT_RELEASE = 20,
  EM032_ACT_TURN_GLOW = 21,
  EM032_ACT_CHASE = 22,
  EM032_ACT_TURN_GLOW2 = 23,
  EM032_ACT_CHAIN_TURN = 24,
};

// The cone timers.
enum : int { EM032_CONE_FRONT = 0, EM032_CONE_BACK = 1, EM032_CONE_PLUS = 2, EM032_CONE_MINUS = 3, EM032_CONE_OUT = 4 };

// One band (difficulty) row of a band x phase table: the value of each phase 0..2.
template <class T>
using SEm032Row = T[3];

// The boss's numbers by band (row) and phase (column).
struct SEm032Band {
  float centreTime[3];
  float diveTime[3];
  float diveLoss[3];
  float flinchLoss[3];
  float flinchTime[3];
  float coneLimit[4][3];  // front, back, +75, -75
  float outsideLimit[3];
  float grabRoll[3];
  float chaseRollCone[3];
  float volleyRoll[3];
  float chaseRollOutside[3];
  float outsideGain[3];
  int32_t volleyChains[3];
  int32_t chaseChains[3];
  float chaseTime[3];
  float turnTime[3];
  float grabReach[3];
  float holdDrain[3];
  int32_t rubble[3];
  int32_t minionsPerDive[3];
  int32_t minionLimit[3];
  int32_t attackLimit[3];
  float swarmOff[3];
  float swarmOn[3];
  float commandInterval[3];
  float formationTurn[3];
  float formationRadius[3];
};

// One light key: sixteen values, of which the boss uses 1..7 (model A) and 9..15 (model B).
struct SEm032LightKey {
  float v[16];
};

extern const SEm032Band kEm032Band[3];
extern const SAttackStatus kEm032AttackStatus[EM032_ATTACK_STATUS];
extern const SEmDamageWords kEm032Damage;
extern const SEm032LightKey kEm032LightKey[4];
extern const SComPowerUp kEm032PowerUp;
extern const SComParam kEm032ComParam;

// The band of a difficulty value: below 700 → 0, below 900 → 1, else 2.
int Em032BandFor(float difficulty);
// The phase of a vitality: above 9000 → 0, above 3000 → 1, else 2.
int Em032PhaseFor(float hp);
// A light colour of three values as the draw takes it: 0x80000000 | c << 16 | b << 8 | a, from
// the truncated values.
uint32_t Em032PackColour(float a, float b, float c);

// The room's main player; null without one.
CPlayer* Em032Player();

// The minions still to summon in the current dive: one signed byte for the whole program (-1 at
// start, reloaded by every dive before use).
extern constinit int8_t gEm032SpawnBudget;
// A room start puts the budget back to its first value.
void Em032ResetSpawnBudget();

class CEm032 : public CNonPlayerCom, public CComAction, public IBossState {
 public:
  CEm032();
  ~CEm032() override = default;

  // The factory's create: the package's load record when the loader holds it.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // Pooled create in the enemy work list with model A's bones from entry 0 and model B's from
  // entry 40 (the counts from the models' headers). Refused (reported, nothing linked) for a
  // model A above 40 or below 18 joints, a model B above 12 or below 10, or a total above 52.
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor ----
  void Setup() override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom ----
  void Think() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  // The damage and death reactions.
  void SetAction(int32_t type) override;

  // ---- IComActionState ----
  int32_t GetActionCount1() override { return Busy() ? 2 : 0; }
  int32_t GetActionCount2() override { return Busy() ? 2 : 0; }

  // ---- IBossState (the boss camera, mode 12) ----
  int GetStateCode() const override;
  int16_t GetFacing() const override { return mFacing; }

  // A hit of type 1 makes the boss more impatient: its outside-the-cones timer gains the gain of
  // its band and phase while it is below 1000.
  virtual void AddOutsideConeTime();

  // Bone work 0..39 of model A; null above or past the skeleton.
  CBone* GetBone(int index) const;
  // The world matrix of bone-list entry n; null past the skeletons.
  const FMATRIX* EntryMatrix(int n) const;

  // ---- Decisions and actions (CEm032Action.cpp) ----
  // Changes the action with its substitutions; above 24 reported, nothing changes.
  void ChangeAction(int32_t n) override;
  void Decide();
  bool TakeRequest();
  void NextAction();
  void UpdateTimers();
  void UpdateCones();
  void RunAction();
  void ResetDiveTimers();
  bool TurnTo(bool toPlayer);
  bool Walk(bool slow, bool capToCentre);
  void AimForward();
  void PlaceOnRing(bool onGround);
  void FireChains(int count);
  void PlaceHeld();
  bool SpawnChild();
  void ResetSwarm();
  void UpdateSwarm();
  // The formation point of minion slot s about the player.
  FVECTOR GetFormationPoint(int slot) const;
  bool CanAttack() const;
  void ForgetChild(const CEm033* child);
  void ReleaseChildren();
  void SetColour(int mode);
  void UpdateColour();
  void LightCycle();
  bool AnyRequest() const;
  void ClearRequests();

  int32_t Action() const { return mActionStatus; }
  float Hp() const { return mDamageResult.hp; }
  const SEm032Band& Band() const { return kEm032Band[mBand]; }
  uint8_t SubStep() const { return CWork::mStep[1]; }
  bool Busy() const {
    return mActionStatus == 3 || mActionStatus == 4 || mActionStatus == 8 || mActionStatus == 9 ||
           mActionStatus == 10;
  }

  // ---- Data ----
  CEmItems mItems;  // the package's items; the minions and chains are made from them too
  void* mpItem[EM032_ITEMS] = {};
  uint32_t mItemSize[EM032_ITEMS] = {};
  SEnemyCreateData mEnemyCreateData{};
  CWorkPullBones<EM032_BONES> mBoneFrames;
  CBone* mpBones[EM032_BONES] = {};
  int mBodyBoneCount = 0;
  int mArmBoneCount = 0;
  SMotionBank mBodyBank{};
  SMotionBank mArmBank{};
  SMotionBank mCatchBank{};
  CDraw mDrawBody;
  CDraw mDrawArm;
  CDrawUV mUvBody;
  CDrawUV mUvArm;
  std::string mUvText;
  CModel* mBodyModels[1] = {};
  CModel* mArmModels[1] = {};
  CTransform mTransform;
  FMATRIX mRootMatrix{};
  CCnsMatrix mArmMount;
  CEffectRef mEffect[EM032_EFFECTS];  // checked: an effect may end on its own
  CEffectRef mAura;  // checked: the power-up aura may end on its own
  int32_t mActionStatus = 0;
  int32_t mPrevAction[4] = {-1, -1, -1, -1};
  CCharTblMgr mTableBody;
  CCharTblMgr mTableArm;
  uint8_t mBand = 0;
  uint8_t mPhase = 0;
  float mActionTimer = 0.0f;
  float mFrameStep = 1.0f;
  float mHitStop = 0.0f;
  float mDiveTimer = 0.0f;
  float mCentreTimer = 0.0f;
  float mSpawnTimer = 0.0f;
  float mStepTimer = 0.0f;
  float mHoldTimer = 0.0f;
  uint16_t mChildCount = 0;
  uint8_t mChildUsed[EM032_CHILD_SLOTS] = {};
  TWorkRef<CEm033> mpChild[EM032_CHILD_SLOTS];  // checked: a minion may be removed on its own
  FVECTOR mMoveDir{0.0f, 0.0f, 1.0f, 0.0f};
  float mMoveSpeed = 0.0f;
  float mFallSpeed = 0.0f;
  float mDistance = 0.0f;
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mGroundRecord[16] = {};
  CCollisionMgr mColBody;
  CCollisionMgr mColArm;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  CDamageHaine2 mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  TWorkRef<CUIDCockpit01> mGauge;
  float mHpMax = EM032_VITALITY;
  float mHpAtDive = EM032_VITALITY;
  float mHpAtFlinch = EM032_VITALITY;
  float mConeTime[5] = {};
  float mSwarmTimer = 0.0f;
  float mCommandTimer = 0.0f;
  float mColourTimer = 0.0f;
  uint32_t mColour = 0;
  int32_t mColourMode = 5;
  uint8_t mSwarmOn = 0;
  uint8_t mSwarmCommand = 0;
  uint8_t mFormation = 0;
  uint16_t mSwarmAngle = 0;
  int16_t mFacing = 0;
  uint8_t mPlayerInCone = 0;
  uint8_t mNearCentre = 0;
  uint8_t mHidden = 0;
  uint8_t mRootMotion = 0;
  uint8_t mActionDone = 0;
  uint8_t mReqDie = 0;
  uint8_t mReqFlinch = 0;
  uint8_t mReqReappear = 0;
  uint8_t mReqDive = 0;
  uint8_t mReqVolley = 0;
  uint8_t mReqFront = 0;
  uint8_t mReqSideMinus = 0;
  uint8_t mReqSidePlus = 0;
  uint8_t mReqBack = 0;
  uint8_t mReqGrab = 0;
  uint8_t mReqTurnChase = 0;
  uint8_t mChildAttacking = 0;
  uint8_t mGrabTicket = 0;
  uint8_t mEndAtHalf = 0;
  uint8_t mThinkStarted = 0;
  uint8_t mLightStep = 0;
  uint8_t mLightKey = 0;
  float mLight[16] = {};
  float mLightTimer = 0.0f;
  CHide mHideBody;
  CHide mHideArm;

 private:
  bool SetupParts();
  void Run();
  void DropDeadLinks();
  void RebuildRoot();
  // The action routines.
  void ActIdle();
  void ActReturn();
  void ActFace();
  void ActUntilBodyEnd();
  void ActFall();
  void ActFlinch();
  void ActRecover();
  void ActDeath();
  void ActDive();
  void ActVolley();
  void ActUntilArmEnd();
  void ActSweep();
  void ActGrab();
  void ActHold();
  void ActRelease();
  void ActTurnGlow();
  void ActChase(bool turnOnly);
  void SweepVolumes(int status, int frames);
};
