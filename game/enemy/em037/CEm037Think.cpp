// The final boss's frame step and decisions: think requests, the attack choice, the phases, the
// fatigue, the arena clamp, the random pickers and the ring points.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em037/CEm037.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/core/UtilityFunc.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "mw/MSE/MseGrm.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm037";
constexpr float kSink = 50.0f;
constexpr int kRingTries = 36;
constexpr float kRingStep = 10.0f * VU0_PI / 180.0f;

// The global frame step: the frame-rate compensation rate alone.
float GlobalStep() { return gWorkRate.GetRate(1u); }

bool IsNeutralOrStep(int think) { return think == 100 || (think >= 103 && think <= 106); }

}  // namespace

CPlayer* CEm037::Player() const {
  CGameMediator* m = GetGameMediator();
  return m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
}

// ---- Requests ----

void CEm037::SetAction(int32_t think) {
  // The death lock and the final state refuse every request made here. An accepted one only stores
  // the think number; Think acts on it, and a later call before that replaces it.
  if (mThinkLock != 0 || mState == COM_STATE_FINAL) return;
  mThinkReq = 1;
  mThinkNo = think;
  mActive = 1;
  KillJumpShell();
}

void CEm037::ChangeAction(int32_t action) { mActionNo = action; }

void CEm037::SetMotion(int motion) {
  mPrevMotionNo = mMotionNo;
  mMotionNo = motion;
  const SEm037Motion m = Em037Motion(motion);
  mTable.SetTable(m.group, m.number);
}

void CEm037::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

// ---- Pickers ----

namespace {

// Picks from 0 to n - 1 without repeating the last pick. A repeat moves on to the next number,
// wrapping at n: with n = 3 and last = 2, a drawn 2 becomes 0. The number after the last pick is
// therefore about twice as likely as each other one.
int PickAvoiding(int n, int32_t* last) {
  int pick = static_cast<int>(gMtRandom.GetU32() % static_cast<uint32_t>(n));
  if (pick == *last) pick = (pick + 1) % n;
  *last = pick;
  return pick;
}

}  // namespace

// Both attack pickers share one memory, so the last attack of the first half is also avoided by
// the first pick of the second.
int CEm037::PickAttack3() { return PickAvoiding(3, &mPickAttack); }
int CEm037::PickAttack5() { return PickAvoiding(5, &mPickAttack); }

int CEm037::PickExtra() {
  mExtraKind = PickAvoiding(3, &mPickExtra);
  return mExtraKind;
}

// A hit adds in proportion to mLastDamage, which must be set before the call; a warp adds a fixed
// amount.
void CEm037::AddFatigue(bool hit) {
  const SEm037Level& level = kEm037Level[mLevelRank];
  mFatigue += hit ? level.fatiguePerDamage * mLastDamage : level.fatiguePerWarp;
}

// This only raises the flag. Think turns it into think 107 at the next suitable request, and
// ChooseAttack clears it together with the fatigue.
void CEm037::CheckFatigue() {
  if (mFatigue > kEm037Level[mLevelRank].fatigueLimit[mSecondHalf != 0 ? 1 : 0]) mFatigueFull = 1;
}

// ---- Positions ----

void CEm037::ArenaClamp() {
  mClampedY = 0;
  mClampedXZ = 0;
  FVECTOR& pos = BodyPos();
  const int t = mThinkNo;
  // These thinks control the height themselves, so the pull to the floor is left out for them. The
  // radius limit below still applies.
  const bool held = t == 101 || t == 110 || t == 121 || t == 122 || t == 123 || t == 125 || t == 128;
  if (!held && mWork.mAir != 1) {
    pos.y -= kSink * mSpeed;
    if (pos.y < EM037_FLOOR) {
      pos.y = EM037_FLOOR;
      mClampedY = 1;
    }
  }
  const float dx = pos.x - EM037_CENTRE.x;
  const float dz = pos.z - EM037_CENTRE.z;
  const float r = std::sqrt(dx * dx + dz * dz);
  if (r > EM037_ARENA_RADIUS) {
    // The offset from the centre is scaled back to the radius, which keeps its direction: with a
    // radius of 100, an offset of (120, 160) has length 200 and becomes (60, 80).
    pos.x = EM037_CENTRE.x + dx / r * EM037_ARENA_RADIUS;
    pos.z = EM037_CENTRE.z + dz / r * EM037_ARENA_RADIUS;
    mClampedXZ = 1;
  }
}

// Returns a point at a random distance and angle about the boss or the player. Its y is 0, so
// callers should take x and z only, as PickWarpSpot does.
FVECTOR CEm037::PickRingPoint(int n) {
  if (!KernelAssert(n >= 0 && n < 9, "ring < 9", kSource, __LINE__)) n = 1;
  const SEm037Ring& ring = kEm037Ring[n];
  FVECTOR centre = BodyPos();
  CPlayer* player = Player();
  if (ring.aboutPlayer != 0 && player != nullptr) centre = player->mPos;
  const float r = ring.radius + gMtRandom.GetFloat() * ring.spread;
  float a = gMtRandom.GetFloat() * 2.0f * VU0_PI;
  FVECTOR point{};
  // 36 tries of 10 degrees make one full turn at the same distance. If no try lies inside the
  // arena, the last point is returned although it is outside.
  for (int i = 0; i < kRingTries; ++i) {
    point = FVECTOR{centre.x + r * std::sin(a), 0.0f, centre.z + r * std::cos(a), 1.0f};
    const float dx = point.x - EM037_CENTRE.x;
    const float dz = point.z - EM037_CENTRE.z;
    if (std::sqrt(dx * dx + dz * dz) < EM037_ARENA_RADIUS) break;
    a += kRingStep;
  }
  return point;
}

void CEm037::PickWarpSpot(int n) {
  const FVECTOR p = PickRingPoint(n);
  BodyPos().x = p.x;
  BodyPos().z = p.z;
}

void CEm037::TurnToPlayer(float rate) {
  CPlayer* player = Player();
  if (player == nullptr) return;
  const FVECTOR& pos = BodyPos();
  float dx = player->mPos.x - pos.x;
  float dz = player->mPos.z - pos.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (len <= 0.0f) return;
  dx /= len;
  dz /= len;
  const float dot = dx * mBodyMatrix.m[0][0] + dz * mBodyMatrix.m[0][2];
  if (std::fabs(dot) < 0.01f) return;
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixY(&turn, &turn, dot * rate * VU0_PI / 180.0f);
  // The multiplication also turns the translation row, so the position is copied first and put
  // back afterwards. It has to be a copy, because pos is a reference.
  const FVECTOR keep = pos;
  FMATRIX out;
  Vu0MulMatrix(&out, &turn, &mBodyMatrix);
  mBodyMatrix = out;
  BodyPos() = keep;
}

// ---- Frame step ----

void CEm037::ChooseAttack() {
  // An attack starts only from a neutral or step think and outside down time. It waits for the
  // attack desire to reach the level's limit, unless mNextAttack already names an attack; -1 means
  // none.
  if (!IsNeutralOrStep(mThinkNo) || mDownTime != 0) return;
  if (mAttackDesire < kEm037Level[mLevelRank].attackWait && mNextAttack == -1) return;
  mAttackDesire = 0.0f;
  mFatigue = 0.0f;
  mFatigueFull = 0;
  if (mSecondHalf == 0) {
    if (mNextAttack == -1) mNextAttack = PickAttack3();
    SetAction(117 + mNextAttack);
  } else if (mFloat == 0) {
    mLeapTarget = -1;
    SetAction(123);
  } else {
    if (mNextAttack == -1) mNextAttack = PickAttack5();
    static constexpr int kThinks[5] = {117, 118, 119, 127, 128};
    // The picker gives 0 to 4; the clamp covers a value of mNextAttack that was set elsewhere.
    SetAction(kThinks[std::clamp(mNextAttack, 0, 4)]);
  }
  mNextAttack = -1;
}

void CEm037::CountDownTime() {
  if (mDownTime == 0 || mState == COM_STATE_FINAL || mActionNo == 11) return;
  const float step = GlobalStep();
  CPlayer* player = Player();
  // While the player holds time control, the down time runs at the level's own factor, and only on
  // frames where the boss itself moves.
  if (player != nullptr && player->mTimeControlHold == 1) {
    if (mSpeed > 0.0f) mDownTimer -= step * kEm037Level[mLevelRank].slowTimeFactor;
  } else {
    mDownTimer -= step;
  }
  if (mDownTimer < 0.0f) SetAction(108);
}

// The order matters. The speed is refreshed first, since the later steps count with it, and links
// to ended objects are dropped before anything uses them. ChooseAttack, the half-life check and
// CountDownTime only leave requests, which Think takes up in the same frame, before UpdateAction
// runs.
void CEm037::RunFrame() {
  UpdateSpeed();
  mTableSpeed = mSpeed;
  mLastHit = 0;
  DropGoneLinks();
  ChooseAttack();
  if (mFightNo != 0 && mDamageResult.hp < kEm037Fight[mFightNo].secondHalfBelow && mSecondHalf == 0) {
    mSecondHalfReq = 1;
  }
  CountDownTime();
  Think();
  bool run = true;
  bool stopped = false;  // a hit-stop frame: no action and no placing
  // An event hold comes before the hit stop, whose timer then stands still. A held frame still
  // places the body and the model; a hit-stop frame leaves both where they were.
  if (mEventHold != 0) {
    CPlayer* player = Player();
    if (player != nullptr && player->mHoldFlag == 1) run = false;
  } else if (mHitStop > 0.0f) {
    mHitStop -= GlobalStep();
    run = false;
    stopped = true;
  }
  if (run) {
    UpdateAction();
    mTable.Update();
  }
  if (!stopped) {
    mPos = BodyPos();
    mPos.w = 1.0f;
    // The actor's yaw follows the body's Z axis: the AI and a player struck by the body read it.
    SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mBodyMatrix.m[2][0], mBodyMatrix.m[2][2])));
    if (mDraw[0].IsModelSet() != 0) {
      // The hover height is added to a copy, so the body matrix stays at its own height for
      // movement and clamping.
      FMATRIX drawMatrix = mBodyMatrix;
      if (mFloat != 0) drawMatrix.m[3][1] += mHoverHeight + 150.0f;
      mDraw[0].CalcMatrix(&drawMatrix);
    }
  }
  // The clamp corrects the body after mPos and the first model were placed, so they take the
  // correction on the next frame that places them.
  ArenaClamp();
  AuraStep();
  mHitMark.Update();
  mDamageCalc.Update();
  if (mDraw[1].IsModelSet() != 0 && mpBody[0]->mpWorld != nullptr) {
    mSecondMatrix = *mpBody[0]->mpWorld;
    mDraw[1].CalcMatrix(&mSecondMatrix);
  }
  if (mActive != 0) mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  CWorkTrans::RequestDraw(this);
  UpdateLook();
  // The flashes fade by 16 a frame whatever the boss's speed: one of 255 is gone after 16 frames.
  for (int32_t& f : mFlash) f = std::max(f - 16, 0);
  for (int d = 0; d < 2; ++d) {
    for (int p = 0; p < 6; ++p) {
      mDraw[d].SetMaterialAlphaA(p, mFlash[0]);
      mDraw[d].SetMaterialAlphaB(p, mFlash[1]);
    }
  }
  mDraw[2].SetMaterialAlphaA(0, mFlash[0]);
  mDraw[2].SetMaterialAlphaB(0, mFlash[1]);
  // An active boss can be locked on to except during actions 56 to 58; an inactive one only during
  // actions 22, 30 and 38.
  if (mActive != 0 ? !(mActionNo >= 56 && mActionNo <= 58) : (mActionNo == 22 || mActionNo == 30 || mActionNo == 38)) {
    CLockOnTarget::RegisterTarget(&mLockOn[0]);
  }
}

// ---- Think ----

void CEm037::Think() {
  if (mThinkReq == 0) return;
  mThinkReq = 0;
  const int t = mThinkNo;
  // The second half comes before the fatigue and may also replace think 109. For other thinks both
  // flags stay set and wait for a later request.
  if (mSecondHalfReq != 0 && (t == 100 || (t >= 102 && t <= 106) || t == 109)) {
    StartSecondHalf();
    mThinkNo = 121;
    return;
  }
  if (mFatigueFull != 0 && (t == 100 || (t >= 102 && t <= 106))) {
    mThinkNo = 107;
    StartThink(107);
    return;
  }
  StartThink(t);
}

// ---- The charge aura ----

namespace {

CEffectBase* AuraEffect(int no, const FMATRIX* local, const FMATRIX* parent) {
  CEffectBase* e = CEffectBase::Create(3, no, nullptr, 0x10);
  if (e != nullptr) e->SetParent(local, parent, 1);
  return e;
}

}  // namespace

void CEm037::AuraKill() {
  for (CEffectRef& e : mAura) e.Kill();
  mAuraState = 0;
  mAuraTimer = 0.0f;
}

// The aura runs through states 0 idle, 1 starting, 2 looping and 3 ending. A start counts only
// when idle, and AuraEnd only while looping, so an end asked for during the 53 starting frames
// does nothing.
void CEm037::AuraStart() {
  if (mAuraState != 0) return;
  for (CEffectRef& e : mAura) e.Kill();
  Vu0UnitMatrix(&mAuraMatrix);
  mAuraMatrix.m[3][1] = mFloat != 0 ? 350.0f : 100.0f;
  mAura[0] = AuraEffect(1034, &mAuraMatrix, &mBodyMatrix);
  mAuraState = 1;
  mAuraTimer = 53.0f;
}

void CEm037::AuraEnd() {
  if (mAuraState != 2) return;
  mAura[2] = AuraEffect(1035, &mAuraMatrix, &mBodyMatrix);
  UtilPlayEnemySe(48, &BodyPos(), EM037_ENEMY_ID, 0, 1);
  mAuraState = 3;
  mAuraTimer = 10.0f;
}

void CEm037::AuraStep() {
  switch (mAuraState) {
    case 0:
    case 2:
      return;
    case 1:
      mAuraTimer -= mSpeed;
      if (mAuraTimer < 0.0f) {
        mAura[1] = AuraEffect(1028, &mAuraMatrix, &mBodyMatrix);
        mAuraState = 2;
      }
      return;
    // The loop effect lives on for the 10 frames after the end effect began, so the two overlap
    // and leave no gap.
    case 3:
      mAuraTimer -= mSpeed;
      if (mAuraTimer < 0.0f) {
        mAuraState = 0;
        mAura[1].Kill();
      }
      return;
    default:
      KernelAssert(false, "false", kSource, 6677);
      return;
  }
}

// The effect is created only if none is alive, but the sound plays on each call.
void CEm037::BeginPowerUp() {
  if (mPowerUpEffect.Get() == nullptr && mpBody[1] != nullptr && mpBody[1]->mpWorld != nullptr) {
    mPowerUpEffect = AuraEffect(220, nullptr, mpBody[1]->mpWorld);
  }
  gMseGrm.PlaySe3d(0, 91, BodyPos(), 0, 0, 0);
}

void CEm037::EndPowerUp() {
  mPowerUpEffect.Kill();
  // This last effect is not kept in a member, so AuraKill and a later EndPowerUp do not reach it.
  if (mpBody[1] != nullptr && mpBody[1]->mpWorld != nullptr) AuraEffect(220, nullptr, mpBody[1]->mpWorld);
  gMseGrm.PlaySe3d(0, 93, BodyPos(), 0, 0, 0);
}
