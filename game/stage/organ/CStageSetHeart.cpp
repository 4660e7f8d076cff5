// The heart of the organ room: parser, creation, set-up, the mode steps, hits and death.
#include "game/stage/organ/CStageSetHeart.h"

#include <algorithm>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/stage/organ/CHeartShl00.h"
#include "game/stage/organ/CHeartShl01.h"
#include "game/stage/organ/StageSetOrgan.h"
#include "game/stage/StageSetRead.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a boss as a mode machine: rest, exposure, attack and death. Requests set from outside are
// taken up in Move, which enters a mode and runs that mode's first step in the same frame.
// Exposure and attack open the windows, mWeak and mStrong, in which Damage takes vitality; outside
// them a hit is turned away. Die only raises a request, and the next Move of a fighting heart
// starts the death mode, which pays the reward once. Companion stage sets found by number are
// shown, started and stopped to match.
constexpr char SOURCE[] = "game/CStageSetHeart";
constexpr uint32_t kRateBits = 0x10;
constexpr uint32_t kHitRateBits = 0x20;
constexpr int kSoundKind = 8;
constexpr int kBlend = 10;
constexpr float kWeakDelay = 55.0f;
constexpr float kAttackWindUp = 70.0f;
constexpr float kVolleyWait = 30.0f;
// A quarter: ApplyDamage takes 25 from a status damage of 100.
constexpr float kAppliedShare = 25.0f * 0.01f;
constexpr float kStrongFactor = 1.5f;
constexpr int kLockOnJoint = 5;
constexpr int kBodyJoints[2] = {4, 5};
constexpr float kSpheres[2][4] = {{0.0f, 0.0f, -85.0f, 220.1f}, {10.0f, 50.0f, -34.0f, 90.0f}};
constexpr uint32_t kFlashColour = 0x90FFFFFFu;  // RGBA bytes 255, 255, 255, 144
constexpr float kLevelBelow[4] = {289.0f, 529.0f, 609.0f, 769.0f};

constexpr int kRows = 10;
// The tables below share one row number, taken from TableIndex modulo kRows, so each of them needs
// kRows entries and an index of 10 wraps to row 0.
constexpr float kExposureTime[kRows] = {600, 540, 540, 480, 480, 420, 420, 360, 360, 300};
constexpr float kLongExposureTime[kRows] = {900, 810, 810, 720, 720, 630, 630, 540, 540, 450};
constexpr float kAimTime[2][kRows] = {{50, 40, 40, 30, 30, 20, 20, 10, 10, 5}, {50, 40, 40, 30, 30, 20, 20, 10, 10, 5}};
constexpr float kBeamTime[kRows] = {180, 180, 270, 270, 270, 360, 360, 450, 450, 540};
constexpr bool kTwoBeams[kRows] = {false, true, false, true, true, true, true, true, true, true};
// Each count must stay within the orb slots of CHeartShl01.
constexpr int kOrbCount[kRows] = {3, 5, 4, 7, 5, 8, 6, 9, 9, 9};

// Motions of the heart's bank.
enum : int { kMotionRest = 0, kMotionExpose = 1, kMotionDeath = 2, kMotionExposeEnd = 3, kMotionAttack = 4,
             kMotionAttackEnd = 5 };

// Companions: body parts 1100-1103 (parts shown), body sets 1104-1105 (started), the signals.
constexpr int kPartSets[4] = {1100, 1101, 1102, 1103};
constexpr int kBodySets[2] = {1104, 1105};
constexpr int kSignalVariant0 = 1106;
constexpr int kSignalVariant1 = 1107;
constexpr int kSignalExposure = 1108;

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

bool ReadKey(SSHeartParam* param, const char* key, CStageSetScan* scan) {
  if (Is(key, "model")) {
    param->model = scan->GetInt();
  } else if (Is(key, "pos")) {
    param->pos.x = scan->GetFloat();
    param->pos.y = scan->GetFloat();
    param->pos.z = scan->GetFloat();
  } else if (Is(key, "uv")) {
    for (int32_t& v : param->uv) v = scan->GetInt();
  } else {
    return false;
  }
  return true;
}

void Switch(int number, bool on) {
  // A companion that is not in the room is skipped, so callers need no check of their own.
  if (CStageSet* set = CStageSet::SearchStageSet(number, SSTYPE_ANY)) {
    if (on) {
      set->Start(0);
    } else {
      set->Stop(0);
    }
  }
}

CEnemySetCtrl* EnemySets() { return OrganEnemySets(); }

FVECTOR TransOf(const FMATRIX* m) { return OrganTrans(m); }

}  // namespace

// ---- Parser and creation ----

CStageSet* CStageSetHeart::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetHeart, SSHeartParam>(
      packages, scan, SOURCE, [scan](SSHeartParam* param, const char* word) { return ReadKey(param, word, scan); });
}

CStageSetHeart::CStageSetHeart() {
  for (CTransform& p : mPlace) p.Reset();
  mLockOn.Init();
}

CStageSetHeart::~CStageSetHeart() = default;

CStageSetHeart* CStageSetHeart::Find() {
  return dynamic_cast<CStageSetHeart*>(SearchStageSet(HEART_SET_NO, SSTYPE_HEART));
}

CUIDCockpit01* CStageSetHeart::GetGauge() const { return mGauge.Get(); }

CStageSetHeart* CStageSetHeart::Create(const SStageSetPackages& packages, const SSHeartParam& param) {
  // The body spheres and the muzzle sit on joints 4 and 5.
  SStageSetBonedModel model;
  // The minimum bone count matters as much as the maximum: Setup, Sound and PayReward read the
  // matrix of joint 5 without a null check.
  if (!StageSetFindBonedModel(packages, param.model, HEART_BONE_MIN, HEART_BONE_NUM, "BoneNum <= HEART_BONE_NUM",
                              "heart model lacks joints 4 and 5.", SOURCE, &model)) {
    return nullptr;
  }
  CStageSetHeart* set = StageSetPullBoned<CStageSetHeart>(model, packages, SOURCE);
  if (set == nullptr) return nullptr;
  CStageSetSetup::ApplyLight(set->mpDraw, 1);
  std::copy(std::begin(param.uv), std::end(param.uv), set->mUv);
  for (CTransform& p : set->mPlace) {
    p.Reset();
  }
  // Only placement 0 takes the position from the parameters; 1 and 2 are left at their reset
  // values for the joints to drive.
  set->mPlace[0].SetTrans(param.pos.x, param.pos.y, param.pos.z);
  for (CTransform& p : set->mPlace) p.CalcMatrix(0);
  // Setup reads the joints and placements, so it runs after they are built and before the set is
  // registered.
  set->Setup();
  set->Register();
  return set;
}

const FMATRIX* CStageSetHeart::JointMatrix(int i) const {
  // An index out of range or an empty bone slot gives null, not a stray pointer.
  if (i < 0 || i >= mBoneNum || mpBones[i] == nullptr) return nullptr;
  return mpBones[i]->mpWorld;
}

int CStageSetHeart::LevelOf(float difficulty) {
  for (int i = 0; i < 4; ++i) {
    // The limits are exclusive: 288 is level 0, 289 is level 1, and 769 or more falls through to
    // level 4.
    if (difficulty < kLevelBelow[i]) return i;
  }
  return 4;
}

float CStageSetHeart::GetBeamTime() const { return kBeamTime[TableIndex() % kRows]; }

void CStageSetHeart::Setup() {
  mKind = ACTOR_KIND_STAGE;
  // Forced, because the mode may already read as rest while its motion and steps have not been set
  // up.
  EnterRest(true);

  // Two body spheres that follow placements 1 and 2 (joints 4 and 5).
  OrganBodyCollision(&mCollision, this, mEntry, mShape, kSpheres, mPlace, mpFollow);

  // A negative first UV value means there is no offset to apply.
  if (mUv[0] >= 0) mpDraw->SetUvOffset(mUv[0], mUv[1], 0, 0);
  mVitality = HEART_VITALITY_MAX;

  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = JointMatrix(kLockOnJoint);
  mLockOn.mPos = TransOf(mLockOn.mpMatrix);

  // The heart starts hidden with its companions stopped; StartBattle reverses this.
  ShowCompanions(false);
  SignalSets(false, false, false);

  mOwner = 255;
  // This replaces the stage kind set at the top, so the heart ends set-up as an enemy.
  mKind = ACTOR_KIND_ENEMY;
  mId = HEART_ACTOR_ID;
  mClass = HEART_CLASS;
  mRateMask |= kRateBits;
}

// ---- Stage-set operations ----

void CStageSetHeart::Start(int type) { OrganStart(type, &mActive, &mStartRequest, &mFightRequest, SOURCE); }

void CStageSetHeart::Heal(float amount) {
  // Healing stops as soon as death is requested, or it would lift the -1 that Die has stored.
  if (mDeathRequest != 0 || mMode == HEART_MODE_DEATH) return;
  mVitality = std::min(mVitality + amount, HEART_VITALITY_MAX);
}

// ---- Frame ----

void CStageSetHeart::Move() {
  UpdateSpeed();
  const float s = mSpeed;
  // Handles to a gauge or effect that has ended by itself are emptied first, so the IsEmpty test
  // in MoveAttack sees the current state.
  mGauge.DropGone();
  mChargeEffect.DropGone();
  if (mActive == 0) return;

  // A latch: healing back above half does not clear it. Exactly half does not set it.
  if (mHalf == 0 && HEART_VITALITY_MAX * 0.5f > mVitality) mHalf = 1;

  if (mStartRequest != 0) {
    mStartRequest = 0;
    // A repeated start request is consumed without effect, so gauge, enemy entry and camera are
    // set up once.
    if (mStarted == 0) StartBattle();
  }
  if (mFightRequest != 0) {
    mFightRequest = 0;
    mFighting = 1;
  }
  if (mFighting != 0) {
    // Death is tested first and in every mode. The other requests are read only at rest, so one
    // that arrives during an exposure or attack waits for the heart to return to rest.
    if (mDeathRequest != 0) {
      EnterDeath();
      mDeathRequest = 0;
    } else if (mMode == HEART_MODE_REST) {
      if (mExposureRequest != 0) {
        // The long flag is read only together with an exposure request, and both are cleared at
        // once so that it cannot carry over to the next one.
        const bool longer = mLongExposureRequest != 0;
        mExposureRequest = mLongExposureRequest = 0;
        // Exposure comes before attack 0, and attack 0 before attack 1; only one request is taken
        // per frame.
        EnterExposure(longer);
      } else if (mAttackRequest[0] != 0) {
        mAttackRequest[0] = 0;
        EnterAttack(0);
      } else if (mAttackRequest[1] != 0) {
        mAttackRequest[1] = 0;
        EnterAttack(1);
      }
    }
  }

  switch (mMode) {
    case HEART_MODE_REST:
      MoveRest();
      break;
    case HEART_MODE_EXPOSED:
      MoveExposure();
      break;
    case HEART_MODE_ATTACK:
      MoveAttack();
      break;
    case HEART_MODE_DEATH:
      MoveDeath();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }

  // This follows the mode step, so the body works with the motion already advanced for this frame.
  OrganBodyStep(&mCollision, mpDraw, mPlace, JointMatrix(kBodyJoints[0]), JointMatrix(kBodyJoints[1]), mStarted != 0,
                mUv, s);
  mPos = mPlace[0].mTrans;
  // The target is registered anew each frame, so lock-on ends simply by not registering it, as
  // happens once the death mode begins.
  if (mFighting != 0 && mMode != HEART_MODE_DEATH) {
    mLockOn.mPos = TransOf(mLockOn.mpMatrix);
    CLockOnTarget::RegisterTarget(&mLockOn);
  }
  mFlash.Step(mpDraw, s);
  CWorkTrans::RequestDraw(this);
}

void CStageSetHeart::StartBattle() {
  mStarted = 1;
  ShowCompanions(true);
  // Difficulty and level are sampled here once and not updated by this code during the fight.
  mDifficulty = OrganDifficultyValue();
  mLevel = static_cast<uint8_t>(LevelOf(mDifficulty));
  mHalf = 0;
  if (SLoadOne* file = gLoadCtrl.GetLoadedOne(6, 3)) {
    // The gauge gets a pointer to mVitality and reads it directly, so it must not outlive the
    // heart. With no loaded file the battle starts without a gauge.
    mGauge = CUIDCockpit01::Create(file, &mVitality, HEART_VITALITY_MAX, HEART_GAUGE_KIND);
  }
  if (CEnemySetCtrl* sets = EnemySets()) sets->AddEnemy(this);
  UtilReqBossCamera(HEART_CAMERA_MODE, this, 0);
}

// ---- Modes ----

void CStageSetHeart::PlayMotion(int motion) { mpDraw->SetMotionIndex(motion, kBlend, 0, nullptr); }

void CStageSetHeart::SetMode(uint8_t mode, int motion) {
  mMode = mode;
  PlayMotion(motion);
  // Both steps go back to 0, so the new mode runs its entry step on its next move.
  mStep[0] = mStep[1] = 0;
}

void CStageSetHeart::EnterRest(bool force) {
  // Without force, entering the current mode again does nothing and does not restart its motion.
  // The other Enter methods keep the same rule.
  if (!force && mMode == HEART_MODE_REST) return;
  SetMode(HEART_MODE_REST, kMotionRest);
}

void CStageSetHeart::EnterExposure(bool longer) {
  if (mMode == HEART_MODE_EXPOSED) return;
  mLongExposure = longer ? 1 : 0;
  SetMode(HEART_MODE_EXPOSED, kMotionExpose);
}

void CStageSetHeart::EnterAttack(uint8_t variant) {
  if (mMode == HEART_MODE_ATTACK) return;
  mVariant = variant;
  SetMode(HEART_MODE_ATTACK, kMotionAttack);
}

void CStageSetHeart::EnterDeath() {
  if (mMode == HEART_MODE_DEATH) return;
  SetMode(HEART_MODE_DEATH, kMotionDeath);
}

// Moves the motion on by this frame's speed and tells whether it has ended. Call it at most once
// per frame, or the motion runs too fast.
bool CStageSetHeart::Advance() {
  const int state = mpDraw->AdvanceMotion(mSpeed);
  return state == 4 || state == 0;
}

// Counts the timer down and is true only below zero: 30 at speed 1 gives 0 on the 30th call and
// true on the 31st. It stays true after that, so callers change step or keep a latch.
bool CStageSetHeart::RunTimer(float* timer) const {
  *timer -= mSpeed;
  return *timer < 0.0f;
}

void CStageSetHeart::MoveRest() {
  switch (mStep[0]) {
    case 0:
      // The signals are switched off once on entry, not on every frame of rest.
      SignalSets(false, false, false);
      mStep[0] = 1;
      break;
    case 1:
      Advance();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetHeart::MoveExposure() {
  const int row = TableIndex() % kRows;
  switch (mStep[0]) {
    case 0:
      SignalSets(false, false, true);
      Sound(127);
      mTimer2 = kWeakDelay;
      mStep[1] = 0;
      mStep[0] = 1;
      break;
    case 1:
      // mStep[1] is the latch that opens the weak window once. The delay counts only in this step,
      // so the opening motion has to last longer than it for the window to open.
      if (mStep[1] == 0 && RunTimer(&mTimer2)) {
        mWeak = 1;
        mStep[1] = 1;
      }
      if (Advance()) {
        // The hold time starts when the opening motion has ended, so that motion's length comes on
        // top of it. Row 0 holds 600 frames, or 900 for a long exposure.
        mTimer = mLongExposure != 0 ? kLongExposureTime[row] : kExposureTime[row];
        mLongExposure = 0;
        mStep[0] = 2;
      }
      break;
    case 2:
      Advance();
      if (RunTimer(&mTimer)) {
        PlayMotion(kMotionExposeEnd);
        Sound(128);
        mStep[0] = 3;
      }
      break;
    case 3:
      if (Advance()) {
        // The window stays open through the closing motion and shuts just before rest.
        mWeak = 0;
        EnterRest(false);
      }
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetHeart::MoveAttack() {
  const int row = TableIndex() % kRows;
  switch (mStep[0]) {
    case 0:
      // Two timers run side by side in step 1: mTimer until the charge effect, mTimer2 until the
      // strong window opens.
      mTimer = kAttackWindUp;
      SignalSets(mVariant == 0, mVariant == 1, false);
      Sound(139);
      mTimer2 = kWeakDelay;
      mStep[1] = 0;
      mStep[0] = 1;
      break;
    case 1:
      if (mStep[1] == 0 && RunTimer(&mTimer2)) {
        mStrong = 1;
        mStep[1] = 1;
      }
      // RunTimer stands first so that the timer counts on every frame. If no effect could be
      // created the handle stays empty, and the next frame tries again.
      if (RunTimer(&mTimer) && mChargeEffect.IsEmpty()) {
        FMATRIX at;
        Vu0UnitMatrix(&at);
        // The effect sits 100 units along the z axis of joint 5.
        Vu0TransMatrixLocal(&at, 0.0f, 0.0f, 100.0f);
        CEffectBase* effect = CEffectBase::Create(3, mVariant == 0 ? 745 : 851, &at, kRateBits);
        mChargeEffect = effect;
        if (effect != nullptr) {
          effect->SetParent(&at, JointMatrix(kLockOnJoint), 0);
          effect->mEndFlag = 1;
        }
      }
      if (Advance()) {
        // mTimer is reused here: whatever is left of the wind-up is dropped and the aim time takes
        // its place.
        mTimer = kAimTime[mVariant & 1][row];
        Sound(mVariant == 0 ? 134 : 133);
        mStep[0] = 2;
      }
      break;
    case 2:
      Advance();
      if (RunTimer(&mTimer)) {
        // FireAttack also loads mTimer with the time that step 3 waits.
        FireAttack();
        mStep[0] = 3;
      }
      break;
    case 3:
      Advance();
      if (RunTimer(&mTimer)) {
        PlayMotion(kMotionAttackEnd);
        // The charge effect lasts through the firing and ends with the closing motion.
        EndChargeEffect();
        mStep[0] = 4;
      }
      break;
    case 4:
      if (Advance()) {
        mStrong = 0;
        EnterRest(false);
      }
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetHeart::FireAttack() {
  const int row = TableIndex() % kRows;
  const FMATRIX* muzzle = JointMatrix(kLockOnJoint);
  if (mVariant == 0) {
    // The attack lasts as long as its beams: 180 frames in row 0, 540 in row 9.
    mTimer = kBeamTime[row];
    if (kTwoBeams[row]) {
      CHeartShl00::Create(this, muzzle, 0);
      CHeartShl00::Create(this, muzzle, 1);
    } else {
      // With a single beam, the low random bit picks index 0 or 1.
      CHeartShl00::Create(this, muzzle, static_cast<int>(gMtRandom.GetU32() & 1));
    }
  } else {
    mTimer = kVolleyWait;
    CHeartShl01::CreateVolley(this, muzzle, kOrbCount[row]);
    Sound(131);
  }
}

void CStageSetHeart::MoveDeath() {
  switch (mStep[0]) {
    case 0:
      // This step runs once because EnterDeath refuses a second entry, so the flag and the reward
      // are given once.
      PayReward();
      SignalSets(false, false, false);
      Sound(126);
      if (CEnemySetCtrl* sets = EnemySets()) sets->RemoveEnemy(this);
      // Death can cut an attack short before its step 3, so the charge effect has to be ended here
      // as well.
      EndChargeEffect();
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) {
        // The companions stay visible until the death motion has ended.
        ShowCompanions(false);
        mStep[0] = 2;
      }
      break;
    case 2:
      // The final step holds the dead heart in place; the mode does not request its removal.
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CStageSetHeart::PayReward() {
  CEventMissionLight* event = RoomEvent();
  if (mFlagNo != -1 && event != nullptr) event->SetFlag(mFlagNo);
  // The reward is worked out from the full vitality, not from what the player actually took off.
  const int orbs = static_cast<int>(ScaleOrbAmount(static_cast<uint32_t>(HEART_VITALITY_MAX)));
  // In this room the amount is left in the event, and neither orbs nor a style reward are given
  // here.
  if (GetRoomNo() == HEART_PAID_LATER_ROOM) {
    if (event != nullptr) event->mRewardOrb = orbs;
    return;
  }
  // A copy, so that the 400-unit shift along its z axis does not move the joint itself.
  FMATRIX at = *JointMatrix(kLockOnJoint);
  Vu0TransMatrixLocal(&at, 0.0f, 0.0f, 400.0f);
  const FVECTOR drop = TransOf(&at);
  ItemDropOrbs(orbs, &drop, 100.0f);
  if (event != nullptr) event->mRewardStyle = HEART_STYLE_REWARD;
}

// ---- Companions, sounds, effects ----

void CStageSetHeart::ShowCompanions(bool show) {
  if (show) {
    mpDraw->ShowPart(0);
  } else {
    mpDraw->HidePart(0);
  }
  for (int number : kPartSets) {
    if (CStageSet* set = SearchStageSet(number, SSTYPE_ANY)) {
      if (show) {
        set->ShowPart(0);
      } else {
        set->HidePart(0);
      }
    }
  }
  // The body sets are started and stopped, whereas the part sets above only show or hide their
  // part 0.
  for (int number : kBodySets) Switch(number, show);
}

void CStageSetHeart::SignalSets(bool variant0, bool variant1, bool exposure) {
  // Each call sets the three signals together, so turning one on also turns the others off.
  Switch(kSignalVariant0, variant0);
  Switch(kSignalVariant1, variant1);
  Switch(kSignalExposure, exposure);
}

void CStageSetHeart::Sound(int number) const {
  gMseGrm.PlaySe3d(kSoundKind, number, TransOf(JointMatrix(kLockOnJoint)), 45, 0, 0);
}

void CStageSetHeart::Effect(int number, const FVECTOR* at) const {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = at->x;
  m.m[3][1] = at->y;
  m.m[3][2] = at->z;
  // The effect is not kept: it gets no parent and stays where the hit landed.
  CEffectBase::Create(3, number, &m, kHitRateBits);
}

void CStageSetHeart::EndChargeEffect() {
  if (CEffectBase* effect = mChargeEffect.Get()) {
    effect->mEndFlag = 1;
    effect->RequestKill();
  }
  // With the handle cleared, a second call does nothing, so attack, death and kill request can
  // each call this.
  mChargeEffect.Clear();
}

// ---- Hits ----

void CStageSetHeart::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || attacker == nullptr || mFighting == 0) return;
  // A hit without a point of its own shows at the heart's position.
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  // Outside both windows the hit costs no vitality. Hit type 0 also repels the attacker; other
  // types only get a different sound.
  if (mMode == HEART_MODE_DEATH || (mWeak == 0 && mStrong == 0)) {
    Effect(6, &at);
    if (status->hitType != 0) {
      Sound(138);
    } else {
      Sound(137);
      attacker->OnRepel(status, this);
    }
    return;
  }
  float damage = status->damage;
  // In the strong window 100 becomes 150, before the difficulty and the attacker's own rate are
  // multiplied in.
  if (mStrong != 0) damage *= kStrongFactor;
  damage *= OrganDifficultyFactor();
  damage *= attacker->GetDamageRate();

  Effect(status->hitType == 0 ? 880 : 881, &at);
  Sound(status->hitType == 0 ? 121 : 120);
  mFlash.Start(mpDraw, kFlashColour);
  if (mStrong != 0) Effect(49, &at);

  attacker->HitFeedback(status, damage, 1.0f, 1.0f, 0);
  attacker->OnDamageGiven(status, this);

  mVitality -= damage;
  // A non-lethal hit leaves at least 1: vitality 5 less 20 gives -15, which is raised to 1. The
  // one-hit setting below still kills.
  if (status->nonLethal != 0 && mVitality <= 1.0f) mVitality = 1.0f;
  if (mVitality <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) Die();
}

void CStageSetHeart::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status == nullptr || other == nullptr || mFighting == 0 || mMode == HEART_MODE_DEATH) return;
  // The share skips the weak and strong windows, the difficulty factor and the attacker's rate:
  // only the fight and death checks apply.
  const float damage = kAppliedShare * status->damage;
  mFlash.Start(mpDraw, kFlashColour);
  // The share has no hit point of its own: it shows on the heart's core.
  const FVECTOR at = TransOf(JointMatrix(kLockOnJoint));
  Effect(49, &at);
  mVitality -= damage;
  if (mVitality <= 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) Die();
}

void CStageSetHeart::Die() {
  // Vitality goes below zero whatever the last hit took, including a one-hit kill that left some
  // over.
  mVitality = -1.0f;
  // Only a request: the mode changes in Move, so a hit never switches modes in the middle of
  // another step.
  mDeathRequest = 1;
}

// ---- Work ----

void CStageSetHeart::Draw() {
  OrganDraw(mActive != 0, mpDraw, mPlace[0]);
}

void CStageSetHeart::OnKillRequest() {
  // The charge effect hangs on a joint of this heart, so it is ended before the heart goes.
  EndChargeEffect();
  OrganLeave(this, &mGauge);
}

void CStageSetHeart::OnExit() {
  OrganRelease(&mCollision, &mDrawFrame, &mpDraw);
  // The bones are released last, after the draw that uses them.
  mBoneFrames.Release();
}
