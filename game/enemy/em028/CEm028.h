#pragma once
// The seizing boss (enemy id 49): a body with three attached models (constraints and two cloth
// sets), a vitality of 7000 on the boss gauge, up to 16 satellites that guard it, seven kinds of
// attack shells and a seize that the player escapes by mashing. It is its own AI controller and
// action set: the think picks an attack sequence (a list of think steps), each step starts one of
// its 39 numbered actions, and eight interrupt flags pre-empt the sequence.
#include <array>
#include <cstdint>
#include <string>

#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm028Shl00;
class CPlayer;
class CStageSet;
class CUIDCockpit01;
struct SLoadOne;

constexpr int EM028_ENEMY_ID = 49;
constexpr int EM028_CLASS_CODE = 31;
// The collision test kind of its body: heavier than the player's, so the player cannot shove it.
constexpr uint8_t EM028_TEST_KIND = 9;
constexpr int EM028_SUB_HEAPS = 75;
constexpr int EM028_BODY_BONES = 24;
constexpr int EM028_A_BONES = 24;
constexpr int EM028_B_BONES = 15;
constexpr int EM028_C_BONES = 12;
constexpr int EM028_ACTIONS = 39;
constexpr int EM028_SATELLITES = 16;
constexpr int EM028_SEQUENCES = 16;
constexpr int EM028_THINK_END = 23;
constexpr float EM028_VITALITY = 7000.0f;
constexpr float EM028_FAR = 600.0f;
constexpr int EM028_STAGE_SET = 150;
constexpr int EM028_AURA_LINK = 3;  // the aura's place among the effect links

// The package items.
enum : int {
  EM028_ITEM_TEXTURES = 0,
  EM028_ITEM_BODY = 1,
  EM028_ITEM_MOTION = 2,
  EM028_ITEM_SEIZED_MOTION = 3,
  EM028_ITEM_MODEL_A = 4,
  EM028_ITEM_MODEL_B = 5,
  EM028_ITEM_MODEL_C = 6,
  EM028_ITEM_CLOTH_A = 7,
  EM028_ITEM_CLOTH_B = 8,
  EM028_ITEM_EFFECTS = 9,
  EM028_ITEM_TABLE = 10,
  EM028_ITEM_COLLISION = 11,
  EM028_ITEM_SHAPES = 12,
  EM028_ITEM_TEXANIM = 13,
};

// The interrupt flags, in the order they are served.
enum : int {
  EM028_F_DEATH = 0,
  EM028_F_HEAVY = 1,
  EM028_F_LIGHT = 2,
  EM028_F_LAST_SATELLITE = 3,
  EM028_F_GUARDED = 4,
  EM028_F_REACTION_OUT = 5,
  EM028_F_REFILL = 6,
  EM028_F_ROAR = 7,
  EM028_FLAGS = 8,
};

// How a hold ends.
enum : int {
  EM028_HOLD_ESCAPED = 0,
  EM028_HOLD_TIMED_OUT = 1,
  EM028_HOLD_LOST = 2,
};

// One movement record: {time limit, distance, acceleration, maximum speed}.
struct SEm028Move {
  float time;
  float distance;
  float accel;
  float maxSpeed;
};

// One (level class, phase) block of the sequence choice: near candidates and weights, far ones.
struct SEm028Choice {
  uint8_t near[8];
  float nearWeight[8];
  uint8_t far[8];
  float farWeight[8];
};

// The tables, one entry per (level class x 3 + phase) where indexed so.
extern const std::array<const int32_t*, EM028_SEQUENCES> kEm028Sequences;
extern const SEm028Choice kEm028Choice[9];
extern const uint16_t kEm028StepAction[EM028_THINK_END];
extern const SEm028Move kEm028Move[7][9];

// The level class of a difficulty value: below 250 class 0, below 530 class 1, else 2.
uint8_t Em028LevelClass(float difficulty);

class CEm028 : public CNonPlayerCom, public CComAction {
 public:
  CEm028();
  ~CEm028() override;

  // The pooled create: the bones of the four skeletons (joint count at byte 17 of each model item)
  // through 75 sub-heaps. Null when memory runs short, a skeleton is larger than its array or the
  // sub-heaps run out ("FALSE").
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  // The same on a package of `size` bytes.
  static CNonPlayer* CreateSized(SEnemyCreateData* record, void* package, uint32_t size);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }

  // ---- CCom ----
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void BeginPowerUp() override;
  void EndPowerUp() override;
  // A reaction code of the AI base: raises the interrupt flags (see CEm028Think.cpp).
  void SetAction(int32_t code) override;

  // ---- CComAction: the guard answer (2 guarded, 0 open) ----
  int32_t GetActionCount1() override { return GuardAnswer(); }
  int32_t GetActionCount2() override { return GuardAnswer(); }
  int32_t GuardAnswer() const;

  // Body bone 0..23; null above.
  CBone* GetBone(int index);

  // ---- Think (CEm028Think.cpp) ----
  void StartAction(int action);
  void StartStep();
  bool NextStep();
  bool ChooseSequence();
  bool Interrupt();
  void ThinkCheck();
  void UpdatePhase();
  // The next sequence step, or, with the sequence at its end, action 0 and no sequence.
  void Continue();
  void EndSequence(int thinkStep);

  // ---- Movement (CEm028Move.cpp) ----
  void Hover();
  void Steer(int action, const FVECTOR& dir, bool brake);
  void ActionIdle();
  void ActionMove();
  void ActionTeleport();
  void TeleportDestination();
  void FacePlayer();
  void SetColourRgbBlack();
  // Steps 1 and 2 of the teleport's and the death's fade out (step 3 follows).
  void FadeAway(uint8_t* step);
  void SetColourAlpha(uint8_t alpha);
  // The teleport's and the death's generator at 15 times its scale.
  static void ScaledGenerator(int number, const FMATRIX* at);
  const SEm028Move& MoveRecord(int action) const { return kEm028Move[action][Index()]; }

  // ---- Reactions, attacks, death (CEm028Action.cpp) ----
  void RunAction();
  void ReactionSupervision();
  void ActionReaction();
  // The body motion's root step of this frame, turned by the yaw, added to the position.
  void MoveByRootStep();
  void ActionSatellitesLost();
  void ActionDeath();
  void ActionTable();
  // ---- Projectile and satellite actions (CEm028Attack.cpp) ----
  void ActionAttack();
  void ActionRecover(bool entry, const FMATRIX& bone0);
  void StartWaves();
  void PlaceArenaEffects();
  void CircleStep(bool brake = false);
  void BrakeThenContinue();
  // The first table's trigger 0 of set 0, cleared once read (0 none).
  uint8_t TakeTrigger();
  // The current event's defeat reward: the vitality maximum scaled by level as red orbs, 7000 style.
  void PayDefeatReward();

  // Satellites: every live one stops (removes itself without a reward); a guarded hit goes to
  // the live one in the lowest slot.
  void StopSatellites();
  void PassGuardedHit(const SAttackStatus* status, IActor* attacker);
  // ---- The satellites' boss side (CEm028Guard.cpp) ----
  void RefillSatellites();
  void LaunchSatellites();
  void ArmSatellites();
  void SatelliteLost(CEm028Shl00* satellite);
  void Census();
  void RefillTrigger();
  void GuardGlow();
  int MaxSatellites() const;

  // ---- The seize (CEm028Seize.cpp) ----
  void ActionSeize();
  void ActionHold();
  void ActionRelease();
  void EndHold(int how);
  // Takes back what the hold put on: the ticket, the grab window, the boss camera's hold step and
  // the tint. Every way out of the hold runs it once, a hit's interrupt among them.
  void LeaveHold();
  void LungeFrame(const CPlayer& player);
  void GrabGlow();

  // The satellites alive now (the census of the satellite side).
  int LiveSatellites() const { return mLiveSatellites; }

  int Index() const { return mLevelClass * 3 + mPhase; }
  int Action() const { return mActionStatus; }
  uint8_t ActionStep() const { return CWork::mStep[2]; }
  float Hp() const { return mDamageResult.hp; }

  // The fade value of time t of a 30-frame fade in, at the frame speed, clamped to 0..128.
  static uint8_t FadeIn(float t, float speed);
  static uint8_t FadeOut(float t, float speed);

  CEmItems mItems;
  void* mpPackage = nullptr;
  SEnemyCreateData mEnemyCreateData{};
  CWorkPullBones<EM028_SUB_HEAPS> mBoneFrames;
  int32_t mBoneCount[4] = {};
  CBone* mpBody[EM028_BODY_BONES] = {};
  CBone* mpBonesA[EM028_A_BONES] = {};
  CBone* mpBonesB[EM028_B_BONES] = {};
  CBone* mpBonesC[EM028_C_BONES] = {};
  SMotionBank mBank{};
  CDraw mDraw[4];  // body, A, B, C
  CDrawUV mDrawUV[2];
  char mUvText[2][256] = {};
  CCnsMatrix mCnsMatrix[16];
  CCnsChain mChain[40];  // set A on model A (0..19), set B on model B (20..39)
  std::string mClothText[2];
  int mChainCount[2] = {};  // chains loaded in each set
  FMATRIX mClothBase[2];
  CCharTblMgr mTable[2];
  CModel* mTableModels[1] = {};
  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SDamageResult mDamageResult{};
  CDamageDeath mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SEnemyDamageParam mDamageParam{};
  FMATRIX mBodyMatrix;
  FMATRIX mAuraMatrix;
  float mHpMax = EM028_VITALITY;
  float mDifficulty = 0.0f;
  TWorkRef<CUIDCockpit01> mGauge;
  CEffectRef mEffect[17];  // nine, then eight more; the aura is the fourth
  CEffectRef mPowerUpEffect;
  CEffectRef mReactionEffect;
  CEffectRef mGuardGlow;
  TWorkRef<CEm028Shl00> mpSatellite[EM028_SATELLITES];  // checked: a satellite may be removed on its own
  uint8_t mSatelliteAlive[EM028_SATELLITES] = {};
  int mLiveSatellites = 0;
  int mLiveBefore = 0;
  int mCensusLive = 0;
  int mArmedCount = 0;
  float mRefillWait = 0.0f;
  // Stage set 150, held by reference: a set may end by itself (a one-shot sound, a broken piece).
  CWorkRef mStageSet;
  CStageSet* GetStageSet() const;

  // Decision state.
  int32_t mActionStatus = 0;
  int32_t mActionPrev = 0;
  int32_t mActionPrev2 = 0;
  float mActionTime = 0.0f;
  float mTimer2 = 0.0f;
  float mBrakeTimer = 0.0f;
  float mMoveSpeed = 0.0f;
  float mFreeze = 0.0f;
  float mFrameSpeed = 1.0f;  // the character tables step by it
  uint8_t mLevelClass = 0;
  uint8_t mPhase = 0;
  uint8_t mThinkStep = 0;
  int8_t mSequence = -1;
  uint8_t mSequencePos = 0;
  uint8_t mDone = 0;
  uint8_t mFlags[EM028_FLAGS] = {};
  uint8_t mRoarDone = 0;
  int8_t mStepCounter = 0;
  uint8_t mGuardedHits = 0;
  uint8_t mFar = 0;
  float mPlayerDist = 0.0f;
  uint8_t mSide = 0;
  uint8_t mRootMotion = 0;
  uint8_t mGrabWindow = 0;
  uint8_t mSeizeTicket = 0;
  float mHoldTimer = 0.0f;
  SMotionBank mSeizedBank{};
  CEffectRef mGrabGlow;
  uint8_t mPreFaded = 0;
  float mGroundHeight = 0.0f;
  float mReactionTime = 0.0f;
  uint8_t mReactionEffectOn = 0;
  // Per boss (shells read their owner's): 15 after a guarded hit, 3 at the wave flash.
  float mHitMemory = 0.0f;
  float mFlashMemory = 0.0f;
  FVECTOR mCastPoint{};
  FMATRIX mCastMatrix;
  float mFadeTimer = 0.0f;
  float mSoundTimer = 0.0f;
  uint8_t mSelfFadeOn = 0;
  uint8_t mSelfFade = 128;
  uint8_t mColourAlpha = 128;
  uint32_t mColourRgb = 0x808080;

 private:
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items, void* package);
  bool SetupModels();
  void SetupCloth(void* const* item, const uint32_t* size);
  void RunFrame();
  void DropDeadLinks();
  void ApplyFade();
  // Body bone 0's world matrix, the cloth sets' base.
  const FMATRIX* ClothRoot() const;
  void SettleCloth();
  // Moves a set's cloth from its saved base to root and saves root.
  void RebaseCloth(int set, const FMATRIX* root);
  void BuildBodyMatrix();
};
