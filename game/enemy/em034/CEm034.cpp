// The gunner boss: object, creation, set-up, the AI start, bones, the frame step, drawing and
// removal.
#include "game/enemy/em034/CEm034.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em034/CEm034Shl03.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm034";
constexpr float kTwoPi = 6.2831855f;

// The items the boss reads; 18 is not one of them.
constexpr bool ItemUsed(int n) { return n != 18; }

}  // namespace

CEm034::CEm034() {
  mHairFollow.Init();
  for (CCnsMatrix& follow : mWeaponFollow) follow.Init();
  mFlinch.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mWorld);
  Vu0UnitMatrix(&mLauncherMatrix);
  SetDamageParam(&mDamageParam);
}

// ---- Create ----

CNonPlayer* CEm034::Create(SEnemyCreateData* record, void* package) {
  return CreateWith(record, EmItemsOf(package, record));
}

CNonPlayer* CEm034::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items);
}

// All checks on the package come before the pool is touched, so a refusal up to that point leaves
// no half-built boss behind. Only then are the object and its bones taken, and the choices that
// Setup depends on (ally, rider) stored.
CNonPlayer* CEm034::CreateWith(SEnemyCreateData* record, const CEmItems& items) {
  for (int n = 0; n < EM034_ITEMS; ++n) {
    if (ItemUsed(n) && !KernelAssert(items.Get(n) != nullptr, "package item", kSource, __LINE__)) return nullptr;
  }
  // Listed in model order: body, hair, then weapons 0 to 4. The index is the same one used by
  // joints, mJoints and kEm034BoneRun, so the orders must stay in step.
  constexpr int kModelItem[EM034_MODELS] = {EM034_ITEM_BODY, EM034_ITEM_HAIR, 20, 21, 22, 23, 24};
  int joints[EM034_MODELS] = {};
  for (int m = 0; m < EM034_MODELS; ++m) joints[m] = EmModelJoints(items, kModelItem[m]);
  // The bones are taken before the look is chosen, so the rider models must match.
  if (!KernelAssert(joints[0] == EmModelJoints(items, EM034_ITEM_RIDER_BODY),
                    "pDataModelBody->JntNum == pDataModelRiderBody->JntNum", kSource, 319) ||
      !KernelAssert(joints[1] == EmModelJoints(items, EM034_ITEM_RIDER_HAIR),
                    "pDataModelHair->JntNum == pDataModelRiderHair->JntNum", kSource, 320)) {
    return nullptr;
  }
  // Each model has a fixed run of the list and the boss reads some of its bones by number.
  for (int m = 0; m < EM034_MODELS; ++m) {
    const SEm034BoneRun& run = kEm034BoneRun[m];
    // More joints than slots would spill into the next model's entries of mpBones; fewer than
    // needed would leave out a bone that is read by number.
    if (!KernelAssert(joints[m] >= run.needed && joints[m] <= run.slots, "model joints fit their run", kSource,
                      __LINE__)) {
      return nullptr;
    }
  }

  CWorkPull pull;
  CEm034* boss = pull.Start<CEm034>(ENEMY_WORK_LIST);
  if (boss == nullptr) return nullptr;
  pull.UseBoneFrames(&boss->mBoneFrames);
  for (int m = 0; m < EM034_MODELS; ++m) {
    // A failed allocation only ends this loop. Whether the boss is handed out is decided by
    // pull.End() below.
    if (!pull.AllocBones(boss->mpBones + kEm034BoneRun[m].first, joints[m])) break;
  }
  if (!pull.End()) return nullptr;
  boss->mBoneFrameNum = pull.GetUsed();
  std::copy(std::begin(joints), std::end(joints), boss->mJoints);
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mItems = items;
  // Has to be settled before Setup runs, which uses it to choose the collision set-up, the opening
  // think, the gauge and the boss camera.
  boss->mAlly = boss->mEnemyCreateData.Param[0] == 1 ? 1 : 0;
  boss->mRider = 0;
  CPlayer* player = EmMainPlayer();
  // Without a player the rider flag stays 0 and the normal models are used. The joint counts
  // stored above hold for either set, because they were checked to be equal.
  if (KernelAssert(player != nullptr, "pPlayer", kSource, 348)) {
    boss->mRider = Em034RiderFor(player->GetCharType(), player->mCostume) ? 1 : 0;
  }
  return boss;
}

// ---- Bones ----

CBone* CEm034::GetBone(int index) const {
  // The index is used on mpBones without adding the run's first entry, so this relies on the
  // body's run starting at entry 0. Slots and actual joints are both checked, since a body may
  // have fewer joints than slots.
  if (index < 0 || index >= kEm034BoneRun[EM034_MODEL_BODY].slots || index >= mJoints[EM034_MODEL_BODY]) {
    return nullptr;
  }
  return mpBones[index];
}

// Takes an entry of the whole bone list, not a joint of one model. An entry in the unused tail of
// a run, past the model's joints, matches no run and gives null.
const FMATRIX* CEm034::BoneMatrix(int entry) const {
  for (int m = 0; m < EM034_MODELS; ++m) {
    const SEm034BoneRun& run = kEm034BoneRun[m];
    if (entry >= run.first && entry < run.first + mJoints[m]) {
      return mpBones[entry] != nullptr ? mpBones[entry]->mpWorld : nullptr;
    }
  }
  return nullptr;
}

FVECTOR CEm034::BonePos(int entry) const {
  const FMATRIX* m = BoneMatrix(entry);
  // Falls back to the boss's own position, so callers get a usable point even for a bone that does
  // not exist.
  if (m == nullptr) return mPos;
  return FVECTOR{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
}

// ---- Set-up ----

void CEm034::Setup() {
  KernelAssert(mEnemyCreateData.EnemyID == EM034_ENEMY_ID, "mEnemyCreateData.EnemyID == eEnemyVexa", kSource, 418);
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM034_CLASS_CODE;
  mFacing = static_cast<int16_t>(mEnemyCreateData.RotY);
  if (!SetupModels()) {
    // Step 3 does nothing in Move, so no frame logic touches the partly built parts before the
    // removal goes through.
    CWork::mStep[0] = 3;
    RequestKill();
    return;
  }
  mGauge.Clear();
  if (mAlly == 0) {
    if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
      // The gauge is given the address of hp as well as its present value, so this must follow
      // SetupModels, where the starting vitality is set.
      mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, mDamageResult.hp, 0);
    }
  }
  if (mpItem[EM034_ITEM_EFFECTS] != nullptr && mItemSize[EM034_ITEM_EFFECTS] != 0) {
    EffectSystemLoadPack(mpItem[EM034_ITEM_EFFECTS], mItemSize[EM034_ITEM_EFFECTS], 2);
  }
  mLockOn.Init();
  mLockOn.mpOwner = this;
  // The lock-on point hangs on body joint 3 through a pointer to its world matrix; mPos is only a
  // first value taken from it.
  mLockOn.mpMatrix = BoneMatrix(3);
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);
  mLockOn.mOwnerFlags = 16;

  mFlinch.Init();
  mFlinch.mScaleRange[0] = mFlinch.mScaleRange[1] = mFlinch.mScaleRange[2] = 0.0f;
  mFlinch.mTranslationRange[0] = mFlinch.mTranslationRange[1] = mFlinch.mTranslationRange[2] = 0.0f;
  // Only rotation about the first two axes is allowed, up to 0.1745329 radians, which is 10
  // degrees. The constraint is attached to body bone 2 but starts disabled.
  mFlinch.mRotationRange[0] = mFlinch.mRotationRange[1] = 0.1745329f;
  mFlinch.mRotationRange[2] = 0.0f;
  mFlinch.mEnable = 0;
  if (CBone* bone = GetBone(2)) bone->mpConstraint = &mFlinch;

  mLauncherScale = 1.0f;
  mGunHand = 1;
  mRingDir = 0;
  mRing = 1;
  mAiming = 0;
  mLockable = 1;
  mStaggerAlt = 0;
  mTargetFound = 0;
  mPlayerClose = 0;
  mShotsSinceMove = 0;
  mHandGunSpeed = 35.0f;
  mHandGunBulletNum = EM034_HAND_GUN_FULL;
  mEmptyTriggerCount = 0;
  mMachineGunBulletNum = EM034_MACHINE_GUN_FULL;
  mTargetCheckPoint = 0;
  mStaggerTimer = mHitStop = mDeathTimer = mMgSoundTimer = mAllyCharge = mAllyShots = mAllyFollow = 0.0f;
  mWire.Clear();
  if (mAlly == 0) UtilReqBossCamera(10, this, 0);
  // Set last, so that the next Move goes to RunStep with everything in place.
  CWork::mStep[0] = 1;
}

// Builds everything that depends on the package. On false, Setup parks the boss in step 3 and
// requests her removal, so a step that fails here needs no undoing of the earlier ones.
bool CEm034::SetupModels() {
  for (int n = 0; n < EM034_ITEMS; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = mItems.Get(n, &mItemSize[n]);
  }
  // The rider set swaps the body, hair and both texture items. The weapon models, motions and
  // shadows are shared by both sets.
  const int textures = mRider != 0 ? EM034_ITEM_RIDER_TEXTURES : EM034_ITEM_TEXTURES;
  const int weaponTextures = mRider != 0 ? EM034_ITEM_RIDER_WEAPON_TEXTURES : EM034_ITEM_WEAPON_TEXTURES;
  const int modelItem[EM034_MODELS] = {mRider != 0 ? EM034_ITEM_RIDER_BODY : EM034_ITEM_BODY,
                                       mRider != 0 ? EM034_ITEM_RIDER_HAIR : EM034_ITEM_HAIR,
                                       kEm034Weapon[0].modelItem,
                                       kEm034Weapon[1].modelItem,
                                       kEm034Weapon[2].modelItem,
                                       kEm034Weapon[3].modelItem,
                                       kEm034Weapon[4].modelItem};
  for (int f = 0; f < EM034_MOTION_FILES; ++f) {
    const int item = EM034_ITEM_MOTION_FIRST + f;
    // Bank f holds item 2 + f. Bank 5 is therefore item 7, the first motion file of weapon 0,
    // which is where weaponBanks starts.
    mBanks[f] = SMotionBank{mpItem[item], mItemSize[item]};
  }
  SMotionBank* const weaponBanks = &mBanks[EM034_WEAPON0_FIRST_FILE];
  for (int m = 0; m < EM034_MODELS; ++m) {
    const int tex = m <= EM034_MODEL_HAIR ? textures : weaponTextures;
    CDraw& draw = mDraw[m];
    if (!KernelAssert(draw.SetModel(mpItem[modelItem[m]], mpItem[tex], mItemSize[tex]), "model", kSource, __LINE__)) {
      return false;
    }
    CModel* model = draw.GetModel();
    // The chosen model must have exactly the joints whose bones were taken at creation, since
    // AttachMotion below ties it to that run.
    if (!KernelAssert(model != nullptr && model->GetJointNum() == mJoints[m], "joints == bones held", kSource,
                      __LINE__)) {
      return false;
    }
    mModelList[m][0] = model;
    static const SMotionBank kNoMotion{};
    // Only the body and weapon 0 play motions. The others get an empty bank, which is static
    // because its address is handed over.
    draw.AttachMotion(m == EM034_MODEL_BODY ? &mBanks[0] : m == EM034_MODEL_WEAPON0 ? weaponBanks : &kNoMotion,
                      mpBones + kEm034BoneRun[m].first);
  }
  // The hair's root follows body joint 5.
  mHairFollow.mMode = CNS_MATRIX_EXTERNAL;
  mHairFollow.mpMatrix = BoneMatrix(5);
  // An identity offset puts the hair's root exactly on the joint it follows.
  Vu0UnitMatrix(&mHairFollow.mOffset);
  mpBones[kEm034BoneRun[EM034_MODEL_HAIR].first]->mpConstraint = &mHairFollow;
  for (int w = 0; w < EM034_WEAPONS; ++w) PlaceWeapon(w, 0);

  const struct {
    CDrawShadow* shadow;
    int model;
    int item;
  } shadows[2] = {{&mShadowBody, EM034_MODEL_BODY, EM034_ITEM_BODY_SHADOW},
                  {&mShadowWeapon0, EM034_MODEL_WEAPON0, EM034_ITEM_WEAPON0_SHADOW}};
  for (const auto& s : shadows) {
    // The shadows are built from models already set in mDraw, so this has to come after the model
    // loop.
    if (!KernelAssert(s.shadow->Setup(mDraw[s.model].GetModel(), mpItem[s.item]), "shadow", kSource, __LINE__)) {
      RequestKill();
      return false;
    }
    mDraw[s.model].GetModel()->EnableShadow();
  }

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Vu0UnitMatrix(&mWorld);
  Vu0TransMatrix(&mWorld, &mWorld, &mPos);
  mFrameStep = 1.0f;

  if (!mCollision.Init(static_cast<const uint8_t*>(mpItem[EM034_ITEM_COLLISION]), mItemSize[EM034_ITEM_COLLISION],
                       static_cast<const uint8_t*>(mpItem[EM034_ITEM_SHAPES]), mItemSize[EM034_ITEM_SHAPES],
                       mAlly != 0 ? 0 : 2, kEm034AttackStatus, EM034_ATTACK_STATUS, this, &mDamage)) {
    return false;
  }
  mCollision.mPushWeight = EM034_TEST_KIND_GROUND;

  const void* table = mpItem[EM034_ITEM_TABLE];
  const uint32_t tableSize = mItemSize[EM034_ITEM_TABLE];
  // The lower and upper tables come from the same item and drive the same body model, but only the
  // lower one is given the collision manager. Weapon 0 has its own table and the last five banks.
  // All three hold the address of mFrameStep, so a single write in RunStep sets their pace.
  if (!mTableLower.Init(table, tableSize, 0, 1, mBanks, EM034_MOTION_FILES, &mDraw[EM034_MODEL_BODY], mModelList[0], 1, &mFrameStep,
                        &mCollision) ||
      !mTableUpper.Init(table, tableSize, 1, 1, mBanks, EM034_MOTION_FILES, &mDraw[EM034_MODEL_BODY], mModelList[0], 1, &mFrameStep,
                        nullptr) ||
      !mTableWeapon0.Init(mpItem[EM034_ITEM_WEAPON0_TABLE], mItemSize[EM034_ITEM_WEAPON0_TABLE], 0, 1,
                          weaponBanks, EM034_MOTION_FILES - EM034_WEAPON0_FIRST_FILE, &mDraw[EM034_MODEL_WEAPON0], mModelList[EM034_MODEL_WEAPON0], 1,
                          &mFrameStep, nullptr)) {
    return false;
  }
  for (CCharTblMgr* t : {&mTableLower, &mTableUpper, &mTableWeapon0}) {
    t->SetGroundInfo(&mPos, &mGroundPoint, mGroundRecord);
  }

  mHitMark.Init(this, mpBones, kEm034HitMarks, nullptr);
  // The parameters are copied first because both Init calls below take pointers into this copy.
  // The maximum is read from hp only after them.
  mDamageParam = kEm034DamageParam;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  mHpMax = mDamageResult.hp;
  mpDamage = &mDamage;
  mpCom = this;
  SetupAI(&mEnemyCreateData, &kEm034ComParam, this, this);
  InitPowerUp(&kEm034PowerUp);
  // Comes after SetupAI, which ends by raising think 23, so this request for the opening think is
  // the later one.
  SetAction(mAlly != 0 ? 48 : 29);
  // Action 144 plays no table and makes Done() true, so the first think starts with no action
  // running.
  ChangeAction(EM034_ACT_NONE);
  return true;
}

void CEm034::SetupAI(const SEnemyCreateData* record, const SComParam* param, IComActionState* state, IActor* actor) {
  CCom::Init(record, param, state, actor);
  mBaseLevel = EmRoutineDifficulty();
  // The per-level tables have four entries; the fifth level index of the thresholds would read
  // past them.
  mLevel = std::min(GetLevelIndex(mBaseLevel), EM034_LEVELS - 1);
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  ClearAttackDesire();
  mAirborne = 0;
  mValue[0] = mValue[1] = 0;
  mValue[2] = mValue[3] = 2;
  mAppearMode = 0;
  mState = COM_STATE_ACTIVE;
  SetAction(23);
}

// ---- Frame ----

void CEm034::Move() {
  // Must come before the switch, because RunStep copies mSpeed into mFrameStep.
  UpdateSpeed();
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunStep();
      break;
    case 2:
      DyingStep();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 407);
      break;
  }
}

// One living frame: tables, action and think first, then damage, then the matrices, and last the
// parts that need this frame's pose, which are lock-on, collision and the draw request.
void CEm034::RunStep() {
  mLockable = mAlly == 0 ? 1 : 0;
  mFrameStep = mSpeed;
  if (mWire.Get() == nullptr) mWire.Clear();
  mGauge.DropGone();
  UpdatePowerUp();
  mHitStop -= gWorkRate.mRate[0];
  // The test is for below zero, so a count of exactly 0 still holds the frame. With a rate of 1, a
  // stop of 2 goes to 1 and 0, both held, and runs again at -1. Damage, hit marks, matrices and
  // drawing go on during the hold.
  if (mHitStop < 0.0f) {
    mTableLower.Update();
    mTableUpper.Update();
    if (mWeapon0Free != 0) mTableWeapon0.Update();
    UpdateAction();
    Think();
    // A steady pull of 10 units while not airborne; the collision correction added in PostMove can
    // lift her back.
    if (mAirborne == 0) mPos.y -= 10.0f;
  }
  mDamageCalc.Update();
  mHitMark.Update();
  FinishFrame();
  // Asked after FinishFrame, so the bones stand in this frame's pose. She can be targeted only
  // while the line of fire is clear, and the flag is read again because thinks and actions have
  // run since it was set.
  if (mLockable != 0 && LineOfFire(MuzzlePoint())) CLockOnTarget::RegisterTarget(&mLockOn);
  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CEm034::FinishFrame() {
  for (int m = 0; m < EM034_MODELS; ++m) {
    if (CBone* root = mpBones[kEm034BoneRun[m].first]) Vu0UnitMatrix(&root->mConstraintMatrix);
  }
  // A full turn is 65536 units: a facing of 16384 becomes a quarter turn, about 1.5708 radians.
  // Rotating before translating turns her about her own position.
  mVector[0].y = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
  Vu0UnitMatrix(&mWorld);
  Vu0RotMatrix(&mWorld, &mWorld, &mVector[0]);
  Vu0TransMatrix(&mWorld, &mWorld, &mPos);
  // Body first; the launcher in hand follows a copy of joint 13 scaled by the launcher scale.
  mDraw[EM034_MODEL_BODY].CalcMatrix(&mWorld);
  if (const FMATRIX* j13 = BoneMatrix(13)) Vu0CopyMatrix(&mLauncherMatrix, j13);
  // Hair and weapons 0 to 2 are computed before the launcher matrix is scaled, weapons 3 and 4
  // after it. Moving the scale up would change what the earlier models could read from that
  // matrix.
  for (int m = EM034_MODEL_HAIR; m <= EM034_MODEL_WEAPON0 + 2; ++m) mDraw[m].CalcMatrix(&mWorld);
  const FVECTOR scale{mLauncherScale, mLauncherScale, mLauncherScale, 1.0f};
  Vu0ScaleMatrix(&mLauncherMatrix, &mLauncherMatrix, &scale);
  mDraw[EM034_MODEL_WEAPON0 + 3].CalcMatrix(&mWorld);
  mDraw[EM034_MODEL_WEAPON0 + 4].CalcMatrix(&mWorld);
}

// Applies the push-out found by collision. The world matrices were already built in FinishFrame,
// so the same shift is added to each bone; moving mPos alone would leave the drawn model behind by
// one correction.
void CEm034::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  const FVECTOR d{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  mPos.x += d.x;
  mPos.y += d.y;
  mPos.z += d.z;
  mPos.w = 1.0f;
  for (int m = 0; m < EM034_MODELS; ++m) {
    for (int j = 0; j < mJoints[m]; ++j) {
      CBone* bone = mpBones[kEm034BoneRun[m].first + j];
      if (bone == nullptr || bone->mpWorld == nullptr) continue;
      bone->mpWorld->m[3][0] += d.x;
      bone->mpWorld->m[3][1] += d.y;
      bone->mpWorld->m[3][2] += d.z;
      bone->mpWorld->m[3][3] = 1.0f;
    }
  }
  mPushOut = FVECTOR{d.x, d.y, d.z, 1.0f};
  mPushBackOffset = mPushOut;
  const FMATRIX& second = mCollision.mCorrection[1];
  // The second correction is only recorded here; it does not move her.
  mSecondCorrection = FVECTOR{second.m[3][0], second.m[3][1], second.m[3][2], 1.0f};
  if (EmRoutineOutsideRoom(mPos)) {
    CWork::mStep[0] = 3;
    RequestKill();
  }
}

// ---- Drawing and removal ----

void CEm034::Draw() {
  // While dying, the camera fade and both shadows are left out and the models keep the drawing
  // mode they already have.
  const bool dying = CWork::mStep[0] == 2;
  if (!dying) {
    uint8_t value = 128;
    float ratio = 0.0f;
    const FVECTOR at = BonePos(1);
    const bool near = GetCameraFade(&value, &ratio, &at);
    for (CDraw& draw : mDraw) {
      if (draw.IsModelSet() == 0) continue;
      if (near) {
        // The mode stays on the model, so it is set or restored on every draw rather than only
        // when the camera comes near or leaves.
        draw.GetModel()->SetOtTrans();
      } else {
        draw.GetModel()->RestoreOtMode();
      }
    }
    if (near) GraphSetTransAlpha(value);
  }
  for (CDraw& draw : mDraw) draw.Draw(&mWorld);
  if (!dying) {
    mShadowBody.Draw();
    mShadowWeapon0.Draw();
  }
}

// The cast holds only as long as nothing but a CEm034Shl03 is stored in mWire. An empty reference
// gives null.
CEm034Shl03* CEm034::Wire() const { return static_cast<CEm034Shl03*>(mWire.Get()); }

void CEm034::OnKillRequest() {
  // The wire is a separate work object and would outlive her, so its removal is requested along
  // with hers.
  if (CWork* wire = mWire.Get()) wire->RequestKill();
  mWire.Clear();
  mGauge.Kill();
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
}

void CEm034::OnExit() {
  for (CDraw& draw : mDraw) draw.Release();
  mShadowBody.Release();
  mShadowWeapon0.Release();
  // Released after the drawing objects, because their models were attached to these bones.
  mBoneFrames.Release();
}
