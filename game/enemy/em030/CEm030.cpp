// The pendulum-weight boss: object, creation, set-up, the frame loop, the action model and the
// random action choice, the aims, drawing and removal.
#include "game/enemy/em030/CEm030.h"

#include <algorithm>
#include <cmath>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em030/CEm030Shl01.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm030";
constexpr float kTwoPi = 6.2831855f;
// Share of full health below which phases 0 and 1 end. With 1000 health the first change comes
// below 730, the second below 470.
constexpr float kPhaseThreshold[2] = {0.73f, 0.47f};
constexpr float kDefaultDesire[3] = {2.0f, 3.0f, 4.0f};

void BindDamageTable(const SEm030DamageTable& table, SEnemyDamageParam* param) { *param = BossDamageParam(table); }

// Nulls a link once its object reports itself gone, so that later code only has to test for null.
template <class T>
void Forget(T** link) {
  if (*link != nullptr && (*link)->IsGone()) *link = nullptr;
}

}  // namespace

CPlayer* Em030Player() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// Puts the constraints and matrices into a defined state. The damage parameter is registered by
// address here; SetupParts fills in its values later.
CEm030::CEm030() {
  mSecondFollow.Init();
  for (CCnsMatrix& follow : mThirdFollow) follow.Init();
  mChain.Init();
  mJitter.Init();
  mFlinchAim.Init();
  mPlayerAim.Init();
  mLockOn.Init();
  mLight.Init();
  Vu0UnitMatrix(&mBodyMatrix);
  Vu0UnitMatrix(&mPrevBodyMatrix);
  SetDamageParam(&mDamageParam);
}

// Takes a work slot and the bones for the largest skeletons, and keeps the record and package.
// Models, tables and collision follow in SetupParts, on the first Move. Null when no slot or not
// all memory was to be had.
CNonPlayer* CEm030::Create(SEnemyCreateData* record, void* package) {
  CWorkPull pull;
  CEm030* enemy = pull.Start<CEm030>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  // Any failed allocation stops the rest; End then gives everything back.
  if (pull.AllocBones(enemy->mpBodyBones, EM030_BODY_BONES) &&
      pull.AllocBones(enemy->mpSecondBones, EM030_SECOND_BONES)) {
    pull.AllocBones(enemy->mpThirdBones, EM030_THIRD_BONES);
  }
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = EM030_BONES;
  // Copied by value, so the caller's record may go away; the package is kept only as a pointer and
  // has to stay loaded.
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  return enemy;
}

// Body bones only. The index is checked against the bones allocated, not the model's joints, so
// callers still have to test mpWorld.
CBone* CEm030::GetBone(int index) const {
  if (index < 0 || index >= EM030_BODY_BONES) return nullptr;
  return mpBodyBones[index];
}

// Two target points: index 0 is body bone 6, index 1 is bone 3. Any other index returns false and
// leaves both outputs untouched; a bone without a matrix falls back to the boss's position.
bool CEm030::GetTargetPos(int index, FVECTOR* point, float* radius) {
  int bone = 0;
  if (index == 0) {
    bone = 6;
  } else if (index == 1) {
    bone = 3;
  } else {
    return false;
  }
  const CBone* b = GetBone(bone);
  if (b != nullptr && b->mpWorld != nullptr) {
    *point = FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
  } else {
    *point = mPos;
  }
  *radius = 150.0f;
  return true;
}

// ---- Frame ----

void CEm030::Move() {
  // mStep[0] is the life of the boss: 0 set-up, 1 the frame loop, 2 the end of the death, 3
  // nothing more to do.
  UpdateSpeed();
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Run();
      break;
    case 2:
      DeathEnd();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 312);
      break;
  }
}

void CEm030::DeathEnd() {
  GivePowerUpGauge();
  RequestKill();
  // Step 3 keeps a further Move from giving the power-up gauge a second time.
  CWork::mStep[0] = 3;
}

void CEm030::Setup() {
  if (!SetupParts()) RequestKill();
}

bool CEm030::SetupModel(CDraw* draw, int modelItem, int motionItem, SMotionBank* bank, CBone** bones, int held,
                        int* count, const char* check) {
  // The item pointers and sizes have to be filled in before this call. The joint limit is tested
  // twice, on the raw item before the model is built and on the built model, before any motion is
  // attached to the bones.
  void* model = mpItem[modelItem];
  if (model == nullptr) return KernelAssert(false, "model item", kSource, __LINE__);
  // The bones were taken at the create for the largest skeletons this boss has; a model of more
  // joints would have its motion write past them.
  if (!KernelAssert(mItemSize[modelItem] > 17 && static_cast<const uint8_t*>(model)[17] <= held, check, kSource,
                    __LINE__)) {
    return false;
  }
  if (!draw->SetModel(model, mpItem[EM030_ITEM_TEXTURES], mItemSize[EM030_ITEM_TEXTURES])) return false;
  CModel* m = draw->GetModel();
  if (!KernelAssert(m != nullptr && m->GetJointNum() <= held, check, kSource, __LINE__)) return false;
  *count = m->GetJointNum();
  *bank = SMotionBank{mpItem[motionItem], mItemSize[motionItem]};
  // The draw is given the address of the bank, so the bank is filled in first and has to be a
  // member that outlives this call.
  draw->AttachMotion(bank, bones);
  return true;
}

// Builds the boss from its package. The order matters: items, models, then what hangs on their
// bones, then matrices, collision, tables and damage, and the first action last. False makes Setup
// remove the boss.
bool CEm030::SetupParts() {
  if (mEnemyCreateData.EnemyID != EM030_ENEMY_ID) {
    KernelAssert(false, "mEnemyCreateData.EnemyID == eEnemyRir", kSource, 331);
  }
  // Set before anything can fail, so a refused set-up is not tried again on the next frame.
  CWork::mStep[0] = 1;
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM030_CLASS_CODE;
  mFrameStep = 1.0f;
  mFacing = static_cast<int16_t>(mEnemyCreateData.RotY);
  SetYaw16(mFacing);
  mLevel = Em030LevelFor(EmRoutineDifficulty());

  for (int n = 0; n < EM030_ITEMS; ++n) {
    mItemSize[n] = 0;
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
  }
  if (!SetupModel(&mBodyDraw, EM030_ITEM_BODY_MODEL, EM030_ITEM_BODY_MOTION, &mBodyBank, mpBodyBones,
                  EM030_BODY_BONES, &mBodyBoneCount, "body joints <= 38") ||
      !SetupModel(&mSecondDraw, EM030_ITEM_SECOND_MODEL, EM030_ITEM_SECOND_MOTION, &mSecondBank, mpSecondBones,
                  EM030_SECOND_BONES, &mSecondBoneCount, "second joints <= 8") ||
      !SetupModel(&mThirdDraw, EM030_ITEM_THIRD_MODEL, EM030_ITEM_THIRD_MOTION, &mThirdBank, mpThirdBones,
                  EM030_THIRD_BONES, &mThirdBoneCount, "third joints <= 19")) {
    return false;
  }
  // A package without a shadow item draws no shadow; one that cannot be set up refuses the boss.
  const struct {
    CDrawShadow* shadow;
    CDraw* draw;
    int item;
  } shadows[3] = {{&mBodyShadow, &mBodyDraw, EM030_ITEM_BODY_SHADOW},
                  {&mSecondShadow, &mSecondDraw, EM030_ITEM_SECOND_SHADOW},
                  {&mThirdShadow, &mThirdDraw, EM030_ITEM_THIRD_SHADOW}};
  for (const auto& s : shadows) {
    if (mpItem[s.item] != nullptr && !s.shadow->Setup(s.draw->GetModel(), mpItem[s.item])) return false;
  }
  // Checked together before any of them is used; unlike the shadows, these tables are required.
  for (const int item : {EM030_ITEM_BODY_TABLE, EM030_ITEM_SECOND_TABLE, EM030_ITEM_THIRD_TABLE}) {
    if (!KernelAssert(mpItem[item] != nullptr, "character table", kSource, __LINE__)) return false;
  }

  // Constraints: the second and third models hang on the body's bones, the chain swings the
  // second model, the head aims at the player and flinches on head hits.
  auto bodyMatrix = [this](int b) -> const FMATRIX* {
    // Null for a joint the loaded model does not have; the helper below likewise skips such bones.
    // Both rely on the joint counts that SetupModel stored.
    return b < mBodyBoneCount && mpBodyBones[b] != nullptr ? mpBodyBones[b]->mpWorld : nullptr;
  };
  auto put = [](CBone* const* bones, int count, int b, CConstraint* c) {
    if (b < count && bones[b] != nullptr) bones[b]->mpConstraint = c;
  };
  // Bone 7 of the second model follows body joint 0.
  mSecondFollow.mMode = CNS_MATRIX_EXTERNAL;
  mSecondFollow.mpMatrix = bodyMatrix(0);
  Vu0UnitMatrix(&mSecondFollow.mOffset);
  put(mpSecondBones, mSecondBoneCount, 7, &mSecondFollow);
  constexpr int kThirdBone[3] = {0, 1, 18};
  constexpr int kThirdOn[3] = {2, 3, 0};
  // Read the two arrays in pairs: bones 0, 1 and 18 of the third model follow body joints 2, 3 and
  // 0.
  for (int i = 0; i < 3; ++i) {
    mThirdFollow[i].mMode = CNS_MATRIX_EXTERNAL;
    mThirdFollow[i].mpMatrix = bodyMatrix(kThirdOn[i]);
    Vu0UnitMatrix(&mThirdFollow[i].mOffset);
    put(mpThirdBones, mThirdBoneCount, kThirdBone[i], &mThirdFollow[i]);
  }
  if (mpItem[EM030_ITEM_CLOTH] != nullptr) {
    // Copied into a string because the parser gets no length: c_str() supplies the closing zero
    // that the raw item need not have. The two texture animation texts below are treated the same
    // way.
    mClothText.assign(static_cast<const char*>(mpItem[EM030_ITEM_CLOTH]), mItemSize[EM030_ITEM_CLOTH]);
    mChain.LoadParam(mpSecondBones, mSecondBoneCount, mClothText.c_str(), 0);
  }
  mBodyUV.Release();
  mThirdUV.Release();
  if (mpItem[EM030_ITEM_BODY_TEXANIM] != nullptr) {
    mBodyUvText.assign(static_cast<const char*>(mpItem[EM030_ITEM_BODY_TEXANIM]), mItemSize[EM030_ITEM_BODY_TEXANIM]);
    mBodyUV.Setup(mBodyDraw.GetModel(), mBodyUvText.c_str());
  }
  if (mpItem[EM030_ITEM_THIRD_TEXANIM] != nullptr) {
    mThirdUvText.assign(static_cast<const char*>(mpItem[EM030_ITEM_THIRD_TEXANIM]),
                        mItemSize[EM030_ITEM_THIRD_TEXANIM]);
    mThirdUV.Setup(mThirdDraw.GetModel(), mThirdUvText.c_str());
  }

  // Position and facing go in before the matrices are calculated, and the matrices before the
  // lock-on point further down is read from joint 3.
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  EnemyMove(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  SetYaw16(mFacing);
  UpdateMatrices();

  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM030_ITEM_COLLISION]), mItemSize[EM030_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM030_ITEM_SHAPES]), mItemSize[EM030_ITEM_SHAPES], 2,
                  kEm030AttackStatus, EM030_ATTACK_STATUS, this, &mDamage);
  mCollision.mPushWeight = 11;
  mBodyModels[0] = mBodyDraw.GetModel();
  mSecondModels[0] = mSecondDraw.GetModel();
  mThirdModels[0] = mThirdDraw.GetModel();
  // Two managers play the same body table. The first has the collision and no model list, the
  // second has the body model and no collision; SetBodyTable keeps them on the same entry.
  for (int t = 0; t < 2; ++t) {
    // The first drives the volumes, on the body joints their entries name.
    if (!mBodyTable[t].Init(mpItem[EM030_ITEM_BODY_TABLE], mItemSize[EM030_ITEM_BODY_TABLE], t, 1, &mBodyBank, 1,
                            &mBodyDraw, t == 0 ? nullptr : mBodyModels, t == 0 ? 0 : 1, &mFrameStep,
                            t == 0 ? &mCollision : nullptr)) {
      return false;
    }
  }
  if (!mSecondTable.Init(mpItem[EM030_ITEM_SECOND_TABLE], mItemSize[EM030_ITEM_SECOND_TABLE], 0, 1, &mSecondBank, 1,
                         &mSecondDraw, mSecondModels, 1, &mFrameStep, nullptr) ||
      !mAuxTable.Init(mpItem[EM030_ITEM_THIRD_TABLE], mItemSize[EM030_ITEM_THIRD_TABLE], 0, 1, &mThirdBank, 1,
                      &mThirdDraw, mThirdModels, 1, &mFrameStep, nullptr)) {
    return false;
  }
  for (CCharTblMgr* table : {&mBodyTable[0], &mBodyTable[1], &mSecondTable, &mAuxTable}) {
    table->SetGroundInfo(&mPos, &mPos, nullptr);
  }
  SetBodyTable(0, 1);
  mSecondTable.SetTable(0, 0);
  mAuxTable.SetTable(0, 0);
  mAuxFlag = 0;

  // The parameters are filled in before the damage objects below are initialised from them.
  BindDamageTable(kEm030Damage, &mDamageParam);
  BindDamageTable(kEm030HeadDamage, &mHeadDamageParam);
  mHitMark.Init(this, mpBodyBones, kEm030HitMark, mDamageParam.damage.rates.classRate);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  mGauge.Clear();
  // Without the loaded gauge file the boss simply has no gauge. The gauge gets the address of the
  // live health value as well as the starting one.
  if (SLoadOne* gaugeFile = gLoadCtrl.GetLoadedOne(6, 3)) {
    mGauge = CUIDCockpit01::Create(gaugeFile, &mDamageResult.hp, mDamageResult.hp, 0);
  }
  // Read right after the damage set-up, while health is still full; Run measures the phase changes
  // against it.
  mHpMax = mDamageResult.hp;

  // Jitter first on bone 5; the player aim then takes the bone.
  mJitter.mEnable = 0;
  // 0.17453292 radians are 10 degrees.
  for (float& r : mJitter.mRotationRange) r = 0.17453292f;
  CBone* bone4 = GetBone(4);
  CBone* bone5 = GetBone(5);
  if (bone5 != nullptr && 5 < mBodyBoneCount) bone5->mpConstraint = &mJitter;
  mFlinchAim.mAimMode = CNS_DIR_EXTERNAL_POS;
  mFlinchAim.mpAim = &mFlinchPoint;
  mFlinchAim.mAimLimit = 1;
  // The limits are stored as cosines, so a larger angle means a smaller number: 80 degrees is
  // about 0.17, 90 degrees is 0.
  mFlinchAim.mAimLimitCos = std::cos(80.0f * kTwoPi / 360.0f);
  mFlinchAim.mAimThreshold = std::cos(90.0f * kTwoPi / 360.0f);
  // Without weight and switched off until UpdateFlinchAim starts a flinch.
  mFlinchAim.mAimWeight = 0.0f;
  mFlinchAim.mEnable = 0;
  if (bone4 != nullptr && 4 < mBodyBoneCount) bone4->mpConstraint = &mFlinchAim;
  mPlayerAim.mAimMode = CNS_DIR_EXTERNAL_POS;
  mPlayerAim.mpAim = &mAimPoint;
  mPlayerAim.mAimLimit = 1;
  mPlayerAim.mAimLimitCos = std::cos(60.0f * kTwoPi / 360.0f);
  mPlayerAim.mAimLimitSin = std::sin(60.0f * kTwoPi / 360.0f);
  // Beyond 70 degrees the constraint reports the player out of sight and the look fades.
  mPlayerAim.mAimThreshold = std::cos(70.0f * kTwoPi / 360.0f);
  mPlayerAim.mAimWeight = 1.0f;
  if (bone5 != nullptr && 5 < mBodyBoneCount) bone5->mpConstraint = &mPlayerAim;
  mFlinchState = 0;

  mLockOn.mpOwner = this;
  mLockOn.mOwnerFlags = LOCKON_PRIORITY;  // a boss: listed far away, ahead of the others
  // Tracks body joint 3 by pointer; a model without that joint leaves the pointer null, and the
  // point is then not set here.
  mLockOn.mpMatrix = bodyMatrix(3);
  if (mLockOn.mpMatrix != nullptr) {
    mLockOn.mPos = FVECTOR{mLockOn.mpMatrix->m[3][0], mLockOn.mpMatrix->m[3][1], mLockOn.mpMatrix->m[3][2], 1.0f};
  }

  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  // A copy, not a pointer to the table, because Run replaces the attack cone in it at each phase
  // change.
  mComParam = kEm030ComParam[0];
  CCom::Init(&mEnemyCreateData, &mComParam, this, this);
  InitPowerUp(&kEm030PowerUp);

  mPhase = 0;
  mHeadDamage = mBodyDamage = 0.0f;
  for (CEffectRef* link : {&mBodyEffect, &mRisingEffect, &mAura, &mShockEffect}) link->Clear();
  std::fill(std::begin(mpWeights), std::end(mpWeights), nullptr);
  mLastStarted = EM030_ACT_BURST;
  mRepeat = 0;
  mHitStop = 0.0f;
  mRequested = EM030_ACTION_NONE;
  mFading = 0;
  mFade = 128.0f;
  mFirstHeadHit = 0;

  // The effect pack is loaded before the first effect is created.
  if (mpItem[EM030_ITEM_EFFECTS] != nullptr && mItemSize[EM030_ITEM_EFFECTS] != 0) {
    EffectSystemLoadPack(mpItem[EM030_ITEM_EFFECTS], mItemSize[EM030_ITEM_EFFECTS], 2);
  }
  if (CEffectBase* effect = CEffectBase::Create(3, 856, nullptr, 0x10)) {
    effect->SetParent(nullptr, bodyMatrix(6), 3);
    effect->mEndFlag = 1;
    effect->mLinger = 1;
    mBodyEffect = effect;
  }
  mLight.Reset();
  SetCameraFade(400.0f, 300.0f, 127, 64);
  // ChangeAction reads the action it comes from, so a valid one has to stand here first.
  mAction = EM030_ACT_STAND;
  ChangeAction(RestAction());
  UtilReqBossCamera(7, this, 0);
  return true;
}

// ---- Run ----

void CEm030::DropDeadLinks() {
  for (CEffectRef* link : {&mRisingEffect, &mAura, &mBodyEffect, &mShockEffect}) {
    if (link->Get() == nullptr) link->Clear();
  }
  for (CEm030Shl01*& weight : mpWeights) Forget(&weight);
}

// One frame: the part inside the hit-stop test (motion, decisions, action, aims) pauses during a
// freeze, while damage, matrices, collision and drawing go on.
void CEm030::Run() {
  DropDeadLinks();
  // The table managers hold the address of mFrameStep, so this has to come before their update.
  mFrameStep = mSpeed;
  UpdatePowerUp();
  if (mAction != EM030_ACT_DEATH) CLockOnTarget::RegisterTarget(&mLockOn);
  // The freeze a blow gives is counted in the game's frames, whatever slows the enemies.
  mHitStop -= EmSubGlobalStep();
  // With a step of 1, a freeze of 3 counts 2, 1, 0 and holds the boss for three frames; at -1 it
  // moves again.
  if (!(mHitStop >= 0.0f)) {
    for (CCharTblMgr* table : {&mBodyTable[0], &mBodyTable[1], &mSecondTable, &mAuxTable}) table->Update();
    SetTargetPlayer();
    Decide();
    // The phase advances only if the action table lets the change start now; otherwise the test is
    // repeated on the next running frame. The mPhase < 2 test also keeps the threshold index in
    // range.
    if (CCom::mState != COM_STATE_FINAL && mPhase < 2 && mHpMax > 0.0f &&
        mDamageResult.hp / mHpMax < kPhaseThreshold[mPhase] && TryAction(EM030_ACT_PHASE)) {
      ++mPhase;
      // Uses the phase already raised above, so the cones belong to the new one.
      mComParam.pAttackCone = kEm030Cones[mPhase];
      ClearAttackDesire();
    }
    RunAction();
    // Bit 0 of the current action's mask pulls the boss down by 10 on each running frame; actions
    // without it can leave the floor.
    if ((kEm030Action[mAction < EM030_ACTIONS ? mAction : 0].mask & 1) != 0) mPos.y -= 10.0f;
    if (mLight.UpdateStep(mFrameStep)) mLight.AddToMgr(gAppli.mpLightMgr);
    // The flinch update has to stay the first operand: it advances the flinch as a side effect,
    // and the short circuit would skip it behind a true action test.
    if (UpdateFlinchAim() || mAction == EM030_ACT_STAGGER || mAction == EM030_ACT_HEAD_STAGGER ||
        mAction == EM030_ACT_KNOCK_DOWN) {
      mPlayerAim.mEnable = 0;
    } else {
      mPlayerAim.mEnable = 1;
      mAimPoint = CCom::mTargetPos;
      mAimPoint.w = 1.0f;
      mPlayerAim.mAimMode = CNS_DIR_EXTERNAL_POS;
      // The look fades by a tenth per frame step, so turning it fully on or off takes about 10
      // frames instead of a jump.
      const float turn = mPlayerAim.mAimStatus == 2 ? -0.1f : 0.1f;
      mPlayerAim.mAimWeight = std::clamp(mPlayerAim.mAimWeight + turn * mFrameStep, 0.0f, 1.0f);
    }
  }
  // Cleans up by action instead of at each exit, so an action that is cut short also loses its
  // extra model part and its effect.
  if (mAction != EM030_ACT_KNOCK_DOWN && mAction != EM030_ACT_BURST && mAction != EM030_ACT_PHASE) EndAuxTable();
  if (mAction != EM030_ACT_RISING) mRisingEffect.Kill();
  mDamageCalc.Update();
  mHitMark.Update();
  // After all movement of this frame and before the collision update, which would otherwise work
  // with last frame's bones.
  UpdateMatrices();
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mFrameStep);
  mBodyUV.Update(mFrameStep);
  mThirdUV.Update(mFrameStep);
  CWorkTrans::RequestDraw(this);
}

// A pending request goes first and uses up the frame. Otherwise a new attack is drawn, but only
// while standing or walking and when the command side reports ready.
void CEm030::Decide() {
  if (mRequested != EM030_ACTION_NONE) {
    const int action = mRequested;
    mRequested = EM030_ACTION_NONE;
    // No mask test here: RequestAction made it when it took the request, and ForceFlinch leaves it
    // out on purpose of its callers' demand.
    ChangeAction(action);
    return;
  }
  if ((mAction != EM030_ACT_STAND && mAction != EM030_ACT_WALK) || !IsAttackReady()) return;
  const SEm030Prob* table = SelectActionTable();
  if (table == nullptr) return;
  float percent[EM030_ACTPROB_MAX - 1] = {};
  float sum = 0.0f;
  const int count = CopyPercents(table, percent, &sum);
  if (count == 0) return;
  // Only reports a table whose shares do not add up to about 100; the draw below still takes
  // place.
  KernelAssert(sum > 99.0f && sum < 101.0f, "(PercentCk > 99.0f) && (PercentCk < 101.0f)", kSource, 786);
  int action = table[UtilRandomPick(count, percent)].action;
  if (action == EM030_ACT_SWIPE || action == EM030_ACT_RISING) {
    // Height decides between these two, whichever was drawn: a target 200 above the boss gives the
    // rising attack, one 100 above gives the swipe.
    action = CCom::mTargetPos.y - mPos.y > 150.0f ? EM030_ACT_RISING : EM030_ACT_SWIPE;
  }
  // Allows an action twice in a row: the first start leaves mRepeat at 0, the second makes it 1,
  // and a third draw is exchanged here.
  if (action == mLastStarted && mRepeat > 0) action = PickOtherAction(action, table);
  // The desire is cleared only when the action really started, so a refused one can be drawn
  // again.
  if (TryAction(action)) ClearAttackDesire();
}

// Tests the phase's areas in order and takes the first that holds the player, so narrow areas have
// to stand before wide ones. Without a match or a player the last area's table is used.
const SEm030Prob* CEm030::SelectActionTable() {
  const SEm030AreaList& list = kEm030Areas[std::clamp(mPhase, 0, 2)];
  if (!KernelAssert(list.count > 0, "i > 0", kSource, 700)) return nullptr;
  CPlayer* player = Em030Player();
  if (player != nullptr) {
    for (int i = 0; i < list.count; ++i) {
      const SEm030Area& area = list.areas[i];
      FVECTOR target = player->mPos;
      target.w = 1.0f;
      FVECTOR origin = mPos;
      origin.w = 1.0f;
      // The cast wraps the sum back into a 16-bit angle: facing 30000 plus offset 10000 becomes
      // -25536.
      if (UtilCheckViewCone(&target, &origin, static_cast<int16_t>(mFacing + area.offset), area.width, area.range)) {
        return area.table;
      }
    }
  }
  return list.areas[list.count - 1].table;
}

// Copies the shares in row order, because Decide uses the drawn index directly as a row of the
// table. The row with EM030_ACTION_NONE ends the table.
int CEm030::CopyPercents(const SEm030Prob* table, float* percent, float* sum) {
  int count = 0;
  *sum = 0.0f;
  for (const SEm030Prob* row = table; row->action != EM030_ACTION_NONE; ++row) {
    // The list holds 8: a longer table is reported and cut, never written past.
    if (!KernelAssert(count < EM030_ACTPROB_MAX - 1, "ProbNum < EM030_ACTPROB_MAX", kSource, 780)) break;
    percent[count++] = row->percent;
    *sum += row->percent;
  }
  return count;
}

// Takes the first row with a different action, not a random one. If the table has no other, the
// same action comes back and is repeated.
int CEm030::PickOtherAction(int action, const SEm030Prob* table) {
  for (const SEm030Prob* row = table; row->action != EM030_ACTION_NONE; ++row) {
    if (row->action != action) return row->action;
  }
  return action;
}

// Starts an action at once and without asking whether the current one may be left; TryAction and
// RequestAction make that test.
void CEm030::ChangeAction(int32_t action) {
  // Summoning is possible in two rooms only; elsewhere the long walk replaces it before anything
  // else looks at the action.
  if (action == EM030_ACT_SUMMON && GetRoomNo() != EM030_ROOM_A && GetRoomNo() != EM030_ROOM_B) {
    action = EM030_ACT_LONG_WALK;
  }
  if (action < 0 || action >= EM030_ACTIONS) {
    KernelAssert(false, "false", kSource, 1269);
    // An unknown number leaves the current action running untouched.
    return;
  }
  const int from = mAction;
  mAction = action;
  // Reset even if the same action starts again, so it runs from its beginning.
  CWork::mStep[1] = 0;
  const SEm030Action& row = kEm030Action[action];
  // Walking and approaching change into each other without setting the table again, so the walk
  // motion does not restart.
  const bool keepWalk = (action == EM030_ACT_WALK && from == EM030_ACT_APPROACH) ||
                        (action == EM030_ACT_APPROACH && from == EM030_ACT_WALK);
  if (!keepWalk) SetBodyTable(row.group, row.number);
  if (action == EM030_ACT_KNOCK_DOWN || action == EM030_ACT_BURST) {
    mAuxTable.SetTable(0, action == EM030_ACT_KNOCK_DOWN ? 2 : 1);
    // The flag makes Draw show part 0 of the third model and its shadow until EndAuxTable clears
    // it.
    mAuxFlag = 1;
  }
  // Only actions marked in the table count. An unmarked one in between leaves the count alone, so
  // two marked starts around it still count as a row.
  if (row.repeats != 0) {
    if (action == mLastStarted) {
      ++mRepeat;
    } else {
      mLastStarted = action;
      mRepeat = 0;
    }
  }
}

// Starts the action now if the current action's mask contains the new one's class bit; false
// leaves everything as it was.
bool CEm030::TryAction(int action) {
  if (action < 0 || action >= EM030_ACTIONS) return false;
  const int current = mAction >= 0 && mAction < EM030_ACTIONS ? mAction : 0;
  if ((kEm030Action[current].mask & kEm030Action[action].classBit) == 0) return false;
  ChangeAction(action);
  return true;
}

// Same test as TryAction, but the start waits for the next Decide. A later accepted request
// replaces an earlier one.
bool CEm030::RequestAction(int action) {
  if (CCom::mState == COM_STATE_FINAL || action < 0 || action >= EM030_ACTIONS) return false;
  const int current = mAction >= 0 && mAction < EM030_ACTIONS ? mAction : 0;
  if ((kEm030Action[current].mask & kEm030Action[action].classBit) == 0) return false;
  mRequested = action;
  return true;
}

// Skips the mask test and replaces any waiting request except death, which must not be lost.
void CEm030::ForceFlinch() {
  if (CCom::mState == COM_STATE_FINAL || mRequested == EM030_ACT_DEATH) return;
  mRequested = EM030_ACT_FLINCH;
}

// Both managers are always switched together; otherwise the volumes and the visible body would
// play different entries.
void CEm030::SetBodyTable(int group, int number) {
  mBodyTable[0].SetTable(group, number);
  mBodyTable[1].SetTable(group, number);
}

void CEm030::SetBodyTableEx(int group, int number, int16_t start, uint8_t frames) {
  mBodyTable[0].SetTableEx(group, number, start, 0, 1, frames);
  mBodyTable[1].SetTableEx(group, number, start, 0, 1, frames);
}

void CEm030::EndAuxTable() {
  // Run calls this on most frames; the flag keeps the table from being restarted each time.
  if (mAuxFlag == 0) return;
  mAuxTable.SetTable(0, 0);
  mAuxFlag = 0;
}

// Reads and clears a trigger in one go, so one trigger value is acted on once. Only the first body
// manager is asked.
bool CEm030::TakeTrigger(int n, uint8_t value) {
  if (mBodyTable[0].GetTrigger(0, n) != value) return false;
  mBodyTable[0].ClearTrigger(0, n);
  return true;
}

int16_t CEm030::GetTurnToPlayer() const {
  CPlayer* player = Em030Player();
  if (player == nullptr) return 0;
  // The cast wraps to the shorter turn: player at -30000 and facing 30000 gives -60000, which
  // becomes 5536.
  return static_cast<int16_t>(UtilCalcRotYToTarget(&player->mPos, &mPos) - mFacing);
}

void CEm030::TurnToPlayer(float step) {
  int16_t rest = GetTurnToPlayer();
  // The minimum keeps a large step within int16_t; without it the cast could turn negative.
  UtilStepAngle(&mFacing, &rest, static_cast<int16_t>(std::min(step * mFrameStep, 32767.0f)));
}

// Turns the motion's root movement from model space into the world by the given yaw. A forward
// step of 10 along z at yaw 16384 becomes 10 along x; height passes unchanged.
void CEm030::MoveByMotion(int16_t yaw) {
  const FVECTOR d = mBodyDraw.GetRootDelta();
  const float a = static_cast<float>(yaw) * kTwoPi / 65536.0f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  FVECTOR& v = EnemyMove(this);
  v = FVECTOR{d.x * c + d.z * s, d.y, -d.x * s + d.z * c, 0.0f};
  mPos.x += v.x;
  mPos.y += v.y;
  mPos.z += v.z;
  mPos.w = 1.0f;
}

bool CEm030::IsWallAhead() {
  CGameMediator* mediator = GetGameMediator();
  CCollisionScr* scenery =
      mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
  if (scenery == nullptr) return false;
  const float a = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
  FVECTOR start{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  FVECTOR end{mPos.x + 300.0f * std::sin(a), mPos.y + 100.0f, mPos.z + 300.0f * std::cos(a), 1.0f};
  FVECTOR hit{};
  SCollisionPoly poly{};
  return scenery->CheckLine(&start, &end, &hit, &poly, 16);
}

// Runs the head's reaction to a hit through mFlinchState and returns true while it lasts, which
// makes Run switch the player aim off. State 0 is idle; setting state 1 starts it.
bool CEm030::UpdateFlinchAim() {
  switch (mFlinchState) {
    case 0:
      mFlinchAim.mEnable = 0;
      return false;
    case 1: {
      static constexpr float kOffset[19][3] = {
          {0, -100, 100},   {-100, -100, 50}, {-100, 0, 50}, {-100, 100, 50}, {0, 100, 100},
          {100, 100, 50},   {100, 0, 50},     {100, -100, 50}, {0, 100, 100}, {0, 100, 100},
          {0, 100, 100},    {0, -100, 100},   {-100, -100, 50}, {-100, 0, 50}, {-100, 100, 50},
          {0, 100, 100},    {100, 100, 50},   {100, 0, 50},   {100, -100, 50}};
      // One row per hit direction; a direction outside the table uses row 4.
      const float* o = kOffset[mHitDir < 19 ? mHitDir : 4];
      const float a = static_cast<float>(mFacing) * kTwoPi / 65536.0f;
      const float c = std::cos(a);
      const float s = std::sin(a);
      FVECTOR at = mPos;
      if (const CBone* b = GetBone(4); b != nullptr && b->mpWorld != nullptr) {
        at = FVECTOR{b->mpWorld->m[3][0], b->mpWorld->m[3][1], b->mpWorld->m[3][2], 1.0f};
      }
      // The offset is turned with the boss, so it stays relative to the body: at facing 0 the row
      // -100, 0, 50 is 100 to negative x and 50 ahead of bone 4.
      mFlinchPoint = FVECTOR{at.x + o[0] * c + o[2] * s, at.y + o[1], at.z - o[0] * s + o[2] * c, 1.0f};
      mFlinchAim.mAimMode = CNS_DIR_EXTERNAL_POS;
      mFlinchAim.mAimWeight = 0.0f;
      mFlinchAim.mEnable = 1;
      mFlinchFactor = 1.0f;
      mFlinchState = 2;
      break;
    }
    case 2:
      mFlinchFactor *= 0.4f;
      mFlinchAim.mAimWeight = 1.0f - mFlinchFactor;
      if (mFlinchAim.mAimWeight >= 0.9f) {
        mFlinchAim.mAimWeight = 1.0f;
        mFlinchFactor = 30.0f;
      }
      mFlinchState = 3;
      break;
    case 3:
      mFlinchFactor -= mFrameStep;
      if (mFlinchFactor < 0.0f) mFlinchState = 4;
      break;
    case 4:
      // Eases the head back: a weight of 0.6 goes to 0.36, 0.22, 0.13 and 0.08, and below 0.1 it
      // is cut to 0 and the flinch ends.
      mFlinchAim.mAimWeight *= 0.6f;
      if (mFlinchAim.mAimWeight < 0.1f) {
        mFlinchAim.mAimWeight = 0.0f;
        mFlinchState = 0;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 5087);
      break;
  }
  return true;
}

void CEm030::UpdateMatrices() {
  SetYaw16(mFacing);
  FMATRIX m;
  Vu0UnitMatrix(&m);
  // Rotation before translation, so the boss turns about its own position and not about the
  // world's origin.
  Vu0RotMatrix(&m, &m, &EnemyRotation(this));
  Vu0TransMatrix(&m, &m, &mPos);
  mBodyMatrix = m;
  if (mBodyDraw.IsModelSet() != 0) mBodyDraw.CalcMatrix(&mBodyMatrix);
  if (mSecondDraw.IsModelSet() != 0) {
    const CBone* b22 = GetBone(22);
    // The second model hangs on body joint 22, so the body has to be calculated first. Without
    // that joint it takes the body's own matrix.
    mSecondDraw.CalcMatrix(b22 != nullptr && b22->mpWorld != nullptr && 22 < mBodyBoneCount ? b22->mpWorld
                                                                                            : &mBodyMatrix);
  }
  if (mThirdDraw.IsModelSet() != 0) {
    mChain.RebaseBones(&mThirdDraw, &mBodyMatrix, &mPrevBodyMatrix);
    mThirdDraw.CalcMatrix(&mBodyMatrix);
  }
  // Saved last, because the rebase above needs the matrix of the previous update.
  mPrevBodyMatrix = mBodyMatrix;
}

// ---- Drawing and removal ----

void CEm030::Draw() {
  CModel* models[3] = {mBodyDraw.IsModelSet() ? mBodyDraw.GetModel() : nullptr,
                       mSecondDraw.IsModelSet() ? mSecondDraw.GetModel() : nullptr,
                       mThirdDraw.IsModelSet() ? mThirdDraw.GetModel() : nullptr};
  uint8_t value = 128;
  float ratio = 0.0f;
  const CBone* b1 = GetBone(1);
  const FVECTOR at =
      b1 != nullptr && b1->mpWorld != nullptr
          ? FVECTOR{b1->mpWorld->m[3][0], b1->mpWorld->m[3][1], b1->mpWorld->m[3][2], 1.0f}
          : mPos;
  const bool fading = mFading != 0;
  // The boss's own fade takes precedence; the camera fade is not even asked for while it runs.
  const bool near = !fading && GetCameraFade(&value, &ratio, &at);
  // All three models switch together between the translucent and their normal drawing mode, so no
  // part stays solid in a fade.
  for (CModel* model : models) {
    if (model == nullptr) continue;
    if (fading || near) {
      model->SetOtTrans();
    } else {
      model->RestoreOtMode();
    }
  }
  if (fading) {
    GraphSetTransAlpha(static_cast<int>(mFade));
  } else if (near) {
    GraphSetTransAlpha(value);
  }
  mBodyDraw.Draw(&mBodyMatrix);
  mBodyShadow.Draw();
  const CBone* b22 = GetBone(22);
  mSecondDraw.Draw(b22 != nullptr && b22->mpWorld != nullptr ? b22->mpWorld : &mBodyMatrix);
  mSecondShadow.Draw();
  if (models[2] != nullptr) {
    // Part 0 of the third model belongs to the extra table and is hidden, like its shadow, while
    // that table is not in use.
    if (mAuxFlag != 0) {
      models[2]->ShowPart(0);
    } else {
      models[2]->HidePart(0);
    }
  }
  mThirdDraw.Draw(&mBodyMatrix);
  if (mAuxFlag != 0) mThirdShadow.Draw();
}

void CEm030::OnKillRequest() {
  // Effects and gauge are objects of their own and would stay on screen, so they are ended
  // together with the boss.
  for (CEffectRef* link : {&mRisingEffect, &mAura, &mBodyEffect, &mShockEffect}) link->Kill();
  mGauge.Kill();
  // The shells (which find it gone through their checked reference) and the weights stay; the
  // weights no longer read the boss.
  for (CEm030Shl01*& weight : mpWeights) {
    if (weight != nullptr) weight->mBoss.Clear();
    weight = nullptr;
  }
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
}

void CEm030::OnExit() {
  mBodyDraw.Release();
  mSecondDraw.Release();
  mThirdDraw.Release();
  mBodyShadow.Release();
  mSecondShadow.Release();
  mThirdShadow.Release();
  mBodyUV.Release();
  mThirdUV.Release();
  // The bone frames handed over in Create go last, after the draws that were attached to those
  // bones.
  mBoneFrames.Release();
}

// Runs after the matrices are calculated, so the push is added to the finished bones of all three
// models as well; otherwise they would lag behind the position by this offset.
void CEm030::PostMove() {
  const FVECTOR d = EmSubApplyPush(this, mCollision);
  EmSubShiftBones(mpBodyBones, mBodyBoneCount, d);
  EmSubShiftBones(mpSecondBones, mSecondBoneCount, d);
  EmSubShiftBones(mpThirdBones, mThirdBoneCount, d);
  mPushBackOffset = d;
  if (EmSubOutsideStage(&mPos, 1000.0f)) {
    // More than 1000 outside the stage the boss is removed directly. Step 3 bypasses DeathEnd, so
    // no power-up gauge is given.
    CWork::mStep[0] = 3;
    RequestKill();
  }
}

