// The spinning construct: constant data, object, set-up, step machine, damage, drawing and removal.
#include "game/enemy/em012/CEm012.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollision.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm012";

// The three attacks differ only in the six arguments; the style, launch and yaw values written
// here are common to them, so a change here reaches all three.
constexpr SAttackStatus MakeAttack(float damage, float critical, float gauge1, float gauge2, float gaugeValue,
                                   float hitStop) {
  SAttackStatus s{};
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.launchSpeed = 30.0f;
  s.hitYaw = 1;
  return s;
}
const SAttackStatus kAttack[3] = {MakeAttack(50.0f, 10.0f, 10.0f, 10.0f, 30.0f, 2.0f),
                                  MakeAttack(600.0f, 10.0f, 0.0f, 60.0f, 300.0f, 5.0f),
                                  MakeAttack(500.0f, 10.0f, 0.0f, 60.0f, 250.0f, 5.0f)};

constexpr SEm011DamageTable kDamage = {{100.0f, 105.0f, 100.0f, 95.0f, 100.0f, 100.0f, 100.0f, 20.0f},
                                       {100.0f, 20.0f},
                                       {0, 0, 0, 0},
                                       300.0f,
                                       150.0f,
                                       60.0f,
                                       {0.0f, 1.0f, 1.0f},
                                       140.0f,
                                       {0.0f, 0.0f, 0.0f}};

constexpr uint8_t kList[15][3] = {{4, 2, 0},   {2, 2, 1},   {2, 2, 2},   {2, 2, 3},   {2, 2, 4},
                                  {1, 18, 5},  {1, 18, 6},  {1, 18, 7},  {1, 18, 8},  {1, 18, 9},
                                  {1, 27, 10}, {1, 27, 11}, {1, 27, 12}, {1, 27, 13}, {1, 27, 14}};

// Each table row becomes four bytes: two single ones and a 16-bit number with its low byte first,
// so 14 is written as 14, 0.
std::array<uint8_t, 16 * COLLISION_ENTRY_BYTES> MakeList() {
  std::array<uint8_t, 16 * COLLISION_ENTRY_BYTES> bytes{};
  for (int i = 0; i < 15; ++i) {
    bytes[i * 4] = kList[i][0];
    bytes[i * 4 + 1] = kList[i][1];
    WriteU16LE(&bytes[i * 4 + 2], kList[i][2]);
  }
  return bytes;  // the last entry stays zero
}

// Each record gets its kind at byte 0, the centre at 16, 20 and 24, a 1.0 at 28 and the radius at
// 32; the rest stays zero. The sphere order matters, since the records are found by position.
std::array<uint8_t, 15 * COLLISION_SHAPE_BYTES> MakeShapes() {
  struct Sphere {
    float x, y, z, r;
  };
  const Sphere spheres[15] = {{0, 0, 0, 80},    {0, 0, 0, 50},   {0, 0, 0, 50},    {0, 0, 0, 50},    {0, 0, 0, 50},
                              {20, 60, 0, 40},  {20, -60, 0, 40}, {20, 0, 60, 40},  {20, 0, -60, 40}, {0, 0, 0, 55},
                              {-32, 0, 0, 40},  {-32, 0, 0, 40},  {-32, 0, 0, 40},  {-32, 0, 0, 40},  {-32, 0, 0, 40}};
  std::array<uint8_t, 15 * COLLISION_SHAPE_BYTES> bytes{};
  for (int i = 0; i < 15; ++i) {
    uint8_t* record = &bytes[i * COLLISION_SHAPE_BYTES];
    record[0] = COLLISION_KIND_SPHERE;
    WriteF32LE(record + 16, spheres[i].x);
    WriteF32LE(record + 20, spheres[i].y);
    WriteF32LE(record + 24, spheres[i].z);
    WriteF32LE(record + 28, 1.0f);
    WriteF32LE(record + 32, spheres[i].r);
  }
  return bytes;
}
const std::array<uint8_t, 16 * COLLISION_ENTRY_BYTES> kListBytes = MakeList();
const std::array<uint8_t, 15 * COLLISION_SHAPE_BYTES> kShapeBytes = MakeShapes();

constexpr SHitMarkEffect kMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 258}, {3, 0, 258}, {3, 0, 258},
                                                         {3, 0, 258}, {3, 0, 258}, {3, 0, 258},
                                                         {3, 0, 258}, {3, 0, 258}, {3, 0, 258}};

// The scatter: bone n in group n - 1 for 1 to 8 and 10 to 20, bones 9 and 27 together in group
// 8, 21 to 23 in group 20, 24 to 26 in group 21.
std::array<uint8_t, 3 * 28 + 1> MakeScatterList() {
  // The calls below write 27 bones of three bytes, 81 in all, so the end mark lands at index 81
  // and the last three bytes stay zero. One more bone would still fit; beyond that the array has
  // to grow.
  std::array<uint8_t, 3 * 28 + 1> list{};
  int at = 0;
  auto put = [&](int bone, int group, int flag) {
    list[at++] = static_cast<uint8_t>(bone);
    list[at++] = static_cast<uint8_t>(group);
    list[at++] = static_cast<uint8_t>(flag);
  };
  for (int b = 1; b <= 8; ++b) put(b, b - 1, 0);
  put(9, 8, 1);
  put(27, 8, 1);
  for (int b = 10; b <= 20; ++b) put(b, b - 1, 0);
  for (int b = 21; b <= 23; ++b) put(b, 20, 1);
  for (int b = 24; b <= 26; ++b) put(b, 21, 1);
  list[at] = SPREAD_BONE_END;
  return list;
}
const std::array<uint8_t, 3 * 28 + 1> kScatterList = MakeScatterList();
// The parameters hold a pointer into kScatterList, so the list must live as long as they do.
const SSpreadParam kScatter{20.0f, 35.0f, -2.5f, 0.99f, -1.0f, 0.9f, 0.4f, 0.0f, 1, kScatterList.data()};

}  // namespace

CEm012::CEm012() {
  for (CCnsChain& chain : mCloth) chain.Init();
  mCoreCloth.Init();
  mShake.Init();
  mLockOn.Init();
  SetDamageParam(&mDamageParam);
}

// The bones are reserved together with the object, and nothing is usable until End succeeds. The
// record is copied and may be null, but only the package's address is kept: Init reads the models,
// motions and texts from it later.
CNonPlayer* CEm012::Create(SEnemyCreateData* record, void* package) {
  CWorkPull pull;
  CEm012* enemy = pull.Start<CEm012>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBones, EM012_BODY_BONES);
  pull.AllocBones(enemy->mpCoreBones, EM012_CORE_BONES);
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = EM012_BONES;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  return enemy;
}

void CEm012::GetHpMax(float* out) { *out = kDamage.hp; }

CBone* CEm012::GetBone(int index) {
  if (index < 0 || index >= EM012_BODY_BONES) return nullptr;
  return mpBones[index];
}

// Checks against the number of joints really loaded, while GetBone checks against the fixed
// capacity. Null is a normal answer, so callers need a fallback.
FMATRIX* CEm012::BoneMatrix(int index) const {
  if (index < 0 || index >= mBoneCount || mpBones[index] == nullptr) return nullptr;
  return mpBones[index]->mpWorld;
}

// Body and core have separate motion tables, and both are switched here so that they stay on the
// same motion. A negative group or number changes nothing.
void CEm012::SetMotionTable(int group, int number) {
  if (group < 0 || number < 0) return;
  mCharTbl.SetTable(group, number);
  mCoreCharTbl.SetTable(group, number);
}

void CEm012::Report(int line, const char* text) { KernelAssert(false, text, kSource, line); }

// A failed Init leaves the object half built, so it is removed instead of being run.
void CEm012::Setup() {
  if (!Init()) RequestKill();
}

bool CEm012::Init() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM012_CLASS_CODE;
  mMotionSpeed = 1.0f;
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  mVector[0] = mVector[1] = mVector[2] = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);

  void* items[EM012_ITEMS] = {};
  uint32_t sizes[EM012_ITEMS] = {};
  for (int n = 0; n < EM012_ITEMS; ++n) items[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &sizes[n]);
  // Loads one model and checks its joints against the bone array it will use. The count is written
  // only after that check, so the loops over mBoneCount stay inside mpBones. A missing item or too
  // many joints returns null, which makes Init fail.
  auto setModel = [&](CDraw* draw, int model, int textures, int held, int* count) -> CModel* {
    if (items[model] == nullptr || items[textures] == nullptr) {
      KernelAssert(false, "model", kSource, __LINE__);
      return nullptr;
    }
    if (!draw->SetModel(items[model], items[textures], sizes[textures])) return nullptr;
    CModel* m = draw->GetModel();
    if (!KernelAssert(m != nullptr && m->GetJointNum() <= held, "joints", kSource, __LINE__)) return nullptr;
    *count = m->GetJointNum();
    return m;
  };
  CModel* body = setModel(&mDraw, EM012_ITEM_BODY_MODEL, EM012_ITEM_BODY_TEXTURES, EM012_BODY_BONES, &mBoneCount);
  if (body == nullptr) return false;
  CModel* core = setModel(&mCoreDraw, EM012_ITEM_CORE_MODEL, EM012_ITEM_CORE_TEXTURES, EM012_CORE_BONES, &mCoreBoneCount);
  if (core == nullptr) return false;
  core->SetOtLvSemi();
  if (items[EM012_ITEM_TEXANIM] != nullptr) {
    // The text is copied into a string because the item has a size but the set-up takes a plain C
    // string. The same is done for both cloth texts below.
    mUvText.assign(static_cast<const char*>(items[EM012_ITEM_TEXANIM]), sizes[EM012_ITEM_TEXANIM]);
    mDrawUV.Release();
    mDrawUV.Setup(core, mUvText.c_str());
  }
  for (int b = 0; b < 4; ++b) mMotion[b] = SMotionBank{items[EM012_ITEM_MOTION0 + b], sizes[EM012_ITEM_MOTION0 + b]};
  if (mMotion[0].data != nullptr) {
    mDraw.AttachMotion(&mMotion[0], mpBones);
    mCoreDraw.AttachMotion(&mMotion[0], mpCoreBones);
  }

  // One chain per section of the cloth text, into three chains: a text with more is reported once.
  mClothCount = 0;
  if (items[EM012_ITEM_CLOTH] != nullptr) {
    mClothText.assign(static_cast<const char*>(items[EM012_ITEM_CLOTH]), sizes[EM012_ITEM_CLOTH]);
    const int sections = CCnsChain::GetClothNum(mClothText.c_str());
    if (sections > EM012_CLOTHS) KernelAssert(false, "cloth sections <= 3", kSource, __LINE__);
    // The clamp keeps the loop inside the three chains: a text with 5 sections fills 3, and a
    // negative count fills none.
    mClothCount = std::clamp(sections, 0, EM012_CLOTHS);
    for (int c = 0; c < mClothCount; ++c) {
      mCloth[c].LoadParam(mpBones, mBoneCount, mClothText.c_str(), c);
      // The loaded stiffness is saved as the target and the chain starts at 1.0. MoveMain then
      // eases it down, so the cloth begins stiff.
      mClothStiffness[c] = mCloth[c].mStiffness;
      mCloth[c].mStiffness = 1.0f;
    }
  }
  if (items[EM012_ITEM_CORE_CLOTH] != nullptr) {
    mCoreClothText.assign(static_cast<const char*>(items[EM012_ITEM_CORE_CLOTH]), sizes[EM012_ITEM_CORE_CLOTH]);
    if (CCnsChain::GetClothNum(mCoreClothText.c_str()) > 0) {
      mCoreCloth.LoadParam(mpCoreBones, mCoreBoneCount, mCoreClothText.c_str(), 0);
      // The core's value goes in the slot after the body's chains, which is why the easing loop in
      // MoveMain runs up to and including EM012_CLOTHS.
      mClothStiffness[EM012_CLOTHS] = mCoreCloth.mStiffness;
      mCoreCloth.mStiffness = 1.0f;
    }
  }

  // The pack is loaded before the first effects are created. The bone count must be known by then
  // too, since EffectOnBone looks up its parent through BoneMatrix.
  if (items[EM012_ITEM_EFFECTS] != nullptr) EffectSystemLoadPack(items[EM012_ITEM_EFFECTS], sizes[EM012_ITEM_EFFECTS], 2);
  EffectOnBone(1, 718, 6, 0);
  if (CEffectBase* blades = EffectOnBone(4, 794, 15, 0)) blades->mHide = 1;

  // The list: every entry but the last zero one, which holds a zero shape.
  mCollision.Init(kListBytes.data(), 15 * COLLISION_ENTRY_BYTES, kShapeBytes.data(),
                  static_cast<uint32_t>(kShapeBytes.size()), 2, kAttack, 3, this, nullptr);
  // A heavy body: push weight 9. (As a list mask 9 would keep its defence and body volumes out of
  // the frame, and nothing could hit or push it.)
  mCollision.mPushWeight = 9;
  // The shake is attached to the root bone but switched off with zero ranges, so it does nothing
  // until some code gives it ranges and enables it.
  mShake.mEnable = 0;
  for (int a = 0; a < 3; ++a) mShake.mScaleRange[a] = mShake.mRotationRange[a] = mShake.mTranslationRange[a] = 0.0f;
  if (mBoneCount > 0 && mpBones[0] != nullptr) mpBones[0]->mpConstraint = &mShake;

  if (items[EM012_ITEM_TABLE] != nullptr) {
    mpCoreTableModel[0] = core;
    // The body table without a model list: the collision list names body joints, so its volumes
    // follow the bones.
    mCharTbl.Init(items[EM012_ITEM_TABLE], sizes[EM012_ITEM_TABLE], 0, 1, mMotion, 4, &mDraw, nullptr, 0,
                  &mMotionSpeed, &mCollision);
    // Both tables read the same item. Only the body's gets the collision manager, so the core's
    // table does not drive the volumes as well.
    mCoreCharTbl.Init(items[EM012_ITEM_TABLE], sizes[EM012_ITEM_TABLE], 1, 1, mMotion, 4, &mCoreDraw,
                      mpCoreTableModel, 1, &mMotionSpeed, nullptr);
  }

  mHitMark.Init(this, mpBones, kMarks, mDamageParam.damage.rates.classRate);
  std::copy(std::begin(kDamage.classRate), std::end(kDamage.classRate), mDamageParam.damage.rates.classRate);
  std::copy(std::begin(kDamage.typeRate), std::end(kDamage.typeRate), mDamageParam.damage.rates.typeRate);
  // The guard rates are a copy, so this has to come after both rate tables have been filled.
  mDamageParam.damage.guardRates = mDamageParam.damage.rates;
  mDamageParam.calc = SDamageCalcParam{kDamage.hp, kDamage.gauge1, kDamage.gauge2};
  mDamageParam.styleExp = kDamage.styleExp;
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(this, &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  return true;
}

// Replaces what the slot holds without ending it, so a slot in use needs KillEffect first. If
// creation fails the slot is emptied and null is returned; if the bone is missing the effect
// exists without a parent.
CEffectBase* CEm012::EffectOnBone(int slot, int no, int bone, int linkMode) {
  CEffectBase* effect = CEffectBase::Create(3, no, nullptr, 0x10);
  if (effect != nullptr) {
    if (const FMATRIX* matrix = BoneMatrix(bone)) effect->SetParent(nullptr, matrix, linkMode);
    effect->mEndFlag = 1;
  }
  mEffect[slot] = effect;
  return effect;
}

void CEm012::KillEffect(int slot) {
  if (CEffectBase* effect = mEffect[slot].Get()) {
    effect->mEndFlag = 1;
    effect->RequestKill();
  }
  mEffect[slot].Clear();
}

// Rno(0) is the life stage: 0 sets up and runs the first frame in the same call, 1 is normal
// running and 2, set at the end of the death action, removes the enemy.
void CEm012::Move() {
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
      Report(3423, "CEm012 mRno[0] Err");
      break;
  }
}

// The stage is advanced first so that this runs once. The command part is set up with this object
// as both its action state and its actor, and the lock-on flag is cleared after that, so the enemy
// starts without a lock-on.
void CEm012::MoveInit() {
  Rno(0) = 1;
  Rno(1) = 0;
  mComAction = EM012_ACT_NONE;
  mCharTbl.SetTableEx(0, 0, -1, 255, 0, 255);
  mCoreCharTbl.SetTableEx(0, 0, -1, 255, 0, 255);
  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = BoneMatrix(2);
  mLockOn.mDistance = 100000.0f;
  mShadow = EfcShadowCreate(0, this, 2.5f);
  for (int32_t& w : mWork) w = 0;
  mpCom = this;
  InitCom(&mEnemyCreateData, &kEm012ComParam, this, this);
  mRingAngle[0] = mRingAngle[1] = mRingAngle[2] = 0;
  mBobPhase = 0;
  mSpinRate = 1.0f;
  mLockOnOn = 0;
}

// The order carries the frame: thinking and the action settle the position, the world matrix is
// built from it, the bones from that, and then the volumes are updated on the new bones. Moving a
// step earlier would make it work with the last frame's pose.
void CEm012::MoveMain() {
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  // An enemy that has left the room grid is removed, and the return skips the draw request.
  // Without a stage or a grid the test is passed over.
  if (grid != nullptr && !grid->IsInside(&mPos, 1000.0f)) {
    RequestKill();
    return;
  }
  mMotionSpeed = mSpeed;
  Think();
  UpdateAction();
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  for (CCnsChain& chain : mCloth) chain.mRate = mSpeed;
  mCoreCloth.mRate = mSpeed;
  if (mBodyActive == 1 && mDraw.IsModelSet() != 0) {
    mDraw.CalcMatrix(&mTransform.matrix);
    // The rings turn about their own X axis on top of the motion.
    for (int r = 0; r < 3; ++r) {
      // This must follow CalcMatrix, because it turns the bone matrices that the motion has just
      // produced.
      if (FMATRIX* ring = BoneMatrix(16 + r)) Vu0RotMatrixXAngle16(ring, mRingAngle[r]);
    }
  }
  const uint32_t clear = RouteWord() != 0 ? 0x30030u : 0x30u;
  for (int s = 0; s < COLLISION_MGR_SLOTS; ++s) {
    // Old result bits are dropped before the update, so what is read after it belongs to this
    // frame. The wider mask is used when the route word is not zero.
    if (CCollision* volume = mCollision.GetVolume(s)) volume->mResult &= ~clear;
  }
  // During hit stop the volumes are updated in hold mode. Thinking and the action have already had
  // their turn by this point.
  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, mSpeed);
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  mDamageCalc.Update();
  mHitMark.Update();
  UpdateEffects();
  mSoundTimer -= mSpeed;
  if (mSoundTimer < 0.0f) {
    const bool fast = mSpinRate > 1.0f;
    // The timer is set anew, not added to, so the overshoot is dropped. At speed 1 a value of 10
    // sounds on the 11th frame; a spin rate above 1 halves the value and changes the sound.
    mSoundTimer = fast ? 5.0f : 10.0f;
    UtilPlayEnemySe(fast ? 21 : 20, &mPos, static_cast<int8_t>(mId), 0, 0);
  }
  for (int c = 0; c <= EM012_CLOTHS; ++c) {
    CCnsChain& chain = c < EM012_CLOTHS ? mCloth[c] : mCoreCloth;
    if (chain.mStiffness > mClothStiffness[c]) {
      // The max stops the easing at the loaded value. From 1.0 down to a loaded 0.4 takes about 60
      // frames at speed 1.
      chain.mStiffness = std::max(chain.mStiffness - 0.01f * mSpeed, mClothStiffness[c]);
    }
  }
  mDrawUV.Update(mSpeed);
  CWorkTrans::RequestDraw(this);
}

// Slots whose effect has gone or ended are emptied first, so the rules below see live effects.
// Slot 1 shows only while powered up, and slots 5 and 0 are ended as soon as the death or the spin
// dash is no longer the running action.
void CEm012::UpdateEffects() {
  for (int s = 0; s < EM012_EFFECTS; ++s) {
    if (mEffect[s].IsEmpty()) continue;
    CEffectBase* effect = mEffect[s].Get();
    if (effect == nullptr || effect->IsEnd()) {
      mEffect[s].Clear();
      continue;
    }
    if (s == 1) effect->mHide = mPowerUp == 1 ? 0 : 1;
    if (s == 5 && mComAction != EM012_ACT_DEATH) KillEffect(5);
    if (s == 0 && mComAction != EM012_ACT_SPIN_DASH) KillEffect(0);
  }
  mShadow.DropGone();
}

// Effects may have gone since the last frame, so dead references are emptied before the frame's
// work uses the slots.
void CEm012::PreMove() {
  for (CEffectRef& effect : mEffect) {
    if (effect.Get() == nullptr) effect.Clear();
  }
  mShadow.DropGone();
}

void CEm012::PostMove() {
  // Once the death has switched the body off, the scattered bones belong to mSpread, and the push
  // must not move them.
  if (mBodyActive != 1) {
    mSpread.CheckCollision();
    return;
  }
  const FMATRIX& push = mCollision.mCorrection[0];
  mPos.x += push.m[3][0];
  mPos.y += push.m[3][1];
  mPos.z += push.m[3][2];
  for (int i = 0; i < mBoneCount; ++i) {
    FMATRIX* world = BoneMatrix(i);
    if (world == nullptr) continue;
    // The push is found after the bones were built, so it is applied to each bone as well as to
    // mPos; otherwise the drawn body would lag a frame behind its position. The corner element is
    // set back to 1 after the product.
    Vu0MulMatrix(world, &push, world);
    world->m[3][3] = 1.0f;
  }
  if (mCoreDraw.IsModelSet() != 0) {
    // The core hangs on body bone 2, so its matrices are worked out only after the push has moved
    // that bone.
    if (const FMATRIX* bone2 = BoneMatrix(2)) mCoreDraw.CalcMatrix(bone2);
  }
}

// Body and core share the camera's fade but have fades of their own: a camera value of 128 and a
// fade of 0.5 give an alpha of 64. 128 means fully visible and takes the path without blending. If
// the camera gives no fade, 128 is used.
void CEm012::Draw() {
  if (mDraw.IsModelSet() == 0) return;
  uint8_t value = 128;
  float ratio = 0.0f;
  const FMATRIX* bone3 = BoneMatrix(3);
  const FVECTOR at = bone3 != nullptr ? FVECTOR{bone3->m[3][0], bone3->m[3][1], bone3->m[3][2], 1.0f} : mPos;
  if (!GetCameraFade(&value, &ratio, &at)) value = 128;
  const int bodyAlpha = static_cast<uint8_t>(static_cast<float>(value) * mFade[0]);
  if (bodyAlpha == 128) mDraw.ResetAlpha();
  else mDraw.SetAlpha(bodyAlpha, 1);
  const int coreAlpha = static_cast<uint8_t>(static_cast<float>(value) * mFade[1]);
  if (CModel* core = mCoreDraw.GetModel(); core != nullptr && mCoreDraw.IsModelSet() != 0) {
    // Every part of the core takes the alpha; part 0 alone switches its blending.
    for (int part = 0; part < core->GetPartNum(); ++part) core->GetPart(part)->alpha = coreAlpha;
    if (coreAlpha == 128) {
      core->ResetPartAlpha(0);
      core->GetPart(0)->alpha = 128;
    } else {
      core->SetPartAlpha(0, coreAlpha, 1);
    }
  }
  mDraw.Draw(&mTransform.matrix);
  const FMATRIX* bone2 = BoneMatrix(2);
  // The core disappears as soon as the death action begins, while the body goes on being drawn for
  // the scatter.
  if (mComAction != EM012_ACT_DEATH && mCoreDraw.IsModelSet() != 0 && bone2 != nullptr) mCoreDraw.Draw(bone2);
}

void CEm012::OnExit() {
  // The texture animation was set up on the core's model, so it is released before that model. The
  // bone frames go last, after both draws that used the bones.
  mDrawUV.Release();
  mCoreDraw.Release();
  mDraw.Release();
  mBoneFrames.Release();
}

void CEm012::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  // The effects are parented to this enemy's bone matrices, so none may be left running when the
  // object goes.
  for (int s = 0; s < EM012_EFFECTS; ++s) KillEffect(s);
  mShadow.Kill();
}

void CEm012::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  if (status->hitType == 0) {
    CPlayer* player = EmMainPlayer();
    const FMATRIX* bone15 = BoneMatrix(15);
    const FVECTOR from = bone15 != nullptr ? FVECTOR{bone15->m[3][0], bone15->m[3][1], bone15->m[3][2], 1.0f} : mPos;
    // The test cone opens opposite to the enemy's yaw from bone 15 and reaches 5000. It uses the
    // main player's position, not the attacker's or the hit point, so where the player stands
    // decides whether the blow counts.
    const bool behind = player != nullptr &&
                        UtilCheckViewCone(&player->mPos, &from, static_cast<int16_t>(Yaw16() + 0x8000), 0x8000, 5000.0f);
    if (behind) {
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      mHitMark.SetMark(HIT_MARK_DAMAGE, &at, status, attacker);
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
    } else {
      // A blow from the front, or with no player present, deals no damage and repels the attacker.
      // Hit type 1 is shrugged off from any side without a repel, and other types are ignored.
      mHitMark.SetMark(HIT_MARK_NO_DAMAGE, &at, status, attacker);
      if (attacker != nullptr) attacker->OnRepel(status, this);
      UtilPlayEnemySe(8, &mPos, static_cast<int8_t>(mId), 0, 0);
    }
  } else if (status->hitType == 1) {
    mHitMark.SetMark(HIT_MARK_NO_DAMAGE, &at, status, attacker);
    UtilPlayEnemySe(6, &mPos, static_cast<int8_t>(mId), 0, 0);
  }
}

void CEm012::OnReaction(const SAttackStatus* status, IActor*) {
  // MoveMain reads this value to hold the collision volumes.
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm012::BeginPowerUp() {
  mPowerUp = 1;
  // The slot is emptied before EffectOnBone fills it again, as a glow from an earlier power-up may
  // still be in it.
  KillEffect(2);
  if (CEffectBase* glow = EffectOnBone(2, 220, 2, 1)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
  }
  gMseGrm.PlaySe3d(0, 90, mPos, 0, 0, 0);
}

void CEm012::EndPowerUp() {
  // With the flag at 0 UpdateEffects hides the effect in slot 1 again; the closing glow has its
  // own slot, 3.
  mPowerUp = 0;
  KillEffect(3);
  if (CEffectBase* glow = EffectOnBone(3, 233, 2, 1)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
  }
  gMseGrm.PlaySe3d(0, 92, mPos, 0, 0, 0);
}

// ---- Death scatter ----

void CEm012::ComActionDeath() {
  // Both are set on every call, so nothing can start the rings or blades again while the enemy
  // dies.
  mSpinRate = 0.0f;
  mBladesOn = 0;
  switch (Rno(1)) {
    case 0:
      Rno(2) = 0;
      Rno(1) = 1;
      [[fallthrough]];
    case 1:
      if (mCharTbl.GetTrigger(0, 0) == 1) {
        mCharTbl.ClearTrigger(0, 0);
        // Switching the body off stops MoveMain from recalculating the bones, so they keep their
        // last pose until the scatter takes them over.
        mBodyActive = 0;
        mTimer = 60.0f;
        Rno(1) = 2;
        KillEffect(5);
        FMATRIX at;
        Vu0UnitMatrix(&at);
        if (const FMATRIX* bone2 = BoneMatrix(2)) {
          at.m[3][0] = bone2->m[3][0];
          at.m[3][1] = bone2->m[3][1];
          at.m[3][2] = bone2->m[3][2];
        }
        // The effect is placed at bone 2 without a parent. Slot 5 is the one UpdateEffects keeps
        // only during the death action.
        mEffect[5] = CEffectBase::Create(3, 518, &at, 0x10);
        UtilPlayEnemySe(34, &mPos, static_cast<int8_t>(mId), 0, 0);
      }
      break;
    case 2:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        Rno(1) = 3;
        // The scatter starts 60 after the trigger. The bone count is capped so that it never reads
        // past the bone array.
        mSpread.SetBone(mpBones, &kScatter, std::min(mBoneCount, EM012_BODY_BONES), this);
        mTimer = 90.0f;
        UtilPlayEnemySe(26, &mPos, static_cast<int8_t>(mId), 0, 0);
      }
      break;
    case 3:
      mTimer -= mSpeed;
      // At speed 1 a fade of 1.0 is down to about 0.1 when the 90 run out. The max keeps it from
      // going below zero, which the alpha conversion in Draw could not hold.
      mFade[0] = std::max(mFade[0] - 0.01f * mSpeed, 0.0f);
      mFade[1] = std::max(mFade[1] - 0.01f * mSpeed, 0.0f);
      mSpread.Update(mSpeed);
      if (mTimer < 0.0f) Rno(1) = 4;
      break;
    case 4:
      // Hands over to Move, which removes the enemy on its next call.
      Rno(0) = 2;
      Rno(1) = 0;
      break;
    default:
      Report(2826);
      return;
  }
  // The reward runs on its own small step counter beside the scatter: 30 after the action starts
  // it is given, and step 2 prevents a second one. The 60 and 90 waits above keep the action alive
  // longer than that, so it is paid before removal.
  if (Rno(2) == 0) {
    mTimer2 = 30.0f;
    Rno(2) = 1;
  } else if (Rno(2) == 1) {
    mTimer2 -= mSpeed;
    if (mTimer2 < 0.0f) {
      Rno(2) = 2;
      GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
    }
  }
}
