// The shielded flyer's guard, damage, hit reactions, notices and power-up hooks.
#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em011/CEm011.h"
#include "high/effect/CEffectBase.h"
#include "mw/MSE/MseGrm.h"

namespace {

// A guarded frame's damage from which a melee hit lowers the guard gauge.
constexpr float kGuardDamageMin = 50.0f;

}  // namespace

// The caller asks for a state, but the form has the last word: the open form ends unguarded and
// the closing form ends guarded. SetGuard(1) in the open form therefore still leaves mGuardOn at 0
// and both hit modes normal.
void CEm011::SetGuard(uint8_t on) {
  mGuardOn = on;
  if (mForm == EM011_FORM_OPEN) mGuardOn = 0;
  if (mForm == EM011_FORM_CLOSING) mGuardOn = 1;
  const int32_t mode = mGuardOn == 1 ? EM011_HIT_GUARDED : EM011_HIT_NORMAL;
  mHitMode[0] = mHitMode[1] = mode;
}

// Trigger value 1 lowers the guard and 2 raises it. The trigger is cleared as it is taken, so one
// raise acts once; other values are left in place.
void CEm011::CheckGuardTrigger() {
  switch (mCharTbl.GetTrigger(0, 1)) {
    case 1:
      mCharTbl.ClearTrigger(0, 1);
      SetGuard(0);
      break;
    case 2:
      mCharTbl.ClearTrigger(0, 1);
      SetGuard(1);
      break;
    default:
      break;
  }
}

void CEm011::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  switch (GetActionCount1()) {
    case EM011_HIT_NORMAL:
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      mHitMark.SetMark(HIT_MARK_DAMAGE, &at, status, attacker);
      break;
    case EM011_HIT_GUARDED:
      mHitMark.SetMark(HIT_MARK_NO_DAMAGE, &at, status, attacker);
      if (mForm != EM011_FORM_CLOSING) OnGuardHit(status, this);
      if (status->hitType == 0) UtilPlayEnemySe(8, &mPos, static_cast<int8_t>(mId), 0, 0);
      else if (status->hitType == 1) UtilPlayEnemySe(6, &mPos, static_cast<int8_t>(mId), 0, 0);
      break;
    default:
      break;
  }
}

// Guarded damage adds up for hits of any type, but the gauge falls only for hit type 0 once the
// sum reaches the minimum. Hits of 30 and then 25 make 55, so the second lowers the gauge and the
// first does not.
void CEm011::OnGuardHit(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  mDamageRecord = *status;
  mGuardDamage += status->damage;
  if (mGuardDamage < kGuardDamageMin || status->hitType != 0) return;
  // The first gauge damage weighs four times the second: values of 20 and 10 take 16 + 2 = 18 off
  // the guard.
  mGuard -= status->gauge2Damage * 0.2f + status->gauge1Damage * 0.8f;
  mGuardWait = kEm011GuardDelay[mLevel];
  // A broken guard is refilled at once, so the next break needs a full gauge of damage again.
  // Think state 30 plays the break, state 2 a plain flinch.
  if (mGuard <= 0.0f) {
    mGuard = mGuardMax;
    mGuardWait = 0.0f;
    SetAction(30);
  } else {
    SetAction(2);
  }
}

void CEm011::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  mDamageRecord = *status;
  if (attacker != nullptr) {
    CCom::mTargetPos = attacker->mPos;
    CalcTargetAngle();
  }
  // Yaw mode 0 turns to mTargetAngle, which is fresh only if there was an attacker. Mode 1 takes
  // the attacker's yaw plus half a turn, so the two end up facing opposite ways; without an
  // attacker the yaw stays.
  if (status->hitYaw == 0) SetYaw16(mTargetAngle);
  else if (status->hitYaw == 1 && attacker != nullptr) SetYaw16(GetEnemyYaw(attacker) + 0x8000);
  SetAction(status->enemyReaction == 5 ? 5 : 9);
  // Each of these reactions raises the limit by another 50, until ChangeAction starts a move or an
  // attack that restores the default.
  mDamageParam.calc.gauge2Max += 50.0f;
  OnReaction(status, attacker);
}

void CEm011::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  mDamageRecord = *status;
  if (attacker != nullptr) {
    CCom::mTargetPos = attacker->mPos;
    CalcTargetAngle();
  }
  if (status->hitYaw == 0) SetYaw16(mTargetAngle);
  else if (status->hitYaw == 1 && attacker != nullptr) SetYaw16(GetEnemyYaw(attacker) + 0x8000);
  SetAction(status->enemyReaction == 5 ? 5 : 3);
  OnReaction(status, attacker);
}

// This reaction only shakes the body: the think state is left alone, so the running action goes
// on.
void CEm011::OnDamageMode2(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL || status == nullptr) return;
  mDamageRecord = *status;
  // One jittered application: the constraint switches itself off after it.
  mShake.mEnable = 1;
  mShake.mTranslationRange[0] = mShake.mTranslationRange[1] = mShake.mTranslationRange[2] = 5.0f;
  mShake.mDuration = 0.0f;
}

void CEm011::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

// The qualified call runs the base class's repel directly, past any override in the body's class.
void Em011OnNotice6(CCom* com, CNonPlayer* body, uint8_t kind, const SAttackStatus* status, IActor* source) {
  if (com->mState == COM_STATE_FINAL) return;
  if (kind == 2 || kind == 3) body->CNonPlayer::OnRepel(status, source);
}

void CEm011::OnNotice6(uint8_t kind, const SAttackStatus* status, IActor* source) {
  Em011OnNotice6(this, this, kind, status, source);
}

void CEm011::BeginPowerUp() {
  mPowerUp = 1;
  // EffectOnBone is about to reuse the slot, so the effect still held there is ended first.
  KillEffect(3);
  if (CEffectBase* glow = EffectOnBone(3, 220, 2, 1, 1)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
  }
  gMseGrm.PlaySe3d(0, 90, mPos, 0, 0, 0);
}

void CEm011::EndPowerUp() {
  mPowerUp = 0;
  KillEffect(4);
  if (CEffectBase* glow = EffectOnBone(4, 233, 2, 1, 1)) {
    glow->mOverrideColour[0] = 64;
    glow->mOverrideColour[1] = 32;
    glow->mOverrideColour[2] = 128;
    glow->mOverrideMode = 2;
  }
  gMseGrm.PlaySe3d(0, 92, mPos, 0, 0, 0);
}
