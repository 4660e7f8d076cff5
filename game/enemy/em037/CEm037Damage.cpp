// The final boss takes hits and dies: the damage rows, the damage entry and its think requests,
// the reactions of the damage calculation, the death with its event signals and rewards.
#include <cstring>

#include "game/camera/CCameraBoss.h"
#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CEventMissionLight.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Hits of the kinds 18 and 19 of byte 61 step backwards.
bool BackwardKind(const SAttackStatus* s) { return s->element == 18 || s->element == 19; }

// Actions during which Damage may replace the current think with a hit reaction. In other actions
// the hit still counts, but the running action carries on.
bool ActionTakesRequests(int a) {
  return (a >= 0 && a <= 9) || a == 12 || (a >= 45 && a <= 52) || a == 55 || a == 56;
}

// In these actions a hit leaves no ordinary mark. Damage uses this for both the hits that count
// and the guarded ones.
bool NoMarkAction(int a) { return a == 1 || (a >= 5 && a <= 9) || a == 55; }

}  // namespace

void CEm037::SendSignal(int n) {
  if (CGameMediator* m = GetGameMediator(); m != nullptr && m->mpEvent != nullptr) m->mpEvent->SendSignal(n);
}

// Picks the damage row before anything reads mDamageParam. Hit kind 0 takes the odd row of a pair
// and kind 1 the even one, and the posture shifts the pair: kind 0 in posture 4 gives 1 + 4 = row
// 5.
void CEm037::SelectDamageRow(const SAttackStatus* status) {
  int row;
  if (status->hitType == 0) {
    row = 1;
  } else if (status->hitType == 1) {
    row = 0;
  } else {
    return;  // no row for another hit kind: the previous one stays
  }
  if (mWork.mPosture == 3) row += 2;
  if (mWork.mPosture == 4) row += 4;
  const float hp = mDamageResult.hp;
  const SEmDamageWords& words = kEm037Damage[row];
  mDamageParam = EmDamageParam(words);
  // Has to follow the assignment above, which overwrites the whole parameter block with the
  // table's numbers.
  mDamageParam.calc.hp = mHpMax;
  // The gauges are refilled when the row pair changes, not when the hit kind does. Going from row
  // 2 to row 3 keeps them (both halve to 1), while going from row 3 to row 5 loads both afresh.
  if (row / 2 != mDamageRow / 2) {
    mDamageResult.gauge1 = words.calc.gauge1Max;
    mDamageResult.gauge2 = words.word16;
  }
  mDamageResult.hp = hp;
  mDamageRow = row;
}

// Runs in stages: record the hit, request a think, then apply the damage, guard it or ignore it.
// The row and the last-hit fields are written before the state test, so they also change for hits
// that the test then turns away.
void CEm037::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || mEventHold != 0) return;
  SelectDamageRow(status);
  mLastHitKind = status->hitType;
  mLastDamage = status->damage;
  if (status->hitType == 1) mStepTimer = 30.0f;
  const int t = mThinkNo;
  if (mThinkLock != 0 || mState == COM_STATE_FINAL || t == 101 || t == 121 || t == 122 || t == 125 ||
      mActionNo == 50 || mActionNo == 51) {
    return;
  }
  // Posture 4 blocks just the think request; the damage below is still worked out.
  if (ActionTakesRequests(mActionNo) && mWork.mPosture != 4) {
    if (status->hitType == 0) {
      if (mSecondHalf == 0) {
        SetAction(109);
      } else if (mFloat != 0) {
        // The mark -1 tells the later vanish actions that a hit caused this: the boss reappears
        // sooner and drops near the player instead of on an attack's spot.
        mVanishMark = -1;
        SetAction(125);
      } else {
        // Set before the request, because the start of think 123 reads it to choose the landing
        // point.
        mLeapTarget = -1;
        SetAction(123);
      }
    } else if (status->hitType == 1) {
      const bool bit = (gMtRandom.GetU32() & 1u) != 0;
      if (BackwardKind(status)) {
        SetAction(bit ? 106 : 104);
      } else {
        SetAction(bit ? 105 : 103);
      }
    }
  }
  const uint8_t kind = status->hitType;
  // Must stay ahead of the lines below, which use the kind to index the two-way ignore flags and
  // to choose between the two modes.
  if (kind > 1) return;
  if (mDamageParam.damage.ignore[kind] != 0) {
    mHitMark.SetMark(2, hit, status, attacker);
    return;
  }
  // Each hit kind has its own mode. Mode 0 lets the hit through, mode 2 guards it, and another
  // value does neither, though the flash at the end can still happen.
  const int mode = kind == 0 ? mWork.mActionCount1 : mWork.mActionCount2;
  if (mode == 0) {
    UtilPlayEnemySe(status->hitSound & 0xFFFFu, hit, EM037_ENEMY_ID, 0, 1);
    if (!NoMarkAction(mActionNo)) {
      mHitMark.SetMark(0, hit, status, attacker);
    } else if (kind == 1 && BackwardKind(status)) {
      FMATRIX at = mBodyMatrix;
      // The same 300 lift that GetTargetPos adds while the boss floats, so the effect appears at
      // the height of the raised body.
      if (mFloat != 0) at.m[3][1] += 300.0f;
      CEffectBase::CreateStd(3, 4, &at);
      gMseGrm.PlayRandomSe3d(96, BodyPos());
    }
    mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
  } else if (mode == 2) {
    if (!NoMarkAction(mActionNo)) mHitMark.SetMark(2, hit, status, attacker);
    OnGuard(status, attacker);
    UtilPlayEnemySe(kind == 0 ? 8u : 6u, hit, EM037_ENEMY_ID, 0, 1);
  }
  // One flash for the first hit taken in these actions; further hits skip it while mLastHit stays
  // set. The ranges repeat those in Flash and have to change together, or the flag would be spent
  // without a flash.
  if (mLastHit == 0 && ((mActionNo >= 21 && mActionNo <= 44) || (mActionNo >= 62 && mActionNo <= 67))) {
    mLastHit = 1;
    Flash();
  }
}

// True while the start of the second half or the death holds the boss, and in the final state. The
// three damage reactions then do nothing.
bool CEm037::HoldsCall() const { return mEventHold != 0 || mState == COM_STATE_FINAL; }

void CEm037::OnDamageMode0(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || HoldsCall()) return;
  // Thinks 103 to 106 are the ones Damage requests for hits of kind 1. The base handling is left
  // out during them, but the hit is still recorded and passed to OnReaction.
  if (!(mThinkNo >= 103 && mThinkNo <= 106)) CCom::OnDamageMode0(status, attacker);
  mDamageRecord = *status;
  OnReaction(status, attacker);
}

void CEm037::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || HoldsCall()) return;
  // The base handling is also left out while mInRoll is set, which covers the rolling charge and
  // the bouncing attack.
  if (!(mThinkNo >= 103 && mThinkNo <= 106) && mInRoll == 0) CCom::OnDamageMode1(status, attacker);
  mDamageRecord = *status;
  OnReaction(status, attacker);
  Shudder();
}

void CEm037::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || HoldsCall()) return;
  mDamageRecord = *status;
  OnReaction(status, attacker);
  Shudder();
  Flash();
}

// Needs no HoldsCall test for the call in Damage, which has already returned in those states. A
// guarded hit of kind 1 is recorded without a think request.
void CEm037::OnGuard(const SAttackStatus* status, IActor*) {
  if (status == nullptr) return;
  mDamageRecord = *status;
  if (status->hitType == 0) SetAction(16);
}

namespace {

void StartShudder(CCnsRandom (&bones)[4]) {
  for (CCnsRandom& r : bones) {
    for (float& range : r.mRotationRange) range = 0.5235988f;  // 30 degrees
    r.mDuration = 5.0f;
    r.mEnable = 1;
  }
}

}  // namespace

// A player stepping off the boss shakes it whatever it is doing, in the steps as well.
void CEm037::OnStepPointUsed(int32_t) { StartShudder(mShudder); }

// The hit reactions come through here and leave the bones alone in actions 6 to 8; OnStepPointUsed
// goes straight to StartShudder and has no such exception.
void CEm037::Shudder() {
  if (mActionNo >= 6 && mActionNo <= 8) return;
  StartShudder(mShudder);
}

void CEm037::Flash() {
  if ((mActionNo >= 21 && mActionNo <= 44) || (mActionNo >= 62 && mActionNo <= 67)) mFlash[0] = mFlash[1] = 160;
}

// The boss offers a single target point, and none while inactive, as when it is hidden between a
// vanish and a drop. The outputs are then left untouched. A floating body at height 0 gives a
// point at 400.
bool CEm037::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0 || mActive == 0) return false;
  *point = BodyPos();
  point->y += 100.0f + (mFloat != 0 ? 300.0f : 0.0f);
  point->w = 1.0f;
  *radius = 95.0f;
  return true;
}

// ---- Death ----

void CEm037::StartDeath() {
  // The body is put upright at the arena's centre first, since the effects and the orb's alignment
  // below all take their place from it.
  Vu0UnitMatrix(&mBodyMatrix);
  BodyPos() = EM037_CENTRE;
  UtilReqBossCamera(0, nullptr, 0);
  // From here Damage and the damage reactions return at once, so later hits cannot disturb the
  // death.
  mEventHold = 1;
  SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
  // The reward follows the full vitality of this fight, and the style experience comes from row 0
  // whatever row the last hit selected.
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(mHpMax))), kEm037Damage[0].styleExp);
  CGameMediator* m = GetGameMediator();
  if (m != nullptr && m->mpEnemySetCtrl != nullptr) m->mpEnemySetCtrl->RemoveEnemy(this);
  // Two ways to die: on the ground UpdateDeath goes from action 45 to 49, in the air through 46,
  // 47 and 48 to 49.
  if (mFloat == 0) {
    SetMotion(16);
    ChangeAction(45);
    SendSignal(EM037_SIGNAL_DIED_GROUND);
  } else {
    SetMotion(15);
    ChangeAction(46);
    SendSignal(EM037_SIGNAL_DIED_HOVER);
    mTimer = 0.0f;
    UtilPlayEnemySe(9, &BodyPos(), EM037_ENEMY_ID, 0, 1);
  }
  AuraKill();
  mHideEffect.Kill();
  // The timed extras watch this lock and remove themselves on their next frame; OwnerDying reports
  // it to the shells.
  mThinkLock = 1;
  if (CEm037Ball* ball = mBall.Get()) {
    Vu0UnitMatrix(&ball->mRotation);
    ball->SetScale(1.0f, 1.0f, 1.0f);
    // A squash still under way would go on deforming the orb after the scale is reset, so its
    // speeds are cleared too.
    for (float& v : ball->mScaleSpeed) v = 0.0f;
    if (mFloat != 0) ball->PlayMotion(3, 0);
  }
  AlignBall();
}

void CEm037::UpdateDeath() {
  switch (mActionNo) {
    case 45: {
      // The motion itself carries the boss: its root movement of the frame is added to the
      // position.
      const FVECTOR move = mDraw[0].GetRootDelta();
      FVECTOR& pos = BodyPos();
      pos.x += move.x;
      pos.y += move.y;
      pos.z += move.z;
      if (MotionEnd()) {
        SetMotion(26);
        ChangeAction(49);
        ValueEffect(1021, &mBodyMatrix, EM037_EFFECT_END2);
        UtilPlayEnemySe(46, &BodyPos(), EM037_ENEMY_ID, 0, 1);
      }
      return;
    }
    case 46:
      mTimer += Step();
      // Unlike most timers here this one counts up, from the 0 set in StartDeath.
      if (mTimer > 220.0f) {
        SetMotion(4);
        ChangeAction(47);
        ValueEffect(1027, &mBodyMatrix, EM037_EFFECT_END, true);
        UtilPlayEnemySe(54, &BodyPos(), EM037_ENEMY_ID, 0, 1);
        // The boss counts as grounded from now on, which also takes the 300 lift off its target
        // point.
        mFloat = 0;
      }
      return;
    case 47:
      if (mTable.IsLoop()) {
        SetMotion(12);
        ChangeAction(48);
      }
      return;
    case 48:
      if (MotionEnd()) {
        SetMotion(26);
        ChangeAction(49);
        ValueEffect(1021, &mBodyMatrix, EM037_EFFECT_END2);
        UtilPlayEnemySe(46, &BodyPos(), EM037_ENEMY_ID, 0, 1);
      }
      return;
    case 49:
      // The work is given up only after the closing motion has played to its end.
      if (MotionEnd()) {
        CWork::mStep[0] = 2;
        RequestKill();
      }
      return;
    default:
      return;
  }
}
