#pragma once
// The rival swordsman boss of enemy id 58 (class code 40). One class serves his three fights: the
// fight number of the create record picks the look of the body (look 0 in fights 0 and 2, look 1
// in fight 1), each look with its own transformed (Dreadfire) body; in fight 2 he carries a second
// sword he can throw. CEm035.cpp holds the object, its creation, set-up, drawing and removal, and
// the colour-variant and item operations the rival player class and the head-up display share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/enemy/CCom.h"
#include "game/enemy/CComAction.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CHitMark.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/world/CCharTblMgr.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawUV.h"
#include "game/world/IBossState.h"
#include "high/model/CLightMgr.h"
#include "high/motion/CCnsChain.h"
#include "high/motion/CCnsMatrix.h"
#include "high/motion/CCnsRandom.h"
#include "high/work/CWorkPull.h"

class CUIDCockpit01;
class CWork;
struct SLoadOne;

constexpr int EM035_ENEMY_ID = 58;
constexpr int EM035_CLASS_CODE = 40;
constexpr int EM035_ITEMS = 62;       // items 0..61 of the package
constexpr int EM035_BONE_SLOTS = 205;  // bone works of all models together
constexpr int EM035_BODY_BONES = 24;   // the body's list (every body model of both looks)
// Body bones the boss names (1 camera fade, 2 lock-on and jitter, 3 the swords' return point): a
// body model with fewer joints is refused.
constexpr int EM035_BODY_NAMED_BONES = 4;
constexpr int EM035_FIGHTS = 3;
constexpr int EM035_COAT_CHAINS = 2;  // the look-0 coat; every other cloth text holds one chain
constexpr int EM035_ATTACK_STATUS = 22;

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

// Form states: the look and whether it is transformed.
enum : int32_t { EM035_FORM_LOOK0 = 0, EM035_FORM_LOOK1 = 1, EM035_FORM_DREAD0 = 2, EM035_FORM_DREAD1 = 3 };

// The damage record of a fight: rates by attack kind and hit type (percent), vitality and gauges.
struct SEm035DamageTable {
  float kindRate[8];  // +0
  float typeRate[2];  // +32
  float spare0;       // +40
  float hp;           // +44
  float gauge1;       // +48
  float gauge2;       // +52
  float spare1;       // +56
  float factor[2];    // +60
  float bossResult;   // +68
  float spare2[3];    // +72
};
static_assert(sizeof(SEm035DamageTable) == 84);
static_assert(offsetof(SEm035DamageTable, hp) == 44);
// By fight 0..2, then the same fights in the Dreadfire form.
extern const std::array<SEm035DamageTable, 6> kEm035Damage;
// The attack-status records of the boss and its shells (entries 10, 17, 18 and 21 the shells').
const SAttackStatus* Em035AttackStatus();
// The Dreadfire form's start and end counts and the charge cooldown, by level rank 0..4.
uint8_t Em035DreadOnCount(int rank);

// A material colour variant: colours A and B (0xBBGGRR) and their alphas.
struct SEm035Colour {
  uint32_t colourA;
  uint32_t colourB;
  uint8_t alphaA;
  uint8_t alphaB;
};
// The variant every material of the body and the coat gets.
constexpr SEm035Colour EM035_VARIANT_COLOUR{0x000000, 0x32328C, 200, 40};

class CEm035 : public CNonPlayer, public CCom, public IComAction, public IBossState {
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

  // ---- CActor / IActor ----
  CBone* GetBone(int index) const;
  CBone* GetJointWork(int index) override { return GetBone(index); }
  void GetHp(float* out) override { *out = mDamageResult.hp; }
  void GetHpMax(float* out) override { *out = mHpMax; }
  float GetDamageRate() const { return mFormState >= EM035_FORM_DREAD0 ? 1.2f : 1.0f; }
  void Setup() override;
  bool IsPowerUp() override { return CCom::IsPowerUp(); }
  void SetPowerUpForce(uint8_t flag) override { CCom::SetPowerUpForce(flag); }
  void AddPowerUpGauge(float value) override { CCom::AddPowerUpGauge(value); }
  void SetAppearMode1() override { CCom::SetAppearMode1(); }
  void SetAppearMode2() override { CCom::SetAppearMode2(); }

  // ---- CCom ----
  void Think() override;
  void OnReaction(const SAttackStatus* status, IActor* source) override;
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

  // ---- Frame (CEm035Frame.cpp) ----
  void MoveRun();
  void MoveEnd();
  void UpdateBodyMatrix();

  // ---- Decisions (CEm035Think.cpp) ----
  void SelectThinkTables();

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

  // Cloth: the coat's two chains, the Dreadfire parts' (A, B, look 1), the scabbard's.
  CCnsChain mCoatChain[EM035_COAT_CHAINS];
  CCnsChain mFormChain[3];
  CCnsChain mScabbardChain;
  std::string mClothText[6];
  int32_t mCoatChains = 0;  // chains read from the coat's text
  CCnsRandom mJitter;
  CDrawUV mUvAnim;
  std::string mUvText;

  CCollisionMgr mCollision;
  uint8_t mBodyHitKind = 5;
  CLockOnTarget mLockOn;
  SEnemyDamageParam mDamageParam{};
  SDamageResult mDamageResult{};
  CDamageIndex mDamage;
  CDamageCalc mDamageCalc;
  CHitMark mHitMark;
  float mHpMax = 0.0f;
  CUIDCockpit01* mpGauge = nullptr;
  CLightSource mLight;

  // Held works that must die with the boss.
  CWork* mpEffect[11] = {};
  CWork* mpThrownSword = nullptr;
  CWork* mpShadow = nullptr;
  CWork* mpAfterImage[4] = {};

  // Action work.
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
  int32_t mRequestedThink = 0;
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
