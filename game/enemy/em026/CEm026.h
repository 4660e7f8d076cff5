#pragma once
// The twin-blade fighter (enemy id 44): alone with both blades (ids 46 to 48, variants 0 to 2) or
// as one of the two members of a CEm027 pair (id 45), each member holding one blade. It is its own
// body, AI controller and action set: the per-frame run measures the player, reads its pair role,
// thinks and runs the routine of its action number; the vitality gauge sits on the head-up display.
#include <cstddef>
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
#include "game/world/CDrawShadow.h"
#include "game/world/IBossState.h"
#include "game/world/SAttackStatus.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsRandom.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CAfterImage;
struct SLoadOne;
class CEm027;
class CUIDCockpit01;

constexpr int EM026_ENEMY_ID = 44;
constexpr int EM026_CLASS_CODE = 26;
constexpr int EM026_BONE_FRAMES = 35;
constexpr int EM026_BODY_BONES = 19;
constexpr int EM026_WEAPON_BONES = 3;  // the thrown copy of a blade holds no more
constexpr int EM026_COSTUME_BONES = 10;
constexpr int EM026_ACTIONS = 66;
constexpr int EM026_ATTACKS = 22;
constexpr int EM026_ITEMS = 19;
constexpr uint8_t EM026_SINGLE_SLOT = 16;
constexpr int EM026_EFFECT_SLASH = 0;  // the effect link the slash keeps

// The package items.
enum : int {
  EM026_ITEM_TEXTURES = 0,
  EM026_ITEM_BODY = 1,
  EM026_ITEM_WEAPON0 = 2,
  EM026_ITEM_WEAPON1 = 3,
  EM026_ITEM_COSTUME1 = 4,
  EM026_ITEM_COSTUME2 = 5,
  EM026_ITEM_CLOTH1 = 6,
  EM026_ITEM_CLOTH2 = 7,
  EM026_ITEM_SHADOW_BODY = 8,
  EM026_ITEM_SHADOW_WEAPON0 = 9,
  EM026_ITEM_SHADOW_WEAPON1 = 10,
  EM026_ITEM_MOTION_BODY = 11,
  EM026_ITEM_TABLE_V1 = 12,
  EM026_ITEM_TABLE = 13,
  EM026_ITEM_COLLISION = 14,
  EM026_ITEM_SHAPES = 15,
  EM026_ITEM_MOTION_WEAPON0 = 16,
  EM026_ITEM_MOTION_WEAPON1 = 17,
  EM026_ITEM_EFFECTS = 18,
};

// Weapon sides: which blades the body holds.
enum : uint8_t {
  EM026_SIDE_FIRST = 0,
  EM026_SIDE_SECOND = 1,
  EM026_SIDE_BOTH = 2,
};

// The motion flags word.
enum : uint16_t {
  EM026_MOTION_ATTACK = 0x1,
  EM026_MOTION_LEAP = 0x2,
  EM026_MOTION_GUARD = 0x8,
  EM026_MOTION_TRAIL = 0x100,      // the body table's trigger asks for the blade trails
  EM026_MOTION_FRAME_KEEP = 0xFEE4,  // what survives the start of a running frame
};

// Role word bits the pair controller hands out.
enum : uint16_t {
  EM026_ROLE_APPROACH = 0x000F,
  EM026_ROLE_SIDE_PLUS = 0x0010,
  EM026_ROLE_SIDE_MINUS = 0x0020,
  EM026_ROLE_NO_COUNTER = 0x0100,
  EM026_ROLE_NO_WAIT = 0x0200,
  EM026_ROLE_STAND = 0x1000,
  EM026_ROLE_LEAVE = 0x8000,
};

// The damage parameter block as the program's data holds it: 21 words.
struct SEm026DamageBlock {
  float classRate[8];  // +0
  float typeRate[2];   // +32
  uint8_t filter[4];   // +40: one ignore byte per hit type
  float hp;            // +44: the vitality and its maximum
  float gauge1;        // +48
  float gauge2;        // +52
  float word14[3];     // +56
  float styleExp;      // +68: the arena's style-experience reward
  float word18[3];     // +72
};
static_assert(sizeof(SEm026DamageBlock) == 84);
static_assert(offsetof(SEm026DamageBlock, hp) == 44 && offsetof(SEm026DamageBlock, styleExp) == 68);

// The tables of the class, as typed constant data.
struct SEm026Data {
  const SEm026DamageBlock* block[4];  // A, B, C by variant; D for both blades
  const SAttackStatus* attacks;       // EM026_ATTACKS entries
  const SHitMarkEffect* marks;
  const float* attackWait;            // 5, by level band
  const uint8_t* guardLimit;          // 5, by level band
  const float* hpSteps;               // 6
  const float* leapRecover;           // 5
  const uint8_t* attackTolerance;     // 5
  const float* barrageRounds;         // 5
  const int16_t* turnSteps;           // 5
};
const SEm026Data& Em026Data();

// The six-sector direction code of a relative 16-bit angle: 0 ahead (within 0x1000 either side),
// 2 and 3 on the right, 1 behind, 5 and 4 on the left. Odd sectors are the rear half.
int EmSubGetDirSector(int16_t angle);
// Distance bands 0 (up to 210) to 4 (beyond 1000).
int Em026DistBand(float distance);
// The level band 0..4 of an AI level.
int Em026LevelBand(float level);
// How many vitality steps in a row lie at or above the ratio.
int Em026HpStepCount(float ratio);
// The approach class of a role word; nibbles past the table's end give 1.
int Em026ApproachClass(uint16_t role);
// A model item's joint count from its header; 0 when it is missing or too short.
int Em026JointCount(const CEmItems& items, int item);
// The flank class 0..4 of a partner's bearing difference.
int Em026FlankClass(uint16_t difference);

class CEm026 : public CNonPlayerCom, public CComAction, public IBossState {
 public:
  using ActionFn = void (CEm026::*)();

  CEm026();
  ~CEm026() override;

  // The pooled create: the object and its bones (the body's, each blade's and each costume's, by
  // the package's models). Null, with nothing linked, when memory runs out, a model is missing or a
  // skeleton exceeds its bone array (reported "FALSE").
  static CNonPlayer* Create(SEnemyCreateData* record, void* package, CEm027* controller, int pairSlot,
                            int weaponSide, int variant);
  // The same with the load record named (a single-item record serves every item).
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load, CEm027* controller, int pairSlot,
                                int weaponSide, int variant);
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items, CEm027* controller, int pairSlot,
                                int weaponSide, int variant);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override {}

  // ---- IActor ----
  void Setup() override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mDamageParam.calc.hp; }
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  // ---- Hits (CEm026Damage.cpp) ----
  // Every accepted hit of the body: damage, guard or parry by hit type and guard mode.
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  // The byte notification: the rule by which the enemy answers the player's attacks.
  void OnSignal(uint8_t code, void* data) override;
  // A partner's blow leaves 1.0; any other starts the death (now, or once the death check is on).
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  // Repelled (parried, or clashing with a partner): once a frame.
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  // A guarded blow: once a frame.
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  bool InRear(const IActor* other) const;
  void TakeDamage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, bool hitStop);
  void Parried(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit);

  // ---- CCom ----
  void Think() override {}
  void MoveBody() override {}
  void UpdateCollision() override {}
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t) override {}

  // ---- IBossState ----
  // The pair camera reads the motion flags word.
  uint32_t GetStateFlags() const override { return mMotionFlags; }

  // The life stage of a pair member (0 for anything that is no CEm026).
  static int LifeStageOf(const CNonPlayer* member);

  // Body bone `index`; null at or above the body's bone count.
  CBone* GetBone(int index);
  const FMATRIX* BoneMatrix(int index) const;

  // ---- The frame (CEm026Think.cpp) ----
  void RunFrame();
  // The next action from its first step (the AI's SetAction is left empty).
  void ChangeAction(int action) override;
  // The decision procedure: true when it wrote a request (mReqAction, mNextThinkTimer).
  bool DecideAction();
  // Takes the request; false when it was none or out of range.
  bool ApplyRequest();
  void ThinkAndApply();
  bool CheckInterrupt(float frame);
  void TurnToPlayer(int step);
  void TurnBy(int step);
  void PitchBy(int step);
  bool MoveFlat();
  bool MoveVertical();
  void ApplyRootMotionStep();
  void ResetAttackWait();
  void Measure();
  void PairBookkeeping();
  void CountAttackWait();
  void RescaleDamage();
  bool ThinkSingle();
  bool ThinkPair();
  bool ReactToPlayerAttack();
  bool ChooseAttack();
  bool ChooseMoveSingle();
  bool ChooseMovePair();
  bool ArenaMove();
  bool InArenaRoom() const;
  bool PlayerSpecialMode() const;
  void RemovePowerEffect(int hand);
  void CreatePowerEffect(int hand);
  void CreatePowerEffects();
  void StartDeath();
  void UpdateTrails();
  void UpdateDrawOrder();
  void FallCheck();
  bool PairLive() const;
  bool CounterBlocked() const;
  bool TurnAround();
  void ExpireCharge();
  void AttackChosen();
  int PlayerAttackClass(int id) const;
  void SetTable(int n);
  bool TablesEnded();
  float BodyFrame();
  void ClearVelocities();
  void RunAction();

  // The action table: routine per action number; null runs nothing.
  static const ActionFn kActions[EM026_ACTIONS];

  // ---- Actions: movement, guarding and reactions (CEm026Move.cpp) ----
  void ActTurn();
  void ActDrop();
  void ActStand();
  void ActWalk();
  void ActSideWalk();
  void Walk(int table, float vx, float vz);
  void ActLeap();
  void ActDash();
  void ActJump();
  void ActGuard();
  void ActGuardBlow();
  void ActGuardBroken();
  void ActRecoil();
  void ActDisarmed();
  void ActFlinch();
  void RemoveSlash();
  void Dust();
  // Touches down: the table `table`, dust at the feet, every velocity cleared.
  void Land(int table);
  void WeaponsToBasePose();
  void ClearGuardModes();
  void ReadGuardWindow();
  void GuardTurn();
  void GuardSteps(int holdTable, int endTable);
  int PlayerAttackId() const;
  void ShowWeapons(bool on);
  void ActDeath();
  // The jump of a record (0 forward, 1 float) on its own step byte; true once it has landed and
  // its tables have ended.
  bool RunJump(int record, uint8_t* step);
  // ---- Attacks and pair sequences (CEm026Attack.cpp) ----
  void ActSlash();
  void ActDashSlash();
  void ActCharge();
  void ActSlam();
  void ActRising();
  void ActPlunge();
  void ActBarrage();
  void ActEscape();
  void ActLedge();
  void ActFade();
  void ActArena();
  void StartLunge();
  void StartSlash();
  // A shell of CEm026Shl01 by type, placed from the body (type 0 turned by the offset).
  void LaunchShell(int type, int yawOffset);
  void LaunchBarrage(bool finalRound);
  void ValueEffect(int number, const FMATRIX* at);
  void WeaponMotion(int hand, int index);
  void AdvanceWeapon(int hand);
  bool Holds(int hand) const;
  void SlamImpact();
  bool VolumesTouched() const;
  void MovePitched();
  void PlungeForward();
  void ReachLedge();
  bool Approach(float runTime);
  void TurnOnTheSpot(int next);
  void RunUp(int base, float runTime);
  void TakeBothWeapons();
  void LedgeSound(bool atListener);
  void FadeModels(int alpha, bool set);
  bool PartnerReady() const;
  // The point of the pair slot's side of the arena.
  FVECTOR ArenaPoint() const;
  // The fixed point the escape and the arena move steer by in their first steps; false otherwise.
  bool FixedTarget(FVECTOR* out) const;

  FVECTOR& Velocity() { return EnemyMove(this); }
  FVECTOR& Acceleration() { return EnemyAccel(this); }
  uint8_t& Step() { return CWork::mStep[1]; }

  // ---- Creation ----
  SEnemyCreateData mEnemyCreateData{};
  CEmItems mItems;  // the load slot's items (the thrown blades and effects read them too)
  uint8_t mPairSlot = EM026_SINGLE_SLOT;
  uint8_t mWeaponSide = EM026_SIDE_BOTH;
  uint8_t mVariant = 0;
  uint8_t mPairIndex = 0;
  TWorkRef<CEm027> mController;  // the pair's controller; let go once it ended
  uint8_t mHasController = 0;
  uint8_t mLifeStage = 0;

  // ---- Bones ----
  CWorkPullBones<EM026_BONE_FRAMES> mBoneFrames;
  CBone* mpBody[EM026_BODY_BONES] = {};
  CBone* mpWeapon[2][EM026_WEAPON_BONES] = {};
  CBone* mpCostume[2][EM026_COSTUME_BONES] = {};
  int mBodyBoneNum = 0;
  int mWeaponBoneNum[2] = {};
  int mCostumeBoneNum[2] = {};

  // ---- Sub-objects ----
  CDraw mBodyDraw;
  FMATRIX mBodyMatrix{};
  CLockOnTarget mLockOn;
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CCnsRandom mJitter;
  CDraw mWeaponDraw[2];
  CDraw mCostumeDraw[2];
  CDrawShadow mShadow[5];
  CCnsChain mChain[2];
  CCharTblMgr mCharTbl[2];  // motion layers 0 and 1
  CModel* mTableModels[1] = {};
  CCollisionMgr mCollision;
  SMotionBank mMotionBody{};
  SMotionBank mMotionWeapon[2]{};
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  const SEm026DamageBlock* mpBlock = nullptr;
  void* mpItem[EM026_ITEMS] = {};
  uint32_t mItemSize[EM026_ITEMS] = {};

  // ---- Action state ----
  int16_t mActionNo = 0;  // 0..65
  int16_t mPrevAction = 0;
  int16_t mReqAction = -1;
  int16_t mTableNo = 0;
  int16_t mPrevTableNo = 0;
  float mThinkTimer = 0.0f;
  float mNextThinkTimer = 0.0f;
  float mTimer1 = 0.0f;
  float mTimer2 = 0.0f;
  float mHitStop = 0.0f;

  // ---- Measurements ----
  uint16_t mRelAngle = 0;
  uint8_t mDistBand = 0;
  uint8_t mSector = 0;
  float mHighTime = 0.0f;
  int mLevelBand = 0;
  float mHpRatio = 1.0f;

  // ---- Readiness ----
  uint8_t mAttackReady = 0;
  float mAttackWait = 0.0f;

  // ---- Pair ----
  uint16_t mRoleWord = 0;
  int16_t mPattern = 0;
  uint8_t mLiveCount = 0;
  uint8_t mApproachClass = 1;
  uint8_t mFlankClass = 0;
  // The other live members by list position, taken from the controller every frame; checked: a
  // partner may end and be freed before this member runs again.
  TWorkRef<CEm026> mPartner[4];
  int16_t mPartnerAngle[4] = {};
  uint8_t mArenaSide = 0;

  // ---- Guard ----
  uint8_t mGuardHits = 0;
  uint8_t mGuardLimit = 1;
  uint8_t mLastPlayerAttack = 0;
  uint8_t mPlayerAttackCount = 0;
  uint8_t mGuardRule = 255;
  uint8_t mHpStep = 0;
  uint8_t mAttackTolerance = 0;
  uint16_t mKeptBearing = 0;
  uint8_t mGuardByte[2] = {};

  // ---- Weapon power ----
  uint8_t mCharged = 0;
  float mChargeTime = 0.0f;
  CEffectRef mPowerEffect[2];
  int16_t mShellSignal = -1;
  uint8_t mGrip[2] = {0, 1};
  float mRounds = 0.0f;    // the barrage's rounds left
  int8_t mShotCount = 0;   // the barrage's shells left in the round
  FMATRIX mWeaponMatrix[2]{};

  // ---- Switches ----
  uint16_t mMotionFlags = 0;
  uint8_t mGravityOn = 1;
  uint8_t mCollisionOn = 1;
  uint8_t mLockOnOn = 1;
  uint8_t mTurnOn = 1;
  uint8_t mDeathCheckOn = 1;
  uint8_t mReactOn = 1;
  uint8_t mNoMove = 1;
  FVECTOR mVelLimit{};
  FVECTOR mRootMove{};
  int16_t mPitch = 0;  // the yaw is the actor rotation's (Yaw16)
  float mGroundY = 0.0f;

  // ---- Links ----
  CEffectRef mEffect[8];
  CWorkRef mTrail[4];  // the blade trails (CAfterImage)
  TWorkRef<CUIDCockpit01> mGauge;
  int mFadeAlpha = 128;  // the closing fade of a lone death

 private:
  bool SetupParts();
  bool SetupModel(CDraw* draw, int item, CBone** bones, int boneNum);
  void BindBlock();
  uint8_t GuardLimit() const;
  void UpdateHpRatio();
  void DropGoneLinks();
  // Asks the blade trails to end and lets them go.
  void EndTrails();
  void PlaceWeapon(int hand);

  std::string mClothText[2];
};
