// Enemy 28: object, creation, set-up, the group, the frame step, the body, the strand and drawing.
#include "game/enemy/em010/CEm010.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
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
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

// Runs an enemy made of two skinned bodies that share one root matrix, from pooled creation to
// drawing. CreateSized reserves the bones, the first Move runs the set-up, and later Moves run
// RunStep, which probes the scenery, thinks, poses the bodies and updates collision. PostMove then
// adds the collision push to the root and to the bones already posed, and places the strand from
// the result. mMatrix is the master pose: mPos is copied back from it and Draw hands it to the
// models. Skeletons may be shorter than the bone numbers used here, so bone accesses are checked
// against the stored counts.
constexpr const char* kSource = "game/CEm010";

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// A model's joint count from its file; -1 when the item is missing or too short to say.
int JointCountOf(void* package, uint32_t size, int item) {
  uint32_t itemSize = 0;
  const uint8_t* model = PackageItem(package, size, static_cast<uint32_t>(item), &itemSize);
  // The header is read only once the item is known to hold at least 18 bytes. CreateSized treats
  // the -1 as a reason to refuse the enemy.
  if (model == nullptr || itemSize < 0x12) return -1;
  return MdlHeader::JointCount(model);
}

// Bones 2 to 22 by how far a shake moves them: 10, 5 or not at all (the leg chain ends).
float ShakeRange(int bone) {
  if (bone >= 2 && bone <= 9) return 10.0f;
  // These are the last bones of the three leg chains that SetupParts builds from roots 14, 17 and
  // 20, so a shake leaves the feet where they stand.
  if (bone == 16 || bone == 19 || bone == 22) return 0.0f;
  return 5.0f;
}

}  // namespace

// The result can be null even with a valid matrix, because the effect's creation may fail; callers
// have to accept that.
CWork* Em010Follow(int no, const FMATRIX* matrix) {
  if (matrix == nullptr) return nullptr;
  CEffectBase* effect = CEffectBase::Create(3, no, matrix, 0);
  if (effect != nullptr) effect->SetParent(nullptr, matrix, 1);
  return effect;
}

// Builds an unrotated matrix with the point in its translation row. The created effect is not
// returned, so a caller that must end it early needs Em010Follow instead.
void Em010EffectAt(int no, const FVECTOR& at) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  CEffectBase::Create(3, no, &m, 0x10);
}

CEm010::CEm010() {
  for (CCnsIK& ik : mIk) ik.Init();
  for (CCnsDirPos& look : mLook) look.Init();
  for (CCnsRandom& jitter : mJitter) jitter.Init();
  mMatrixCns.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mMatrixOld);
  Vu0UnitMatrix(&mStrandMatrix);
  // The record does not hold the variant's values yet; SetupParts fills it through BindDamage.
  SetDamageParam(&mDamageParam);
}

CEm010::~CEm010() = default;

CNonPlayer* CEm010::Create(SEnemyCreateData* record, void* package) {
  return CreateSized(record, package, CNonPlayerDeath::LoadedPackageSize(package, record));
}

CNonPlayer* CEm010::CreateSized(SEnemyCreateData* record, void* package, uint32_t packageSize) {
  // Both skeletons must be there and fit the bone arrays before anything is taken.
  const int jointsA = JointCountOf(package, packageSize, EM010_ITEM_MODEL_A);
  const int jointsB = JointCountOf(package, packageSize, EM010_ITEM_MODEL_B);
  if (!KernelAssert(jointsA >= 0 && jointsB >= 0, "models A and B", kSource, __LINE__)) return nullptr;
  if (!KernelAssert(jointsA <= EM010_BODY_BONES && jointsB <= EM010_BODY_BONES, "joints <= 44", kSource, __LINE__)) {
    return nullptr;
  }
  CWorkPull pull;
  CEm010* enemy = pull.Start<CEm010>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBoneA, jointsA);
  pull.AllocBones(enemy->mpBoneB, jointsB);
  if (!pull.End()) return nullptr;
  // The arrays have room for 44 entries but are filled up to these counts, and the bone accesses
  // in the other methods compare against them.
  enemy->mBoneNumA = jointsA;
  enemy->mBoneNumB = jointsB;
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = packageSize;
  enemy->mStrandShell.Clear();
  // The low byte of the parameter alone selects the variant: 0x0101 gives 1. A value above 1, such
  // as 2, is replaced by 0 in SetupParts.
  enemy->mVariant = static_cast<uint8_t>(enemy->mEnemyCreateData.Param[1] & 0xFF);
  return enemy;
}

CBone* CEm010::GetJointWork(int index) {
  if (index < 0 || index >= mBoneNumA) return nullptr;
  return mpBoneA[index];
}

// Offers a single target, a sphere of radius 150 centred 150 above the root, so that its lowest
// point is the root itself. For another index the outputs stay untouched.
bool CEm010::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0) return false;
  *point = mPos;
  point->y += 150.0f;
  *radius = 150.0f;
  return true;
}

// ---- Removal hooks ----

void CEm010::OnExit() {
  mDrawA.Release();
  mDrawB.Release();
  mDrawC.Release();
  // Param[0] chooses the kind of shadow: 1 means the two shadow models, anything else a separate
  // effect, which OnKillRequest kills. The same test stands in set-up, the frame step, drawing and
  // removal, and these must agree.
  if (mEnemyCreateData.Param[0] == 1) {
    mShadowA.Release();
    mShadowB.Release();
  }
  mCloth.Release();
  mBoneFrames.Release();
}

void CEm010::OnKillRequest() {
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
  for (TWorkRef<CWork>& child : mChild) child.Kill();
  if (mEnemyCreateData.Param[0] != 1) {
    mShadowFx.Kill();
  }
}

void CEm010::PreMove() {
  for (TWorkRef<CWork>& child : mChild) child.DropGone();
  mShadowFx.DropGone();
}

void CEm010::DropDeadLinks() {
  for (TWorkRef<CWork>& child : mChild) child.DropGone();
  if (mStrandShell.Get() == nullptr) mStrandShell.Clear();
}

// ---- Set-up ----

void CEm010::Setup() {
  // The step advances before the work starts, so a set-up that fails is not tried again on the
  // next Move; the enemy asks for its own removal instead.
  CWork::mStep[0] = 1;
  if (!SetupParts()) RequestKill();
}

// Fetches the items first, since everything after reads them, then binds models, damage,
// collision, shadows, legs and strand, and last the controller, the look and the group. A missing
// model, a failed shadow or a failed cloth returns false, which Setup turns into a kill request.
bool CEm010::SetupParts() {
  for (int n = 0; n < EM010_ITEMS; ++n) {
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM010_CLASS_CODE;
  // Only variants 0 and 1 have damage, collision and attack records: any other is a data error
  // and runs as variant 0, so that the enemy can be hit and killed.
  if (mVariant > 1) {
    KernelAssert(false, "false", kSource, 479);
    mVariant = 0;
  }

  if (mVariant == 1) {
    mDrawA.SetTexFlag(1);
    mDrawB.SetTexFlag(1);
  }
  const void* textures = mpItem[EM010_ITEM_TEXTURES];
  const uint32_t texturesSize = mItemSize[EM010_ITEM_TEXTURES];
  mCatchMotions = SMotionBank{mpItem[EM010_ITEM_CATCH], mItemSize[EM010_ITEM_CATCH]};
  // The banks lie in consecutive items: bank 2 of body A is item 9 and bank 2 of body B is item
  // 13.
  for (int b = 0; b < 4; ++b) {
    mBankA[b] = SMotionBank{mpItem[EM010_ITEM_MOTIONS_A + b], mItemSize[EM010_ITEM_MOTIONS_A + b]};
    mBankB[b] = SMotionBank{mpItem[EM010_ITEM_MOTIONS_B + b], mItemSize[EM010_ITEM_MOTIONS_B + b]};
  }
  if (mpItem[EM010_ITEM_MODEL_A] == nullptr || !mDrawA.SetModel(mpItem[EM010_ITEM_MODEL_A], textures, texturesSize)) {
    return false;
  }
  mDrawA.AttachMotion(&mBankA[0], mpBoneA);
  if (mpItem[EM010_ITEM_MODEL_B] == nullptr || !mDrawB.SetModel(mpItem[EM010_ITEM_MODEL_B], textures, texturesSize)) {
    return false;
  }
  mDrawB.AttachMotion(&mBankB[0], mpBoneB);

  if (mVariant == 1) {
    for (CDraw* draw : {&mDrawA, &mDrawB}) {
      draw->SetMaterialColorA(0, 0x3C2D37);
      draw->SetMaterialColorB(0, 0x0A2428);
      draw->SetMaterialAlphaA(0, 0xFF);
      draw->SetMaterialAlphaB(0, 0x82);
      draw->SetMaterialColorA(1, 0xFFFFFF);
      draw->SetMaterialColorB(1, 0xFF0000);
      draw->SetMaterialAlphaA(1, 0xFF);
      draw->SetMaterialAlphaB(1, 0xFF);
      draw->GetModel()->HidePart(4);
    }
  }
  SetCameraFade(400.0f, 300.0f, 128, 32);

  // Damage and collision by variant.
  mpDamage = &mDamage;
  mDamage0 = Em010DamageTable(mVariant);
  // This has to run before parts of mDamageParam are handed to the calculator here and to the hit
  // marks and the damage object further down.
  BindDamage();
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  // Variant 1 has its own shapes item, while the collision item and the character table are shared
  // by both variants.
  const int shapes = mVariant == 0 ? EM010_ITEM_SHAPES : EM010_ITEM_SHAPES_V1;
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM010_ITEM_COLLISION]), mItemSize[EM010_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[shapes]), mItemSize[shapes], 2, Em010AttackTable(mVariant), 9,
                  this, nullptr);

  mTblModelsB[0] = mDrawB.GetModel();
  // Body A's table drives the volumes, on the joints of A their entries name.
  mTblA.Init(mpItem[EM010_ITEM_TABLE], mItemSize[EM010_ITEM_TABLE], 0, 1, mBankA, 4, &mDrawA, nullptr, 0, &mFrameStep,
             &mCollision);
  mTblB.Init(mpItem[EM010_ITEM_TABLE], mItemSize[EM010_ITEM_TABLE], 1, 1, mBankB, 4, &mDrawB, mTblModelsB, 1,
             &mFrameStep, nullptr);
  mMotionSpeed = 1.0f;
  mFrameStep = mSpeed;

  if (mEnemyCreateData.Param[0] == 1) {
    if (!mShadowA.Setup(mDrawA.GetModel(), mpItem[EM010_ITEM_SHADOW_A])) return false;
    if (!mShadowB.Setup(mDrawB.GetModel(), mpItem[EM010_ITEM_SHADOW_B])) return false;
  } else {
    CEfcShadow* shadow = EfcShadowCreate(0, this, 3.0f);
    if (shadow != nullptr && 1 < mBoneNumA && mpBoneA[1] != nullptr) shadow->mpTarget = mpBoneA[1]->mpWorld;
    mShadowFx = shadow;
  }

  if (mpItem[EM010_ITEM_MODEL_C] == nullptr || !mDrawC.SetModel(mpItem[EM010_ITEM_MODEL_C], textures, texturesSize)) {
    return false;
  }
  mDrawC.SetDrawBones(1);
  mDrawC.GetModel()->SetAlpha(128, 1);
  if (mpItem[EM010_ITEM_EFFECTS] != nullptr) {
    EffectSystemLoadPack(mpItem[EM010_ITEM_EFFECTS], mItemSize[EM010_ITEM_EFFECTS], 2);
  }

  // The legs: three chains on each body.
  for (int i = 0; i < 6; ++i) {
    CBone** bones = i < 3 ? mpBoneA : mpBoneB;
    const int count = i < 3 ? mBoneNumA : mBoneNumB;
    // Chains take three bones in a row from 14, 17 or 20. For example, i = 4 is body B with root
    // 17, so bones 17, 18 and 19; the last of them must be below the count for the chain to be
    // bound.
    const int root = 14 + 3 * (i % 3);
    if (root + 2 < count) mIk[i].SetBone(bones[root], bones[root + 1], bones[root + 2], i < 3 ? 0 : 3, 1);
    mIk[i].mReach = 100.0f;
  }

  mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  for (FVECTOR& v : mVector) v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Vu0UnitMatrix(&mMatrix);
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mHome = mPos;
  mMotionNo = -1;
  mBabyRelease = 0;

  if (!mCloth.Create(4, 10)) return false;
  // Points 0 and 3 are the strand's two ends. UpdateStrand positions them itself, and the
  // simulation moves points 1 and 2 between them.
  mCloth.GetPoints()[0].pinned = 1;
  mCloth.GetPoints()[3].pinned = 1;

  mHitMark.Init(this, mpBoneA, Em010HitMarkTable().effect, mDamageParam.damage.rates.classRate);
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamage.SetComHitMark(this, &mHitMark);
  mpCom = this;
  mAiStopped = 0;

  SetupCom();
  // The bodies need a first pose now, because the lock-on position further down is read from bone
  // 1's world matrix.
  UpdateBody();

  // The look constraints: bone 3 of both bodies with the 30-degree cone at half weight, bone 4
  // with the 45-degree cone at full weight.
  constexpr float kPi = 3.14159265f;
  const float lowerLimit = std::cos(3.0787585f);
  for (int i = 0; i < 4; ++i) {
    CBone** bones = (i % 2) == 0 ? mpBoneA : mpBoneB;
    const int count = (i % 2) == 0 ? mBoneNumA : mBoneNumB;
    // The parity of the index picks the body and its half picks the bone: 0 and 1 are bone 3 of A
    // and B, 2 and 3 are bone 4 of A and B. UpdateLook relies on this order when it weights them.
    const int bone = i < 2 ? 3 : 4;
    CCnsDirPos& look = mLook[i];
    const float cone = (i < 2 ? 30.0f : 45.0f) * kPi / 180.0f;
    look.mAimMode = CNS_DIR_STORED_POS;
    look.mAimLimit = 1;
    look.mAimLimitCos = std::cos(cone);
    look.mAimLimitSin = std::sin(cone);
    look.mAimThreshold = lowerLimit;
    look.mAimWeight = 0.0f;
    if (bone < count && bones[bone] != nullptr) {
      bones[bone]->mAxis = BONE_AXIS_Z;  // the face turns, the top stays up
      bones[bone]->mAxis2 = BONE_AXIS_Y;
      bones[bone]->mpConstraint = &look;
    }
  }
  mLookWeight = 0.0f;
  mLookWeightTarget = 1.0f;

  for (CCnsRandom& jitter : mJitter) {
    if (6 < mBoneNumA && mpBoneA[6] != nullptr) mpBoneA[6]->mpConstraint = &jitter;
    jitter.mEnable = 0;
  }

  // Gives a factor around 1: a random value of 0 yields 0.8, 0.25 yields 0.9 and 0.5 yields 1.0.
  mSizeRand = gMtRandom.GetFloat() * 0.4f + 1.0f - 0.2f;

  mLockOn.mpOwner = this;
  if (1 < mBoneNumA && mpBoneA[1] != nullptr && mpBoneA[1]->mpWorld != nullptr) {
    mLockOn.mpMatrix = mpBoneA[1]->mpWorld;
    mLockOn.mPos = Translation(*mLockOn.mpMatrix);
  }
  mLockOn.mDistance = 100000.0f;

  mTimer = 0.0f;
  mShakeTime = 0.0f;
  mIsLeader = 0;
  mFollowerNo = 2;
  mLeader.Clear();
  mFollower[0].Clear();
  mFollower[1].Clear();
  mAirTimer = 0.0f;
  mAirborne = 0;
  // Joining waits until the last step that can fail is past, so an enemy whose set-up fails does
  // not take a follower slot.
  JoinGroup();
  mReactLatch = 0;
  mRequestQueueNum = 0;
  mGaugeState = 0;
  mWallJumps = 2;
  return true;
}

void CEm010::BindDamage() {
  std::copy(std::begin(mDamage0.rate), std::end(mDamage0.rate), mDamageParam.damage.rates.classRate);
  std::copy(std::begin(mDamage0.typeRate), std::end(mDamage0.typeRate), mDamageParam.damage.rates.typeRate);
  mDamageParam.damage.ignore[0] = mDamage0.filter[0];
  mDamageParam.damage.ignore[1] = mDamage0.filter[1];
  // The guard rates are a copy of the rates just filled, so this line must stay below the two
  // copies.
  mDamageParam.damage.guardRates = mDamageParam.damage.rates;
  mDamageParam.calc = SDamageCalcParam{mDamage0.hp, mDamage0.gauge1, mDamage0.gauge2};
  mDamageParam.styleExp = mDamage0.styleExp;
}

// Clears its own group state, then searches the enemy sets for a running leader of the same kind,
// and leads if there is none. RunStep calls it again when the leader has gone: the first follower
// to get here takes over, and the next one finds it and joins.
void CEm010::JoinGroup() {
  mIsLeader = 0;
  mFollowerNo = 2;
  mLeader.Clear();
  mFollower[0].Clear();
  mFollower[1].Clear();
  CEnemySetCtrl* sets = EmEnemySets();
  CEm010* leader = nullptr;
  if (sets != nullptr) {
    for (CNonPlayer* e = sets->IterateStart(); e != nullptr; e = sets->IterateNext()) {
      // The sets hold other kinds of enemy too, so both the id and the class code are compared
      // before the cast below. One that is not running is passed over as a leader.
      if (e == this || e->mId != EM010_ENEMY_ID || e->mClass != EM010_CLASS_CODE || e->GetLifeState() != WORK_STATE_RUNNING) continue;
      auto* other = static_cast<CEm010*>(e);
      if (other->mIsLeader == 0) continue;
      leader = other;
      break;
    }
  }
  if (leader == nullptr) {
    mIsLeader = 1;
    return;
  }
  if (leader->mFollower[0].IsEmpty()) {
    leader->mFollower[0] = this;
    mFollowerNo = 0;
  } else if (leader->mFollower[1].IsEmpty()) {
    leader->mFollower[1] = this;
    mFollowerNo = 1;
  }
  // With both slots taken the follower number stays 2: such an enemy still refers to the leader,
  // but is left out of tests such as mFollowerNo < 2 in RunStep.
  mLeader = leader;
}

// ---- The frame ----

void CEm010::Move() {
  DropDeadLinks();
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunStep();
      break;
    default:
      break;
  }
}

// The order carries the data: the probes fill the ground and wall state before Think, the yaw and
// the pose are taken from the matrix after it, and collision follows the pose. The draw request
// comes last, so a frame that returns early asks for no drawing.
void CEm010::RunStep() {
  UpdateSpeed();
  mChild[EM010_CHILD_STRAND_FX].DropGone();
  mMatrixOld = mMatrix;
  mShotHold = 0;
  if (mEnemyCreateData.Param[0] != 1) mShadowFx.DropGone();
  if (mMotionNo != 6 && mMotionNo != 7 && mMotionNo != 10 && mMotionNo != 11) {
    mChild[EM010_CHILD_STRAND_FX].Kill();
  }

  // The group.
  if (mIsLeader != 0) {
    mFollower[0].DropGone();
    mFollower[1].DropGone();
  } else {
    mLeader.DropGone();
    if (mLeader.IsEmpty()) JoinGroup();
  }
  // A follower that holds a slot gains 300 desire on each frame in which a variant 1 leader is in
  // grab state 3 with its timer below 60.
  if (const CEm010* leader = mLeader.Get();
      mFollowerNo < 2 && leader != nullptr && leader->mVariant == 1 && leader->mGrabState == 3 && leader->mTimer < 60.0f) {
    mAttackDesire += 300.0f;
  }

  if (CCollisionScr* scenery = EmScenery()) {
    const CCollisionGrid* grid = scenery->GetRoomGrid();
    const FVECTOR here = Translation(mMatrix);
    // An enemy outside the room grid asks for removal, and the return skips thinking, collision
    // and drawing for this frame.
    if (grid != nullptr && !grid->IsInside(&here, 1000.0f)) {
      RequestKill();
      return;
    }
  }

  if (mAiStopped == 0) {
    CLockOnTarget::RegisterTarget(&mLockOn);
    const CBone* bone = 1 < mBoneNumA ? mpBoneA[1] : nullptr;
    KernelAssert(bone != nullptr && bone->mpWorld != nullptr && bone->mpWorld->m[3][3] == 1.0f, "false", kSource, 797);
  }

  // Ground and wall probes.
  mGroundOk = 0;
  mWallHit = 0;
  if (CCollisionScr* scenery = EmScenery()) {
    FVECTOR from = Translation(mMatrix);
    from.y += 100.0f;
    SCollisionPoly poly{};
    if (scenery->CheckGround(&from, &mGroundHit, &poly, 16)) {
      mGroundOk = 1;
      mGroundNormalY = poly.normal[1];
      mGroundNormal = FVECTOR{poly.normal[0], poly.normal[1], poly.normal[2], 0.0f};
    }
    const FVECTOR here = Translation(mMatrix);
    const FVECTOR up{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
    // The line runs along the body's own up axis, from 100 above the root to 100 below it, so it
    // tilts with the body and still crosses the surface under it when the body clings to a wall.
    FVECTOR a{here.x + up.x * 100.0f, here.y + up.y * 100.0f, here.z + up.z * 100.0f, 1.0f};
    FVECTOR b{here.x - up.x * 100.0f, here.y - up.y * 100.0f, here.z - up.z * 100.0f, 1.0f};
    FVECTOR hit{};
    SCollisionPoly wall{};
    // A normal's y of 0.707 belongs to a 45-degree slope. A flat floor with 1.0 is rejected, and a
    // 60-degree slope with 0.5 counts as a wall.
    if (scenery->CheckLine(&a, &b, &hit, &wall, 16) && wall.normal[1] <= 0.707f) {
      mWallHit = 1;
      mWallNormal = FVECTOR{wall.normal[0], wall.normal[1], wall.normal[2], 0.0f};
    }
  }

  // Queued before Think, so that a choice made in this same frame can already take the request.
  if (mAiStopped == 0 && CheckPowerUpTrigger()) QueueRequest(135);

  mFalling = 0;
  Think();

  // The yaw is derived from the matrix's z axis after the actions have had their chance to turn
  // it. To turn the body, change mMatrix; a yaw set on its own is overwritten here.
  SetYaw16(Vu0Atan2Angle16(mMatrix.m[2][0], mMatrix.m[2][2]));
  for (CCnsIK& ik : mIk) ik.mEnable = 0;
  UpdateBody();
  // Comes after UpdateBody, so that bone 23, where the strand starts, is already posed for this
  // frame.
  if (mGrabState > 0) GrabStep();

  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, mSpeed);
  mDamageCalc.Update();
  mHitMark.Update();
  // Shaking after the collision update keeps this frame's volumes on the unshaken bones.
  Shake();
  CWorkTrans::RequestDraw(this);
}

void CEm010::Shake() {
  // The count drops before the test, so a time of 5 shakes for four frames and a time of 1 for
  // none. It goes on falling below 0 while idle, so a new shake must assign the time and not add
  // to it.
  mShakeTime -= 1.0f;
  if (!(mShakeTime > 0.0f)) return;
  for (int bone = 2; bone <= 22; ++bone) {
    const float range = ShakeRange(bone);
    if (range == 0.0f) continue;
    float offset[3];
    // Maps a random value from 0 to 1 onto plus or minus the range: 0.75 with range 10 gives 5.
    // One offset is drawn per bone number and applied to both bodies, so the two models do not
    // drift apart.
    for (float& o : offset) o = (gMtRandom.GetFloat() * 2.0f - 1.0f) * range;
    for (CBone** bones : {mpBoneA, mpBoneB}) {
      const int count = bones == mpBoneA ? mBoneNumA : mBoneNumB;
      if (bone >= count || bones[bone] == nullptr || bones[bone]->mpWorld == nullptr) continue;
      for (int k = 0; k < 3; ++k) bones[bone]->mpWorld->m[3][k] += offset[k];
    }
  }
}

void CEm010::UpdateBody() {
  FMATRIX body = mMatrix;
  if (mAction == 61) {
    // Stretches the z axis of the local copy alone; mMatrix stays unscaled for movement, probes
    // and the yaw.
    for (int k = 0; k < 3; ++k) body.m[2][k] *= mBodyScale;
  }
  for (CDraw* draw : {&mDrawA, &mDrawB}) {
    if (draw->IsModelSet() == 0) continue;
    // Each body starts from a fresh copy, so the shift added for body A's root does not carry over
    // to body B.
    FMATRIX frame = body;
    CBone* root = draw == &mDrawA ? mpBoneA[0] : mpBoneB[0];
    if (mVariant == 1 && root != nullptr) {
      // The larger variant: its roots scale by 1.5 and sit at 1.5 times the motion's position.
      // The motion has already placed the root at 1.0 times, so the frame carries the other half;
      // the root's own pose stays as the motion left it (it also gives the root motion, and it
      // is not evaluated again while the motion holds).
      for (int k = 0; k < 3; ++k) root->SetCurveValue(BONE_CURVE_SX + k, 1.5f);
      const FMATRIX& local = root->mLocal;
      for (int k = 0; k < 3; ++k) {
        // The root's local position is turned by the body's axes before it is added. With an
        // upright body and a root 100 up, the motion gives 100 and this adds 50, which makes the
        // 150 wanted.
        frame.m[3][k] += 0.5f * (local.m[3][0] * body.m[0][k] + local.m[3][1] * body.m[1][k] + local.m[3][2] * body.m[2][k]);
      }
    }
    draw->CalcMatrix(&frame);
  }
  // Read from mMatrix and not from the shifted frame, so the larger variant's extra offset does
  // not move the actor's position.
  mPos = Translation(mMatrix);
}

void CEm010::PostMove() {
  // Until set-up has run there is no posed body to correct.
  if (CWork::mStep[0] == 0) return;
  const FMATRIX& correction = mCollision.mCorrection[0];
  const FVECTOR push{correction.m[3][0], correction.m[3][1], correction.m[3][2], 0.0f};
  // Height is left out, so standing on the ground does not count. A push of 0.6 in x and 0.7 in z
  // has length 0.92, which is enough to move from action 79 to action 80.
  if (std::sqrt(push.x * push.x + push.z * push.z) > 0.9f && mRequest == 120 && mAction == 79) {
    ChangeAction(80);
    SetMotion(46);
  }
  mPush = push;
  mMatrix.m[3][0] += push.x;
  mMatrix.m[3][1] += push.y;
  mMatrix.m[3][2] += push.z;
  // An upward push during a fall means that something below holds the body up, so the vertical
  // speed is cleared rather than left to build up. Actions 3, 32 and 34 keep theirs.
  if (mAction != 3 && mAction != 32 && mAction != 34 && push.y > 0.0f && mFalling != 0) mVel[1] = 0.0f;
  mPos = Translation(mMatrix);
  for (CBone** bones : {mpBoneA, mpBoneB}) {
    const int count = bones == mpBoneA ? mBoneNumA : mBoneNumB;
    for (int i = 0; i < count; ++i) {
      if (bones[i] == nullptr || bones[i]->mpWorld == nullptr) continue;
      // The bones were posed in RunStep, before the push was known, so they are moved by the same
      // amount as the root. The indexing relies on x, y and z lying next to each other in FVECTOR.
      for (int k = 0; k < 3; ++k) bones[i]->mpWorld->m[3][k] += (&push.x)[k];
    }
  }
  // Has to follow the loop above, because the strand is attached to bone 23 at its corrected
  // place.
  if (mGrabState > 0 || mShotHold != 0) UpdateStrand();
}

void CEm010::Draw() {
  CModel* a = mDrawA.GetModel();
  CModel* b = mDrawB.GetModel();
  // During actions 73 to 75 neither the camera fade nor the visibility test applies: the
  // transparency in force is left alone and the bodies are drawn even out of view.
  if (mAction < 73 || mAction > 75) {
    uint8_t value = 0;
    float ratio = 0.0f;
    if (GetOwnCameraFade(&value, &ratio)) {
      a->SetOtTrans();
      b->SetOtTrans();
      GraphSetTransAlpha(64);
    } else {
      a->RestoreOtMode();
      b->RestoreOtMode();
      GraphResetTransAlpha();
    }
    const CView* view = CView::GetCurrent();
    // The sphere reaches from 50 below the root to 250 above it. Failing the test also skips the
    // shadows and the strand, while having no current view means drawing anyway.
    if (view != nullptr &&
        view->IsVisibleSphere(mMatrix.m[3][0], mMatrix.m[3][1] + 100.0f, mMatrix.m[3][2], 150.0f) == 0) {
      return;
    }
  }
  mDrawA.Draw(&mMatrix);
  mDrawB.Draw(&mMatrix);
  if (mEnemyCreateData.Param[0] == 1) {
    mShadowA.Draw();
    mShadowB.Draw();
  }
  if (mGrabState >= 1 && mGrabState <= 4) mDrawC.Draw(&mMatrix);
  if (mShotHold != 0) mDrawC.Draw(&mMatrix);
}

// ---- The strand and the look ----

void CEm010::UpdateStrand() {
  CModel* c = mDrawC.GetModel();
  if (c == nullptr) return;
  FMATRIX* strand = c->GetWorldMatrices();
  const int strandCount = c->GetJointNum();
  // Gives null for a joint the model does not have, so a shorter model loses that joint's
  // placement instead of being written past its end.
  auto boneC = [&](int n) -> FMATRIX* { return strand != nullptr && n < strandCount ? &strand[n] : nullptr; };
  CPlayer* player = EmMainPlayer();
  constexpr int kHeld[6] = {1, 3, 15, 16, 19, 20};
  auto copyPlayer = [&]() {
    if (player == nullptr) return;
    for (int i = 0; i < 6; ++i) {
      // Joint i of model C copies the player's bone kHeld[i], so joint 2 follows bone 15. A bone
      // or joint that is missing keeps its earlier matrix.
      const FMATRIX* from = player->GetBoneMatrix(kHeld[i]);
      if (FMATRIX* to = boneC(i); to != nullptr && from != nullptr) *to = *from;
    }
  };
  if (mGrabState == 1) {
    for (int i = 0; i < 6; ++i) {
      // Before the catch there is no player to wrap, so the six joints are gathered at the
      // strand's own matrix.
      if (FMATRIX* to = boneC(i)) *to = mStrandMatrix;
    }
    c->ShowAllParts();
  } else if (mGrabState >= 2 && mGrabState <= 4) {
    copyPlayer();
    c->ShowAllParts();
  }
  if (mShotHold != 0) {
    copyPlayer();
    c->ShowAllParts();
    // Must come after ShowAllParts, which would bring the part back.
    c->HidePart(1);
  }

  SClothPoint* points = mCloth.GetPoints();
  if (points == nullptr) return;
  if (23 < mBoneNumA && mpBoneA[23] != nullptr && mpBoneA[23]->mpWorld != nullptr) {
    const FVECTOR p = Translation(*mpBoneA[23]->mpWorld);
    points[0].SetPos(p.x, p.y, p.z);
  }
  // Joint 1 was written earlier in this method, so the cloth's far end follows this frame's strand
  // or player and not the last one's.
  if (const FMATRIX* tip = boneC(1)) {
    const FVECTOR p = Translation(*tip);
    points[3].SetPos(p.x, p.y, p.z);
  }
  if (mpBoneA[0] != nullptr && mpBoneA[0]->mpWorld != nullptr) mCloth.mFloorLevel = mpBoneA[0]->mpWorld->m[3][1];
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  // Both pinned ends and the floor level must be set before the step, because the two free points
  // are worked out from them.
  mCloth.Update(&identity);

  const FVECTOR p0 = mCloth.GetPos(0);
  const FVECTOR p1 = mCloth.GetPos(1);
  const FVECTOR p2 = mCloth.GetPos(2);
  const FVECTOR p3 = mCloth.GetPos(3);
  FVECTOR hint{0.0f, 1.0f, 0.0f, 0.0f};
  auto place = [&](int bone, FVECTOR axis, const FVECTOR& at) {
    FMATRIX* m = boneC(bone);
    if (m == nullptr) return;
    Vu0AxisMatrixZY(m, &axis, &hint);
    m->m[3][0] = at.x;
    m->m[3][1] = at.y;
    m->m[3][2] = at.z;
    m->m[3][3] = 1.0f;
  };
  // Both axes point back along the strand towards the body: from point 1 to point 0 here, and from
  // point 3 to point 2 below.
  const FVECTOR near{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z, 0.0f};
  const FVECTOR far{p2.x - p3.x, p2.y - p3.y, p2.z - p3.z, 0.0f};
  place(9, near, p0);
  place(8, near, FVECTOR{(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f, 1.0f});
  place(7, far, FVECTOR{(p2.x + p3.x) * 0.5f, (p2.y + p3.y) * 0.5f, (p2.z + p3.z) * 0.5f, 1.0f});
  // Stops just short of the far end: with point 2 at 0 and point 3 at 100 on an axis, the joint
  // lands at 95.
  place(6, far, FVECTOR{0.05f * p2.x + 0.95f * p3.x, 0.05f * p2.y + 0.95f * p3.y, 0.05f * p2.z + 0.95f * p3.z, 1.0f});
}

void CEm010::UpdateLook() {
  // At speed 1 a full change from 0 to 1 takes about 20 frames. The min and max below stop the
  // weight exactly at its target, so it does not swing around it.
  const float step = 0.05f * mSpeed;
  if (mLookWeight < mLookWeightTarget) {
    mLookWeight = std::min(mLookWeight + step, mLookWeightTarget);
  } else if (mLookWeight > mLookWeightTarget) {
    mLookWeight = std::max(mLookWeight - step, mLookWeightTarget);
  }
  CPlayer* player = EmMainPlayer();
  // Aims 150 above the player's origin. Without a player the last target is kept, so the head
  // holds its direction.
  if (player != nullptr) mLookTarget = FVECTOR{player->mPos.x, player->mPos.y + 150.0f, player->mPos.z, 1.0f};
  for (int i = 0; i < 4; ++i) {
    mLook[i].mAimMode = CNS_DIR_STORED_POS;
    mLook[i].mAim = mLookTarget;
    // The first two constraints are bone 3 of each body and take half the weight: at 0.8 they get
    // 0.4, while bone 4 gets the full 0.8.
    mLook[i].mAimWeight = i < 2 ? mLookWeight * 0.5f : mLookWeight;
  }
}
