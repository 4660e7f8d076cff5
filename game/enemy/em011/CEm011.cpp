// The shielded flyer: its constant data, object, set-up, step machine, drawing and removal.
#include "game/enemy/em011/CEm011.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/effect/CAfterImage.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "game/CEm011";
// One unit is 1/65536 of a full turn, so 16384 comes out as about 1.5708, a quarter turn.
constexpr float kYawToRad = 0.000095873795f;

// Builds one attack row from the values that differ between attacks; the rest, such as
// launchAngle, stylePoints and styleTime, are fixed here for the whole table. w0 and w15 each fill
// four byte-sized fields, in the order of the assignments below.
constexpr SAttackStatus MakeAttack(std::array<uint8_t, 4> w0, float damage, float critical, float gauge1,
                                   float gauge2, uint8_t playerReaction, float gaugeValue, float hitStop,
                                   float launchSpeed, std::array<uint8_t, 4> w15) {
  SAttackStatus s{};
  s.enemyReaction = w0[0];
  s.attackClass = w0[1];
  s.hitType = w0[2];
  s.unused0 = w0[3];
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = 0.0f;
  s.gauge2Damage = gauge2;
  s.playerReaction = playerReaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.nonLethal = 0;
  s.hitSound = 0;
  s.launchSpeed = launchSpeed;
  s.hitYaw = w15[0];
  s.element = w15[1];
  s.guardKind = w15[2];
  s.unused3 = w15[3];
  return s;
}

// Collision-list entries {flags, joint, shape}.
constexpr uint8_t kList[14][3] = {{6, 4, 0}, {6, 2, 1}, {6, 20, 2}, {2, 3, 3},  {2, 3, 4},  {1, 0, 5},  {2, 3, 6},
                                  {2, 3, 7}, {2, 3, 8}, {2, 3, 9},  {1, 9, 10}, {1, 9, 11}, {1, 9, 12}, {1, 9, 13}};

// Packs each triple into four bytes: flags, joint, then the shape number as a little-endian 16-bit
// value. Entry 2, {6, 20, 2}, becomes 6, 20, 2, 0. The stride of 4 is written out, so it has to
// agree with COLLISION_ENTRY_BYTES.
std::array<uint8_t, 14 * COLLISION_ENTRY_BYTES> MakeList() {
  std::array<uint8_t, 14 * COLLISION_ENTRY_BYTES> bytes{};
  for (int i = 0; i < 14; ++i) {
    bytes[i * 4] = kList[i][0];
    bytes[i * 4 + 1] = kList[i][1];
    WriteU16LE(&bytes[i * 4 + 2], kList[i][2]);
  }
  return bytes;
}

void WritePoint(uint8_t* at, float x, float y, float z) {
  WriteF32LE(at, x);
  WriteF32LE(at + 4, y);
  WriteF32LE(at + 8, z);
  WriteF32LE(at + 12, 1.0f);
}

// Builds the records that the third number of each kList entry refers to, so the order here must
// match that list. The radius follows the last point: offset 48 for the capsule with its two
// points, 32 for a sphere with one.
std::array<uint8_t, 14 * COLLISION_SHAPE_BYTES> MakeShapes() {
  std::array<uint8_t, 14 * COLLISION_SHAPE_BYTES> bytes{};
  for (int i = 0; i < 14; ++i) {
    uint8_t* record = &bytes[i * COLLISION_SHAPE_BYTES];
    if (i == 5) {
      record[0] = COLLISION_KIND_CAPSULE;
      WritePoint(record + 16, 0.0f, -500.0f, 0.0f);
      WritePoint(record + 32, 0.0f, 500.0f, 0.0f);
      WriteF32LE(record + 48, 250.0f);
      continue;
    }
    record[0] = COLLISION_KIND_SPHERE;
    const float y = i == 2 ? -80.0f : 0.0f;
    // Shapes 10 to 13 sit at z 80, 160, 240 and 320. With a radius of 40 each sphere just touches
    // the next, which makes a rod along the z axis of joint 9.
    const float z = i >= 10 ? 80.0f * static_cast<float>(i - 9) : 0.0f;
    WritePoint(record + 16, 0.0f, y, z);
    WriteF32LE(record + 32, 40.0f);
  }
  return bytes;
}

// Both arrays live at namespace scope because Em011CollisionList and Em011CollisionShapes hand out
// pointers into them.
const std::array<uint8_t, 14 * COLLISION_ENTRY_BYTES> kListBytes = MakeList();
const std::array<uint8_t, 14 * COLLISION_SHAPE_BYTES> kShapeBytes = MakeShapes();

// Hit marks by hit type 0 to 8 (the spawner holds no entry for type 9, which would be 388 too).
constexpr SHitMarkEffect kMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 387}, {3, 0, 387}, {3, 0, 388},
                                                         {3, 0, 388}, {3, 0, 388}, {3, 0, 388},
                                                         {3, 0, 388}, {3, 0, 388}, {3, 0, 388}};

// ---- AI parameters ----
constexpr SComChoice kNear0Low[] = {{39, 80.0f}, {32, 20.0f}};
// The second values in a near row add up to 100, so what choice 32 gains, 39 loses: 32 goes from
// 20 to 25, 30 and then 40.
constexpr SComChoice kNear0L4[] = {{39, 75.0f}, {32, 25.0f}};
constexpr SComChoice kNear0L5[] = {{39, 70.0f}, {32, 30.0f}};
constexpr SComChoice kNear0Up[] = {{39, 60.0f}, {32, 40.0f}};
constexpr SComChoice kFar0[] = {{33, 50.0f}, {32, 50.0f}};
constexpr SComChoice kNear1[] = {{34, 57.0f}, {35, 21.0f}, {36, 22.0f}};
constexpr SComChoice kNear1Up[] = {{34, 53.0f}, {35, 23.0f}, {36, 24.0f}};
constexpr SComChoice kFar1[] = {{40, 33.0f}, {41, 33.0f}, {35, 33.0f}};
// Seven rows, one more than the six non-zero limits in kLevelBand. The first four share kNear0Low,
// so the mix starts to change only at the fifth.
constexpr SComRow kNear0Rows[] = {kNear0Low, kNear0Low, kNear0Low, kNear0Low, kNear0L4, kNear0L5, kNear0Up};
constexpr SComRow kFar0Rows[] = {kFar0, kFar0, kFar0, kFar0, kFar0, kFar0, kFar0};
constexpr SComRow kNear1Rows[] = {kNear1, kNear1, kNear1, kNear1, kNear1, kNear1, kNear1Up};
constexpr SComRow kFar1Rows[] = {kFar1, kFar1, kFar1, kFar1, kFar1, kFar1, kFar1};
constexpr SComRowSet kChoice0[] = {kNear0Rows, kFar0Rows};
constexpr SComRowSet kChoice1[] = {kNear1Rows, kFar1Rows};
// The band lists end with a zero entry, as kCones does; a new limit belongs before it, in rising
// order.
constexpr float kDistBand[] = {400.0f, 0.0f};
constexpr float kLevelBand[] = {300.0f, 400.0f, 600.0f, 800.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {80.0f, 80.0f, 80.0f, 70.0f, 60.0f, 50.0f, 300.0f, 15.0f};
constexpr SComCone kCones[] = {{300.0f, 15.0f, 15.0f}, {700.0f, 30.0f, 10.0f}, {1500.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{300.0f, 500.0f, {-0.25f, -0.5f, -0.6f, -0.75f, 0.0139f}, -100.0f};

}  // namespace

// Init passes the row count to mCollision as a plain 7, so adding or removing a row means changing
// it there too. Rows 3 and 6 stand apart: attackClass 4, with no hit stop, launch speed or hitYaw.
const SAttackStatus kEm011AttackTable[7] = {
    MakeAttack({2, 0, 0, 0}, 900.0f, 10.0f, 100.0f, 60.0f, 0, 300.0f, 5.0f, 30.0f, {1, 0, 0, 0}),
    MakeAttack({0, 0, 0, 0}, 1200.0f, 10.0f, 100.0f, 60.0f, 2, 500.0f, 5.0f, 30.0f, {1, 0, 1, 0}),
    MakeAttack({0, 0, 0, 0}, 500.0f, 10.0f, 0.0f, 60.0f, 0, 300.0f, 3.0f, 30.0f, {1, 0, 0, 0}),
    MakeAttack({0, 4, 0, 0}, 300.0f, 10.0f, 0.0f, 60.0f, 1, 200.0f, 0.0f, 0.0f, {0, 0, 2, 0}),
    MakeAttack({0, 0, 0, 0}, 700.0f, 10.0f, 100.0f, 60.0f, 2, 300.0f, 5.0f, 30.0f, {1, 0, 0, 0}),
    MakeAttack({0, 0, 0, 0}, 800.0f, 10.0f, 100.0f, 60.0f, 3, 300.0f, 5.0f, 30.0f, {1, 0, 0, 0}),
    MakeAttack({0, 4, 0, 0}, 1500.0f, 10.0f, 100.0f, 0.0f, 5, 1000.0f, 0.0f, 0.0f, {0, 0, 4, 0}),
};

const SEm011DamageTable kEm011Damage = {{100.0f, 100.0f, 100.0f, 100.0f, 80.0f, 100.0f, 120.0f, 16.0f},
                                        {100.0f, 50.0f},
                                        {0, 0, 0, 0},
                                        1300.0f,
                                        200.0f,
                                        800.0f,
                                        {0.0f, 1.0f, 1.0f},
                                        840.0f,
                                        {0.0f, 0.0f, 0.0f}};

// MoveInit passes the address of this block to InitCom, so it and the tables it is built from are
// kept at namespace scope.
const SComParam kEm011ComParam{kChoice0, kChoice1, {}, kDistBand, kLevelBand, kAttackLimit, kCones, &kPowerUp};

const float kEm011GuardMaxA[EM011_LEVELS] = {100.0f, 100.0f, 160.0f, 160.0f, 180.0f, 180.0f};
const float kEm011GuardMaxB[EM011_LEVELS] = {20.0f, 20.0f, 40.0f, 40.0f, 60.0f, 60.0f};
const float kEm011GuardDelay[EM011_LEVELS] = {240.0f, 220.0f, 200.0f, 180.0f, 140.0f, 100.0f};

// Static, so all enemies of this class share one speed and one deceleration; a value set for one
// applies to the others as well.
float CEm011::sRecoilSpeed = 0.0f;
float CEm011::sRecoilDecel = 0.0f;

// Upper limits are inclusive: 300 gives 0, 301 gives 1, 900 gives 4 and anything higher gives 5.
// The limits differ from those in kLevelBand, so the result must not be used to pick a choice row.
int Em011LevelBand(float level) {
  if (level <= 300.0f) return 0;
  if (level <= 500.0f) return 1;
  if (level <= 700.0f) return 2;
  if (level <= 800.0f) return 3;
  if (level <= 900.0f) return 4;
  return 5;
}

// Here the limits are exclusive: a distance of 99 gives -20, while exactly 100 already gives -16.
// The nearer the target, the larger the drop.
float Em011ShotDrop(float distance) {
  if (distance < 100.0f) return -20.0f;
  if (distance < 300.0f) return -16.0f;
  if (distance < 500.0f) return -12.0f;
  if (distance < 700.0f) return -8.0f;
  return -4.0f;
}

const uint8_t* Em011CollisionList(uint32_t* size) {
  *size = static_cast<uint32_t>(kListBytes.size());
  return kListBytes.data();
}

const uint8_t* Em011CollisionShapes(uint32_t* size) {
  *size = static_cast<uint32_t>(kShapeBytes.size());
  return kShapeBytes.data();
}

CEm011::CEm011() {
  for (CCnsChain& chain : mCloth) chain.Init();
  mShake.Init();
  mLockOn.Init();
  SetDamageParam(&mDamageParam);
}

CNonPlayer* CEm011::Create(SEnemyCreateData* record, void* package) {
  return EmRoutineCreate<CEm011, EM011_BONES>(record, package);
}

// The cast yields null both for a null pointer and for an enemy of another class, so either one
// counts as not guarding.
bool CEm011::IsGuardOn(const CNonPlayer* enemy) {
  const auto* em = dynamic_cast<const CEm011*>(enemy);
  return em != nullptr && em->mGuardOn == 1;
}

// Checks against the array size, not the model's joint count, so the result can be null even for
// an index in range.
CBone* CEm011::GetBone(int index) {
  if (index < 0 || index >= EM011_BONES) return nullptr;
  return mpBones[index];
}

// Works only once Init has set mBoneCount. The pointer leads to the bone's own matrix, so a holder
// sees the bone move. Null means no such bone, which EffectOnBone, MoveInit, Draw and PostMove
// each allow for.
FMATRIX* CEm011::BoneMatrix(int index) const {
  if (index < 0 || index >= mBoneCount || mpBones[index] == nullptr) return nullptr;
  return mpBones[index]->mpWorld;
}

// A negative group or number leaves the current table running.
void CEm011::SetMotionTable(int group, int number) {
  if (group < 0 || number < 0) return;
  mCharTbl.SetTable(group, number);
}

// The condition is a constant false, so each call reports. The caller supplies the line number,
// since __LINE__ here would point at this function.
void CEm011::Report(int line, const char* text) { KernelAssert(false, text, kSource, line); }

void CEm011::Setup() {
  if (!Init()) RequestKill();
}

// Returns false only up to the joint check, and Setup then asks for the object to be killed. Past
// that point a missing package item just leaves its feature out. Later steps lean on earlier ones:
// cloth, shake, effects and hit marks need the bones, and bone lookups need mBoneCount.
bool CEm011::Init() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM011_CLASS_CODE;
  mMotionSpeed = 1.0f;
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  mVector[0] = mVector[1] = mVector[2] = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);

  void* items[EM011_ITEMS] = {};
  uint32_t sizes[EM011_ITEMS] = {};
  for (int n = 0; n < EM011_ITEMS; ++n) {
    items[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &sizes[n]);
  }
  // The model and its textures are the only items the set-up cannot do without.
  if (items[EM011_ITEM_MODEL] == nullptr || items[EM011_ITEM_TEXTURES] == nullptr) {
    KernelAssert(false, "model", kSource, __LINE__);
    return false;
  }
  if (!mDraw.SetModel(items[EM011_ITEM_MODEL], items[EM011_ITEM_TEXTURES], sizes[EM011_ITEM_TEXTURES])) return false;
  CModel* model = mDraw.GetModel();
  // A skeleton larger than the bones held would be written past them.
  if (!KernelAssert(model != nullptr && model->GetJointNum() <= EM011_BONES, "joints <= 43", kSource, __LINE__)) {
    return false;
  }
  mBoneCount = model->GetJointNum();
  if (items[EM011_ITEM_TEXANIM] != nullptr) {
    // The item comes as bytes with a size, while Setup takes a C string; the copy adds the closing
    // zero and stays alive as a member. The cloth text is handled the same way.
    mUvText.assign(static_cast<const char*>(items[EM011_ITEM_TEXANIM]), sizes[EM011_ITEM_TEXANIM]);
    mDrawUV.Release();
    mDrawUV.Setup(model, mUvText.c_str());
  }

  for (int b = 0; b < EM011_MOTION_BANKS; ++b) {
    mMotion[b] = SMotionBank{items[EM011_ITEM_MOTION0 + b], sizes[EM011_ITEM_MOTION0 + b]};
  }
  // Must come before the cloth, the shake and the bone effects, which all read mpBones.
  if (mMotion[0].data != nullptr) mDraw.AttachMotion(&mMotion[0], mpBones);
  if (items[EM011_ITEM_CLOTH] != nullptr) {
    mClothText.assign(static_cast<const char*>(items[EM011_ITEM_CLOTH]), sizes[EM011_ITEM_CLOTH]);
    // All chains read the same text and are told apart by the index c.
    for (int c = 0; c < EM011_CLOTHS; ++c) mCloth[c].LoadParam(mpBones, mBoneCount, mClothText.c_str(), c);
  }
  // The shake is switched off and its ranges zeroed before bone 0 is linked to it, so the root
  // bone is not disturbed until something turns it on. The bone keeps a pointer to this member.
  mShake.mEnable = 0;
  for (int a = 0; a < 3; ++a) mShake.mScaleRange[a] = mShake.mRotationRange[a] = mShake.mTranslationRange[a] = 0.0f;
  if (mBoneCount > 0 && mpBones[0] != nullptr) mpBones[0]->mpConstraint = &mShake;

  uint32_t listSize = 0;
  uint32_t shapeSize = 0;
  const uint8_t* list = Em011CollisionList(&listSize);
  const uint8_t* shapes = Em011CollisionShapes(&shapeSize);
  mCollision.Init(list, listSize, shapes, shapeSize, 2, kEm011AttackTable, 7, this, nullptr);
  if (items[EM011_ITEM_TABLE] != nullptr) {
    // No model list: the collision list names joints, so the table's volumes follow the bones.
    mCharTbl.Init(items[EM011_ITEM_TABLE], sizes[EM011_ITEM_TABLE], 0, 1, mMotion, EM011_MOTION_BANKS, &mDraw,
                  nullptr, 0, &mMotionSpeed, &mCollision);
  }

  if (items[EM011_ITEM_EFFECTS] != nullptr) EffectSystemLoadPack(items[EM011_ITEM_EFFECTS], sizes[EM011_ITEM_EFFECTS], 2);
  // Slot numbers matter later: UpdateEffects shows or hides slots 0 and 2, and MoveMain does the
  // same for slot 1.
  EffectOnBone(0, 250, 2, 0, 1);
  EffectOnBone(1, 253, 9, 0, 1);
  EffectOnBone(2, 717, 20, 0, 1);
  mShadow = EfcShadowCreate(0, this, 2.5f);
  mAfterImage = CAfterImage::CreateEx(17, BoneMatrix(9), 0);

  mHitMark.Init(this, mpBones, kMarks, mDamageParam.damage.rates.classRate);
  EmRoutineBindDamage(&mDamageParam, *mpDamageParamDef);
  mpDamage = &mDamage;
  // mDamage and mDamageCalc are given the same mDamageResult, which is how the two are tied
  // together.
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(this, &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  return true;
}

// Without a matrix for the bone the effect still exists but has no parent. If creation fails the
// slot holds null, and callers get null back. An effect already in the slot is not ended here;
// KillEffect does that.
CEffectBase* CEm011::EffectOnBone(int slot, int no, int bone, int linkMode, uint8_t handOn) {
  CEffectBase* effect = CEffectBase::Create(3, no, nullptr, 0x10);
  if (effect != nullptr) {
    if (const FMATRIX* matrix = BoneMatrix(bone)) effect->SetParent(nullptr, matrix, linkMode);
    effect->mEndFlag = handOn;
  }
  mEffect[slot] = effect;
  return effect;
}

// The slot is cleared even when its effect has already gone, so calling this on an empty slot does
// no harm.
void CEm011::KillEffect(int slot) {
  if (CEffectBase* effect = mEffect[slot].Get()) {
    effect->mEndFlag = 1;
    effect->RequestKill();
  }
  mEffect[slot].Clear();
}

// Step 0 falls to MoveInit, which sets the step to 1, and runs MoveMain at once, so the enemy is
// posed and queued for drawing in its first update. UpdateSpeed comes first because MoveMain
// scales its work by mSpeed.
void CEm011::Move() {
  UpdateSpeed();
  switch (Rno(0)) {
    case 0:
      MoveInit();
      MoveMain();
      break;
    case 1:
      MoveMain();
      break;
    case 2:
      KillSelf();
      break;
    default:
      Report(4820, "CEm011 mRno[0] Err");
      break;
  }
}

void CEm011::MoveInit() {
  Rno(0) = 1;
  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = BoneMatrix(2);
  if (mLockOn.mpMatrix != nullptr) {
    // Row 3 of a bone matrix holds its translation.
    mLockOn.mPos = FVECTOR{(*mLockOn.mpMatrix)[3][0], (*mLockOn.mpMatrix)[3][1], (*mLockOn.mpMatrix)[3][2], 1.0f};
  }
  mLockOn.mDistance = 100000.0f;
  mpCom = this;
  InitCom(&mEnemyCreateData, &kEm011ComParam, this, this);
  mBobPhase = 0;
  mCircleAngle = 0;
  // MoveMain registers the lock-on target only while this is non-zero, so the enemy starts out
  // unavailable for lock-on.
  mLockOnOn = 0;
  mForm = EM011_FORM_CLOSED;
}

// Hides everything, then shows the parts of the current form. Closed shows 0 to 17 and 24; open
// and closing show 0, 2 to 9 and 17 to 24. Any other form leaves the whole model hidden.
void CEm011::ShowFormParts() {
  CModel* model = mDraw.GetModel();
  if (model == nullptr || mDraw.IsModelSet() == 0) return;
  const int parts = model->GetPartNum();
  for (int p = 0; p < parts; ++p) model->HidePart(p);
  auto show = [&](int from, int to) {
    // Ranges include both ends and are cut off at the model's part count.
    for (int p = from; p <= to && p < parts; ++p) model->ShowPart(p);
  };
  if (mForm == EM011_FORM_CLOSED) {
    show(0, 17);
    show(24, 24);
  } else if (mForm == EM011_FORM_OPEN || mForm == EM011_FORM_CLOSING) {
    show(2, 9);
    show(17, 24);
    show(0, 0);
  }
}

// The order matters: the action runs first, then the world matrix and bones are worked out from
// the new position, and only then does collision update, since its volumes follow the bones.
void CEm011::MoveMain() {
  ShowFormParts();
  // Set before Think and UpdateAction, so an action can put in its own motion speed for this step.
  mMotionSpeed = mSpeed;
  // Reset on every step, so an action that wants the core hidden has to clear it each time. Hiding
  // covers both part 24 and the effect in slot 1.
  mShowCore = 1;
  Think();
  UpdateAction();
  if (mShowCore == 0) {
    if (CModel* model = mDraw.GetModel(); model != nullptr && mDraw.IsModelSet() != 0 && model->GetPartNum() > 24) {
      model->HidePart(24);
    }
    if (CEffectBase* core = mEffect[1].Get()) core->mHide = 1;
  } else if (CEffectBase* core = mEffect[1].Get()) {
    core->mHide = 0;
  }
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  for (CCnsChain& chain : mCloth) chain.mRate = mSpeed;
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mTransform.matrix);
  for (int s = 0; s < COLLISION_MGR_SLOTS; ++s) {
    // Drops three result bits and keeps the others. By now Think and UpdateAction have had their
    // chance to read them.
    if (CCollision* volume = mCollision.GetVolume(s)) volume->mResult &= ~(0x4000u | 0x10000u | 0x20000u);
  }
  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, mSpeed);
  // The guard refills only after the wait has run out. Clamping to exactly 0 is what makes the
  // equality test below reliable: with a wait of 0.5 and a speed of 1, the wait becomes 0 and the
  // guard gains 1 in the same step, up to mGuardMax.
  mGuardWait = std::max(mGuardWait - mSpeed, 0.0f);
  if (mGuardWait == 0.0f) mGuard = std::min(mGuard + 1.0f * mSpeed, mGuardMax);
  mGuardDamage = 0.0f;
  mDamageCalc.Update();
  mHitMark.Update();
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  UpdateEffects();
  mShadow.DropGone();
  mAfterImage.DropGone();
  mDrawUV.Update(-1.0f);
  CWorkTrans::RequestDraw(this);
}

void CEm011::UpdateEffects() {
  for (int s = 0; s < EM011_EFFECTS; ++s) {
    if (mEffect[s].IsEmpty()) continue;
    CEffectBase* effect = mEffect[s].Get();
    if (effect == nullptr || effect->IsEnd()) {
      mEffect[s].Clear();
      continue;
    }
    if (s == 0) effect->mHide = mGuardOn == 1 ? 0 : 1;
    if (s == 2) effect->mHide = mPowerUp == 1 ? 0 : 1;
    // Slots 9 and 11 each belong to a single action, so their effects are ended here as soon as
    // that action is no longer the current one.
    if (s == 9 && mComAction != EM011_ACT_APPEARANCE) KillEffect(9);
    if (s == 11 && mComAction != EM011_ACT_DEATH) KillEffect(11);
  }
}

// Only lets go of handles whose object is gone; live effects are left alone.
void CEm011::PreMove() {
  for (CEffectRef& effect : mEffect) {
    if (effect.Get() == nullptr) effect.Clear();
  }
  mShadow.DropGone();
  mAfterImage.DropGone();
}

// Applies the translation of the collision correction to the position and to every bone matrix.
// MoveMain has already worked the bones out, so moving mPos alone would leave the pose a step
// behind.
void CEm011::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  const float dx = push.m[3][0];
  const float dy = push.m[3][1];
  const float dz = push.m[3][2];
  mPos.x += dx;
  mPos.y += dy;
  mPos.z += dz;
  for (int i = 0; i < mBoneCount; ++i) {
    FMATRIX* world = BoneMatrix(i);
    if (world == nullptr) continue;
    world->m[3][0] += dx;
    world->m[3][1] += dy;
    world->m[3][2] += dz;
    world->m[3][3] = 1.0f;
  }
}

void CEm011::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  uint8_t value = 128;
  float ratio = 0.0f;
  const FMATRIX* bone3 = BoneMatrix(3);
  const FVECTOR at = bone3 != nullptr ? FVECTOR{bone3->m[3][0], bone3->m[3][1], bone3->m[3][2], 1.0f} : mPos;
  if (!GetCameraFade(&value, &ratio, &at)) value = 128;
  // 128 stands for fully opaque. A camera value of 128 with mFade 0.5 gives 64, and anything other
  // than 128 is drawn through the translucent path. The product has to fit in a byte.
  const int alpha = static_cast<uint8_t>(static_cast<float>(value) * mFade);
  CModel* model = mDraw.GetModel();
  if (alpha == 128) {
    model->RestoreOtMode();
  } else {
    model->SetOtTrans();
    GraphSetTransAlpha(alpha);
  }
  mDraw.Draw(&mTransform.matrix);
}

void CEm011::OnExit() {
  // Released before mDraw because it was set up on the model that mDraw holds.
  mDrawUV.Release();
  mDraw.Release();
  mBoneFrames.Release();
}

// The effects, after-image and shadow are separate objects, several of them tied to this enemy's
// bone matrices, so they are ended along with it. The set controller may be absent.
void CEm011::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  for (int s = 0; s < EM011_EFFECTS; ++s) KillEffect(s);
  EmSubKillWork(&mAfterImage);
  mShadow.Kill();
}
