// The archer: object, creation, set-up, the per-frame step, drawing, damage entry, power-up aura
// and removal.
#include "game/enemy/em013/CEm013.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/com/CComEm000.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm013";
constexpr uint32_t kRate = 0x10;
// A level must exceed a limit to pass it, so 409 stays at index 0 and 410 reaches 1. The last
// limit is a ceiling, not a further level: passing it trips the assertion in GetLevelIndex.
constexpr float kLevelThresholds[3] = {409.0f, 549.0f, 1200.0f};
constexpr float kYawRadians = 0.000095873795f;  // 2 pi / 65536
// The ground probe starts this far above the position, so a floor the feet have sunk below can
// still be met.
constexpr float kProbeLift = 130.0f;
constexpr float kProbeDepth = 1000.0f;

constexpr SComPowerUp kPowerUp{80.0f, 250.0f, {-0.167f, -0.333f, -0.4f, -0.5f, 0.0139f}, -150.0f};

constexpr SAttackStatus MakeStatus(uint8_t reaction, uint8_t attackClass, float damage, float critical, float gauge1,
                                   float launchAngle, float gauge2, uint8_t playerReaction, float gaugeValue,
                                   int32_t spark, float style, float styleTime, float hitStop, float launchSpeed,
                                   uint8_t hitYaw) {
  // Value initialisation comes first, so the status fields that have no parameter here hold
  // defined values in the table.
  SAttackStatus s{};
  s.enemyReaction = reaction;
  s.attackClass = attackClass;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = launchAngle;
  s.gauge2Damage = gauge2;
  s.playerReaction = playerReaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = spark;
  s.stylePoints = style;
  s.styleTime = styleTime;
  s.hitStop = hitStop;
  s.launchSpeed = launchSpeed;
  s.hitYaw = hitYaw;
  return s;
}
// Rows 0 and 1 are the arrows' (normal and red), 2 and 3 the body's blows. Word 0 of rows 2 and 3
// (1026) reads as reaction 2, attack class 4.
constexpr SAttackStatus kAttackStatus[4] = {
    MakeStatus(0, 0, 300.0f, 10.0f, 25.0f, 0.0f, 60.0f, 0, 200.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1),
    MakeStatus(0, 0, 500.0f, 0.0f, 25.0f, 25.0f, 60.0f, 1, 300.0f, 1, 200.0f, 120.0f, 5.0f, 30.0f, 1),
    MakeStatus(2, 4, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 100.0f, 8, 300.0f, 60.0f, 7.0f, 0.0f, 0),
    MakeStatus(2, 4, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 300.0f, 8, 500.0f, 60.0f, 7.0f, 0.0f, 0),
};

// By hit type; the mark spawner reads the first nine.
constexpr SHitMarkEffect kHitMarks[10] = {{3, 0, 125}, {3, 0, 28},  {3, 0, 124}, {3, 0, 4},   {3, 0, 125},
                                          {3, 0, 28},  {3, 0, 125}, {3, 0, 28},  {3, 0, 124}, {3, 0, 28}};

// Copies the word out with memcpy, which avoids alignment and aliasing trouble. The offset is not
// checked, so the caller must keep offset + 4 within the record; 40, 44 and 48 are in use.
int32_t CreateWord(const SEnemyCreateData& record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof(value));
  return value;
}

}  // namespace

// One value shared by every archer, not one per object.
float CEm013::sFadeTimer = 0.0f;

CEm013::CEm013() {
  for (CCnsDirPos& aim : mAim) aim.Init();
  for (CCnsRandom& jitter : mJitter) jitter.Init();
  mLockOn.Init();
  SetDamageParam(&mDamageParam);
  Vu0UnitMatrix(&mBodyMatrix);
  Vu0UnitMatrix(&mSecondMatrix);
}

// Takes the object and its bones in one pull; nullptr comes back when either the start or the end
// of the pull fails. Only pointers, sizes and the appearance choice are stored here. Models,
// collision and AI wait for the first Move, so the package must still be loaded then.
CNonPlayer* CEm013::Create(SEnemyCreateData* record, void* package) {
  CWorkPull pull;
  CEm013* enemy = pull.Start<CEm013>(ENEMY_WORK_LIST);
  if (enemy == nullptr) return nullptr;
  pull.UseBoneFrames(&enemy->mBoneFrames);
  pull.AllocBones(enemy->mpBone, EM013_BONES);
  pull.AllocBones(enemy->mpBoneB, EM013_BONES_B);
  if (!pull.End()) return nullptr;
  enemy->mBoneFrameNum = EM013_BONES + EM013_BONES_B;
  // The record is copied, so later set-up reads the copy. Without a record, the contents the
  // object was constructed with are used instead.
  if (record != nullptr) enemy->mEnemyCreateData = *record;
  enemy->mpPackage = package;
  enemy->mPackageSize = CNonPlayerDeath::LoadedPackageSize(package, record);
  // Word 44 decides here whether the second model is used. Value 1 also takes the default branch,
  // and matters only later, when SetupParts picks the starting state.
  switch (CreateWord(enemy->mEnemyCreateData, 44)) {
    case 2:
      enemy->mHasSecondModel = 1;
      enemy->mAppearKind = 0;
      break;
    case 3:
      enemy->mHasSecondModel = 1;
      enemy->mAppearKind = 1;
      // The cast to unsigned keeps a word with its top bit set from becoming a negative time. A
      // stored 5 gives 300.
      enemy->mAppearTime = 60.0f * static_cast<float>(static_cast<uint32_t>(CreateWord(enemy->mEnemyCreateData, 48)));
      break;
    default:
      enemy->mHasSecondModel = 0;
      break;
  }
  return enemy;
}

// Counts the limits that the level exceeds: 600 passes 409 and 549 and gives 2. A level above 1200
// counts to 3, which is reported and brought back to 2, so the result stays within 0 to 2.
int CEm013::GetLevelIndex(float level) {
  int index = 0;
  for (float threshold : kLevelThresholds) {
    if (level > threshold) ++index;
  }
  if (index >= 3) {
    KernelAssert(false, "false", kSource, 1177);
    return 2;
  }
  return index;
}

// ---- Frame ----

void CEm013::Move() {
  // The arrows of every archer land on the wider spread from the first frame one runs.
  std::copy(std::begin(kEm013ArrowSpread), std::end(kEm013ArrowSpread), gEmArrowLobOffsets);
  // Set-up takes the whole first call; SetupParts moves the step to 1 only at its end, so RunStep
  // begins on the next call. Step 3 is the idle end that PostMove selects, where nothing more
  // runs.
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      RunStep();
      break;
    case 2:
      GivePowerUpGauge();
      RequestKill();
      break;
    case 3:
      break;
    default:
      KernelAssert(false, "false", kSource, 236);
      break;
  }
}

void CEm013::Setup() {
  if (!SetupParts()) RequestKill();
}

// The order matters: package items feed the models, the body model feeds the character tables, and
// the behaviour mode feeds the damage set-up. Any failed requirement returns false with the step
// still at 0, and Setup then asks for removal.
bool CEm013::SetupParts() {
  KernelAssert(DEF_SET_STATE_NUM == SET_STATE_NUM, "DEF_SET_STATE_NUM == SET_STATE_NUM", kSource, 420);
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(mEnemyCreateData.EnemyID);
  mClass = EM013_CLASS_CODE;

  // Every item the archer reads must lie inside the package; the second model only when used.
  for (int n = 0; n < EM013_ITEMS; ++n) {
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
    // The item's pointer and size are stored before this skip, so an unused second model may be
    // absent without failing the set-up.
    if (n == EM013_ITEM_MODEL_B && mHasSecondModel == 0) continue;
    if (!KernelAssert(mpItem[n] != nullptr, "package item", kSource, __LINE__)) return false;
  }

  EffectSystemLoadPack(mpItem[EM013_ITEM_EFFECTS], mItemSize[EM013_ITEM_EFFECTS], 2);
  mShadow.Clear();
  for (CEffectRef& effect : mArmDrawEffect) effect.Clear();
  for (CEffectRef& effect : mArmReleaseEffect) effect.Clear();
  for (CEffectRef& effect : mTurnEffect) effect.Clear();
  mDreadfireAura.Clear();

  // Body and motions: every body bone up to 41 is used by number, so the skeleton must have all 42;
  // an empty first bank is refused.
  for (int b = 0; b < EM013_MOTION_BANKS; ++b) {
    // The banks are read as consecutive package items, so their item numbers must stay adjacent
    // and in bank order.
    mMotionBank[b] = SMotionBank{mpItem[EM013_ITEM_MOTIONS + b], mItemSize[EM013_ITEM_MOTIONS + b]};
  }
  const void* textures = mpItem[EM013_ITEM_TEXTURES];
  const uint32_t texturesSize = mItemSize[EM013_ITEM_TEXTURES];
  if (!mDraw[0].SetModel(mpItem[EM013_ITEM_MODEL], textures, texturesSize)) return false;
  CModel* body = mDraw[0].GetModel();
  if (!KernelAssert(body != nullptr && body->GetJointNum() == EM013_BONES, "joints == 42", kSource, __LINE__)) {
    return false;
  }
  if (!KernelAssert(mItemSize[EM013_ITEM_MOTIONS] > 0, "motion", kSource, __LINE__)) return false;
  mDraw[0].AttachMotion(&mMotionBank[0], mpBone);
  if (mHasSecondModel != 0) {
    if (!mDraw[1].SetModel(mpItem[EM013_ITEM_MODEL_B], textures, texturesSize)) return false;
    CModel* second = mDraw[1].GetModel();
    // Fewer joints are accepted here, unlike for the body, but more would not fit the bones pulled
    // for mpBoneB.
    if (!KernelAssert(second != nullptr && second->GetJointNum() <= EM013_BONES_B, "joints <= 4", kSource,
                      __LINE__)) {
      return false;
    }
    mDraw[1].AttachMotion(nullptr, mpBoneB);
  }

  CGameMediator* context = GetGameMediator();
  // The shadow is left out only when a mediator exists and its flag is set; with no mediator the
  // shadow is still created.
  mShadow = context != nullptr && context->mNoShadow != 0 ? nullptr : EfcShadowCreate(0, this, 2.5f);

  // Collision and the five character tables on one table; only layer 1 switches volumes.
  mCollision.Init(static_cast<const uint8_t*>(mpItem[EM013_ITEM_COLLISION]), mItemSize[EM013_ITEM_COLLISION],
                  static_cast<const uint8_t*>(mpItem[EM013_ITEM_SHAPES]), mItemSize[EM013_ITEM_SHAPES], 2,
                  kAttackStatus, 4, this, nullptr);
  // Filled before the loop because every layer except 1 is handed this array, with a count of one
  // model.
  mTblModels[0] = body;
  for (int layer = 0; layer < EM013_LAYERS; ++layer) {
    // Layer 1 drives the volumes, on the joints their entries name.
    if (!mTbl[layer].Init(mpItem[EM013_ITEM_TABLE], mItemSize[EM013_ITEM_TABLE], layer, 1, mMotionBank,
                          EM013_MOTION_BANKS, &mDraw[0], layer == 1 ? nullptr : mTblModels, layer == 1 ? 0 : 1,
                          &mSpeed, layer == 1 ? &mCollision : nullptr)) {
      return false;
    }
  }

  // Placement.
  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  // The record holds the yaw as a fraction of 65536 per turn: 16384 becomes about 1.571 radians, a
  // quarter turn.
  mVector[0] = FVECTOR{0.0f, static_cast<float>(mEnemyCreateData.RotY) * kYawRadians, 0.0f, 1.0f};
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  BuildMatrices();

  // AI. The behaviour mode indexes the damage blocks, so it is read (and checked) first.
  mMode = CreateWord(mEnemyCreateData, 40);
  if (mMode < 0 || mMode > 2) {
    KernelAssert(false, "mMode <= 2", kSource, __LINE__);
    // A bad mode does not end the set-up as the earlier failures do; it falls back to the first
    // damage block.
    mMode = 0;
  }
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParamEm000, this, this);
  mLevel = static_cast<uint8_t>(GetLevelIndex(GetLevel()));
  InitPowerUp(&kPowerUp);
  const SEm013DamageBlock& block = DamageBlock();
  // mDamageParam has to be filled before the damage objects and hit marks below are set up from
  // it.
  LoadDamageBlock();
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);
  mHpMax = block.hp;
  mHitMark.Init(this, mpBone, kHitMarks, mDamageParam.damage.rates.classRate);
  CComAction::Init(&mEnemyCreateData, this, this);

  // The arms' aim (off until the combat switches them on) and the hit shake (off until a hit).
  constexpr int kAimBones[EM013_ARMS] = {5, 16, 27};
  for (int arm = 0; arm < EM013_ARMS; ++arm) {
    CCnsDirPos& aim = mAim[arm];
    aim.Init();
    aim.mAimMode = CNS_DIR_STORED_POS;
    aim.mAimLimit = 1;
    // The aim limit is 85 degrees, kept as cosine (about 0.087) and sine (about 0.996). The
    // threshold below is the cosine of 90 degrees, practically zero.
    aim.mAimLimitCos = std::cos(1.4835298f);
    aim.mAimLimitSin = std::sin(1.4835298f);
    aim.mAimThreshold = std::cos(1.5707963f);
    aim.mAimWeight = aim.mUpWeight = 0.0f;
    aim.mEnable = 0;
    CBone* bone = mpBone[kAimBones[arm]];
    bone->mAxis = BONE_AXIS_Y;  // the arm's y turns to the target, its z stays on the up side
    bone->mAxis2 = BONE_AXIS_Z;
    // The bone keeps a pointer to this member, so the constraint must stay in place for as long as
    // the bone uses it.
    bone->mpConstraint = &aim;
  }
  for (int i = 0; i < 2; ++i) {
    CCnsRandom& jitter = mJitter[i];
    jitter.Init();
    jitter.mEnable = 0;
    // The two shakes differ in kind: the first only rotates, by a range of 10 degrees, and the
    // second only shifts, by a range of 10 units. They go to joints 4 and 0 below.
    const bool rotation = i == 0;
    for (int axis = 0; axis < 3; ++axis) {
      jitter.mScaleRange[axis] = 0.0f;
      jitter.mRotationRange[axis] = rotation ? 0.17453292f : 0.0f;
      jitter.mTranslationRange[axis] = rotation ? 0.0f : 10.0f;
    }
  }
  mpBone[4]->mpConstraint = &mJitter[0];
  mpBone[0]->mpConstraint = &mJitter[1];

  mLockOn.Init();
  mLockOn.mpOwner = this;
  // Points at the joint's live matrix, while mPos receives a one-time copy of its translation row
  // as the starting value.
  mLockOn.mpMatrix = mpBone[2]->mpWorld;
  if (mLockOn.mpMatrix != nullptr) {
    mLockOn.mPos = FVECTOR{(*mLockOn.mpMatrix)[3][0], (*mLockOn.mpMatrix)[3][1], (*mLockOn.mpMatrix)[3][2], 1.0f};
  }

  // State block.
  mQueuedState = EM013_AS_NONE;
  mHighAim = 1;
  std::fill(std::begin(mArmReload), std::end(mArmReload), 0.0f);
  // A positive hp from the damage set-up wins over the block's figure: 1500 against a block of
  // 1000 gives 1500, while 0 gives 1000.
  mHpMax = mDamageResult.hp > 0.0f ? mDamageResult.hp : block.hp;
  mLifeTimer = 0.0f;
  SetWanderTimer();

  // The start by the appearance value.
  switch (CreateWord(mEnemyCreateData, 44)) {
    // The archer stands hidden with no think mode, so other code has to show it and set it
    // thinking.
    case 1:
      mThinkMode = EM013_THINK_NONE;
      mCollision.mPushWeight = 11;
      StartState(EM013_AS_STAND);
      HideAll();
      break;
    default:
      ShowAll();
      // Must follow ShowAll, which also turns on the parts reserved for the dead look.
      SetDeadParts(0);
      if (mHasSecondModel != 0) {
        mThinkMode = EM013_THINK_ENTRANCE;
        mCollision.mPushWeight = 13;
        StartState(EM013_AS_APPEAR_WAIT);
      } else {
        mThinkMode = EM013_THINK_IDLE;
        mCollision.mPushWeight = 11;
        StartState(EM013_AS_STAND);
      }
      break;
  }
  mThinkStep = 0;
  // Rebuilt after the start state, so both models are posed once from final positions before the
  // first RunStep.
  BuildMatrices();
  mDraw[0].CalcMatrix(&mBodyMatrix);
  if (mHasSecondModel != 0) mDraw[1].CalcMatrix(&mSecondMatrix);
  // Anything queued while the start state was being set up is dropped here, so the first RunStep
  // does not start it.
  mQueuedState = EM013_AS_NONE;
  CWork::mStep[0] = 1;
  return true;
}

void CEm013::LoadDamageBlock() { EmRoutineBindDamage(&mDamageParam, DamageBlock()); }

// Covers the same effect links that SetupParts clears and OnKillRequest kills. A new link has to
// be added in all three places.
void CEm013::DropDeadLinks() {
  mShadow.DropGone();
  for (CEffectRef& effect : mArmDrawEffect) effect.DropGone();
  for (CEffectRef& effect : mArmReleaseEffect) effect.DropGone();
  for (CEffectRef& effect : mTurnEffect) effect.DropGone();
  mDreadfireAura.DropGone();
}

void CEm013::RunStep() {
  DropDeadLinks();
  // Raised again every frame, so a state that wants the archer out of lock-on must clear it each
  // frame before the registration below.
  mLockOnEnable = 1;
  UpdateSpeed();

  UpdatePowerUp();
  CheckPowerUpTrigger();
  // Worked out after the power-up update, so a change made there counts in this same frame.
  mLevel = static_cast<uint8_t>(GetLevelIndex(GetLevel()));

  FollowGroundStep();

  // The counter must fall below zero before movement resumes. With a stop of 5 and a step of 1, it
  // reads 4, 3, 2, 1, 0 on five held frames, and the sixth, at -1, runs. Ground, power-up, damage
  // and matrix work go on throughout.
  mHitStop -= EmSubGlobalStep();
  if (mHitStop < 0.0f) {
    mLifeTimer += mSpeed;
    mPlayerDist = UtilDistToPlayer(&mPos);
    mMotionSpeed = 0.0f;
    // mGroundAttr keeps its old value when no ground is found, so the tables get a null record
    // instead of a stale attribute.
    const uint8_t* groundRecord = mGroundFound != 0 ? &mGroundAttr : nullptr;
    for (CCharTblMgr& table : mTbl) table.SetGroundInfo(&mPos, &mGroundPoint, groundRecord);
    if (mThinkMode != EM013_THINK_DEATH) {
      for (CCharTblMgr& table : mTbl) table.Update();
    }
    CheckArmDrawEffects();
    DropTurnEffects();
    // Started before the dispatch, so a queued state gets its first dispatch in the same frame.
    StartQueuedState();
    const uint8_t hitBefore = mHitFlag;
    DispatchLayers();
    // Catches the frame in which the dispatch clears the hit flag. Thinking restarts from the
    // first idle step before RunThink runs, so no frame is spent on the old mode.
    if (hitBefore != 0 && mHitFlag == 0) {
      mThinkStep = 0;
      mThinkMode = EM013_THINK_IDLE;
    }
    RunThink();
    RootMotion();
    UpdateAim();
    // Presses a grounded archer down so it follows falling ground. From ground at 100 it goes to
    // 70; if the next ground is 80, FollowGroundStep lifts it to 80, but at 35 the gap is 35, over
    // the limit of 30, and it falls.
    if ((StateFlags() & EM013_SF_GROUNDED) != 0) mPos.y -= 30.0f;
  }

  if (mAiStopped == 0 && mLockOnEnable == 1) CLockOnTarget::RegisterTarget(&mLockOn);
  mDamageCalc.Update();
  mHitMark.Update();

  BuildMatrices();
  // In death the body's pose is no longer recalculated here, just as the tables stop updating
  // above; PostMove then works on mSpread.
  if (mThinkMode != EM013_THINK_DEATH) mDraw[0].CalcMatrix(&mBodyMatrix);
  if (mHasSecondModel != 0) mDraw[1].CalcMatrix(&mSecondMatrix);
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CEm013::BuildMatrices() {
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  // Only the yaw reaches the matrix; x or z set in the rotation vector will not tilt the body.
  // Rotation is built before translation, so the model turns about its own position.
  Vu0RotMatrixY(&mBodyMatrix, &unit, mVector[0].y);
  Vu0TransMatrix(&mBodyMatrix, &mBodyMatrix, &mPos);
  Vu0RotMatrixY(&mSecondMatrix, &unit, mSecondRot.y);
  Vu0TransMatrix(&mSecondMatrix, &mSecondMatrix, &mSecondPos);
}

// Measures the ground for every state, but snaps or starts a fall only for grounded ones. Returns
// true only when it has started the fall.
bool CEm013::FollowGroundStep() {
  const FVECTOR probe{mPos.x, mPos.y + kProbeLift, mPos.z, 1.0f};
  FVECTOR ground{};
  SCollisionPoly poly{};
  CCollisionScr* scenery = EmScenery();
  mGroundFound = scenery != nullptr && scenery->CheckGround(&probe, &ground, &poly, 16) ? 1 : 0;
  if (mGroundFound != 0) {
    mGroundAttr = static_cast<uint8_t>(poly.attribute);
  } else {
    // With no ground found, a point far below stands in. The height then comes out at 870, so a
    // grounded archer starts falling.
    ground = probe;
    ground.y -= kProbeDepth;
  }
  mGroundHeight = ground.y;
  mGroundPoint = ground;
  mHeightAboveGround = mPos.y - ground.y;
  if ((StateFlags() & EM013_SF_GROUNDED) == 0) return false;
  // Also true for negative heights, which is how the downward press from the previous frame is
  // undone. Gaps above 2 and up to 30 are left for that press to close.
  if (mHeightAboveGround <= 2.0f) {
    mPos.y = ground.y;
    return false;
  }
  if (mHeightAboveGround > 30.0f) {
    // The fall takes over from a running reaction, so thinking returns to idle at step 1 and not
    // to the interrupted reaction.
    if (mThinkMode == EM013_THINK_REACTION) {
      mThinkMode = EM013_THINK_IDLE;
      mThinkStep = 1;
    }
    StartState(EM013_AS_FALL, 1);
    return true;
  }
  return false;
}

void CEm013::PostMove() {
  if (mThinkMode == EM013_THINK_DEATH) {
    mSpread.CheckCollision();
  } else {
    const FMATRIX& push = mCollision.mCorrection[0];
    const FMATRIX& wall = mCollision.mCorrection[1];
    const FVECTOR delta{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
    // The wall contact of this frame: what the knock-back asks (IsWallHit, GetWallAngle).
    mPushBackOffset = FVECTOR{wall.m[3][0], wall.m[3][1], wall.m[3][2], wall.m[3][3]};
    mPos.x += delta.x;
    mPos.y += delta.y;
    mPos.z += delta.z;
    // The joint matrices were calculated in RunStep, before this correction, so they are shifted
    // by the same amount; otherwise the joints would lag behind the position for this frame.
    for (CBone* bone : mpBone) {
      if (bone == nullptr || bone->mpWorld == nullptr) continue;
      bone->mpWorld->m[3][0] += delta.x;
      bone->mpWorld->m[3][1] += delta.y;
      bone->mpWorld->m[3][2] += delta.z;
    }
  }
  CCollisionScr* scenery = EmScenery();
  const CCollisionGrid* grid = scenery != nullptr ? scenery->GetRoomGrid() : nullptr;
  if (grid != nullptr && !grid->IsInside(&mPos, 1000.0f)) {
    // Step 3 and not 2, so an archer removed for being more than 1000 units outside the room grid
    // gives no power-up gauge.
    CWork::mStep[0] = 3;
    RequestKill();
  }
}

void CEm013::PreMove() { DropDeadLinks(); }

// Leaves the enemy set control and ends the attached effects at the request itself; the models and
// bone frames are released later, in OnExit.
void CEm013::OnKillRequest() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  for (CEffectRef& effect : mArmDrawEffect) effect.Kill();
  for (CEffectRef& effect : mArmReleaseEffect) effect.Kill();
  for (CEffectRef& effect : mTurnEffect) effect.Kill();
  mDreadfireAura.Kill();
  mShadow.Kill();
}

void CEm013::OnExit() {
  mDraw[0].Release();
  if (mHasSecondModel != 0) mDraw[1].Release();
  mBoneFrames.Release();
}

void CEm013::Draw() {
  if (mDraw[0].IsModelSet() == 0) return;
  uint8_t value = 0;
  float ratio = 0.0f;
  CModel* body = mDraw[0].GetModel();
  if (GetOwnCameraFade(&value, &ratio)) {
    if (mThinkMode == EM013_THINK_DEATH) {
      // The dying body scales its own alpha by the camera fade: a ratio of 0.5 with mDyingAlpha at
      // 128 gives 64. A living body uses the translucent draw order and the fade value instead.
      body->SetAlpha(static_cast<int>(ratio * mDyingAlpha), 1);
    } else {
      body->SetOtTrans();
      GraphSetTransAlpha(value);
    }
  } else if (mThinkMode != EM013_THINK_DEATH) {
    // Puts the body back in the normal draw order after a fade. A dying body is skipped, so its
    // present draw settings stand.
    body->SetOtLvObj();
  }
  mDraw[0].Draw(&mBodyMatrix);
  if (mHasSecondModel != 0 && mDraw[1].IsModelSet() != 0) mDraw[1].Draw(&mSecondMatrix);
}

void CEm013::HideAll() {
  mVisible = 0;
  if (mDraw[0].IsModelSet() != 0) mDraw[0].GetModel()->HideAllParts();
  if (mHasSecondModel != 0 && mDraw[1].IsModelSet() != 0) mDraw[1].GetModel()->HideAllParts();
}

void CEm013::ShowAll() {
  mVisible = 1;
  if (mDraw[0].IsModelSet() != 0) mDraw[0].GetModel()->ShowAllParts();
  if (mHasSecondModel != 0 && mDraw[1].IsModelSet() != 0) mDraw[1].GetModel()->ShowAllParts();
}

// Swaps two sets of parts: the listed ones show only when dead, and part 37 only when alive.
// Numbers beyond the model's part count are passed over.
void CEm013::SetDeadParts(int dead) {
  if (mDraw[0].IsModelSet() == 0) return;
  CModel* body = mDraw[0].GetModel();
  constexpr int kDeadParts[] = {3, 4, 6, 8, 9, 11, 13, 14, 16};
  for (int part : kDeadParts) {
    if (part >= body->GetPartNum()) continue;
    dead != 0 ? body->ShowPart(part) : body->HidePart(part);
  }
  if (37 < body->GetPartNum()) dead != 0 ? body->HidePart(37) : body->ShowPart(37);
}

// ---- Damage ----

void CEm013::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr) return;
  // Without a hit point, the archer's own position serves for the sound and the mark.
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  if (status->hitType <= 1) {
    // Each of the two hit types has its own response setting: 0 takes full damage, 1 gives a mark
    // and tells the attacker, and 2 gives sound and mark only. Other hit types skip all of this
    // and update just the attacker's yaw.
    const int mode = status->hitType == 0 ? GetActionCount1() : GetActionCount2();
    switch (mode) {
      case 0:
        UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
        mHitMark.SetMark(0, &at, status, attacker);
        // Bound again before each calculation, so the rates belong to the damage block in force at
        // the moment of the hit.
        LoadDamageBlock();
        mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
        if (attacker != nullptr) attacker->OnDamageGiven(status, this);
        break;
      case 1:
        mHitMark.SetMark(1, &at, status, attacker);
        if (status->hitType == 0) OnSpecialHit(status, attacker);
        if (attacker != nullptr) attacker->OnDamageGiven(status, this);
        break;
      case 2:
        UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
        mHitMark.SetMark(0, &at, status, attacker);
        break;
      default:
        break;
    }
  }
  if (attacker != nullptr) mAttackerYaw = static_cast<int16_t>(GetEnemyYaw(attacker));
}

void CEm013::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  mpLastAttacker = attacker;
  if (GetActionParam1() == 1) SetAction(COM_ACT_GUARD_HIT);
  // Tested independently of the guard case, so when both hold this is the later of the two
  // SetAction calls.
  if (GetAirFlag() == 1 && GetActionParam2() != 0) SetAction(COM_ACT_AIR_HANG);
  StartHitShake(0);
}

void CEm013::OnStepPointUsed(int32_t) {
  if (mState != COM_STATE_FINAL) StartHitShake(0);
}

// Switches on both the rotating and the shifting shake. A new hit sets the duration back to 10 and
// does not add to it; the argument has no effect.
bool CEm013::StartHitShake(int) {
  for (CCnsRandom& jitter : mJitter) {
    jitter.mEnable = 1;
    jitter.mDuration = 10.0f;
  }
  return true;
}

// The value at byte 44 of the record is the hit stop the run step counts down.
void CEm013::OnReaction(const SAttackStatus* status, IActor*) {
  // The new stop replaces what is left of the old: 3 remaining and a hit worth 7 give 7, not 10. A
  // null status leaves the current stop running.
  if (status != nullptr) mHitStop = status->hitStop;
}

// ---- Power-up ----

// The power-up effects hand their end on to what they spawn, so that ending the aura ends its
// sparks too.
void CEm013::BeginPowerUp() {
  const FMATRIX* bone2 = mpBone[2]->mpWorld;
  if (CEffectBase* glow = CEffectBase::Create(3, 220, nullptr, kRate)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
    glow->SetParent(nullptr, bone2, 1);
    glow->mEndFlag = 1;
  }
  CEffectBase* aura = CEffectBase::Create(3, 719, nullptr, kRate);
  if (aura != nullptr) {
    aura->SetParent(nullptr, bone2, 1);
    aura->mEndFlag = 1;
  }
  // The aura alone is remembered, because EndPowerUp must end it; the glow is not tracked. A
  // failed creation leaves the link empty, which EndPowerUp reports and skips.
  mDreadfireAura = aura;
  gMseGrm.PlaySe3d(0, 90, mPos, 0, 0, 0);
}

void CEm013::EndPowerUp() {
  if (CEffectBase* glow = CEffectBase::Create(3, 233, nullptr, kRate)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
    glow->SetParent(nullptr, mpBone[2]->mpWorld, 1);
    glow->mEndFlag = 1;
  }
  if (KernelAssert(!mDreadfireAura.IsEmpty(), "mpDreadfireAura", kSource, 1147)) mDreadfireAura.Kill();
  gMseGrm.PlaySe3d(0, 92, mPos, 0, 0, 0);
}

// ---- Arrows ----

const FMATRIX* CEm013::GetArrowJoint(int joint) {
  // Valid joints are 0 to 41. The result can also be null when the bone has no world matrix, so
  // callers must check it; otherwise it points at the live matrix, not a copy.
  if (joint < 0 || joint >= EM013_BONES || mpBone[joint] == nullptr) return nullptr;
  return mpBone[joint]->mpWorld;
}

// Reports two rows though the table holds four, so arrows see only the first two. Their rows must
// stay at the front of kAttackStatus.
const SAttackStatus* CEm013::GetArrowAttackTable(int* count) {
  *count = 2;
  return kAttackStatus;
}
