// The group enemies: object, creation, set-up, the step machine, the running frame, damage, dying
// and drawing.
#include "game/enemy/em017/CEm017.h"

#include <algorithm>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/Efc.h"
#include "game/effect/EffectSystem.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/EmRoutine.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em017/CEm017Master.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Builds and runs one member of a group of enemies whose models, tables and sizes come from a
// record chosen by enemy id. Move passes control to set-up, the running frame or dying, according
// to the first step. The running frame advances motion and routine, then guard, glow, matrices and
// collision, and PostMove applies the collision correction. Damage reads the guard mode the
// running frame wrote and answers with a bounce, a hit stop or lost vitality. Set-up must finish
// first, because the other stages use the kind record, bones and damage objects it fills.
constexpr const char* kSource = "game/CEm017";
constexpr uint32_t kRate = 0x10;
constexpr uint32_t kGlowColor = 0x1E060D;
constexpr uint32_t kHighlightColor = 0x804000;

// Hit marks by hit type 0 to 8.
constexpr SHitMarkEffect kMarks[HIT_MARK_ENTRY_COUNT] = {{3, 0, 508}, {3, 0, 28}, {3, 0, 509}, {3, 0, 4},  {3, 0, 28},
                                                         {3, 0, 28},  {3, 0, 28}, {3, 0, 28},  {3, 0, 509}};

constexpr SComPowerUp kPowerUp{35.0f, 100.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0139f}, 0.0f};
constexpr SComParam kComParam{{}, {}, {}, {}, {}, {}, {}, &kPowerUp};

// The X turn of the death burst by the last hit's direction code 0 to 18 (degrees).
constexpr float kHitDirAngle[19] = {-90, 45, 0, -45, -90, -45, 0, 45, -20, -20, -20, -90, 45, 0, -45, -90, -45, 0, 45};

constexpr float kDegToRad = 0.017453292f;

}  // namespace

CEm017::CEm017() {
  mShake.Init();
  mLockOn.Init();
  Vu0UnitMatrix(&mEffectMtx);
  Vu0UnitMatrix(&mCenterMtx);
  SetDamageParam(&mDamageParam);
}

CNonPlayer* CEm017::Create(SEnemyCreateData* record, void* package) {
  return EmRoutineCreate<CEm017, EM017_BONES>(record, package);
}

// These two rooms have their own rules: the guard works, behaviour is forced to 3 and the camera
// fade is off.
bool CEm017::InGroupRoom() {
  const int room = GetRoomNo();
  return room == 401 || room == 441;
}

CBone* CEm017::GetBone(int index) {
  if (!KernelAssert(index >= 0 && index < EM017_BONES, "index < bone count", kSource, __LINE__)) return nullptr;
  return mpBones[index];
}

// Only index 0 exists: a sphere of radius 150 centred 150 above the position, so it reaches from
// the feet to a height of 300.
bool CEm017::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0) return false;
  *point = mPos;
  point->y += 150.0f;
  *radius = 150.0f;
  return true;
}

const FVECTOR* CEm017::PlayerPos() const {
  const CPlayer* player = EmMainPlayer();
  return player != nullptr ? &player->mPos : nullptr;
}

// Without a player the distance is 1.0e9, so PlayerNear is false for ordinary ranges and no caller
// needs a null test.
float CEm017::PlayerDistance() const {
  const FVECTOR* p = PlayerPos();
  return p != nullptr ? Vu0Distance(&mPos, p) : 1.0e9f;
}

bool CEm017::PlayerNear(float distance) const { return PlayerDistance() < distance; }

void CEm017::Se(int number) const { UtilPlayEnemySe(static_cast<uint32_t>(number), &mPos, static_cast<int8_t>(mId), 0, 1); }

// The result is null when no effect could be created, so it has to be tested before use.
CWork* CEm017::FollowEffect(int no, const FMATRIX* matrix, int link) {
  CEffectBase* effect = CEffectBase::Create(3, no, nullptr, kRate);
  if (effect != nullptr) effect->SetParent(nullptr, matrix, link);
  return effect;
}

void CEm017::Move() {
  EmRoutineMove(
      this, [this] { Setup(); }, [this] { RunFrame(); }, [this] { MoveDie(); }, kSource,
      204);
  // Set after the step has run, so it is present whichever of the three stages wrote the status
  // flags this frame.
  mStatusFlags |= EM017_STATUS_MEMBER;
}

void CEm017::Setup() {
  mStatusFlags |= EM017_STATUS_RUNNING;
  const int id = mEnemyCreateData.EnemyID;
  // The id is tested first, and a wrong one never reaches SetupKind. Either failure asks for
  // removal, so a partly built enemy does not go on running.
  if (!KernelAssert(id >= 35 && id <= 38, "false", kSource, 266) || !SetupKind(EM017_ITEMS_SMALL)) RequestKill();
}

// Resolves the kind record and its package items before anything uses them. kindItems is the
// caller's limit on item numbers, tested before the number is used as an index. The arrays are
// cleared first, so items this kind does not use stay null.
bool CEm017::SetupKind(int kindItems) {
  const int id = mEnemyCreateData.EnemyID;
  mpKind = Em017Kind(id);
  if (mpKind == nullptr) return false;
  // Items 0 and 1 and the id's six: each must lie inside the package.
  std::fill(std::begin(mpItem), std::end(mpItem), nullptr);
  std::fill(std::begin(mItemSize), std::end(mItemSize), 0u);
  int wanted[8] = {0, 1};
  std::copy(std::begin(mpKind->items), std::end(mpKind->items), wanted + 2);
  for (int n : wanted) {
    if (!KernelAssert(n < kindItems, "package item", kSource, __LINE__)) return false;
    mpItem[n] = PackageItem(mpPackage, mPackageSize, static_cast<uint32_t>(n), &mItemSize[n]);
    if (!KernelAssert(mpItem[n] != nullptr, "package item", kSource, __LINE__)) return false;
  }
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = static_cast<uint8_t>(id);
  // The class code follows the id at a fixed distance: 35 gives 17 and 38 gives 20.
  mClass = static_cast<uint8_t>(id - 18);
  mpAttackTbl = Em017AttackTable(id);
  const SEm014DamageTable* table = Em017DamageTable(id);
  EmRoutineBindDamage(&mDamageParam, *table);
  return SetupCommon();
}

// Brings every field to a known state, then builds model, motions, collision and damage in order
// of dependence: bones before bone matrices, the damage objects before the vitality is read. The
// start mode comes last because it may overwrite routine, yaw and vitality. A false result makes
// Setup remove the enemy.
bool CEm017::SetupCommon() {
  const SEm017Kind& kind = *mpKind;
  const int id = mId;
  mPrevPos = mTargetPos = mPos;
  mMotionNo = 255;
  mLevel = 0;
  mHpMax = mHpPrev = 300.0f;
  mMotionSpeed = 1.0f;
  mTimer2 = mTimer = mHitStop = 0.0f;
  mFlags = 0;
  mScaleY = 1.0f;
  Vu0UnitMatrix(&mEffectMtx);
  Vu0UnitMatrix(&mCenterMtx);
  for (TWorkRef<CWork>& effect : mEffects) effect.Clear();
  mBlast.Clear();
  mAura.Clear();
  mpPartMask = nullptr;
  mSpecialTimer = 0.0f;
  ResetSpecialTimer();
  mWaitTime = mThinkDelay = mReactTimer = 0.0f;
  mAlpha = 128.0f;
  mTurnYaw = mStartYaw = mSavedYaw = mPushYaw = 0;
  mPermit = EM017_PERMIT_NONE;
  mPromoteCount = mSummonCount = 0;
  mHighlight = mDormant = mPartNum = mDamageLevel = mRepeat = 0;
  mRepeat2 = 0;
  mGlowPart[0] = mGlowPart[1] = mHighlightPart = 0;
  mBehaviour = mGuardCount = mHealCooldown = 0;
  mHitDir = 9;
  mGlow = 20;
  // The level is not chosen yet, so the delay comes from level 0, lengthened by half.
  if (InGroupRoom()) mThinkDelay = Em017LevelHead(id, 0)->thinkDelay * 1.5f;
  mDifficulty = EmRoutineDifficulty();
  SelectLevel();
  if (id == 35) {
    const SEm017LevelRowLong* row = Em017LevelLong(id, mLevel);
    // A base plus a random share of the spread, with the fraction cut off. A base of 2 and a
    // spread of 3 would give 2, 3 or 4.
    mPromoteCount = static_cast<int8_t>(row->head.countBase + static_cast<int>(gMtRandom.GetFloat() * row->head.countSpread));
    if (InGroupRoom() && gMtRandom.GetFloat() * 100.0f < 50.0f) mFlags |= EM017_FLAG_PASSIVE;
  } else if (id == 38) {
    const SEm017LevelRowLong* row = Em017LevelLong(id, mLevel);
    mSummonCount = static_cast<int8_t>(row->head.countBase + static_cast<int>(gMtRandom.GetFloat() * row->head.countSpread));
  }
  mGlowPart[0] = kind.glowPart[0];
  mGlowPart[1] = kind.glowPart[1];
  mHighlightPart = kind.highlightPart;
  mpPartMask = kind.partMask;
  mPartNum = kind.partNum;

  // The model: on the textures, with at most as many joints as bones are held.
  mDraw.SetTexFlag(1);
  if (!mDraw.SetModel(mpItem[kind.items[0]], mpItem[0], mItemSize[0])) return false;
  CModel* model = mDraw.GetModel();
  // AttachMotion fills mpBones, which holds EM017_BONES entries, so a model with more joints must
  // be refused before it is attached.
  if (!KernelAssert(model != nullptr && model->GetJointNum() <= EM017_BONES, "joints <= 14", kSource, __LINE__)) {
    return false;
  }
  mBoneCount = model->GetJointNum();
  mDrawUV.Release();
  if (kind.uv) {
    // Copying by size adds the terminating zero that the item itself may lack, and the text stays
    // alive as a member while mDrawUV is in use.
    mUvText.assign(static_cast<const char*>(mpItem[kind.items[5]]), mItemSize[kind.items[5]]);
    if (!mDrawUV.Setup(model, mUvText.c_str())) return false;
  }
  mMotionBank = SMotionBank{mpItem[kind.items[1]], mItemSize[kind.items[1]]};
  mDraw.AttachMotion(&mMotionBank, mpBones);
  for (int i = 0; i < EM017_BONES; ++i) {
    // Bones the model does not have get a null matrix, which is why Damage tests bone 0 before
    // reading it.
    mpBoneMatrix[i] = i < mBoneCount && mpBones[i] != nullptr ? mpBones[i]->mpWorld : nullptr;
  }
  for (uint8_t part : mGlowPart) SetPartColor(part, 0, kGlowColor, 86, 76);

  mCollision.Init(static_cast<const uint8_t*>(mpItem[kind.items[3]]), mItemSize[kind.items[3]],
                  static_cast<const uint8_t*>(mpItem[kind.items[4]]), mItemSize[kind.items[4]], 2, mpAttackTbl,
                  id == 36 || id == 37 ? 2 : 1, this, nullptr);
  mCollision.mPushWeight = kind.collisionClass;
  mCharTbl.Init(static_cast<const uint8_t*>(mpItem[kind.items[2]]), mItemSize[kind.items[2]], 0, 1, &mMotionBank, 1,
                &mDraw, nullptr, 0, &mMotionSpeed, &mCollision);
  mHitMark.Init(this, mpBones, kMarks, mDamageParam.damage.rates.classRate);
  mpDamage = &mDamage;
  mDamage.Init(&mDamageParam.damage, &mDamageResult, &mDamageCalc, this, 0);
  mDamageCalc.Init(&mDamageParam.calc, &mDamageResult, this, 1);

  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = &mCenterMtx;
  mLockOn.mPos = FVECTOR{mCenterMtx[3][0], mCenterMtx[3][1], mCenterMtx[3][2], 1.0f};

  CComAction::Init(&mEnemyCreateData, this, this);
  mpCom = this;
  CCom::Init(&mEnemyCreateData, &kComParam, this, this);
  InitPowerUp(&kPowerUp);
  EffectSystemLoadPack(mpItem[1], mItemSize[1], 2);
  // Replaces the provisional 300 with the vitality present after the damage objects and the AI
  // have been initialised. The damage levels are later measured against this maximum.
  mHpMax = mHpPrev = mDamageResult.hp;

  mPos = mEnemyCreateData.Pos;
  mPos.w = 1.0f;
  Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  uint16_t yaw = mEnemyCreateData.RotY;
  if (id >= 37) yaw &= 0xC000;  // the axis-bound kinds face a quarter turn
  // The mask above rounds down rather than to the nearest quarter: 0x7FFF becomes 0x4000, not
  // 0x8000.
  SetYaw16(yaw);
  SetTransform(1.0f);

  mShake.mEnable = 0;
  mShake.mTranslationRange[0] = 5.0f;
  mShake.mTranslationRange[1] = 1.0f;
  mShake.mTranslationRange[2] = 5.0f;
  mShake.mDuration = 0.0f;
  // The shake acts on the root bone, so it moves the whole body without changing mPos.
  if (mBoneCount > 0 && mpBones[0] != nullptr) mpBones[0]->mpConstraint = &mShake;

  CWork::mStep[0] = 1;
  const int32_t mode = mEnemyCreateData.Param[0];
  const auto behaviour = static_cast<uint8_t>(mEnemyCreateData.Param[1] & 0xFF);
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
  // Param[0] selects how the enemy enters: 0 is the normal start, 1 begins in routine 10, 2 and 3
  // wait dormant, and 4 is a successor. Param[1] holds the behaviour in modes 0 to 3 but a sub
  // mode in mode 4.
  switch (mode) {
    case 0:
      mBehaviour = behaviour;
      SetRoutineMotion(0);
      break;
    case 1:
      mBehaviour = behaviour;
      ChangeRoutine(10);
      mThinkDelay = 0.0f;
      break;
    case 2:
    case 3:
      mBehaviour = behaviour;
      SetRoutineMotion(0);
      mThinkDelay = 0.0f;
      mDormant = static_cast<uint8_t>(mode);
      break;
    case 4: {
      mBehaviour = 3;
      // A successor: the vitality as 32 bits at byte 48 (promotion only) and the yaw at byte 52.
      const int32_t subMode = mEnemyCreateData.Param[1];
      if (subMode == 0 || subMode == 1) {
        ChangeRoutine(10);
        // At least 1, because Damage ignores an enemy with no vitality left. mHpMax keeps the full
        // value, so a weakened successor is still judged against full vitality.
        if (subMode == 0) mDamageResult.hp = std::max(static_cast<float>(mEnemyCreateData.Param[2]), 1.0f);
        uint16_t startYaw = static_cast<uint16_t>(mEnemyCreateData.Param[3] & 0xFFFF);
        if (id >= 37) startYaw &= 0xC000;
        SetYaw16(startYaw);
        SetTransform(1.0f);
      } else {
        KernelAssert(false, "false", kSource, 619);
      }
      mThinkDelay = 0.0f;
      break;
    }
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      break;
  }
  // Placed after the switch so that it overrides the behaviour taken from the parameters.
  if (InGroupRoom()) mBehaviour = 3;
  EfcShadowCreate(0, this, kind.shadow);
  CEnemySetCtrl* sets = EmEnemySets();
  // The first member to arrive creates the shared controller and later ones find it counted. If
  // creation fails, this member's set-up fails too.
  if (sets != nullptr && sets->CountEnemyId(EM017_CONTROLLER_ID) == 0 && CEm017Master::Create() == nullptr) return false;
  // Read after the switch, since a successor may have been given another yaw. PostMove writes
  // mSavedYaw back on later frames.
  mStartYaw = mSavedYaw = Yaw16();
  if (id == 40) UtilReqBossCamera(13, this, 0);
  return true;
}

// Takes the first level whose threshold is above the difficulty; equal is not enough. With
// thresholds of 330 and 530, a difficulty of 330 gives level 1. If none is higher, mLevel keeps
// its value, which is 0 during set-up.
void CEm017::SelectLevel() {
  for (int level = 0; level < 4; ++level) {
    const SEm017LevelHead* head = Em017LevelHead(mId, level);
    if (!KernelAssert(head != nullptr, "false", kSource, 2599)) return;
    if (static_cast<float>(head->threshold) > mDifficulty) {
      mLevel = static_cast<uint8_t>(level);
      return;
    }
  }
}

// Effects may end by themselves, so their references are dropped before later code uses them. Both
// RunFrame and PreMove do this.
void CEm017::DropGoneWorks() {
  for (TWorkRef<CWork>* work : {&mEffects[0], &mEffects[1], &mEffects[2], &mEffects[3], &mBlast, &mAura}) work->DropGone();
}

void CEm017::RunFrame() {
  mStatusFlags |= EM017_STATUS_RUNNING;
  DropGoneWorks();
  UpdatePowerUp();
  // A dismissed enemy goes straight to the dying step. The flag is left set because MoveDie reads
  // it to withhold the reward, and the hit direction of 4 gives the burst a pitch of -90 degrees.
  if ((mFlags & EM017_FLAG_DISMISSED) != 0) {
    CWork::mStep[0] = 2;
    CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
    mDamageResult.hp = 0.0f;
    mHitDir = 4;
    CWorkTrans::RequestDraw(this);
    return;
  }
  mFlags &= ~EM017_FLAG_FRAME_MASK;
  // A hit stop counts down with the global step rather than mSpeed. Until it ends, motion, routine
  // and the special timer stand still, while guard, glow, matrices and collision go on below.
  if (EmSubCountDown(EmSubGlobalStep(), &mHitStop)) {
    mHitStop = 0.0f;
    mCharTbl.Update();
    // Handled before RunProcess so that routine 11 already runs in the frame the permit is seen.
    if (mPermit == EM017_PERMIT_SWAP) {
      mWaitTime = 0.0f;
      ChangeRoutine(11);
      mStatusFlags = (mStatusFlags | EM017_STATUS_BUSY) & ~EM017_STATUS_WAITING;
    }
    RunProcess();
    // Vitality is compared with the last frame that ran, so a loss taken during a hit stop is
    // reported once the stop is over.
    if (mHpPrev > mDamageResult.hp) mStatusFlags |= EM017_STATUS_HURT;
    mHpPrev = mDamageResult.hp;
    if (EmSubCountDown(mSpeed, &mSpecialTimer)) {
      mFlags |= EM017_FLAG_SPECIAL_READY;
      if (mId == 38) mFlags |= EM017_FLAG_SWAP_READY;
    }
  }
  if (mHealCooldown > 0) --mHealCooldown;
  // The guard of rooms 401 and 441: back 120 frames after it was lost.
  if (!InGroupRoom()) mFlags |= EM017_FLAG_GUARD_OFF;
  // mActionCount1 is the mode Damage reads: 5 bounces hits off and 0 lets them through. Outside
  // the group rooms the guard is off on every frame, so the count is held at 120.
  if ((mFlags & EM017_FLAG_GUARD_OFF) != 0) {
    mWork.mActionCount1 = mWork.mActionCount2 = 0;
    mGuardCount = 120;
  } else if (mGuardCount == 0) {
    mWork.mActionCount1 = 5;
    mWork.mActionCount2 = 2;
  } else {
    --mGuardCount;
  }
  // Changes only the counter, after the mode has been written. With the guard off, a dormant enemy
  // therefore shows the full glow yet can still be hurt, and the glow fades once it wakes.
  if (mDormant != 0) mGuardCount = 0;
  // The glow announces the guard. It fades in 20 frames after the guard is lost and climbs again
  // over the last 20 of the countdown, so it is full at about the time hits start to bounce.
  if (mGuardCount > 20) {
    if (mGlow > 0) --mGlow;
  } else if (mGlow < 20) {
    ++mGlow;
  }
  // Multiplying before dividing keeps the integer result smooth: a glow of 10 gives 43 and 38, and
  // 20 gives the set-up values of 86 and 76.
  for (uint8_t part : mGlowPart) SetPartColor(part, 0, kGlowColor, 86 * mGlow / 20, 76 * mGlow / 20);
  EmSubSetWorldMatrixScale(this, &mTransform, 1.0f, mScaleY, 1.0f);
  // Position only, with no rotation, so the lock-on point and the aura stay upright at the kind's
  // height while the body turns.
  Vu0UnitMatrix(&mCenterMtx);
  mCenterMtx[3][0] = mPos.x;
  mCenterMtx[3][1] = mPos.y + mpKind->height;
  mCenterMtx[3][2] = mPos.z;
  // A dormant enemy can be locked on to only within 300 units; an active one always can.
  if (mDormant == 0 || !(PlayerDistance() > 300.0f)) CLockOnTarget::RegisterTarget(&mLockOn);
  if (mDraw.IsModelSet() != 0) mDraw.CalcMatrix(&mTransform.matrix);
  if ((mFlags & EM017_FLAG_NO_COLLISION) == 0) mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  if ((mFlags & EM017_FLAG_NODRAW) == 0) CWorkTrans::RequestDraw(this);
}

// Starts the sounds and bursts once, then keeps the body for a 60-frame countdown. The reward is
// given when less than 30 is left, and moving to step 2 makes sure it is given only once. The
// request to kill comes when the countdown ends.
void CEm017::MoveDie() {
  mStatusFlags |= EM017_STATUS_DYING;
  const int id = mId;
  switch (SubStep()) {
    case 0: {
      mAura.Kill();
      if (id <= 38) {
        Se(21);
      } else {
        Se(id == 39 ? 53 : 62);
        Se(51);
      }
      for (TWorkRef<CWork>& effect : mEffects) effect.Kill();
      Vu0UnitMatrix(&mCenterMtx);
      mCenterMtx[3][0] = mPos.x;
      mCenterMtx[3][1] = EmSubGetGroundHeight(this);
      mCenterMtx[3][2] = mPos.z;
      CEffectBase::CreateStd(3, id <= 38 ? 507 : 565, &mCenterMtx);
      // The last hit's direction code tilts the burst. Codes past the table use -20 degrees, the
      // same as the code 9 that set-up stores.
      const float pitch = (mHitDir < 19 ? kHitDirAngle[mHitDir] : -20.0f) * kDegToRad;
      float yaw = 0.0f;
      if (const FVECTOR* player = PlayerPos()) {
        // Measured from the player to the enemy, so the burst points away from him. If both stand
        // on the same spot there is no direction and the yaw stays 0.
        const float dx = mPos.x - player->x;
        const float dz = mPos.z - player->z;
        if (dx != 0.0f || dz != 0.0f) yaw = static_cast<float>(static_cast<int16_t>(Vu0Atan2Angle16(dx, dz))) / ENEMY_YAW16_PER_RAD;
      }
      Vu0UnitMatrix(&mEffectMtx);
      // The tilt is applied before the yaw, so the burst leans first and is then swung round the
      // vertical axis.
      Vu0RotMatrixX(&mEffectMtx, &mEffectMtx, pitch);
      Vu0RotMatrixY(&mEffectMtx, &mEffectMtx, yaw);
      mEffectMtx[3][0] = mPos.x;
      mEffectMtx[3][1] = mPos.y + mpKind->height;
      mEffectMtx[3][2] = mPos.z;
      CEffectBase::CreateStd(3, id <= 37 ? 524 : (id == 38 ? 874 : 517), &mEffectMtx);
      mTimer = 60.0f;
      SetSubStep(1);
      [[fallthrough]];
    }
    case 1:
      if (mTimer < 30.0f) {
        if ((mFlags & EM017_FLAG_DISMISSED) == 0) GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        mFlags &= ~EM017_FLAG_DISMISSED;
        SetSubStep(2);
      }
      break;
    case 2:
      break;
    default:
      KernelAssert(false, "false", kSource, 1022);
      break;
  }
  if (EmSubCountDown(mSpeed, &mTimer)) {
    RequestKill();
  } else {
    SetTransform(1.0f);
  }
}

// ---- Damage ----

void CEm017::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  // The dead and the final state are refused here, so a late hit cannot count twice or restart a
  // reaction.
  if (status == nullptr || mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  const FVECTOR root = mpBoneMatrix[0] != nullptr
                           ? FVECTOR{(*mpBoneMatrix[0])[3][0], (*mpBoneMatrix[0])[3][1], (*mpBoneMatrix[0])[3][2], 1.0f}
                           : mPos;
  // The guard mode written by RunFrame: 5 rejects the hit entirely, 2 gives sound, mark and hit
  // stop without damage, and 0 is a real hit. Other values only wake a dormant enemy.
  const int mode = mWork.mActionCount1;
  if (mode == 5) {
    // Guarded: a melee hit bounces off.
    if (status->hitType == 0) {
      Se(8);
      if (attacker != nullptr) attacker->OnRepel(status, this);
    } else if (status->hitType == 1) {
      Se(6);
    }
    // Marked at the root bone rather than the point of contact, unlike the other two modes.
    mHitMark.SetMark(2, &root, status, attacker);
  } else if (mode == 2) {
    Se(status->hitType == 0 ? 8 : 6);
    UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
    mHitMark.SetMark(2, &at, status, attacker);
    OnReaction(status, attacker);
  } else if (mode == 0) {
    // Each real hit puts the guard's return off by 30 frames, up to 120: a count of 100 becomes
    // 120, not 130.
    mGuardCount = static_cast<uint8_t>(std::min(mGuardCount + 30, 120));
    mThinkDelay = 0.0f;
    mHitDir = static_cast<uint8_t>(status->sparkDirection);
    UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
    mHitMark.SetMark(0, &at, status, attacker);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
    mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
    const float hp = mDamageResult.hp;
    // Thresholds are shares of full vitality. With a maximum of 300, 140 left is below 150 and
    // gives level 2; at 225 or more the level is left as it was.
    if (!(hp > 0.0f)) {
      mDamageLevel = 4;
    } else if (hp < mHpMax * 0.25f) {
      mDamageLevel = 3;
    } else if (hp < mHpMax * 0.5f) {
      mDamageLevel = 2;
    } else if (hp < mHpMax * 0.75f) {
      mDamageLevel = 1;
    }
    if (CModel* model = mDraw.GetModel(); model != nullptr && mpPartMask != nullptr) {
      for (int part = 0; part < mPartNum; ++part) {
        // A clear bit in the level's mask hides that part. Nothing here shows a part again, so
        // damage stays visible even if vitality comes back.
        if ((mpPartMask[mDamageLevel] & (1u << part)) == 0) model->HidePart(part);
      }
    }
    if (mState != COM_STATE_FINAL && mDamageResult.hp > 0.0f && CWork::mStep[0] != 2) {
      mShake.mEnable = 1;
      mShake.mDuration = 5.0f;
      // Only the idle routine is interrupted by a knock, so hits do not cut short an attack or
      // another reaction.
      if (Routine() == 0) {
        if (const FVECTOR* player = PlayerPos()) {
          const float dx = player->x - mPos.x;
          const float dz = player->z - mPos.z;
          // This yaw points from the enemy to the player, the reverse of the one MoveDie uses.
          if (dx != 0.0f || dz != 0.0f) mPushYaw = static_cast<int16_t>(Vu0Atan2Angle16(dx, dz));
        }
        if (status->hitType == 0) {
          switch (status->enemyReaction) {
            case 3:
              ChangeRoutine(12);
              break;
            case 4:
            case 7:
              ChangeRoutine(13);
              break;
            case 0:
            case 1:
            case 2:
            case 5:
            case 6:
              if (mId <= 37) {
                // The lighter reactions share routine 13 with the strong ones, and this flag tells
                // it which was meant. Ids above 37 do not react to them.
                mFlags |= EM017_FLAG_WEAK_KNOCK;
                ChangeRoutine(13);
              }
              break;
            default:
              KernelAssert(false, "false", kSource, 1533);
              break;
          }
        }
      }
    }
  }
  // Reached in every mode, so even a guarded hit wakes a dormant enemy.
  mDormant = 0;
}

void CEm017::ApplyDamage(const SAttackStatus* status, IActor* other) {
  // Before set-up has run, the damage objects are not ready, so the hit is not passed on.
  if (CWork::mStep[0] != 0) CNonPlayer::ApplyDamage(status, other);
  if (mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return;
  constexpr float kFrames[4] = {17.0f, 20.0f, 22.0f, 15.0f};
  mShake.mEnable = 1;
  // The low two bits of a random number pick one of four shake lengths. Only remaining vitality is
  // tested, so a hit the guard stopped shakes the body as well.
  mShake.mDuration = kFrames[gMtRandom.GetU32() & 3];
}

void CEm017::OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) {
  // Only kinds 2 to 4 of a guarded attack make this enemy pause; the others have no effect on it.
  if (kind >= 2 && kind <= 4) OnReaction(status, source);
}

void CEm017::OnReaction(const SAttackStatus* status, IActor*) {
  // The new hit stop replaces the current one rather than adding to it, so RunFrame holds the
  // enemy for the latest hit's length.
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm017::SetAction(int32_t action) { EmRoutineSetAction(this, action, kSource, 1639); }

void CEm017::BeginPowerUp() {
  EmRoutineBeginPowerUp(&mAura, mId <= 37 ? 722 : (mId == 38 ? 723 : 724), &mCenterMtx, mPos, false);
}

void CEm017::EndPowerUp() {
  EmRoutineEndPowerUp(&mAura, &mCenterMtx, mPos);
}

// ---- Frame hooks ----

void CEm017::PreMove() { DropGoneWorks(); }

// Applies what collision found after the frame's move. The yaw is restored from mSavedYaw, so a
// turn made during the frame lasts only if it was stored there too.
void CEm017::PostMove() {
  SetYaw16(mSavedYaw);
  const FMATRIX& carry = mCollision.mCorrection[0];
  const FMATRIX& push = mCollision.mCorrection[1];
  mPos.x += carry.m[3][0];
  mPos.y += carry.m[3][1];
  mPos.z += carry.m[3][2];
  // The bone matrices were computed before the correction was known, so they are shifted by the
  // same amount; otherwise the drawn body would lag behind mPos.
  for (int i = 0; i < mBoneCount; ++i) {
    FMATRIX* world = mpBones[i] != nullptr ? mpBones[i]->mpWorld : nullptr;
    if (world == nullptr) continue;
    world->m[3][0] += carry.m[3][0];
    world->m[3][1] += carry.m[3][1];
    world->m[3][2] += carry.m[3][2];
  }
  mCarryOffset = FVECTOR{carry.m[3][0], carry.m[3][1], carry.m[3][2], 1.0f};
  // The second correction is only recorded here, not added to the position.
  mPushBackOffset = FVECTOR{push.m[3][0], push.m[3][1], push.m[3][2], push.m[3][3]};
  if (EmRoutineOutsideRoom(mPos)) RequestKill();
}

void CEm017::Draw() {
  if ((mStatusFlags & EM017_STATUS_ATTACK) != 0) {
    if (mHighlight < 10) ++mHighlight;
  } else if (mHighlight > 0) {
    --mHighlight;
  }
  // Ten draws take the highlight from one end to the other: 0 gives 128, 5 gives 64 and 10 gives
  // 0.
  const int v = static_cast<int>((10 - mHighlight) * 12.8f);
  SetPartColor(mHighlightPart, 0, kHighlightColor, v, v);
  CModel* model = mDraw.GetModel();
  if (model != nullptr) {
    // Inside the group rooms only the flag makes the body translucent; the camera fade below
    // belongs to the other rooms.
    if (InGroupRoom()) {
      if ((mFlags & EM017_FLAG_TRANSLUCENT) != 0) {
        model->SetOtTrans();
        GraphSetTransAlpha(static_cast<int>(mAlpha));
      } else {
        model->ClearOtMode();
      }
    } else if (mDormant == 0) {
      if ((mFlags & EM017_FLAG_TRANSLUCENT) != 0) {
        model->SetOtTrans();
        GraphSetTransAlpha(static_cast<int>(mAlpha));
      } else if (EmSubIsInCameraZone(&mPos)) {
        // Fades by 5 percent per draw down to 70, about 12 draws from 128. The way back gains 2
        // percent per draw and takes about 31. The body is drawn as solid again only once 128 is
        // reached.
        mAlpha = std::max(mAlpha * 0.95f, 70.0f);
        model->SetOtTrans();
        GraphSetTransAlpha(static_cast<int>(mAlpha));
      } else if (mAlpha < 128.0f) {
        mAlpha = std::min(mAlpha * 1.02f, 128.0f);
        model->SetOtTrans();
        GraphSetTransAlpha(static_cast<int>(mAlpha));
      } else {
        model->ClearOtMode();
      }
    }
  }
  mDraw.Draw(&mTransform.matrix);
}

void CEm017::OnExit() {
  mStatusFlags = 0;
  mDraw.Release();
  mDrawUV.Release();
  mBoneFrames.Release();
}

// Also covers removal without a dying step, such as leaving the room, so the effects are ended
// here as well as in MoveDie. The enemy then leaves the set controller's list.
void CEm017::OnKillRequest() {
  mStatusFlags = 0;
  for (TWorkRef<CWork>& effect : mEffects) effect.Kill();
  mAura.Kill();
  if (CEnemySetCtrl* sets = EmEnemySets()) sets->RemoveEnemy(this);
}
