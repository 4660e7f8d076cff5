#pragma once
// The rival swordsman boss of enemy id 58 (class code 40). One class serves his three fights: the
// fight number of the create record picks the look of the body (look 0 in fights 0 and 2, look 1
// in fight 1), each look with its own transformed (Dreadfire) body; in fight 2 he carries a second
// sword he can throw. CEm035.cpp holds the object, its creation, set-up, drawing and removal, and
// the colour-variant and item operations the rival player class and the head-up display share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/enemy/BossDamageTable.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayerCom.h"
#include "game/enemy/com/CCom.h"
#include "game/enemy/com/CComAction.h"
#include "game/enemy/em035/Em035Tables.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "game/world/IBossState.h"
#include "high/effect/CEffectRef.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRef.h"

class CAfterImage;
class CEffectBase;
class CEfcShadow;
class CUIDCockpit01;
class CWork;
struct SLoadOne;

constexpr int EM035_ENEMY_ID = 58;
constexpr int EM035_CLASS_CODE = 40;
// The collision test kinds of his body: the usual one, and the one of his power charge, super
// move and phase change, when the player's body cannot shove him.
constexpr uint8_t EM035_TEST_KIND = 5;
constexpr uint8_t EM035_TEST_KIND_FIRM = 12;
constexpr int EM035_ITEMS = 62;       // items 0..61 of the package
constexpr int EM035_BONE_SLOTS = 205;  // bone works of all models together
constexpr int EM035_BODY_BONES = 24;   // the body's list (every body model of both looks)
// Body bones the boss names (1 camera fade, 2 lock-on and jitter, 3 the swords' return point): a
// body model with fewer joints is refused.
constexpr int EM035_BODY_NAMED_BONES = 4;
constexpr int EM035_FIGHTS = 3;
constexpr int EM035_COAT_CHAINS = 2;  // the look-0 coat; every other cloth text holds one chain
constexpr int EM035_ATTACK_STATUS = 22;
constexpr int EM035_RANKS = 5;          // level ranks 0..4
constexpr int EM035_THINK_GROUPS = 33;
constexpr int EM035_WALK_PATTERN_NUM = 6;
// The accessory bones of look 1's four trails (after-image types 5 to 8).
constexpr int kEm035TrailBones[4] = {7, 2, 8, 3};

// Think numbers the decisions name.
enum : int32_t {
  EM035_THINK_START = 22,
  EM035_THINK_WALK = 23,
  EM035_THINK_DEATH = 24,
  EM035_THINK_GUARD = 50,
  EM035_THINK_COUNTER = 51,
  EM035_THINK_FLINCH = 54,
  EM035_THINK_FLINCH_B = 55,
  EM035_THINK_PLAYER_DOWN = 56,
  EM035_THINK_CHARGE = 57,
  EM035_THINK_STEP_AWAY = 62,
  EM035_THINK_SUPER = 65,
  EM035_THINK_RUSH = 66,
  EM035_THINK_SPECIAL_END = 67,
  EM035_THINK_SECOND_HALF = 68,
  EM035_THINK_LAST = 68,
};

// Package items.
enum : int {
  EM035_ITEM_TEXTURES0 = 0,
  EM035_ITEM_BODY0 = 1,
  EM035_ITEM_COAT0 = 3,
  EM035_ITEM_COAT0_CLOTH = 4,
  EM035_ITEM_MOTION_BODY = 7,
  EM035_ITEM_MOTION_COAT = 8,
  EM035_ITEM_MOTION_FORM0 = 9,
  EM035_ITEM_MOTION_FORM1 = 10,
  EM035_ITEM_BODY_TABLE = 11,
  EM035_ITEM_COLLISION = 12,
  EM035_ITEM_SHAPES = 13,
  EM035_ITEM_FORM0_TEXTURES = 14,
  EM035_ITEM_FORM0_BODY = 15,
  EM035_ITEM_FORM0_PART_A = 16,
  EM035_ITEM_FORM0_PART_C = 17,
  EM035_ITEM_FORM0_PART_B = 18,
  EM035_ITEM_FORM0_CLOTH_A = 19,
  EM035_ITEM_FORM0_CLOTH_B = 20,
  EM035_ITEM_SWORD_TEXTURES = 24,
  EM035_ITEM_SWORD = 25,
  EM035_ITEM_SCABBARD_TEXTURES = 27,
  EM035_ITEM_SCABBARD = 28,
  EM035_ITEM_SCABBARD_CLOTH = 30,
  EM035_ITEM_SUNDER_TEXTURES = 31,
  EM035_ITEM_SUNDER = 32,
  EM035_ITEM_MOTION_SWORD = 34,
  EM035_ITEM_MOTION_SCABBARD = 35,
  EM035_ITEM_MOTION_SUNDER = 36,
  EM035_ITEM_MOTION_EXTRA = 37,
  EM035_ITEM_SWORD_TABLE = 38,
  EM035_ITEM_MOTION_PART_C = 39,
  EM035_ITEM_MOTION_PART_A = 40,
  EM035_ITEM_MOTION_PART_B = 41,
  EM035_ITEM_MOTION_FORM1_PART = 42,
  EM035_ITEM_PART_C_TABLE = 43,
  EM035_ITEM_FORM1_TEXTURES = 44,
  EM035_ITEM_FORM1_BODY = 45,
  EM035_ITEM_FORM1_PART = 46,
  EM035_ITEM_FORM1_CLOTH = 47,
  EM035_ITEM_TEXTURES1 = 50,
  EM035_ITEM_BODY1 = 51,
  EM035_ITEM_COAT1 = 52,
  EM035_ITEM_COAT1_CLOTH = 53,
  EM035_ITEM_EXTRA_TEXTURES = 54,
  EM035_ITEM_EXTRA = 55,
  EM035_ITEM_EXTRA_UV = 56,
  EM035_ITEM_EFFECTS = 57,
  EM035_ITEM_RING_SWORD = 58,
  EM035_ITEM_TEXTURES_NO_COAT = 60,
  EM035_ITEM_BODY_NO_COAT = 61,
};

// The twelve draws, in the object's order.
enum : int {
  EM035_DRAW_BODY = 0,
  EM035_DRAW_COAT,
  EM035_DRAW_FORM0_BODY,
  EM035_DRAW_FORM0_PART_A,
  EM035_DRAW_FORM0_PART_C,
  EM035_DRAW_FORM0_PART_B,
  EM035_DRAW_SWORD,
  EM035_DRAW_SCABBARD,
  EM035_DRAW_SUNDER,
  EM035_DRAW_FORM1_BODY,
  EM035_DRAW_FORM1_PART,
  EM035_DRAW_EXTRA,
  EM035_DRAWS,
};

// The bone lists, one per model with bones; a list's model items in the order the create reads
// them (the first item whose model is present sizes the list: look 0, then look 1, then the body
// without its coat).
enum : int {
  EM035_BONES_BODY = 0,
  EM035_BONES_COAT,
  EM035_BONES_FORM0_BODY,
  EM035_BONES_FORM0_PART_A,
  EM035_BONES_FORM0_PART_C,
  EM035_BONES_FORM0_PART_B,
  EM035_BONES_SWORD,
  EM035_BONES_SCABBARD,
  EM035_BONES_SUNDER,
  EM035_BONES_FORM1_BODY,
  EM035_BONES_FORM1_PART,
  EM035_BONES_EXTRA,
  EM035_BONE_LISTS,
};

// Actions the layer names: 119 the end of an action, 120 the held death pose.
enum : int32_t { EM035_ACT_END = 119, EM035_ACT_HELD = 120 };

// The attached parts.
enum : int { EM035_PART_KATANA = 0, EM035_PART_SCABBARD, EM035_PART_SUNDER, EM035_PART_EXTRA, EM035_PARTS };

// The eleven effect links: 0-5 those of the thinks (a think switch ends them), the action's two,
// the form's aura and flash, fight 2's special aura.
enum : int {
  EM035_EFFECT_ACTION_A = 6,
  EM035_EFFECT_ACTION_B = 7,
  EM035_EFFECT_FORM_AURA = 8,
  EM035_EFFECT_FORM_FLASH = 9,
  EM035_EFFECT_SPECIAL_AURA = 10,
  EM035_EFFECTS = 11,
};

// Form states: the look and whether it is transformed.
enum : int32_t { EM035_FORM_LOOK0 = 0, EM035_FORM_LOOK1 = 1, EM035_FORM_DREAD0 = 2, EM035_FORM_DREAD1 = 3 };

// The damage record of a fight.
using SEm035DamageTable = SBossDamageTable;
// By fight 0..2, then the same fights in the Dreadfire form.
extern const std::array<SEm035DamageTable, 6> kEm035Damage;
// The attack-status records of the boss and its shells (entries 10, 17, 18 and 21 the shells').
const SAttackStatus* Em035AttackStatus();
// The think list of a group (0..32) at a level rank (0..4); empty outside the table.
SComRow Em035ThinkList(int group, int rank);
// Think 23's movement list and think 51's counter list of a rank and fight.
SComRow Em035WalkList(int rank, int fight);
SComRow Em035CounterList(bool lowHp, int rank, int fight);
// By level rank 0..4: think 51's counter delay, the Dreadfire form's start and end counts, fight
// 2's charge cooldown, the attack desire threshold.
float Em035CounterDelay(int rank);
uint8_t Em035DreadOnCount(int rank);
int32_t Em035DreadOffCount(int rank);
float Em035DreadCooldown(int rank);
float Em035DesireThreshold(int rank);
const SComPowerUp* Em035PowerUp();
// The flash light's record; null while the game tables give none.
const SLightParam* Em035LightRecord();
// The style credit of a repelled hit or a struck-back sword: action key 1026, its points and the
// time it is remembered (decay).
struct SEm035Deflect {
  uint64_t key;
  float decay;
  float points;
};
const SEm035Deflect& Em035Deflect();
// A sword shell's yaw along its flight (atan2 of x over z), kept as the nearest 16-bit angle.
void Em035SetSwordYaw(IActor* sword, float x, float z);
// The Dreadfire flash (effect 320)'s own effect record; null while the game tables give none, or
// one that does not hold together (noted once): the flash is then made from the effect data.
uint8_t* Em035Effect320Record();
// The coat's collision: six entries (4 bytes, entry n naming shape n on a body bone) and six
// shapes (80 bytes); false (noted once) while the game tables give none.
constexpr int EM035_COAT_SHAPES = 6;
bool Em035CoatShapes(const uint8_t** entries, const uint8_t** shapes);

// A material colour variant: colours A and B (0xBBGGRR) and their alphas.
struct SEm035Colour {
  uint32_t colourA;
  uint32_t colourB;
  uint8_t alphaA;
  uint8_t alphaB;
};
// The variant every material of the body and the coat gets.
constexpr SEm035Colour EM035_VARIANT_COLOUR{0x000000, 0x32328C, 200, 40};

class CEm035 : public CNonPlayerCom, public IComAction, public IBossState {
 public:
  CEm035();
  ~CEm035() override;

  // Pooled create in the enemy work list with the bone lists sized from the package's models;
  // null when memory runs out, a body model is larger than its list or lacks a named bone, or the
  // bones pass the pool.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The same with the package's size known (the loader's, or a caller's own package).
  static CNonPlayer* CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize);

  // The rival player's own draws and this boss's share these: the request for editable material
  // colours, and the colours themselves, both only while the main player is the rival (character
  // type 3); the colours only on a draw whose model is set.
  static void SetPlayerVariantFlag(CDraw* draw);
  static void SetPlayerVariantColour(CDraw* draw, int material, const SEm035Colour& colour);
  // Item `index` of a load record's package, or the record's one plain file; null when absent.
  static void* GetLoadOneItem(const SLoadOne* record, int16_t index);

  // ---- CWork ----
  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PreMove() override;
  void PostMove() override;

  // ---- CActor / IActor ----
  CBone* GetBone(int index) const;
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  // The rate of the form as the last action update stored it.
  float GetDamageRate() override { return mMotionRate; }
  void Setup() override;
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  // The counter cue: counter mode 1 or 2 starts its counter think.
  void OnRepel(const SAttackStatus* status, IActor* other) override;

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
  // The player started an attack (1: one that also restarts its combo).
  void OnPlayerAttack(uint8_t kind, void* data) override;
  void BeginPowerUp() override {}
  void EndPowerUp() override {}
  void PowerUpEffect() override {}
  void SetAction(int32_t think) override;

  // ---- IComAction ----
  int32_t GetAction() override { return mActionNo; }
  int32_t GetAirFlag() override { return mAirborne; }
  int32_t GetActionParam1() override { return mReactParam1; }
  int32_t GetActionParam2() override { return mReactParam2; }
  int32_t GetActionCount1() override { return mGuardMelee; }
  int32_t GetActionCount2() override { return mGuardShot; }
  void UpdateAction() override;
  void ChangeAction(int32_t action) override;

  // ---- IBossState (boss camera mode 9) ----
  int GetStateCode() const override { return mThinkNo; }
  uint32_t GetStateFlags() const override { return mShowBody; }

  // The AI's start: the difficulty's level rank, cleared aim, desire and action words, think 22.
  void InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* owner);
  // The bone list of the current form's body.
  CBone** GetBodyBones();
  int32_t GetBodyBoneCount() const;

  // ---- Set-up ----
  bool SetupLook0();
  bool SetupLook1();
  bool SetupForm0();
  bool SetupForm1();
  // Binds draw d to its model item and texture item and attaches the motion item to its bones;
  // false (reported) when the model is absent, cannot be set or has more joints than its list.
  bool SetupDraw(int d, int modelItem, int texturesItem, int motionItem);
  // Reads the cloth text of item `clothItem` into `count` of the chains from `first`; a text of
  // another chain count is reported and only the chains it has, up to `count`, are read.
  void SetupCloth(int clothItem, int list, CCnsChain* first, int count, int slot, const char* check, int line);
  // The collision, the body's and the katana's character tables of either look.
  bool SetupBody(bool partC);
  void SetBodyParts(int intact);
  void SetLook1Parts();
  // The draws of the current form, in drawing order.
  int DrawnSet(int* out) const;
  int LevelRankFor(float difficulty) const;

  void BindDamage(int record);

  // ---- Actions (CEm035Action.cpp) ----
  void ChangeForm();
  void SetActionMotion(int32_t action, int which);
  void SetMotion(int group, int number, int which);
  void SetWords(int airborne, int react1, int react2, int melee, int shot);
  void SetAttach(int part, int state);
  void ResetAttach();
  void ReapplyAttach();
  void RootMotion();
  void RunAttackTriggers();
  void ThrowSword();
  void TurnInWindow(float start, float end, int16_t step, int16_t offset);
  void TurnStep();
  void PlaySe(int number);
  CCharTblMgr* FormTables(int form);
  CDraw* BodyDraw();
  const FMATRIX* BodyBoneMatrix(int bone);
  const FMATRIX* SwordBoneMatrix();
  // An effect following `at`; `rate` is its own speed (the boss's effect rate for the effects on
  // its body's bones).
  CEffectBase* SpawnEffect(int kind, int number, const FMATRIX* at, int linkMode, float rate = 1.0f);
  CEffectBase* SpawnFlash(const FMATRIX* at);
  void SpawnActionEffect(int kind, int number, const FMATRIX* at, float rate = 1.0f);
  // An action effect on a bone of the current body, at the boss's effect rate.
  void SpawnBodyEffect(int number, int bone) { SpawnActionEffect(3, number, BodyBoneMatrix(bone), mEffectRate); }
  void KillEffect(int slot);

  // ---- Frame (CEm035Frame.cpp) ----
  void MoveRun();
  // The matrix, the models, collision, UV animation and lock-on of a frame.
  void FinishFrame();
  void UpdateBodyMatrix();
  // The attached effects and the shadow shown, or hidden for a vanishing frame.
  void ShowAttached(bool shown);
  // Look 1's trails: trigger bits restart them; the flash light or effect 643 at the highest one.
  void RunTrails();
  const FMATRIX* TrailBone(int trail);

  // ---- Hits and death (CEm035Damage.cpp) ----
  bool InFront(IActor* attacker);
  void NormalHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* at);
  // Past 500 in the form the boss guards and leaves it (499 kept when it cannot react).
  void AddDreadDamage(float damage);
  void ThinkDeath();
  void MoveEnd();
  void GiveReward();
  void LeaveEnemyList();

  // ---- Decisions (CEm035Think.cpp) ----
  bool IsDreadfire() const { return mFormState >= EM035_FORM_DREAD0; }
  void BindComParam();
  // Writes the groups of the form, vitality and fight into the near, middle and far rows.
  void SelectThinkTables();
  bool IsThinkAllowed(int think) const;
  int FilterThink(int think, std::span<const int32_t> list);
  bool CheckThinkAllowed();
  void StartAttack(float permitTime);
  void Evade();
  bool IsPlayerThreat();
  // The signed difference between the angle to the player and the yaw lies in 0x2000..0x5FFF.
  bool FacingAway(uint16_t angleToPlayer) const;
  float GetHpPercent() const;
  bool PowerChargeDue() const;
  void ThinkWalk();
  int PickWalk();
  bool CountDreadOn(int think);
  bool CountDreadOff(int think);
  bool CanFlinch();
  int CanReact(bool strict);
  void KillThinkEffects();
  void RunThink();
  void RunOtherThink();

  // ---- Movement, guard and reaction thinks (CEm035Move.cpp) ----
  // The threat, turn and attack checks of the movement thinks; false when the boss evaded.
  bool MovementChecks();
  bool ActionEnded() const { return mActionNo == EM035_ACT_END; }
  // Trigger 0 of set 1 of the main table reads 1 (cleared).
  bool TakeAttackTrigger();
  // Turns toward the player by at most `step` (16-bit angle) a frame step.
  void TurnToPlayer(float step);
  bool RandomOdd() const;
  void ThinkMovement();
  void ThinkGuard();
  void ThinkGuardCounter();
  void ThinkFlinch();
  void ThinkPlayerDown();
  void ThinkStance();
  // A think of plain steps: action starts on trigger or end, or a switch of think.
  struct SComboStep {
    uint8_t onEnd;   // 0: on trigger, 1: on end
    int16_t next;    // > 0 an action, < 0 the think -next
  };
  void RunCombo(std::span<const SComboStep> steps);

  // ---- Attack thinks (CEm035Attack.cpp) ----
  void Vanish();
  bool DashToPoint(const FVECTOR& point, int kind, float speed);
  float GetGroundUnderPlayer();
  // The trick's vanishing start (action 84, the sword's glow kept): step 1.
  void StartTrick();
  // The trick's dash (action 85) toward a point above the ground under the player, for at most
  // `time` frames: step 2.
  void StartTrickDash(float time);
  void SetSwordEffect();
  // Effect `number` (kind 3) on the attach bone, or on `bone` of the body when given; kept in
  // think link `slot` (-1 not kept).
  CEffectBase* AttachEffect(int number, int slot, int bone = 1, bool turned = false);
  void KeepSwordEffect(CEffectBase* effect);
  void FaceFront(bool back);
  void FaceAngleToPlayer();
  // The dive: false while falling, true on the frame the boss lands.
  bool Dive();
  void LandingShake(int axes, int amplitude, int frames, int level, int vibeFrames);
  void FireShot(const FVECTOR& point, int kind);
  FVECTOR PlayerBonePoint();
  void ThinkCombo45();
  void ThinkTrickAbove();
  void ThinkTrickBehind();
  void ThinkTrickAway();
  void ThinkDives();
  void ThinkAirDash();
  void ThinkThrust();
  void ThinkVolley();
  void ThinkBarrage();
  void ThinkCharge();
  void ThinkSuper();
  void ThinkPhaseChange();
  // The shells: a summoned sword from `point` toward `direction`, the six ring swords.
  void SpawnShot(const FVECTOR& point, const FVECTOR& direction, int kind);
  void SpawnRingSword(int pattern, int index);
  // Every part of the second sword shown or hidden.
  void ShowSunder(bool shown);
  // The flash light lit on `at` with the boss's light record (dark without one).
  void LightFlash(const FMATRIX* at);

  // What the package holds.
  void* mpPackage = nullptr;
  uint32_t mPackageSize = 0;
  void* mpItem[EM035_ITEMS] = {};
  uint32_t mItemSize[EM035_ITEMS] = {};

  // Bones: one pool, each list a run of it.
  int32_t mBoneFrameNum = 0;
  CWorkPullBones<EM035_BONE_SLOTS> mBoneFrames;
  CBone* mpBone[EM035_BONE_SLOTS] = {};
  int32_t mBoneFirst[EM035_BONE_LISTS] = {};
  int32_t mBoneCount[EM035_BONE_LISTS] = {};
  CBone** Bones(int list) { return &mpBone[mBoneFirst[list]]; }

  SEnemyCreateData mEnemyCreateData{};
  int32_t mFightNo = 0;
  uint8_t mNoCoat = 0;
  int32_t mFormState = EM035_FORM_LOOK0;

  CDraw mDraw[EM035_DRAWS];
  uint8_t mDrawSet[EM035_DRAWS] = {};  // the model of the draw was set (released on exit)
  FMATRIX mBodyMatrix{};
  SMotionBank mBank[EM035_BONE_LISTS]{};
  CCharTblMgr mTblBody[2];       // primary and secondary of the normal body
  CCharTblMgr mTblForm0[2];
  CCharTblMgr mTblForm1[2];
  CCharTblMgr mTblSword;
  CCharTblMgr mTblFormPartC;
  CCharTblMgr* mpTblMain = &mTblBody[0];
  CCharTblMgr* mpTblSub = &mTblBody[1];
  CModel* mBodyModels[1] = {};
  CModel* mForm0Models[1] = {};
  CModel* mForm1Models[1] = {};
  CModel* mSwordModels[1] = {};
  CModel* mPartCModels[1] = {};
  float mMotionStep = 1.0f;
  float mMotionRate = 1.0f;
  float mKnockScale = 1.0f;
  float mEffectRate = 1.0f;
  FVECTOR mGround{0.0f, 0.0f, 0.0f, 1.0f};
  // The ground record the character tables keep for their footstep keys (and the footstep
  // effects read): its attribute byte + 100 while standing, 0 off the ground.
  uint8_t mGroundAttr = 0;

  // Cloth: the coat's two chains, the Dreadfire parts' (A, B, look 1), the scabbard's.
  CCnsChain mCoatChain[EM035_COAT_CHAINS];
  CCnsChain mFormChain[3];
  CCnsChain mScabbardChain;
  std::string mClothText[6];
  CCnsRandom mJitter;
  CDrawUV mUvAnim;
  std::string mUvText;

  CCollisionMgr mCollision;
  CLockOnTarget mLockOn;
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  float mHpMax = 0.0f;
  TWorkRef<CUIDCockpit01> mGauge;
  CLightSource mLight;

  // Held works that must die with the boss.
  // Checked: the effects, the thrown sword, the shadow and the trails may end on their own.
  TWorkRef<CWork> mEffect[EM035_EFFECTS];
  TWorkRef<CWork> mThrownSword;
  TWorkRef<CEfcShadow> mShadow;
  TWorkRef<CAfterImage> mAfterImage[4];

  // Action work.
  CCnsMatrix mAttach[EM035_PARTS];
  int32_t mAttachState[EM035_PARTS] = {};
  FVECTOR mRootMove{};
  FVECTOR mRootMoveWorld{};
  uint8_t mKnockScaled = 0;
  uint8_t mTblSwordOn = 0;
  uint8_t mTblPartCOn = 0;
  int32_t mCounterMode = 0;
  int32_t mMotionGroup = 0;
  int32_t mMotionNumber = 0;
  float mActionFrame = 0.0f;
  float mDreadDamage = 0.0f;
  int32_t mActionNo = 0;
  int32_t mPrevAction = 0;
  int32_t mAirborne = 0;
  int32_t mReactParam1 = 0;
  int32_t mReactParam2 = 0;
  int32_t mGuardMelee = 0;
  int32_t mGuardShot = 0;
  float mHitStop = 0.0f;

  // Think work.
  int32_t mThinkNo = 0;
  int32_t mPrevThink = 0;
  int32_t mLastWalk = 0;
  uint8_t mThinkStep = 0;
  float mFlinchTime = 0.0f;
  float mFlinchTimeMax = 0.0f;
  float mFlinchHits = 0.0f;
  float mFlinchHitsMax = 0.0f;
  float mSpecialTime = 0.0f;
  float mDreadCooldown = 0.0f;
  float mSuperCooldown = 0.0f;
  uint16_t mYawBeforeHit = 0;
  uint8_t mDreadToggle = 0;
  uint8_t mLastHitMelee = 0;
  uint8_t mSpecialMode = 0;
  uint8_t mCharged = 0;
  uint8_t mLowHp = 0;
  uint8_t mSpecialSeen = 0;
  uint8_t mGuardHit = 0;
  float mCounterDelay = 0.0f;
  FVECTOR mPushVector{};
  // Think routines' work.
  float mThinkTimer = 0.0f;
  int32_t mThinkFlag = 0;
  int32_t mThinkCount = 0;
  int32_t mThinkMove = 0;
  float mGuardTime = 0.0f;
  float mTargetY = 0.0f;
  FVECTOR mVelocity{};
  float mFallSpeed = 0.0f;
  float mThinkSpeed = 0.0f;
  float mThinkDist = 0.0f;
  uint16_t mRunAngle = 0;
  uint8_t mToggleBack = 0;
  uint8_t mSoundDone = 0;
  int32_t mShotsLeft = 0;
  int32_t mShotsOfVolley = 0;
  CEffectRef mSwordEffect;  // checked: the effect of slot 1 it recolours may end on its own
  // The AI's parameter block with its three rows (near, middle, far) by level rank.
  SComParam mComParam{};
  SComRow mComRows[3][EM035_RANKS] = {};
  SComRowSet mComRowSets[3] = {};
  int32_t mLevelRank = 0;
  int32_t mDreadOffCount = 1;
  uint8_t mDreadOnCount = 0;
  uint8_t mShowBody = 1;
  uint8_t mLockOnActive = 1;
  uint8_t mPhase = 0;
  uint8_t mRemoved = 0;  // left the live enemy list

 private:
  void ClearWork();
};
