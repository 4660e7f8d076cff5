// The swarm boss: object, creation, set-up, the frame step, colours and lights, drawing and
// removal.
#include "game/enemy/em032/CEm032.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/enemy/em033/CEm033.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs the swarm boss as two models, a body and an arm, that share one position, root matrix and
// frame step. CreateWith checks the joint counts and takes the work and its bones; the first Move
// then sets up the models, collision, tables and damage, and a failure there leads to removal. Run
// goes through timers and lights, decision and action, root motion, matrices, collision and colour
// in that order, and PostMove adds the push-out afterwards. mStep[0] is 0 for set-up, 1 for
// running and 2 for removal. The tables and the gauge hold pointers to members, so values such as
// mFrameStep and the health reach them without further calls.
constexpr const char* kSource = "game/CEm032";
constexpr float kTwoPi = 6.2831855f;
constexpr float kLightSegment = 50.0f;

}  // namespace

// mDamageParam is registered by address while still unfilled; SetupParts copies the boss's values
// into it later.
CEm032::CEm032() {
  mArmMount.Init();
  mLockOn.Init();
  mTransform.Reset();
  Vu0UnitMatrix(&mRootMatrix);
  SetDamageParam(&mDamageParam);
}

// ---- Create ----

CNonPlayer* CEm032::Create(SEnemyCreateData* record, void* package) {
  return CreateWith(record, EmItemsOf(package, record));
}

CNonPlayer* CEm032::CreateFrom(SEnemyCreateData* record, const SLoadOne* load) {
  CEmItems items;
  items.Bind(load);
  return CreateWith(record, items);
}

// Reads both joint counts before taking any memory, because the bones must be allocated in the
// same pull as the work. Returns null if a model is unusable, the pool refuses or an allocation
// fails.
CNonPlayer* CEm032::CreateWith(SEnemyCreateData* record, const CEmItems& items) {
  const int body = EmModelJoints(items, EM032_ITEM_BODY_MODEL);
  const int arm = EmModelJoints(items, EM032_ITEM_ARM_MODEL);
  if (!KernelAssert(body >= 0 && arm >= 0, "model items", kSource, __LINE__)) return nullptr;
  // A total the pool holds must still fit each model's own part of the list (B starts at entry
  // 40) and reach the bones the boss uses; a larger total is the pool's to refuse.
  if (body + arm <= EM032_BONES) {
    if (!KernelAssert(body <= EM032_BODY_BONES && arm <= EM032_ARM_BONES, "body <= 40 && arm <= 12", kSource,
                      __LINE__) ||
        !KernelAssert(body >= EM032_BODY_BONES_NEEDED && arm >= EM032_ARM_BONES_NEEDED, "body >= 18 && arm >= 10",
                      kSource, __LINE__)) {
      return nullptr;
    }
  }
  CWorkPull pull;
  CEm032* boss = pull.Start<CEm032>(ENEMY_WORK_LIST);
  if (boss == nullptr) return nullptr;
  pull.UseBoneFrames(&boss->mBoneFrames);
  pull.AllocBones(boss->mpBones, body);
  // The arm starts at its fixed entry whatever the size of the body; with 18 body bones, entries
  // 18 to 39 stay empty.
  pull.AllocBones(boss->mpBones + EM032_ARM_FIRST, arm);
  // End tells whether the whole pull succeeded, so the counts, record and items are filled in only
  // after it.
  if (!pull.End()) return nullptr;
  boss->mBodyBoneCount = body;
  boss->mArmBoneCount = arm;
  if (record != nullptr) boss->mEnemyCreateData = *record;
  boss->mItems = items;
  return boss;
}

// ---- Bones ----

CBone* CEm032::GetBone(int index) const {
  // Covers the body alone; an arm entry gives null here, while EntryMatrix accepts both ranges.
  if (index < 0 || index >= EM032_BODY_BONES || index >= mBodyBoneCount) return nullptr;
  return mpBones[index];
}

const FMATRIX* CEm032::EntryMatrix(int n) const {
  // With 18 body and 10 arm bones, 0 to 17 and 40 to 49 are valid, and the gap between them gives
  // null.
  const bool body = n >= 0 && n < mBodyBoneCount;
  const bool arm = n >= EM032_ARM_FIRST && n < EM032_ARM_FIRST + mArmBoneCount;
  if (!body && !arm) return nullptr;
  return mpBones[n] != nullptr ? mpBones[n]->mpWorld : nullptr;
}

int CEm032::GetStateCode() const { return mEnemyCreateData.AppearType; }

// ---- Frame ----

void CEm032::Move() {
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    case 2:
      KillSelf();
      break;
    default:
      KernelAssert(false, "false", kSource, 120);
      break;
  }
}

void CEm032::Setup() {
  if (!SetupParts()) {
    // Step 2 is set along with the kill request, so a further Move goes to removal and does not
    // try the set-up again.
    CWork::mStep[0] = 2;
    RequestKill();
  }
}

bool CEm032::SetupParts() {
  for (int n = 0; n < EM032_ITEMS; ++n) {
    // Reset first so that an item the package lacks is left with size 0.
    mItemSize[n] = 0;
    mpItem[n] = mItems.Get(n, &mItemSize[n]);
  }
  // Everything but the effect package and the texture animation is needed.
  for (int n = 0; n <= EM032_ITEM_SHAPES; ++n) {
    if (!KernelAssert(mpItem[n] != nullptr, "package item", kSource, __LINE__)) return false;
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM032_CLASS_CODE;

  if (mpItem[EM032_ITEM_EFFECTS] != nullptr && mItemSize[EM032_ITEM_EFFECTS] != 0) {
    EffectSystemLoadPack(mpItem[EM032_ITEM_EFFECTS], mItemSize[EM032_ITEM_EFFECTS], 2);
  }
  mLightStep = 0;

  // The models on their bones; a skeleton other than the one the bones were taken for is refused.
  const struct {
    CDraw* draw;
    int model;
    int motion;
    SMotionBank* bank;
    CBone** bones;
    int count;
    CModel** slot;
  } models[2] = {
      {&mDrawBody, EM032_ITEM_BODY_MODEL, EM032_ITEM_BODY_MOTIONS, &mBodyBank, mpBones, mBodyBoneCount, mBodyModels},
      {&mDrawArm, EM032_ITEM_ARM_MODEL, EM032_ITEM_ARM_MOTIONS, &mArmBank, mpBones + EM032_ARM_FIRST, mArmBoneCount,
       mArmModels},
  };
  for (const auto& m : models) {
    if (!KernelAssert(m.draw->SetModel(mpItem[m.model], mpItem[EM032_ITEM_TEXTURES], mItemSize[EM032_ITEM_TEXTURES]),
                      "model", kSource, __LINE__)) {
      return false;
    }
    CModel* model = m.draw->GetModel();
    // The bones were counted from the package in CreateWith, and the motion drives that many, so
    // the loaded model has to agree exactly.
    if (!KernelAssert(model != nullptr && model->GetJointNum() == m.count, "joints == bones held", kSource, __LINE__)) {
      return false;
    }
    *m.bank = SMotionBank{mpItem[m.motion], mItemSize[m.motion]};
    m.draw->AttachMotion(m.bank, m.bones);
    m.slot[0] = model;
  }
  mCatchBank = SMotionBank{mpItem[EM032_ITEM_CATCH_MOTIONS], mItemSize[EM032_ITEM_CATCH_MOTIONS]};
  mUvBody.Release();
  mUvArm.Release();
  if (mpItem[EM032_ITEM_TEXANIM] != nullptr) {
    // The item comes with a length, while Setup takes a C string, so the text is copied into a
    // member that adds the terminator and stays alive with the boss.
    mUvText.assign(static_cast<const char*>(mpItem[EM032_ITEM_TEXANIM]), mItemSize[EM032_ITEM_TEXANIM]);
    mUvBody.Setup(mBodyModels[0], mUvText.c_str());
    mUvArm.Setup(mArmModels[0], mUvText.c_str());
  }

  // Model B's root follows bone 2 of model A.
  mArmMount.mMode = CNS_MATRIX_EXTERNAL;
  mArmMount.mpMatrix = EntryMatrix(2);
  Vu0UnitMatrix(&mArmMount.mOffset);
  mpBones[EM032_ARM_FIRST]->mpConstraint = &mArmMount;
  mActionStatus = EM032_ACT_IDLE;

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  mTransform.SetScale(1.0f, 1.0f, 1.0f);
  // The facing is worked out from mPos, so the boss must be on the ring first. RebuildRoot then
  // gives the bones their world matrices before collision and lock-on use them.
  PlaceOnRing(false);
  if (CPlayer* player = Em032Player()) mFacing = UtilCalcRotYToTarget(&player->mPos, &mPos);
  RebuildRoot();

  for (CCollisionMgr* col : {&mColBody, &mColArm}) {
    col->Init(static_cast<const uint8_t*>(mpItem[EM032_ITEM_COLLISION]), mItemSize[EM032_ITEM_COLLISION],
              static_cast<const uint8_t*>(mpItem[EM032_ITEM_SHAPES]), mItemSize[EM032_ITEM_SHAPES], 2,
              kEm032AttackStatus, EM032_ATTACK_STATUS, this, nullptr);
    col->mPushWeight = EM032_TEST_KIND;  // the player's body cannot shove the body or the arm
  }
  mColArm.mHitMask = EM032_ARM_HIT_MASK;
  mFrameStep = 1.0f;
  // Both tables keep the address of mFrameStep and play at whatever rate Run stores there. The
  // body table is given the body's collision manager, the arm table none.
  if (!mTableBody.Init(mpItem[EM032_ITEM_TABLE], mItemSize[EM032_ITEM_TABLE], 0, 1, &mBodyBank, 1, &mDrawBody,
                       nullptr, 0, &mFrameStep, &mColBody) ||
      !mTableArm.Init(mpItem[EM032_ITEM_TABLE], mItemSize[EM032_ITEM_TABLE], 0, 1, &mArmBank, 1, &mDrawArm,
                      mArmModels, 1, &mFrameStep, nullptr)) {
    return false;
  }

  ChangeAction(EM032_ACT_IDLE);
  for (CCharTblMgr* table : {&mTableBody, &mTableArm}) table->SetGroundInfo(&mPos, &mGroundPoint, mGroundRecord);
  mTableArm.SetSeEnable(false);

  // Copied before the damage parts are initialised, since they keep pointers into this member.
  mDamageParam = EmDamageParam(kEm032Damage);
  mHitMark.Init(this, mpBones, EnemyHitMarkEffects(EM032_CLASS_CODE), nullptr);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  // Until this call binds the action state and the marks, the damage part ignores hits.
  mDamage.SetComHitMark(this, &mHitMark);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  mLockOn.mpOwner = this;
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;
  mLockOn.mpMatrix = EntryMatrix(2);
  if (mLockOn.mpMatrix != nullptr) Vu0GetMatrixTrans(&mLockOn.mPos, mLockOn.mpMatrix);
  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kEm032ComParam, this, this);
  mBand = static_cast<uint8_t>(Em032BandFor(EmRoutineDifficulty()));

  InitPowerUp(&kEm032PowerUp);
  mHpMax = EM032_VITALITY;
  mHpAtDive = mHpAtFlinch = mDamageResult.hp;
  mGauge.Clear();
  if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge gets the address of the health, not its value, so it follows damage without being
    // told.
    mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, EM032_VITALITY, 0);
  }

  ChangeAction(EM032_ACT_DROP_POSE);
  mEndAtHalf = 0;
  // In this room a first parameter of 0 plays the fight only until mPhase leaves 0. Any other
  // value starts the boss on the ring at 9000 health, idle and without the drop. In other rooms
  // the boss drops in and fights to the end.
  if (GetRoomNo() == EM032_ROOM_HALF) {
    if (mEnemyCreateData.Param[0] == 0) {
      mEndAtHalf = 1;
    } else {
      mDamageResult.hp = 9000.0f;
      PlaceOnRing(true);
      ResetDiveTimers();
      ChangeAction(EM032_ACT_IDLE);
    }
  }

  for (CEffectRef& effect : mEffect) effect.Clear();
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  if (scenery != nullptr) {
    const FVECTOR centre{EM032_CENTRE_X, EM032_GROUND, EM032_CENTRE_Z, 1.0f};
    SCollisionPoly poly{};
    // The tables were given the address of mGroundPoint earlier, so the ground found here under
    // the arena's centre reaches them as well.
    scenery->CheckGround(&centre, &mGroundPoint, &poly, 16);
  }
  UtilReqBossCamera(12, this, 0);
  // Reached only when everything above succeeded; from now on Move runs the boss.
  CWork::mStep[0] = 1;
  mThinkStarted = 0;
  return true;
}

CPlayer* Em032Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

void CEm032::DropDeadLinks() {
  mGauge.DropGone();
  for (CEffectRef& effect : mEffect) {
    if (effect.Get() == nullptr) effect.Clear();
  }
  mAura.DropGone();
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    // Frees a slot when it held a child whose work has ended. A slot whose reference is already
    // empty is left as it is, mChildUsed included.
    if (!mpChild[s].IsEmpty() && mpChild[s].Get() == nullptr) {
      mpChild[s].Clear();
      mChildUsed[s] = 0;
    }
  }
}

void CEm032::PreMove() { DropDeadLinks(); }

void CEm032::Run() {
  UpdateSpeed();
  // Must precede the table updates, which read the rate through their pointer.
  mFrameStep = mSpeed;
  // Repeated after PreMove so that a child or effect that ended in between is not used by this
  // frame's actions.
  DropDeadLinks();
  for (CEffectRef& effect : mEffect) {
    if (effect.IsOver()) effect.Clear();
  }
  CPlayer* player = Em032Player();
  mDistance = player != nullptr ? Vu0Distance(&player->mPos, &mPos) : 0.0f;
  LightCycle();
  mPhase = static_cast<uint8_t>(Em032PhaseFor(mDamageResult.hp));
  // With mEndAtHalf set, leaving the first phase asks for the death instead of going on to the
  // next phase.
  if (mEndAtHalf != 0 && mPhase != 0) mReqDie = 1;
  // These three actions move the boss vertically; in the others the height is put back on the
  // ground each frame.
  if (mActionStatus != EM032_ACT_DROP_POSE && mActionStatus != EM032_ACT_FALL && mActionStatus != EM032_ACT_DIVE) {
    mPos.y = EM032_GROUND;
  }
  const FVECTOR centre{EM032_CENTRE_X, EM032_GROUND, EM032_CENTRE_Z, 1.0f};
  mDistance = Vu0Distance(&mPos, &centre);
  mNearCentre = mDistance < 100.0f ? 1 : 0;
  UpdateTimers();
  UpdateCones();
  mTableArm.SetSeEnable(mActionStatus == EM032_ACT_GRAB || mActionStatus == EM032_ACT_HOLD ||
                        mActionStatus == EM032_ACT_RELEASE);

  // Hit stop holds until the value drops below zero: set to 3 at rate 1, it gives 2, 1 and 0, and
  // the fourth frame runs. Decisions, actions, tables, marks and damage calculation wait, while
  // timers, lights, colour and collision go on.
  mHitStop -= gWorkRate.mRate[0];
  if (mHitStop < 0.0f) {
    if (mActionStatus != EM032_ACT_DEATH) {
      // The first frame that gets this far runs the current action without a decision and at a
      // full step, so the pose chosen in set-up is played before Decide can replace it.
      if (mThinkStarted == 0) {
        mThinkStarted = 1;
        mFrameStep = 1.0f;
      } else {
        Decide();
      }
    }
    RunAction();
    mTableBody.Update();
    mTableArm.Update();
    mHitMark.Update();
    mDamageCalc.Update();
  }

  // The root bone is kept at identity so that the boss travels through mPos alone; root movement
  // left in the bone would be added on top of it.
  if (mpBones[0] != nullptr) Vu0UnitMatrix(&mpBones[0]->mLocal);
  if (mRootMotion != 0 && !mTableBody.IsEnd()) {
    const FVECTOR d = mDrawBody.GetRootDelta();
    const float a = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Turns the motion's local step by the facing. At 0x4000 a forward step of 10 adds 10 to x and
    // nothing to z.
    mPos.x += d.x * c + d.z * s;
    mPos.y += d.y;
    mPos.z += -d.x * s + d.z * c;
  }
  // The collision updates below read the bones' matrices, so these must follow the new position
  // first.
  RebuildRoot();
  if (mHidden == 0) {
    // While the hit stop lasts, collision is still updated, but with the hold flag.
    const uint32_t frozen = mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0;
    mColBody.Update(frozen, mFrameStep);
    mColArm.Update(frozen, mFrameStep);
  }
  mUvBody.Update(mFrameStep);
  mUvArm.Update(mFrameStep);
  UpdateColour();
  uint8_t value = 128;
  float ratio = 0.0f;
  for (CDraw* draw : {&mDrawBody, &mDrawArm}) {
    if (GetOwnCameraFade(&value, &ratio)) {
      draw->SetAlpha(value, 2);
    } else {
      draw->ResetAlpha();
    }
  }
  CWorkTrans::RequestDraw(this);
}

void CEm032::RebuildRoot() {
  // The facing is written to the 16-bit yaw, the enemy rotation and the transform together, so
  // that code reading any of them gets the same direction.
  SetYaw16(mFacing);
  EnemyRotation(this).y = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
  mTransform.mTrans = mPos;
  mTransform.mTrans.w = 1.0f;
  mTransform.SetRot(0.0f, EnemyRotation(this).y, 0.0f);
  mTransform.CalcMatrix(0);
  mRootMatrix = *mTransform.GetMatrix();
  // The body comes first because the arm's root hangs on body bone 2; in the other order the arm
  // would trail by one calculation.
  if (mDrawBody.IsModelSet() != 0) mDrawBody.CalcMatrix(&mRootMatrix);
  if (mDrawArm.IsModelSet() != 0) mDrawArm.CalcMatrix(&mRootMatrix);
}

void CEm032::PostMove() {
  if (CWork::mStep[0] != 1) return;
  if (mHidden == 0) {
    // Correction 0 is the push-out and moves the boss. Correction 1 is only stored, as the carry
    // offset.
    const FMATRIX& push = mColBody.mCorrection[0];
    const FVECTOR d{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
    mPos.x += d.x;
    mPos.y += d.y;
    mPos.z += d.z;
    // Moves the finished world matrices by the same amount as mPos, so that bones and position
    // agree for code that runs after this step.
    const auto shift = [&d](CBone* bone) {
      if (bone == nullptr || bone->mpWorld == nullptr) return;
      bone->mpWorld->m[3][0] += d.x;
      bone->mpWorld->m[3][1] += d.y;
      bone->mpWorld->m[3][2] += d.z;
    };
    for (int i = 0; i < std::min(mBodyBoneCount, 39); ++i) shift(mpBones[i]);
    for (int i = 0; i < std::min(mArmBoneCount, 11); ++i) shift(mpBones[EM032_ARM_FIRST + i]);
    mPushBackOffset = d;
    const FMATRIX& follow = mColBody.mCorrection[1];
    mCarryOffset = FVECTOR{follow.m[3][0], follow.m[3][1], follow.m[3][2], 0.0f};
    RebuildRoot();
  }
  // A boss pushed outside the room is removed through the same step as one whose set-up failed.
  if (EmRoutineOutsideRoom(mPos)) {
    CWork::mStep[0] = 2;
    RequestKill();
  }
}

// ---- Colour and lights ----

void CEm032::SetColour(int mode) {
  // Tints for modes 0 to 3. Mode 4 fades the tint out over 60 frames and mode 5 is no tint at all.
  static constexpr uint32_t kColour[4] = {0xC0000080u, 0xC0008080u, 0xC0803080u, 0xA0E0E0E0u};
  CModel* models[2] = {mBodyModels[0], mArmModels[0]};
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
      mColour = kColour[mode];
      for (CModel* m : models) {
        if (m != nullptr) m->StartColorFadeIn(mColour, 1.0f);
      }
      break;
    case 4:
      // UpdateColour and others may ask for the fade repeatedly; returning here keeps a running
      // fade from starting over.
      if (mColourMode == 4) return;
      mColourTimer = 60.0f;
      for (CModel* m : models) {
        if (m != nullptr) m->FadeOutColor(1.0f / 60.0f);
      }
      break;
    case 5:
      if (mColourMode == 5) return;
      for (CModel* m : models) {
        if (m != nullptr) m->StopColorFade();
      }
      mColourTimer = 0.0f;
      mColour = 0;
      break;
    default:
      KernelAssert(false, "false", kSource, 644);
      // An unknown mode returns before mColourMode is written, so the current colour carries on.
      return;
  }
  mColourMode = mode;
}

void CEm032::UpdateColour() {
  switch (mColourMode) {
    case 0:
      // A tint lasts as long as one of its two actions is running; the first frame outside them
      // starts the fade.
      if (mActionStatus != EM032_ACT_TURN_GLOW && mActionStatus != EM032_ACT_CHASE) SetColour(4);
      break;
    case 1:
      if (mActionStatus != EM032_ACT_TURN_GLOW2 && mActionStatus != EM032_ACT_CHAIN_TURN) SetColour(4);
      break;
    case 2:
      if (mActionStatus != EM032_ACT_DIVE) SetColour(4);
      break;
    case 3:
      // Mode 3 belongs to no action, so it begins to fade at the next update and shows as a short
      // flash.
      SetColour(4);
      break;
    case 4:
      mColourTimer -= mFrameStep;
      if (mColourTimer < 0.0f) SetColour(5);
      break;
    case 5:
      return;
    default:
      KernelAssert(false, "false", kSource, 700);
      return;
  }
  // The timer may have just ended the fade through SetColour(5), and there is then nothing to
  // advance.
  if (mColourMode == 5) return;
  for (CModel* m : {mBodyModels[0], mArmModels[0]}) {
    if (m != nullptr) m->UpdateColorFade();
  }
}

// Blends between neighbouring light keys over 50 frames per segment, through segments 0 to 2 and
// back to 0, so entries 0 to 3 of the table are read. Step 0 starts at the first key, step 1
// refills the timer for the next segment and step 2 is the running blend.
void CEm032::LightCycle() {
  switch (mLightStep) {
    case 0:
      mLightKey = 0;
      mLightTimer = kLightSegment;
      mLightStep = 2;
      break;
    case 1:
      mLightTimer = kLightSegment;
      mLightStep = 2;
      break;
    case 2:
      break;
    default:
      KernelAssert(false, "false", kSource, 764);
      return;
  }
  mLightTimer -= mFrameStep;
  // The frame that ends a segment leaves the colours as they were; the new segment first shows on
  // the next call.
  if (mLightTimer < 0.0f) {
    mLightKey = static_cast<uint8_t>(mLightKey >= 2 ? 0 : mLightKey + 1);
    mLightStep = 1;
    return;
  }
  // Rises from 0 to 1 as the timer runs down: 25 frames left gives 0.5, halfway between the two
  // keys.
  const float t = 1.0f - mLightTimer / kLightSegment;
  const SEm032LightKey& from = kEm032LightKey[mLightKey];
  const SEm032LightKey& to = kEm032LightKey[mLightKey + 1];
  for (int i = 0; i < 16; ++i) mLight[i] = from.v[i] + (to.v[i] - from.v[i]) * t;
  const struct {
    CDraw* draw;
    // Offset into the 16 blended values: the body reads from 1 and the arm from 9. From there,
    // three values make colour A, the fourth its alpha and the next three colour B.
    int first;
  } parts[2] = {{&mDrawBody, 1}, {&mDrawArm, 9}};
  for (const auto& p : parts) {
    if (p.draw->IsModelSet() == 0) continue;
    const float* v = mLight + p.first;
    const uint32_t a = Em032PackColour(v[0], v[1], v[2]);
    const uint32_t b = Em032PackColour(v[4], v[5], v[6]);
    for (int light = 2; light <= 3; ++light) {
      p.draw->SetMaterialColorA(light, a);
      p.draw->SetMaterialColorB(light, b);
      p.draw->SetMaterialAlphaA(light, static_cast<int>(v[3]));
    }
  }
}

// ---- Power-up ----

void CEm032::BeginPowerUp() {
  // An aura that is still running is kept, so a repeated begin plays the sound but does not stack
  // a second one.
  if (mAura.Get() == nullptr) mAura = CEffectBase::CreateLinkStd(3, 220, EntryMatrix(1), 1);
  gMseGrm.PlaySe3d(0, 91, mPos, 0, 0, 0);
}

void CEm032::EndPowerUp() {
  mAura.Kill();
  // This second effect is not stored in mAura, so nothing here ends it early.
  CEffectBase::CreateLinkStd(3, 220, EntryMatrix(1), 1);
  gMseGrm.PlaySe3d(0, 93, mPos, 0, 0, 0);
}

void CEm032::AddOutsideConeTime() {
  float& t = mConeTime[EM032_CONE_OUT];
  // The limit is tested before adding, so the time can pass 1000 by at most one gain and then
  // stops growing.
  if (t < 1000.0f) t += Band().outsideGain[mPhase];
}

// ---- Drawing and removal ----

void CEm032::Draw() {
  mDrawBody.Draw(&mRootMatrix);
  mDrawArm.Draw(&mRootMatrix);
}

void CEm032::OnKillRequest() {
  CGameMediator* mediator = GetGameMediator();
  // Taken out of the enemy set at the request itself, along with the gauge, effects and children,
  // while the models and bones stay until OnExit.
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  for (CEffectRef& effect : mEffect) effect.Kill();
  mGauge.Kill();
  ReleaseChildren();
}

void CEm032::OnExit() {
  mDrawBody.Release();
  mDrawArm.Release();
  mUvBody.Release();
  mUvArm.Release();
  // Last, because the models released above were attached to these bones.
  mBoneFrames.Release();
}
