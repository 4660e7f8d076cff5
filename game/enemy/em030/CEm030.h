#pragma once
// The pendulum-weight boss (enemy id 51): a large body of three skeletal models with a vitality
// gauge, three fight phases by remaining vitality, a random action choice from per-phase areas
// once the attack desire is full, a burst that fires homing shells (CEm030Shl00) and blows the
// player away and, in two rooms, a summoning action that drops pendulum weights (CEm030Shl01)
// which the player can strike back at it. The object is its own body, AI controller and action
// set; its actions are the numbered routines below, entered through ChangeAction.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/BossDamageTable.h"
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
#include "game/world/CDrawUV.h"
#include "high/effect/CEffectRef.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsDirPos.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm030;
class CEm030Shl01;
class CUIDCockpit01;
class CWork;

constexpr int EM030_ENEMY_ID = 51;  // eEnemyRir
constexpr int EM030_CLASS_CODE = 33;
constexpr int EM030_BODY_BONES = 38;
constexpr int EM030_SECOND_BONES = 8;
constexpr int EM030_THIRD_BONES = 19;
constexpr int EM030_BONES = EM030_BODY_BONES + EM030_SECOND_BONES + EM030_THIRD_BONES;
constexpr int EM030_ITEMS = 25;
constexpr int EM030_ACTIONS = 28;
constexpr int EM030_ACTION_NONE = 28;
constexpr int EM030_ACTPROB_MAX = 9;
constexpr int EM030_SUMMON_SLOTS = 6;
constexpr int EM030_ATTACK_STATUS = 21;
constexpr float EM030_VITALITY = 10000.0f;
constexpr int EM030_ROOM_A = 217;
constexpr int EM030_ROOM_B = 416;

// The package items, in item order.
enum : int {
  EM030_ITEM_TEXTURES = 0,
  EM030_ITEM_BODY_MODEL = 1,
  EM030_ITEM_BODY_MOTION = 2,
  EM030_ITEM_SECOND_MODEL = 3,
  EM030_ITEM_SECOND_MOTION = 4,
  EM030_ITEM_THIRD_MODEL = 5,
  EM030_ITEM_THIRD_MOTION = 6,
  EM030_ITEM_CLOTH = 7,
  EM030_ITEM_BODY_TABLE = 8,
  EM030_ITEM_SECOND_TABLE = 9,
  EM030_ITEM_THIRD_TABLE = 10,
  EM030_ITEM_COLLISION = 11,
  EM030_ITEM_SHAPES = 12,
  EM030_ITEM_EFFECTS = 13,
  EM030_ITEM_WEIGHT_BROKEN = 14,
  EM030_ITEM_WEIGHT_TEXTURES = 16,
  EM030_ITEM_WEIGHT_CHAIN = 17,
  EM030_ITEM_BODY_SHADOW = 18,
  EM030_ITEM_SECOND_SHADOW = 19,
  EM030_ITEM_THIRD_SHADOW = 20,
  EM030_ITEM_WEIGHT_MODEL = 21,
  EM030_ITEM_WEIGHT_MOTION = 22,
  EM030_ITEM_BODY_TEXANIM = 23,
  EM030_ITEM_THIRD_TEXANIM = 24,
};

// The actions.
enum : int {
  EM030_ACT_STAND = 0,
  EM030_ACT_WALK = 1,
  EM030_ACT_LONG_WALK = 2,
  EM030_ACT_STOP = 3,
  EM030_ACT_TURN_ABOUT = 4,
  EM030_ACT_STAGGER = 5,
  EM030_ACT_HEAD_STAGGER = 6,
  EM030_ACT_KNOCK_DOWN = 7,
  EM030_ACT_FLINCH = 8,
  EM030_ACT_DEATH = 9,
  EM030_ACT_HEAD_FLINCH = 10,
  EM030_ACT_APPROACH = 11,
  EM030_ACT_BURST = 15,
  EM030_ACT_SWIPE = 16,
  EM030_ACT_SPIN = 17,
  EM030_ACT_LEAP = 18,
  EM030_ACT_SHOCK = 19,
  EM030_ACT_LANDING = 20,
  EM030_ACT_RISING = 21,
  EM030_ACT_PHASE = 22,
  EM030_ACT_SUMMON = 23,
  EM030_ACT_COMBO1 = 24,
  EM030_ACT_COMBO2 = 25,
  EM030_ACT_COMBO3 = 26,
  EM030_ACT_STAMP = 27,
};

// Class bits of the actions (what may cut into what).
enum : uint8_t {
  EM030_CLASS_REST = 1,
  EM030_CLASS_WALK = 4,
  EM030_CLASS_ATTACK = 8,
  EM030_CLASS_LONG_WALK = 16,
  EM030_CLASS_FLINCH = 32,
  EM030_CLASS_STAGGER = 64,
  EM030_CLASS_HEAD_FLINCH = 128,
};

// The damage parameter record as the program's data holds it: 21 words.
using SEm030DamageTable = SBossDamageTable;

// One row of the action table.
struct SEm030Action {
  uint8_t group;
  uint8_t number;
  uint8_t classBit;
  uint8_t mask;  // the classes that may cut into it
  uint8_t repeats;
};

// One row of an action-probability table; action 28 ends a table.
struct SEm030Prob {
  int32_t action;
  float percent;
};
static_assert(sizeof(SEm030Prob) == 8);

// An area around the boss and the probability table it selects.
struct SEm030Area {
  int16_t offset;
  uint16_t width;
  float range;
  const SEm030Prob* table;
};

struct SEm030AreaList {
  const SEm030Area* areas;
  int count;
};

// The data the boss reads (defined in CEm030Data.cpp).
extern const float kEm030LevelThreshold[4];
extern const SEm030DamageTable kEm030Damage;
extern const SEm030DamageTable kEm030HeadDamage;
extern const SAttackStatus kEm030AttackStatus[EM030_ATTACK_STATUS];
extern const SHitMarkEffect kEm030HitMark[HIT_MARK_ENTRY_COUNT];
extern const SEm030Action kEm030Action[EM030_ACTIONS];
extern const SEm030AreaList kEm030Areas[3];
extern const SComCone kEm030Cones[3][3];
extern const SComParam kEm030ComParam[3];
extern const SComPowerUp kEm030PowerUp;
extern const SLightParam kEm030AttackLight;
extern const SLightParam kEm030HitLight;
extern const SAttackStatus kEm030WeakPointAward;

class CPlayer;
// The room's main player; null without one.
CPlayer* Em030Player();
// The boss's body bone matrix, the body matrix for a bone it does not have.
const FMATRIX* Em030BoneMatrix(const CEm030* boss, int bone);
// Shakes the current view (envelope 0).
void Em030Shake(int axes, int amplitude, int frames);

// The level index of a difficulty value: the number of thresholds it exceeds, at most 3.
int Em030LevelFor(float difficulty);

class CEm030 : public CNonPlayerCom, public CComAction {
 public:
  CEm030();
  ~CEm030() override = default;

  // The pooled create with 38, 8 and 19 bones; null when memory runs out.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  // The hit handler the damage object calls with the part that was hit.
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnStepPointUsed(int32_t index) override { RequestJitter(index); }
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }

  // ---- CCom ----
  void OnAttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override {
    AttackHit(status, target, hit);
  }
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t action) override;

  // Body bone `index` (0..37); null above.
  CBone* GetBone(int index) const;
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void RequestJitter(int type);

  // ---- Action model ----
  void ChangeAction(int32_t action) override;
  bool TryAction(int action);
  bool RequestAction(int action);
  // The flinch asked for without the mask test (a weak-point blow, a big shell, a repelled
  // blow); refused once the boss is dying, so that a blow in the killing blow's hit stop never
  // takes the death's place.
  void ForceFlinch();
  const SEm030Prob* SelectActionTable();
  static int PickOtherAction(int action, const SEm030Prob* table);
  // The percentages of the table's rows into a list of EM030_ACTPROB_MAX - 1 and their sum; the
  // count copied.
  static int CopyPercents(const SEm030Prob* table, float* percent, float* sum);
  void SetBodyTable(int group, int number);
  void SetBodyTableEx(int group, int number, int16_t start, uint8_t frames);
  int16_t GetTurnToPlayer() const;
  void MoveByMotion(int16_t yaw);
  bool IsWallAhead();
  bool UpdateFlinchAim();
  void EndAuxTable();
  void StartAura();
  int RestAction() const { return mPhase == 0 ? EM030_ACT_STAND : EM030_ACT_WALK; }
  // Trigger byte n of set 0 of the first body table reads `value`; it is cleared then.
  bool TakeTrigger(int n, uint8_t value = 1);
  void TurnToPlayer(float step);
  void Flash(int bone, const SLightParam& param, bool effect);

  // ---- Summoning ----
  bool SummonWeight(int type);
  // A weight that goes leaves its slot.
  void ForgetWeight(const CEm030Shl01* weight);
  int CountFreeWeightSlots() const;
  CEm030Shl01* FindNearestWeight() const;
  bool WeightInCone(uint16_t width, float range) const;

  int Action() const { return mAction; }
  uint8_t Step() const { return CWork::mStep[1]; }
  float Hp() const { return mDamageResult.hp; }

  // ---- Action routines ----
  void RunAction();
  void ActStand();
  void ActWalk();
  void ActLongWalk();
  void ActStop();
  void ActTurnAbout();
  void ActStagger();
  void ActHeadStagger();
  void ActKnockDown();
  void ActDeath();
  void ActApproach();
  void ActBurst();
  void ActSwipe();
  void ActSpin();
  void ActLeap();
  void ActShock();
  void ActLanding();
  void ActRising();
  void ActPhase();
  void ActSummon();
  void ActCombo();
  void ActStamp();

  // What the package and its loader hold; 0 unknown (then every item is refused).
  uint32_t mPackageSize = 0;
  void* mpPackage = nullptr;
  void* mpItem[EM030_ITEMS] = {};
  uint32_t mItemSize[EM030_ITEMS] = {};
  SEnemyCreateData mEnemyCreateData{};

  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM030_BONES> mBoneFrames;
  CBone* mpBodyBones[EM030_BODY_BONES] = {};
  CBone* mpSecondBones[EM030_SECOND_BONES] = {};
  CBone* mpThirdBones[EM030_THIRD_BONES] = {};
  int mBodyBoneCount = 0;
  int mSecondBoneCount = 0;
  int mThirdBoneCount = 0;
  SMotionBank mBodyBank{};
  SMotionBank mSecondBank{};
  SMotionBank mThirdBank{};
  CDraw mBodyDraw;
  CDraw mSecondDraw;
  CDraw mThirdDraw;
  CDrawShadow mBodyShadow;
  CDrawShadow mSecondShadow;
  CDrawShadow mThirdShadow;
  CDrawUV mBodyUV;
  CDrawUV mThirdUV;
  std::string mBodyUvText;
  std::string mThirdUvText;
  std::string mClothText;
  CCharTblMgr mBodyTable[2];
  CCharTblMgr mSecondTable;
  CCharTblMgr mAuxTable;
  CModel* mBodyModels[1] = {};
  CModel* mSecondModels[1] = {};
  CModel* mThirdModels[1] = {};
  uint8_t mAuxFlag = 0;
  CCnsMatrix mSecondFollow;   // second-model bone 7 on body bone 0
  CCnsMatrix mThirdFollow[3];  // third-model bones 0, 1, 18 on body bones 2, 3, 0
  CCnsChain mChain;
  CCnsRandom mJitter;
  CCnsDirPos mFlinchAim;  // body bone 4
  CCnsDirPos mPlayerAim;  // body bone 5
  FVECTOR mFlinchPoint{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mAimPoint{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mFlinchState = 0;
  uint8_t mHitDir = 0;
  float mFlinchFactor = 0.0f;
  CCollisionMgr mCollision;
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  SEnemyDamageParam mHeadDamageParam{};
  CLockOnTarget mLockOn;
  CLightSource mLight;
  TWorkRef<CUIDCockpit01> mGauge;
  float mHpMax = EM030_VITALITY;

  FMATRIX mBodyMatrix{};
  FMATRIX mPrevBodyMatrix{};
  float mFrameStep = 1.0f;
  int32_t mRequested = EM030_ACTION_NONE;
  int32_t mLastStarted = EM030_ACT_BURST;
  uint8_t mRepeat = 0;
  // The actions time with CComAction::mTimer.
  float mTimer2 = 0.0f;
  float mChaseTimer = 0.0f;
  float mBlast = 0.0f;
  int32_t mCnt = 0;
  int32_t mTarget = 0;  // action 23: the far point, then the weights still to drop
  uint8_t mTimeUp = 0;
  uint8_t mLanded = 0;  // an attack of the boss landed
  uint8_t mTurnCount = 0;
  uint8_t mArrived = 0;
  uint8_t mWalkMotion = 0;
  uint8_t mColorFade = 0;
  uint8_t mBigShell = 0;
  uint8_t mHeadHit = 0;
  uint8_t mFirstHeadHit = 0;
  float mHitStop = 0.0f;
  int16_t mTurnRest = 0;
  int16_t mFacing = 0;
  int16_t mSavedYaw = 0;
  int16_t mSpinStart = 0;
  float mSpinAngle = 0.0f;
  int32_t mPhase = 0;
  int32_t mLevel = 0;
  float mHeadDamage = 0.0f;
  float mBodyDamage = 0.0f;
  CEffectRef mBodyEffect;
  CEffectRef mRisingEffect;
  CEffectRef mAura;
  CEffectRef mShockEffect;
  CEm030Shl01* mpWeights[EM030_SUMMON_SLOTS] = {};
  float mFade = 128.0f;
  uint8_t mFading = 0;
  SComParam mComParam{};

 private:
  bool SetupParts();
  bool SetupModel(CDraw* draw, int modelItem, int motionItem, SMotionBank* bank, CBone** bones, int held,
                  int* count, const char* check);
  void Run();
  void Decide();
  void UpdateMatrices();
  void DeathEnd();
  void DropDeadLinks();
};
