#pragma once
// The gunner boss (enemy id 55): a body and a hair model on one skeleton and five weapon models
// (two hand guns, a machine gun, a launcher and a large weapon that fires missiles, the large shot
// and the wire) that follow the body's hand or holster joints. She circles a round arena along
// two rings of 16 check points, shoots, fires missiles, throws grenades and swings up on a wire to
// the arena's bookshelves. A second body and hair (the rider set) replaces the normal one for some
// of the player's looks. Word 40 of the create record set to 1 turns her into an ally that fights
// beside the player: no gauge, no boss camera, and her vitality comes back after every hit.
//
// Decisions run on two levels: think numbers (raised through SetAction, run by Think,
// CEm034Think.cpp) start action numbers (ChangeAction, CEm034Action.cpp).
#include <array>
#include <cstdint>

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
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CEm034Shl03;
class CPlayer;
class CUIDCockpit01;
struct SLoadOne;

constexpr int EM034_ENEMY_ID = 55;
constexpr int EM034_CLASS_CODE = 37;
constexpr int EM034_SOUND_SET = 34;
constexpr int EM034_ITEMS = 35;
constexpr int EM034_MOTION_FILES = 10;
constexpr int EM034_WEAPON0_FIRST_FILE = 5;
constexpr int EM034_BONES = 42;
constexpr int EM034_MODELS = 7;
constexpr int EM034_WEAPONS = 5;
constexpr int EM034_ATTACK_STATUS = 8;
constexpr int EM034_LEVELS = 4;
constexpr int EM034_CHECK_POINT_NUM = 16;
constexpr int EM034_BOOKSHELF_NUM = 5;
constexpr int EM034_THINKS = 52;
constexpr int32_t EM034_ACT_NONE = 144;
constexpr float EM034_VITALITY = 4000.0f;
constexpr float EM034_STYLE_REWARD = 7000.0f;
constexpr int32_t EM034_HAND_GUN_FULL = 32;
constexpr int32_t EM034_MACHINE_GUN_FULL = 50;
// The collision test kinds of her body: on the ground, and on the wire and the shelves, where
// the player's body cannot shove her.
constexpr uint8_t EM034_TEST_KIND_GROUND = 2;
constexpr uint8_t EM034_TEST_KIND_RAISED = 12;

// The package items.
enum : int {
  EM034_ITEM_TEXTURES = 0,
  EM034_ITEM_BODY = 1,
  EM034_ITEM_MOTION_FIRST = 2,   // ten motion files, 2..11; 7..11 also drive weapon 0
  EM034_ITEM_WEAPON0_MOTION_FIRST = 7,
  EM034_ITEM_TABLE = 12,
  EM034_ITEM_WEAPON0_TABLE = 13,
  EM034_ITEM_COLLISION = 14,
  EM034_ITEM_SHAPES = 15,
  EM034_ITEM_BODY_SHADOW = 16,
  EM034_ITEM_HAIR = 17,
  EM034_ITEM_WEAPON_TEXTURES = 19,
  EM034_ITEM_WEAPON_FIRST = 20,  // weapons 0..4: 20..24
  EM034_ITEM_LARGE_SHOT = 25,
  EM034_ITEM_WIRE_HEAD = 26,
  EM034_ITEM_WEAPON0_SHADOW = 27,
  EM034_ITEM_EFFECTS = 28,
  EM034_ITEM_WIRE_TEXTURES = 29,
  EM034_ITEM_WIRE = 30,
  EM034_ITEM_RIDER_TEXTURES = 31,
  EM034_ITEM_RIDER_BODY = 32,
  EM034_ITEM_RIDER_WEAPON_TEXTURES = 33,
  EM034_ITEM_RIDER_HAIR = 34,
};

// The drawing objects, in drawing order; also the bone runs of the seven models.
enum : int {
  EM034_MODEL_BODY = 0,
  EM034_MODEL_HAIR = 1,
  EM034_MODEL_WEAPON0 = 2,  // weapon n is model 2 + n
};

// One model's run of the bone list: first entry, slots, and the fewest joints it must have (the
// bones the boss reads by number).
struct SEm034BoneRun {
  int first;
  int slots;
  int needed;
};
extern const SEm034BoneRun kEm034BoneRun[EM034_MODELS];

// A weapon's placement: offset translation and rotation (x, y, z radians, applied to an identity
// matrix before the translation) and the body joint its root follows.
struct SEm034Placement {
  float translation[3];
  float rotation[3];
  int joint;
};
struct SEm034Weapon {
  int modelItem;
  SEm034Placement holstered;
  SEm034Placement inHand;
};
extern const SEm034Weapon kEm034Weapon[EM034_WEAPONS];

// The arena: the two rings of check points, the bookshelf tops and the centre.
struct SEm034Point {
  float x;
  float z;
};
constexpr float EM034_OUTER_Y = 1.0f;
constexpr float EM034_INNER_Y = 101.0f;
constexpr float EM034_SHELF_Y = 501.0f;
extern const SEm034Point kEm034OuterRing[EM034_CHECK_POINT_NUM];
extern const SEm034Point kEm034InnerRing[EM034_CHECK_POINT_NUM];
extern const SEm034Point kEm034Shelf[EM034_BOOKSHELF_NUM];
extern const FVECTOR kEm034Centre;

// Per level index 0..3.
extern const int32_t kEm034MissileVolleys[EM034_LEVELS];
extern const int32_t kEm034GrenadeThrows[EM034_LEVELS];
extern const int32_t kEm034MissilesPerKey[EM034_LEVELS];
extern const int32_t kEm034GrenadesPerKey[EM034_LEVELS];

// One action row of ChangeAction: the table played, on which layers, the five action-state values,
// the gun hand and the weapons.
enum : uint8_t {
  EM034_LAYERS_GIVEN = 0,  // the caller's choice
  EM034_LAYERS_FIXED = 1,  // upper: the row's table; lower: the row's second table
};
enum : uint8_t {
  EM034_HAND_KEEP = 255,
};
enum : uint8_t {
  EM034_W0_NONE = 0,      // weapon 0 stays holstered (or as the weapon list says)
  EM034_W0_FREE = 1,      // weapon 0 follows its own table (4, n)
  EM034_W0_HAND_FREE = 2,  // placed in hand, then free with its own table
};
struct SEm034ActionRow {
  int8_t group;           // -1: no table (action 144)
  int8_t number;          // the table number, or -1 for "action - base"
  int8_t base;            // subtracted from the action when number is -1
  uint8_t layers;
  int8_t lowerGroup;      // fixed layers: the lower layer's table
  int8_t lowerNumber;
  int8_t airborne;        // -1 unchanged
  int8_t values[4];
  uint8_t gunHand;        // 0, 1 or EM034_HAND_KEEP
  uint8_t inHand;         // bit n: weapon n placed in hand
  uint8_t weapon0;        // EM034_W0_*
  uint8_t resetMgSound;   // the machine-gun sound timer starts again
  uint8_t valid;
};
extern const std::array<SEm034ActionRow, EM034_ACT_NONE + 1> kEm034ActionRow;

// What UpdateAction does every frame of an action.
enum : uint8_t {
  EM034_UPD_NONE = 0,       // 144: nothing
  EM034_UPD_ROOT = 1,       // root motion, ends with the lower table
  EM034_UPD_STILL = 2,      // no root motion, ends with the lower table
  EM034_UPD_HALF_TURN = 3,  // 3: root motion, half a turn at the end
  EM034_UPD_JUMP_DOWN = 4,  // 12: root motion at 0.8 in x and z
  EM034_UPD_ENDLESS = 5,    // 7: never ends by itself
  EM034_UPD_STAGGER = 6,    // 123: lower key 0 puts weapon 0 in hand; never ends by itself
  EM034_UPD_RELOAD = 7,     // 42/43: lower key 0 puts the weapon in hand (1) or holsters it (2)
  EM034_UPD_HAND_SHOT = 8,  // aimed: key 0 fires a hand gun
  EM034_UPD_AIM = 9,        // aimed, no shot
  EM034_UPD_MISSILES = 10,
  EM034_UPD_LARGE_SHOT = 11,
  EM034_UPD_W0_AWAY = 12,   // lower key 0 holsters weapon 0 and frees it with its own table
  EM034_UPD_W0_HAND = 13,   // lower key 0 puts weapon 0 in hand
  EM034_UPD_MG_WIRE = 14,   // 96/99: aimed machine-gun shots while on the wire
  EM034_UPD_DUAL = 15,      // 127
  EM034_UPD_LAUNCHER = 16,  // 129
  EM034_UPD_BURST = 17,     // 133
  EM034_UPD_GRENADES = 18,  // 143
};
struct SEm034UpdateRow {
  uint8_t kind;
  uint8_t aiming;
  uint8_t rootMotion;
  uint8_t weapon;  // the weapon of a reload row
};
extern const std::array<SEm034UpdateRow, EM034_ACT_NONE + 1> kEm034UpdateRow;

extern const SAttackStatus kEm034AttackStatus[EM034_ATTACK_STATUS];
extern const SEnemyDamageParam kEm034DamageParam;
extern const SComPowerUp kEm034PowerUp;
extern const SComParam kEm034ComParam;
extern const SHitMarkEffect kEm034HitMarks[];

// The level index of a difficulty value: 0 below 300, 1 below 500, 2 below 800, 3 above; the
// tables have four levels, so 1200 and more stay at 3.
int Em034LevelFor(float difficulty);
// The vitality phase: 0 while vitality / maximum >= 0.66, 1 while >= 0.33, 2 below.
int Em034PhaseFor(float hp, float hpMax);
// The next check point of a ring: direction 1 steps down (0 wraps to 15), 0 steps up.
int Em034NextCheckPoint(int index, int direction);
// The side of the arena's centre the player stands on, seen from the boss.
bool Em034SideOfCentre(const FVECTOR& player, const FVECTOR& boss);
// The rider set replaces the normal models for character type 0 in looks 4, 5 and 7 and type 3 in
// looks 1, 3 and 4.
bool Em034RiderFor(int charType, int look);

class CEm034 : public CNonPlayerCom, public IComAction {
 public:
  CEm034();
  ~CEm034() override = default;

  // The factory's create: the package's load record when the loader holds it.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  static CNonPlayer* CreateFrom(SEnemyCreateData* record, const SLoadOne* load);
  // Pooled create in the enemy work list with the seven models' bones at their fixed runs.
  // Refused (reported, null, nothing linked) when an item the boss reads is missing, a rider model
  // has another joint count than its normal model, or a model does not fit its run.
  static CNonPlayer* CreateWith(SEnemyCreateData* record, const CEmItems& items);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;

  // ---- IActor ----
  void Setup() override;
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  CBone* GetJointWork(int index) override { return GetBone(index); }
  // No target points: the player's homing shots go by the lock-on record.
  bool GetTargetPos(int, FVECTOR*, float*) override { return false; }
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  // An ally is never ended by a blow: she is left whole; otherwise the AI's death.
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  void SetAction(int32_t type) override;

  // ---- IComAction ----
  int32_t GetAction() override { return mActionNo; }
  int32_t GetAirFlag() override { return mAirborne; }
  int32_t GetActionParam1() override { return mValue[0]; }
  int32_t GetActionParam2() override { return mValue[1]; }
  int32_t GetActionCount1() override { return mValue[2]; }
  int32_t GetActionCount2() override { return mValue[3]; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override { ChangeActionOn(action, -1); }

  // The AI's start: parts, difficulty, level index, cleared aim and action words, think 23.
  void SetupAI(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* actor);
  // Body bone 0..22; null above or past the skeleton.
  CBone* GetBone(int index) const;
  const FMATRIX* BoneMatrix(int entry) const;
  FVECTOR BonePos(int entry) const;

  // ---- Arena and decisions (CEm034Think.cpp) ----
  FVECTOR MuzzlePoint() const;
  FVECTOR AimPoint() const;
  bool LineOfFire(const FVECTOR& from) const;
  // The nearest check point; sets the ring flag (outer only when strictly nearer).
  int NearestCheckPoint();
  FVECTOR CheckPointTarget(int index) const;
  bool AtTargetCheckPoint();
  int Phase() const { return Em034PhaseFor(mDamageResult.hp, mHpMax); }
  bool SpecialAttack();
  // The shelf the wire escape lands on.
  int ChooseShelf() const;
  bool PlayerInView() const;
  void TurnTo(int16_t yaw, float step);
  void TurnToPlayer() { TurnTo(static_cast<int16_t>(mTargetAngle), 1820.0f); }
  void TurnToPoint(const FVECTOR& point, float step = 1820.0f);
  void UpdateDesire();
  void ChooseAllyTarget();
  void NextThink(int32_t think) { SetAction(think); }
  bool Done() const { return mActionNo == EM034_ACT_NONE; }
  void RunThink();
  void ThinkStrafe();
  void ThinkHandGun(bool second);
  // The first frame of a think: the action starts, step 1; true on that frame.
  bool Begin(int32_t action);
  void ThinkBurst(int32_t next);
  void ThinkLargeShot(bool ally);
  void ThinkMissiles();
  void ThinkWire();
  void ThinkShelf();
  // Down from the wire or a shelf: the ground's collision kind, think 23.
  void BackOnTheGround();
  void ThinkReaction();
  void ThinkRecover(int32_t action);
  void ThinkRecoverThenLand();
  void ThinkDodge();
  void ThinkRunRing();
  void ThinkStagger();
  void ThinkStaggerShort();
  void ThinkReload(bool machineGun);
  void ThinkDeath();
  void ThinkFollow();
  void ThinkAllyFight();
  void ThinkAllyIdle();
  void SetTarget(int index);
  int GameDifficulty() const;

  // ---- Actions and weapons (CEm034Action.cpp) ----
  // layer -1 both, 0 lower, 1 upper.
  void ChangeActionOn(int32_t action, int layer);
  void ChangeByAmmo(int32_t base);
  void ChangeAimed(int32_t base, int layer = -1);
  void PlaceWeapon(int weapon, int mode);
  void RootMotion(float scaleXZ = 1.0f);
  bool LowerEnded();
  bool UpperEnded();
  uint8_t* Key(bool lower, int number);
  void HandGunShot(bool dual);
  void UseHandGunBullet();
  void MachineGunShot(bool aimed);
  void FireMissiles();
  void FireLargeShot();
  void FireLauncher();
  void ThrowGrenades();
  void PlaySe(int number, const FVECTOR& at);

  // ---- Hits and death (CEm034Damage.cpp) ----
  void Dodge();
  void Flinch();
  void RunStep();
  void FinishFrame();
  void DyingStep();

  // ---- Data ----
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM034_BONES> mBoneFrames;
  SEnemyCreateData mEnemyCreateData{};
  CEmItems mItems;
  void* mpItem[EM034_ITEMS] = {};
  uint32_t mItemSize[EM034_ITEMS] = {};
  CBone* mpBones[EM034_BONES] = {};
  int mJoints[EM034_MODELS] = {};
  CDraw mDraw[EM034_MODELS];
  CModel* mModelList[EM034_MODELS][1] = {};
  CDrawShadow mShadowBody;
  CDrawShadow mShadowWeapon0;
  CCnsMatrix mHairFollow;
  CCnsMatrix mWeaponFollow[EM034_WEAPONS];
  FMATRIX mLauncherMatrix{};
  float mLauncherScale = 1.0f;
  CCnsRandom mFlinch;
  FMATRIX mWorld{};
  CCharTblMgr mTableLower;
  CCharTblMgr mTableUpper;
  CCharTblMgr mTableWeapon0;
  float mFrameStep = 1.0f;
  uint8_t mGroundRecord[16] = {};
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
  SMotionBank mBanks[EM034_MOTION_FILES]{};  // items 2..11; weapon 0 plays 7..11
  CCollisionMgr mCollision;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  CDamageIndex mDamage;  // every hit goes to the hit entry (DamagePart)
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  CLockOnTarget mLockOn;
  float mHpMax = EM034_VITALITY;
  float mStaggerTimer = 0.0f;
  float mHitStop = 0.0f;
  float mDeathTimer = 0.0f;
  TWorkRef<CUIDCockpit01> mGauge;
  int32_t mAirborne = 0;
  int32_t mValue[4] = {0, 0, 2, 2};
  int16_t mTurnRest = 0;
  int32_t mThinkNo = 0;
  int32_t mPrevThink = 0;
  int32_t mActionNo = EM034_ACT_NONE;
  uint8_t mThinkStep = 0;
  CWorkRef mWire;  // the wire shell (a CEm034Shl03)
  CEm034Shl03* Wire() const;
  int32_t mHandGunBulletNum = EM034_HAND_GUN_FULL;
  int32_t mEmptyTriggerCount = 0;
  int32_t mMachineGunBulletNum = EM034_MACHINE_GUN_FULL;
  int32_t mTargetCheckPoint = 0;
  FVECTOR mTargetPoint{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mWireDir{0.0f, 0.0f, 0.0f, 0.0f};
  float mHandGunSpeed = 35.0f;
  float mWireSpeed = 0.0f;
  float mWireAccel = 0.0f;
  float mWireTimer = 0.0f;
  float mBurstTimer = 0.0f;
  float mMgSoundTimer = 0.0f;
  float mAllyCharge = 0.0f;
  float mAllyShots = 0.0f;
  float mAllyFollow = 0.0f;
  int32_t mRepeat = 0;
  int32_t mLevel = 0;
  int16_t mFacing = 0;
  uint8_t mGunHand = 1;
  uint8_t mRingDir = 0;
  uint8_t mRing = 1;
  uint8_t mAiming = 0;
  uint8_t mLockable = 1;
  uint8_t mStaggerAlt = 0;
  uint8_t mBurst = 0;
  uint8_t mAlly = 0;
  uint8_t mRider = 0;
  uint8_t mTargetFound = 0;
  uint8_t mPlayerClose = 0;
  uint8_t mShotsSinceMove = 0;
  uint8_t mWeapon0Free = 0;
  float mFallSpeed = 0.0f;
  float mThinkTimer = 0.0f;
  FVECTOR mPushOut{};
  FVECTOR mSecondCorrection{};

 private:
  bool SetupModels();
};
