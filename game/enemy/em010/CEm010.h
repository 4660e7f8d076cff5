#pragma once
// The enemy of enemy id 28: one large body made of two skinned models (body A and body B) that
// move together, with a translucent strand model (model C) it seizes the player with. Up to three
// of them in a room form a group of a leader and two followers. It is its own AI controller and
// action set: requests are started by Think, the current action runs every frame, and the choice
// picks the next request when an action ends. Its young count under actor id 27.
#include <cstddef>
#include <cstdint>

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
#include "game/world/CDrawShadow.h"
#include "high/collision/CCollision.h"
#include "high/motion/CClothSim1D.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsIK.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CPlayer;

constexpr int EM010_ENEMY_ID = 28;
constexpr int EM010_CLASS_CODE = 10;
// The bone frames a create may reserve, and the bones each body holds.
constexpr int EM010_BONE_FRAMES = 80;
constexpr int EM010_BODY_BONES = 44;
constexpr int EM010_CHILDREN = 8;
constexpr int EM010_MOTIONS = 52;
constexpr int EM010_REQUEST_QUEUE = 4;

// The package items.
enum : int {
  EM010_ITEM_TEXTURES = 0,
  EM010_ITEM_MODEL_A = 1,
  EM010_ITEM_MODEL_B = 2,
  EM010_ITEM_MODEL_C = 3,
  EM010_ITEM_MOTIONS_A = 7,   // four banks, 7 to 10
  EM010_ITEM_MOTIONS_B = 11,  // four banks, 11 to 14
  EM010_ITEM_CATCH = 15,
  EM010_ITEM_TABLE = 16,
  EM010_ITEM_COLLISION = 17,
  EM010_ITEM_SHAPES = 18,
  EM010_ITEM_SHADOW_A = 19,
  EM010_ITEM_SHADOW_B = 20,
  EM010_ITEM_EFFECTS = 21,
  EM010_ITEM_SHAPES_V1 = 22,
  EM010_ITEMS = 23,
};

// The children it owns by slot.
enum : int {
  EM010_CHILD_STRAND_FX = 0,  // kept only while motions 6, 7, 10 and 11 play
  EM010_CHILD_AURA_A = 2,
  EM010_CHILD_AURA_B = 3,
  EM010_CHILD_AURA_END = 4,
  EM010_CHILD_REACTIVE = 5,   // 5 to 7: removed by any reaction
};

// One record of the motion table.
struct SEm010Motion {
  uint8_t group;
  uint8_t number;
  uint8_t moveTurn;
  uint8_t moveRoot;
  uint8_t moveFall;
  uint8_t spare0;
  uint8_t look;
  uint8_t spare1;
  float turnRate;
  int32_t prop[5];
};
static_assert(sizeof(SEm010Motion) == 32);

// The damage parameters as the program's data holds them: 21 floats.
struct SEm010Damage {
  float rate[8];     // by attack kind
  float typeRate[2];
  uint8_t filter[4];  // 10: the damage object's ignore bytes by hit type
  float hp;          // 11
  float gauge1;      // 12
  float gauge2;      // 13
  float spare0;      // 14
  float spare1[2];   // 15, 16
  float styleExp;    // 17
  float spare2[3];
};
static_assert(sizeof(SEm010Damage) == 84 && offsetof(SEm010Damage, hp) == 44);

// The hit-mark table: effects by hit type, five further words, the material rates' tail.
struct SEm010HitMarks {
  SHitMarkEffect effect[HIT_MARK_ENTRY_COUNT];
  uint32_t words[5];
  float tail[2];
};
static_assert(sizeof(SEm010HitMarks) == 64);

// The constant tables, for the tests to check against the texts they come from.
const SEm010Motion& Em010Motion(int n);
const SAttackStatus* Em010AttackTable(int variant);
const SEm010Damage& Em010DamageTable(int variant);
const SEm010HitMarks& Em010HitMarkTable();
const SComParam& Em010ComParam();
// The entrance request of an appearance type.
int32_t Em010EntranceRequest(int appearType);
// The request's start: the action and the motion it starts with (-1 for a choice or a motion that
// depends on the case).
struct SEm010Start {
  int32_t action;
  int32_t motion;
};
SEm010Start Em010StartOf(int32_t request);

// The family's effect helpers: a value effect (kind 3) that follows the matrix (null without
// one); an effect at a point, axes unturned.
CWork* Em010Follow(int no, const FMATRIX* matrix);
void Em010EffectAt(int no, const FVECTOR& at);

class CEm010 : public CNonPlayerCom, public IComAction {
 public:
  CEm010();
  ~CEm010() override;

  // The pooled create with both bone groups sized by the models' joint counts; null when a model
  // is missing, a skeleton holds more than 44 joints, or memory runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override;

  // ---- IActor / CActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnHitNoticeA(const SAttackStatus* status, IActor* other) override;
  void OnHitNoticeB(const SAttackStatus* status, IActor* other) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  void OnStepPointUsed(int32_t index) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mDamage0.hp; }
  // Bone `index` of body A; null outside the skeleton.
  CBone* GetJointWork(int index) override;

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  void SetAction(int32_t request) override;

  // ---- IComAction ----
  // The motion's properties as the hit handlers read them: p0 the air flag, p2 the posture, p1
  // the hit class, p3 and p4 the damage modes against hit types 0 and 1.
  int32_t GetAction() override { return mAction; }
  int32_t GetAirFlag() override { return mMotionProp[0]; }
  int32_t GetActionParam1() override { return mMotionProp[2]; }
  int32_t GetActionParam2() override { return mMotionProp[1]; }
  int32_t GetActionCount1() override { return mMotionProp[3]; }
  int32_t GetActionCount2() override { return mMotionProp[4]; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // The AI set-up: the controller bound, the entrance requested, the power-up gauge set.
  void SetupCom();
  // Takes a follower slot of the room's leader, or leads.
  void JoinGroup();
  void SetMotion(int motion, bool blend = false, uint8_t frames = 0);
  // Picks the next request (the queue first, then the tables).
  void Choose();
  // Adds a request to the queue served before the table choice; false when it is full.
  bool QueueRequest(int32_t request);
  // The level column of the choice tables: 0 to 3 by level, 4 powered up.
  int LevelColumn() const;
  void EndGrab();
  // The body matrices from mMatrix (also during set-up).
  void UpdateBody();
  void UpdateStrand();
  // One frame of the body shake while its time lasts.
  void Shake();
  void UpdateLook();
  // The movement helpers the motion's switches turn on: turn towards the player at `rate` per
  // frame, the motion's root displacement, the fall.
  void Turn(float rate);
  void MoveRoot();
  void MoveFall();
  void AlignTo(const FVECTOR& normal);
  // The body's y axis towards `toward` by `weight`, the matrix rebuilt around it.
  void BlendUp(const FVECTOR& toward, float weight);
  void MoveOffWall(float distance);
  void DefaultUpdate();
  // The attack desire rises inside the first cone that holds the player.
  bool AttackDesire();
  // The cosine between the body's facing and the direction to the player (1 without a player).
  float PlayerDot() const;
  bool PlayerInFront() const;
  // A body volume touched the player (group 0) when the collision frame last closed.
  bool TouchedPlayer() const { return (mCollision.GetResults() & 0x1000u) != 0; }
  // The flight velocity towards `target` with launch speed v: flight time from the rise, the
  // vertical speed at most 40, the flattened distance (cut to 1000, else lengthened by
  // `offset`) over the time.
  bool Jump(const FVECTOR& target, float v, float offset);
  float PauseTime() const;
  void StartRequest(int32_t request);
  void RunAction();
  // The reactions, deaths and entrances (CEm010React.cpp) and the attacks (CEm010Attack.cpp):
  // false for a request or action of the other group.
  bool StartReaction(int32_t request);
  bool RunReaction(bool ended);
  bool StartAttack(int32_t request);
  bool RunAttack(bool ended);
  // A swarm of young unless one lives in the room; true when one was made.
  bool ReleaseBabies(int mode);
  // The strand grab (CEm010Attack.cpp): one frame of it while mGrabState is above 0.
  void GrabStep();
  // The grab ends and the miss plays (action 22, motion 43).
  void Miss();
  bool LineClear(const FVECTOR& from, const FVECTOR& to) const;
  // Attack status `status` on volume `volume` following body B (bodyValue 1) or body A (2).
  void Strike(int status, int volume, int bodyValue, float frames);
  // The strand's end within the level's cone around the direction to the player.
  void AimStrand(CPlayer* player);
  // The shot at the trigger: a blocked line misses, a clear one sends the strand tip.
  void LaunchStrand(CPlayer* player);
  bool SendHold(CPlayer* player, uint8_t release, uint8_t state);
  void EscapeEffect(CPlayer* player);
  // Body A's bone 23, where the strand, the shots and the young come out; null without it.
  const FMATRIX* StrandRoot() const;
  // Turns the body to face the player on the ground plane.
  void FacePlayer();

  uint32_t mPackageSize = 0;
  CWorkPullBones<EM010_BONE_FRAMES> mBoneFrames;
  FMATRIX mMatrix{};
  FMATRIX mMatrixOld{};
  SEnemyCreateData mEnemyCreateData{};
  void* mpPackage = nullptr;
  CBone* mpBoneA[EM010_BODY_BONES] = {};
  CBone* mpBoneB[EM010_BODY_BONES] = {};
  int mBoneNumA = 0;
  int mBoneNumB = 0;
  CDraw mDrawA;
  CDraw mDrawB;
  CDrawShadow mShadowA;
  CDrawShadow mShadowB;
  CDraw mDrawC;
  CCnsIK mIk[6];
  CClothSim1D mCloth;
  void* mpItem[EM010_ITEMS] = {};
  uint32_t mItemSize[EM010_ITEMS] = {};
  SMotionBank mBankA[4] = {};
  SMotionBank mBankB[4] = {};
  CCharTblMgr mTblA;
  CCharTblMgr mTblB;
  // The models the character tables switch collision volumes on; the tables keep the arrays.
  CModel* mTblModelsB[1] = {};
  float mMotionSpeed = 1.0f;
  float mFrameStep = 1.0f;
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SEm010Damage mDamage0{};
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsDirPos mLook[4];
  CCnsRandom mJitter[2];
  CCnsMatrix mMatrixCns;
  uint8_t mVariant = 0;
  uint8_t mIsLeader = 0;
  uint8_t mFollowerNo = 2;
  // Checked: a group member may be killed, and the effects may end, while this one still runs.
  TWorkRef<CEm010> mLeader;
  TWorkRef<CEm010> mFollower[2];
  TWorkRef<CWork> mChild[EM010_CHILDREN];
  CWorkRef mStrandShell;  // the strand's tip (a shell)
  TWorkRef<CEfcShadow> mShadowFx;
  float mShakeTime = 0.0f;
  float mSizeRand = 1.0f;
  FVECTOR mHome{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mBabyRelease = 0;

  // Frame state.
  uint8_t mAiStopped = 0;
  uint8_t mFalling = 0;
  uint8_t mGroundOk = 0;
  FVECTOR mGroundHit{};
  float mGroundNormalY = 1.0f;
  FVECTOR mGroundNormal{0.0f, 1.0f, 0.0f, 0.0f};
  uint8_t mWallHit = 0;
  FVECTOR mWallNormal{};
  float mDistToPlayer = 0.0f;
  uint8_t mDistBand = 0;
  int32_t mGrabState = 0;
  uint8_t mShotHold = 0;
  FVECTOR mPush{};
  float mBodyScale = 1.0f;
  float mHitStop = 0.0f;
  float mTimer = 0.0f;
  FMATRIX mStrandMatrix{};

  // Think and actions.
  int32_t mRequest = 0;
  uint8_t mRequestPending = 0;
  uint8_t mRequestByte = 0;
  int32_t mRequestQueue[EM010_REQUEST_QUEUE] = {};
  int32_t mRequestQueueNum = 0;
  int32_t mAction = 0;
  uint8_t mGroundAlign = 1;
  uint8_t mWallAlign = 0;
  int32_t mMotionNo = -1;
  uint8_t mMoveTurn = 0;
  uint8_t mMoveRoot = 0;
  uint8_t mMoveFall = 0;
  float mTurnRate = 0.0f;
  float mLookWeight = 0.0f;
  float mLookWeightTarget = 1.0f;
  FVECTOR mLookTarget{};
  int32_t mMotionProp[5] = {};
  uint8_t mGaugeState = 0;
  float mVel[3] = {};
  uint8_t mDeathKind = 0;
  int8_t mWallJumps = 2;
  int32_t mRepeat = 0;
  FMATRIX mSavedMatrix{};
  FVECTOR mWallPoint{};
  float mDifficulty = 0.0f;

  // Reactions.
  SAttackStatus mLastDamage{};
  uint8_t mReactLatch = 0;
  uint8_t mNoHitSound = 0;
  float mAirTimer = 0.0f;
  uint8_t mAirborne = 0;
  uint8_t mBlockStrong = 0;
  uint8_t mFade = 64;
  uint8_t mFadingIn = 0;
  uint8_t mEntranceCue = 0;
  uint8_t mRewarded = 0;
  uint8_t mDeathSwarm = 0;

  // The strand grab.
  SMotionBank mCatchMotions{};
  uint8_t mGrabTicket = 0;
  uint8_t mShotLatch = 0;
  float mStruggle = 0.0f;
  FMATRIX mStrandStart{};
  FMATRIX mStrandEnd{};
  float mStrandT = 0.0f;
  uint8_t mStrandHit = 0;
  float mStrandDistance = 0.0f;
  float mStrandLen = 0.0f;
  float mStrandLen0 = 0.0f;
  float mStrandLen1 = 150.0f;
  float mReel = 0.0f;
  FVECTOR mPullDir{};
  float mHoldSpeed = 0.0f;
  uint8_t mHoldMode = 1;
  float mMashWindow = 0.0f;
  float mReelSound = 0.0f;
  float mReelPeriod = 5.0f;
  FVECTOR mCircleDir{};

 private:
  bool SetupParts();
  void BindDamage();
  void RunStep();
  void RemoveReactive();
  void ReactMode01(const SAttackStatus* status, IActor* attacker, bool mode1);
  void DropDeadLinks();
  void ApplyGauges();
  void Pause(int action);
  void ClearProps(int count);
  void StartWallJump();
  void ChooseSide();
  void RunFlightToWall();
  void RunCling(bool wrapped);
  void SteepChoice();
  void RunLeap();
  void SetProps(int32_t p2, int32_t p3, int32_t p4);
  void LegDust();
  void BlockEffect();
  void FadeIn();
  void ToGetUp();
};
