// The gunner boss's hits and death: the hit entry (taken, dodged or clashed), the flinch, the
// reactions' hit stop, the death think and the dying step.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em034/CEm034Shl03.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"

namespace {

// The style record of a parried bullet (shared by the boss and its bullets).
constexpr uintptr_t kParryKey = 0xE0340001u;

}  // namespace

// The action's mValue decides the outcome: entry 2 answers hits of type 0, entry 3 those of type
// 1. A 0 takes the hit, a 2 clashes or dodges, and other values ignore it. Actions 48 to 54 hold 2
// in both, while the reloads 42 to 45 hold 0 and so leave the boss open.
void CEm034::DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t) {
  if (status == nullptr) return;
  if (mAlly != 0) mDamageResult.hp = mHpMax;
  if (mState == COM_STATE_FINAL) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  const int mode = status->hitType;
  if (mode != 0 && mode != 1) return;
  const int32_t value = mode == 0 ? mValue[2] : mValue[3];
  if (value == 0) {
    UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mEnemyCreateData.EnemyID), 0, 1);
    mHitMark.SetMark(0, &at, status, attacker);
    mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
    if (mAlly != 0) {
      // An ally never loses vitality: whole again after the hit as before it.
      mDamageResult.hp = mHpMax;
      mAllyCharge = std::max(mAllyCharge - 50.0f, 0.0f);
    }
    return;
  }
  if (value != 2) return;
  if (mode == 1 && mAiming == 1 && mHandGunBulletNum != 0) {
    // A shot clash: her bullet meets the shot between the muzzle and the aim point.
    const FVECTOR from = MuzzlePoint();
    const FVECTOR to = AimPoint();
    // Places the spark near the muzzle end of the line: a random value of 0.5 gives t = 0.2, a
    // fifth of the way to the aim point.
    const float t = 0.1f + 0.2f * gMtRandom.GetFloat();
    FMATRIX m{};
    Vu0UnitMatrix(&m);
    m.m[3][0] = from.x + (to.x - from.x) * t;
    m.m[3][1] = from.y + (to.y - from.y) * t;
    m.m[3][2] = from.z + (to.z - from.z) * t;
    CEffectBase::CreateStd(3, 473, &m);
    PlaySe(47, mPos);
    UseHandGunBullet();
    if (CPlayer* player = EmMainPlayer()) player->GetStylishCount()->AddHitPoint(kParryKey, 120.0f, 100.0f);
    return;
  }
  Dodge();
}

void CEm034::Dodge() {
  // The difference is cut to 16 bits so the turn takes the short way round: target 30000 and
  // facing -30000 give 60000, which wraps to -5536, or about -30 degrees.
  mTurnRest = static_cast<int16_t>(static_cast<int16_t>(mTargetAngle) - mFacing);
  const auto limits = kEm034ComParam.pAttackLimit;
  // Puts the desire just over the level's limit, 101 with the present table. A level beyond the
  // table falls back to 100 before the 1 is added.
  mAttackDesire = (static_cast<size_t>(mLevel) < limits.size() ? limits[static_cast<size_t>(mLevel)] : 100.0f) + 1.0f;
  const float x = static_cast<float>(mTurnRest) * 360.0f / 65536.0f;
  // The quarter in which the target lies picks the action: -90 gives 39, 0 gives 37, 90 gives 38,
  // and 180 falls through to 36.
  if (x > -135.0f && x < -45.0f) {
    SetAction(39);
  } else if (x > -45.0f && x < 45.0f) {
    SetAction(37);
  } else if (x > 45.0f && x <= 135.0f) {
    SetAction(38);
  } else {
    SetAction(36);
  }
}

void CEm034::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  // The whole status is copied, so the record stays valid after the caller's structure is gone;
  // the attacker is kept as a bare pointer.
  mDamageRecord = *status;
  mpLastAttacker = attacker;
  // Needs an airborne action whose first value is not zero, such as 38 or 126. Actions 4 to 6 are
  // airborne too but hold 0 there, so they carry on.
  if (mAirborne == 1 && mValue[0] != 0) SetAction(8);
  if (status->hitType == 1 && mValue[3] == 0) Flinch();
}

void CEm034::OnDeath(const SAttackStatus* status, IActor* attacker) {
  if (mAlly != 0) {
    // An ally is refilled and the base class is not told, so the death sequence does not start
    // from here.
    mDamageResult.hp = mHpMax;
    return;
  }
  CCom::OnDeath(status, attacker);
}

void CEm034::Flinch() {
  mFlinch.mDuration = 10.0f;
  mFlinch.mEnable = 1;
}

void CEm034::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm034::ThinkDeath() {
  // Applied on each call, the first included, so the body keeps sinking while the death motion
  // plays.
  mPos.y -= 30.0f;
  // The reward, the removal from the enemy set and the wire's kill must happen once; mThinkStep
  // guards them.
  if (mThinkStep == 0) {
    ChangeAction(26);
    PlaySe(93, mPos);
    SetRoomEventReward(0, mDamageParam.styleExp);
    CGameMediator* mediator = GetGameMediator();
    if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
    if (CWork* wire = mWire.Get()) wire->RequestKill();
    mWire.Clear();
    mThinkStep = 1;
    return;
  }
  if (Done()) {
    CWork::mStep[0] = 2;
    // DyingStep takes a zero here as its first call and does its setup then.
    CWork::mStep[1] = 0;
  }
}

void CEm034::DyingStep() {
  if (CWork::mStep[1] == 0) {
    GivePowerUpGauge();
    mDeathTimer = 120.0f;
    CWork::mStep[1] = 1;
  }
  // Counts down by mSpeed: 120 calls at speed 1, 240 at half speed. The killing call returns
  // before collision and drawing.
  mDeathTimer -= mSpeed;
  if (mDeathTimer <= 0.0f) {
    RequestKill();
    return;
  }
  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, mSpeed);
  CWorkTrans::RequestDraw(this);
}
