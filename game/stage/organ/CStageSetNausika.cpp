// The crawler of the organ room: parser, creation, set-up, the mode steps, the route, hits and death.
#include "game/stage/organ/CStageSetNausika.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/stage/StageSetRead.h"
#include "game/stage/organ/StageSetOrgan.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr char SOURCE[] = "game/CStageSetNausika";
constexpr uint32_t kRateBits = 0x10;
constexpr uint32_t kHitRateBits = 0x20;
constexpr uint32_t kClearedHitBits = 0x30000;
// The reaction bytes 0, 0, 0, 24.
constexpr uint16_t kOffFlags = SS_OFF_WALL_JUMP | SS_OFF_WALL_DASH;
constexpr uint8_t kImmovable = 13;
constexpr int kSoundKind = 8;
constexpr int kBackEffect = 850;
constexpr int kBackJoint = 15;
constexpr float kBodyRadius = 500.0f;
constexpr float kDeathRadius = 700.0f;
constexpr float kAcceleration = 0.05f;
constexpr float kBob = 12.0f;
constexpr int kBobStep = 1024;
constexpr float kRestTime = 30.0f;
constexpr float kCrawlCheck = 50.0f;
constexpr float kAmbientInterval = 30.0f;
constexpr float kVoiceGap = 60.0f;
constexpr float kLevelBelow[4] = {200.0f, 500.0f, 800.0f, 1000.0f};
constexpr float kDifficultyFactor[5] = {2.0f, 1.0f, 0.9f, 0.7f, 0.5f};
constexpr float kAttackFast = 40.0f;
constexpr float kAttackSlow = 69.0f;
constexpr float kOrbScatter = 100.0f;
constexpr float kOrbsAhead = 600.0f;

// Damage 1000 with reaction 2 (the word layout of every attack-status record).
constexpr SAttackStatus kBite{2,   0,      0,    0,    1000.0f, 10.0f, 500.0f, 0.0f, 60.0f, 0, 10.0f, 1, 200.0f,
                              120.0f, 5.0f, 0, 0, 30.0f, 1, 0, 255, 0};

enum : int { kMotionRest = 0, kMotionStrike = 1, kMotionFlinch = 2, kMotionDeath = 3, kMotionCrawl = 4,
             kMotionQuickStrike = 5 };

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

CGameMediator* Mediator() { return GetGameMediator(); }

CEnemySetCtrl* EnemySets() {
  CGameMediator* m = Mediator();
  return m != nullptr ? m->mpEnemySetCtrl : nullptr;
}

CPlayer* MainPlayer() {
  CGameMediator* m = Mediator();
  return m != nullptr ? m->mpPlayer[0] : nullptr;
}

float DifficultyValue() {
  CGameMediator* m = Mediator();
  if (m == nullptr || m->mpGameW == nullptr || m->mpGameW->mpDifficult == nullptr) return 0.0f;
  return m->mpGameW->mpDifficult->Get();
}

float Distance(const FVECTOR& a, const FVECTOR& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

FVECTOR Trans(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

}  // namespace

// ---- Parser and creation ----

bool CStageSetNausika::ReadKey(SSNausikaParam* param, const char* key, CStageSetScan* scan) {
  if (Is(key, "model")) {
    param->model = scan->GetInt();
  } else if (Is(key, "num")) {
    const int num = scan->GetInt();
    // The route table holds 64 points: a longer route is cut there.
    if (!KernelAssertMsg(num <= NAUSIKA_ROUTE_MAX, "false", "num over 64.", SOURCE, __LINE__)) {
      param->num = NAUSIKA_ROUTE_MAX;
    } else {
      param->num = std::max(num, 0);
    }
  } else if (Is(key, "root")) {
    for (int i = 0; i < param->num; ++i) {
      const float x = static_cast<float>(scan->GetInt());
      const float y = static_cast<float>(scan->GetInt());
      const float z = static_cast<float>(scan->GetInt());
      param->route[i] = FVECTOR{x, y, z, 1.0f};
    }
  } else {
    return false;
  }
  return true;
}

CStageSet* CStageSetNausika::Factory(const SStageSetPackages& packages, CStageSetScan* scan) {
  return StageSetCreateWithPackages<CStageSetNausika, SSNausikaParam>(
      packages, scan, SOURCE, [scan](SSNausikaParam* param, const char* key) { return ReadKey(param, key, scan); });
}

CStageSetNausika::CStageSetNausika() {
  Vu0UnitMatrix(&mWorld);
  mLockOn.Init();
}

CStageSetNausika::~CStageSetNausika() = default;

CStageSetNausika* CStageSetNausika::Create(const SStageSetPackages& packages, const SSNausikaParam& param) {
  // Every joint up to 15 is used (the back effect on 15, the corrections on 0 to 14).
  SStageSetBonedModel model;
  if (!StageSetFindBonedModel(packages, param.model, NAUSIKA_BONE_NUM, NAUSIKA_BONE_NUM,
                              "BoneNum <= NAUSIKA_BONE_NUM", "crawler model lacks joints.", SOURCE, &model)) {
    return nullptr;
  }
  CStageSetNausika* set = StageSetPullBoned<CStageSetNausika>(model, packages, SOURCE);
  if (set == nullptr) return nullptr;
  set->mpDraw->GetModel()->SetOtLvObj();

  const int count = std::clamp(param.num, 0, NAUSIKA_ROUTE_MAX);
  std::copy(param.route, param.route + count, set->mRoute);
  set->mRouteCount = static_cast<uint8_t>(count);
  set->mPos = set->mRoute[0];
  set->mPos.w = 1.0f;
  set->AimAtPoint();
  set->BuildWorld();
  set->Setup();
  set->Register();
  return set;
}

CBone* CStageSetNausika::GetJointWork(int index) {
  if (index < 0 || index >= mBoneNum) return nullptr;
  return mpBones[index];
}

int CStageSetNausika::LevelOf(float difficulty) {
  for (int i = 0; i < 4; ++i) {
    if (difficulty < kLevelBelow[i]) return i;
  }
  return 4;
}

void CStageSetNausika::Setup() {
  mKind = ACTOR_KIND_STAGE;
  mVitality = mVitalityMax = NAUSIKA_VITALITY;
  mDifficulty = DifficultyValue();
  mLevel = static_cast<uint8_t>(LevelOf(mDifficulty));
  EnterRest();
  BodyCollision(kBodyRadius);
  mLockOn.Init();
  mLockOn.mpOwner = this;
  mLockOn.mpMatrix = &mWorld;
  mLockOn.mPos = Trans(mWorld);
  mRateMask |= kRateBits;
}

// ---- Stage-set operations ----

void CStageSetNausika::Start(int) {
  mActive = 1;
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY;
  mId = NAUSIKA_ACTOR_ID;
  mClass = NAUSIKA_CLASS;
  // A dead crawler stays dead: started again it does not count among the live enemies.
  if (mInLiveList == 0 && mMode != NAUSIKA_MODE_DEATH) {
    if (CEnemySetCtrl* sets = EnemySets()) {
      sets->AddEnemy(this);
      mInLiveList = 1;
    }
  }
}

void CStageSetNausika::LeaveLiveList() {
  if (mInLiveList == 0) return;
  if (CEnemySetCtrl* sets = EnemySets()) sets->RemoveEnemy(this);
  mInLiveList = 0;
}

// ---- Frame ----

void CStageSetNausika::Move() {
  UpdateSpeed();
  const float s = mSpeed;
  mBackEffect.DropGone();
  if (mActive == 0) return;

  if (mRunning == 0) {
    const FMATRIX* back = mpBones[kBackJoint]->mpWorld;
    FMATRIX at;
    Vu0UnitMatrix(&at);
    CEffectBase* effect = CEffectBase::Create(3, kBackEffect, &at, kRateBits);
    mBackEffect = effect;
    if (effect != nullptr) {
      effect->SetParent(&at, back, 0);
      effect->mEndFlag = 1;
    }
    mRunning = 1;
  } else {
    RunModes();
  }

  BuildWorld();
  mCollision.Update(0, s);
  Vu0UnitMatrix(&mpBones[0]->mLocal);
  mpDraw->GetModel()->mTimeRate = s;
  mpDraw->CalcMatrix(&mWorld);
  MoveFlash();
  CWorkTrans::RequestDraw(this);
}

void CStageSetNausika::BuildWorld() {
  Vu0UnitMatrix(&mWorld);
  Vu0RotMatrixY(&mWorld, &mWorld, static_cast<float>(mYaw) * VU0_RAD_PER_ANGLE16);
  mWorld.m[3][0] = mPos.x;
  mWorld.m[3][1] = mPos.y;
  mWorld.m[3][2] = mPos.z;
}

void CStageSetNausika::PostMove() {
  const FMATRIX& push = mCollision.mCorrection[0];
  const float dx = push.m[3][0];
  const float dy = push.m[3][1];
  const float dz = push.m[3][2];
  mPos.x += dx;
  mPos.y += dy;
  mPos.z += dz;
  mPos.w = 1.0f;
  for (int i = 0; i < NAUSIKA_BONE_NUM - 1 && i < mBoneNum; ++i) {
    FMATRIX* m = mpBones[i]->mpWorld;
    m->m[3][0] += dx;
    m->m[3][1] += dy;
    m->m[3][2] += dz;
  }
}

void CStageSetNausika::RunModes() {
  if (mDeathRequest != 0) {
    mDeathRequest = 0;
    if (mMode != NAUSIKA_MODE_DEATH) {
      mMode = NAUSIKA_MODE_DEATH;
      SetMotion(kMotionDeath);
      mStep[0] = 0;
    }
  }
  if (mFlinchRequest != 0) {
    mFlinchRequest = 0;
    if (mMode != NAUSIKA_MODE_FLINCH && mMode != NAUSIKA_MODE_DEATH) {
      mMode = NAUSIKA_MODE_FLINCH;
      SetMotion(kMotionFlinch);
      mStep[0] = 0;
    }
  }
  switch (mMode) {
    case NAUSIKA_MODE_REST:
      MoveRest();
      break;
    case NAUSIKA_MODE_CRAWL:
      MoveCrawl();
      break;
    case NAUSIKA_MODE_ATTACK:
      MoveAttack();
      break;
    case NAUSIKA_MODE_FLINCH:
      MoveFlinch();
      break;
    case NAUSIKA_MODE_DEATH:
      MoveDeath();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
  if (mMode != NAUSIKA_MODE_DEATH) {
    // Only the started creature is an enemy the player can lock on.
    if (mKind == ACTOR_KIND_ENEMY) {
      mLockOn.mPos = Trans(mWorld);
      CLockOnTarget::RegisterTarget(&mLockOn);
    }
    if (RunTimer(&mSoundTimer)) {
      mSoundTimer = kAmbientInterval;
      Sound(103 + static_cast<int>(gMtRandom.GetU32() % 4), mPos);
    }
  }
  MoveVoice();
}

void CStageSetNausika::MoveVoice() {
  if (mVoiceOn == 0) return;
  switch (mVoiceStep) {
    case 0:
      Sound((gMtRandom.GetU32() & 1) != 0 ? 111 : 112, mPos);
      mVoiceTimer = kVoiceGap;
      mVoiceStep = 1;
      break;
    case 1:
      if (RunTimer(&mVoiceTimer)) {
        Sound((gMtRandom.GetU32() & 1) != 0 ? 109 : 110, mPos);
        mVoiceOn = 0;
      }
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

// ---- Modes ----

void CStageSetNausika::SetMotion(int motion) { mpDraw->SetMotionIndex(motion, 0, 0, nullptr); }

bool CStageSetNausika::Advance() {
  const int state = mpDraw->AdvanceMotion(mSpeed);
  return state == 4 || state == 0;
}

bool CStageSetNausika::RunTimer(float* timer) const {
  *timer -= mSpeed;
  return *timer < 0.0f;
}

void CStageSetNausika::EnterRest() {
  if (mMode != NAUSIKA_MODE_CRAWL) SetMotion(kMotionRest);
  mMode = NAUSIKA_MODE_REST;
  mTimer = kRestTime;
  mMoveSpeed = 0.0f;
  mStep[0] = 0;
}

void CStageSetNausika::EnterCrawl() {
  if (mMode != NAUSIKA_MODE_REST) SetMotion(kMotionCrawl);
  mMode = NAUSIKA_MODE_CRAWL;
  mTimer = kCrawlCheck;
  mStep[0] = 0;
}

void CStageSetNausika::EnterAttack() {
  mMode = NAUSIKA_MODE_ATTACK;
  if (mLevel < 3 && mVitality >= 1000.0f) {
    SetMotion(kMotionStrike);
    mTimer = kAttackSlow;
  } else {
    SetMotion(kMotionQuickStrike);
    mTimer = kAttackFast;
  }
  mStep[0] = 0;
  StartVoice();
}

void CStageSetNausika::StartVoice() {
  if (mVoiceOn != 0) return;
  mVoiceOn = 1;
  mVoiceStep = 0;
  mVoiceTimer = 0.0f;
}

void CStageSetNausika::MoveRest() {
  if (mStep[0] == 0) {
    BodyCollision(kBodyRadius);
    mStep[0] = 1;
  }
  if (RunTimer(&mTimer)) {
    EnterCrawl();
  }
  Advance();
}

void CStageSetNausika::MoveCrawl() {
  if (mStep[0] == 0) {
    BodyCollision(kBodyRadius);
    mStep[0] = 1;
  }
  if (RunTimer(&mTimer)) {
    if (PlayerNear()) {
      EnterAttack();
    } else {
      mTimer = kCrawlCheck;
    }
  }
  MoveAlongRoute();
  Advance();
}

void CStageSetNausika::MoveAttack() {
  if (mStep[0] == 0 && RunTimer(&mTimer)) {
    AttackCollision();
    // The voice is switched back on where it stood: after the slow wind-up its first cry is
    // over and the closing one follows at once.
    mVoiceOn = 1;
    Sound(107, mPos);
    mStep[0] = 1;
  }
  MoveAlongRoute();
  if (Advance()) EnterRest();
}

void CStageSetNausika::MoveFlinch() {
  if (mStep[0] == 0) {
    BodyCollision(kBodyRadius);
    Sound(113, mPos);
    mStep[0] = 1;
  }
  if (Advance()) EnterRest();
}

void CStageSetNausika::MoveDeath() {
  switch (mStep[0]) {
    case 0:
      BodyCollision(kDeathRadius);
      Sound(114, mPos);
      EndBackEffect();
      if (CPlayer* player = MainPlayer()) player->AddStyleExp(NAUSIKA_STYLE_REWARD);
      LeaveLiveList();
      mStep[0] = 1;
      break;
    case 1:
      if (Advance()) {
        FVECTOR at;
        const int ahead = mRouteIndex + 3;
        if (ahead < mRouteCount - 1) {
          at = mRoute[ahead];
        } else {
          FMATRIX front = mWorld;
          Vu0TransMatrixLocal(&front, 0.0f, 0.0f, kOrbsAhead);
          at = Trans(front);
        }
        ItemDropOrbs(NAUSIKA_ORB_REWARD, &at, kOrbScatter);
        mStep[0] = 2;
      }
      break;
    case 2:
      Advance();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

bool CStageSetNausika::PlayerNear() const {
  const CPlayer* player = MainPlayer();
  return player != nullptr && Distance(player->mPos, mPos) <= NAUSIKA_ATTACK_RANGE;
}

// ---- Route ----

void CStageSetNausika::AimAtPoint() {
  const FVECTOR& to = mRoute[mRouteIndex];
  mYaw = UtilCalcRotYToTarget(&to, &mPos);
  const float dx = to.x - mPos.x;
  const float dy = to.y - mPos.y;
  const float dz = to.z - mPos.z;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Standing on the point there is no way to go: it waits for the next one.
  mDirection = length > 0.0f ? FVECTOR{dx / length, dy / length, dz / length, 1.0f} : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

void CStageSetNausika::MoveAlongRoute() {
  if (mRouteEnded != 0 || mRouteCount == 0) return;
  const float s = mSpeed;
  if (Distance(mPos, mRoute[mRouteIndex]) <= NAUSIKA_POINT_REACHED) {
    if (mRouteIndex + 1 < mRouteCount - 1) {
      ++mRouteIndex;
    } else {
      mRouteEnded = 1;
    }
    if (mRouteEnded == 0) {
      AimAtPoint();
      gAppli.GetView().SetVib(3, 15, 10, 0);
    } else {
      gAppli.GetView().SetVib(3, 50, 30, 0);
    }
  }
  if (mRouteEnded != 0) return;
  mMoveSpeed = std::min(mMoveSpeed + kAcceleration * s, NAUSIKA_SPEED_MAX);
  mBobPhase = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(mBobPhase) + kBobStep * s));
  const float step = kBob * Vu0SinAngle16(mBobPhase) + mMoveSpeed;
  mPos.x += mDirection.x * step * s;
  mPos.y += mDirection.y * step * s;
  mPos.z += mDirection.z * step * s;
  mPos.w = 1.0f;
}

// ---- Collision ----

void CStageSetNausika::ArmVolumes(int count, int attackFrames) {
  mCollision.mPushWeight = kImmovable;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  mpWorldList[0] = &mWorld;
  for (int k = 0; k < count; ++k) {
    CCollision* volume = mCollision.SetCollision(k, k == 0 ? -1 : attackFrames, mpWorldList, 1);
    if (volume == nullptr) continue;
    volume->mHitMask &= ~kClearedHitBits;
    OrganReactionBytes(volume, kOffFlags);
  }
}

void CStageSetNausika::BodyCollision(float radius) {
  mCollision.ReleaseAll();
  SSHitShape shape;
  shape.shape = SS_HIT_SPHERE;
  shape.value[3] = radius;
  CStageSetSetup::MakeHitShape(mShape[0], &shape);
  mEntry[0][0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  mCollision.Init(&mEntry[0][0], COLLISION_ENTRY_BYTES, &mShape[0][0], COLLISION_SHAPE_BYTES, 4, nullptr, 0, this,
                  nullptr);
  ArmVolumes(1, 0);
}

void CStageSetNausika::AttackCollision() {
  mCollision.ReleaseAll();
  SSHitShape body;
  body.shape = SS_HIT_SPHERE;
  body.value[3] = kBodyRadius;
  CStageSetSetup::MakeHitShape(mShape[0], &body);
  SSHitShape bite;
  bite.shape = SS_HIT_SPHERE;
  const float biteShape[4] = {0.0f, -100.0f, 380.0f, 200.0f};
  std::copy(std::begin(biteShape), std::end(biteShape), bite.value);
  CStageSetSetup::MakeHitShape(mShape[1], &bite);
  mEntry[0][0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
  mEntry[1][0] = COLLISION_ENTRY_ATTACK;
  mEntry[1][2] = 1;
  mCollision.Init(&mEntry[0][0], sizeof mEntry, &mShape[0][0], sizeof mShape, 4, &kBite, 1, this, nullptr);
  ArmVolumes(2, 10);
}

// ---- Hits ----

void CStageSetNausika::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || attacker == nullptr || mMode == NAUSIKA_MODE_DEATH) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  float damage = status->damage;
  const int difficulty = gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY);
  if (difficulty >= 0 && difficulty <= 4) damage *= kDifficultyFactor[difficulty];
  damage *= attacker->GetDamageRate();

  const bool ranged = status->hitType != 0;
  Effect(ranged ? 555 : 556, at);
  if (ranged) {
    SetFlash(0);
  } else {
    SetFlash(1);
    mMoveSpeed = 0.0f;
  }
  attacker->HitFeedback(status, damage, 1.0f, 1.0f, 0);
  attacker->OnDamageGiven(status, this);

  mDamageSinceFlinch += damage;
  mVitality -= damage;
  if (status->nonLethal != 0 && mVitality < 1.0f) mVitality = 1.0f;
  if (mVitality < 0.0f || gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) != 0) {
    mVitality = -1.0f;
    mDeathRequest = 1;
  } else if (mDamageSinceFlinch > NAUSIKA_FLINCH_DAMAGE) {
    mFlinchRequest = 1;
    mDamageSinceFlinch = 0.0f;
  }
  Sound(ranged ? 101 : 100, at);
}

void CStageSetNausika::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status == nullptr || mMode == NAUSIKA_MODE_DEATH) return;
  SetFlash(0);
  mDamageSinceFlinch += status->damage;
  mVitality -= status->damage;
  mMoveSpeed = 0.0f;
  if (mVitality >= 0.0f && gSystemData.GetU8(SYSTEM_DATA_ONE_HIT) == 0) {
    mFlinchRequest = 1;
    mDamageSinceFlinch = 0.0f;
  } else {
    mVitality = -1.0f;
    mDeathRequest = 1;
  }
  Sound(101, mPos);
}

void CStageSetNausika::AttackHit(const SAttackStatus*, IActor*, const FVECTOR* hit) {
  Sound(108, hit != nullptr ? *hit : mPos);
}

// ---- Flash, sounds, effects ----

void CStageSetNausika::SetFlash(int state) {
  mFlashState = state;
  mFlashTimer = 0.0f;
  mFlashColour = 0x90FFFFFFu;  // RGBA bytes 255, 255, 255, 144
  mpDraw->GetModel()->StartColorFadeIn(mFlashColour, 1.0f);
}

void CStageSetNausika::MoveFlash() {
  switch (mFlashState) {
    case 0:
      mFlashState = 2;
      mFlashTimer = 10.0f;
      mpDraw->GetModel()->FadeOutColor(0.1f);
      break;
    case 1:
      mFlashState = 3;
      mFlashTimer = 20.0f;
      mpDraw->GetModel()->FadeOutColor(0.05f);
      break;
    case 2:
    case 3:
      if (RunTimer(&mFlashTimer)) {
        mFlashState = 4;
        mpDraw->GetModel()->StopColorFade();
        return;
      }
      break;
    case 4:
      return;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return;
  }
  mpDraw->GetModel()->UpdateColorFade();
}

void CStageSetNausika::Sound(int number, const FVECTOR& at) const { gMseGrm.PlaySe3d(kSoundKind, number, at, 40, 0, 0); }

void CStageSetNausika::Effect(int number, const FVECTOR& at) const {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  CEffectBase::Create(3, number, &m, kHitRateBits);
}

void CStageSetNausika::EndBackEffect() {
  if (CEffectBase* effect = mBackEffect.Get()) {
    effect->mEndFlag = 1;
    effect->RequestKill();
  }
  mBackEffect.Clear();
}

// ---- Work ----

void CStageSetNausika::Draw() {
  if (mActive == 0 || mpDraw == nullptr) return;
  mpDraw->Draw(&mWorld);
}

void CStageSetNausika::OnKillRequest() {
  EndBackEffect();
  // A crawler removed with the room leaves the live list with it.
  LeaveLiveList();
}

void CStageSetNausika::OnExit() {
  mCollision.ReleaseAll();
  CStageSetSetup::FreeCDraw(&mDrawFrame, mpDraw);
  mpDraw = nullptr;
  mBoneFrames.Release();
}
