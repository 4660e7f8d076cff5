// The light-station boss's throw with its return volley, the eruption, the charge, the flinches,
// its damage handlers and its death.
#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/core/CEventMissionLight.h"
#include "high/effect/CEffectBase.h"

namespace {

// Three attacks run here as step machines, and the damage handlers steer the boss into its
// flinches and its death. The throw is the only attack that waits on another object: mThrowShell
// refers to the shell and mThrowLink carries the state of the exchange, and both must hold for the
// volley to go on. A blow enters through DamagePart, which calculates the damage, tells the
// attacker and marks the hit. OnDeath latches the final state, BeginDeath pays out and changes the
// action, and ActDeath requests the removal when its table has ended.
constexpr uint32_t kRate = 0x10;
// Radians per unit of a 16-bit angle, where 0x10000 is a full turn: 0x4000 gives about 1.5708.
constexpr float kRadPerUnit = 0.000095873795f;
constexpr float kChargeRun = 23.2029f;
constexpr float kChargeRecoverFast = 8.0353f;
constexpr float kChargeRecoverSlow = 2.1354f;

// Return blows after a throw, by tier and vitality quarter; wind-up frames by tier.
constexpr uint8_t kThrowRepeats[EM031_TIERS][4] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}};
constexpr float kThrowWindUp[EM031_TIERS] = {100.0f, 80.0f, 50.0f, 30.0f, 10.0f};

}  // namespace

// The arguments index the tables directly, so the tier must be 0 to 4 and, below, the quarter 0 to
// 3, the ranges that Em031TierFor and Em031HpQuarter return.
float Em031ThrowWindUp(int tier) { return kThrowWindUp[tier]; }
int Em031ThrowRepeats(int tier, int quarter) { return kThrowRepeats[tier][quarter]; }

// ---- 29: throw and return volley ----

bool CEm031::ThrowFlying() const { return mThrowLink != 0 && mThrowShell.Get() != nullptr; }

// Clearing the reference and the link together leaves ThrowFlying false until the next throw.
void CEm031::EndThrow() {
  ChangeAction(EM031_ACT_IDLE);
  mThrowShell.Clear();
  mThrowLink = 0;
}

// Steps 1 to 3 are the wind-up, 10 to 12 the release, 20 to 22 the return blows, and 30 waits for
// the shell to be gone. A throw without repeats goes from 12 straight to 30.
void CEm031::ActThrow() {
  mActionFlags |= EM031_FLAG_BUSY;
  uint8_t& step = Step();
  if (step == 0) {
    SetTable(43);
    ZeroMotion();
    ShowGlow(true);
    mTargetStation = mOtherStation;
    MeasureTarget(false);
    TurnToTarget(0xFFFF, true);
    CreateHandEffect();
    // Read once at the start, so vitality lost during the volley does not change the number of
    // return blows.
    mRepeatCount = kThrowRepeats[mLevelTier][GetHpQuarter()];
    mThrowLink = 1;
    mTimer = kThrowWindUp[mLevelTier];
    step = 1;
  }
  switch (step) {
    case 1:
    case 2:
    case 3:
      if (step == 1 && TablesEnded()) {
        SetTable(44);
        step = 2;
      } else if (step == 2 && TablesEnded()) {
        SetTable(45);
        step = 3;
      }
      // The timer and not the tables ends the wind-up. It lasts 100 units at tier 0 but 10 at tier
      // 4, so the release can cut in before tables 43 to 45 have all played.
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        SetTable(46);
        step = 10;
      }
      break;
    case 10:
      if (TablesEnded()) {
        SetTable(51);
        step = 11;
      }
      break;
    case 11:
      if (Frame() >= 34.0f) {
        FVECTOR offset{0.0f, 180.0f, 150.0f, 0.0f};
        FVECTOR turned{};
        // Turns the release point, 180 up and 150 ahead, into the boss's heading. The unsigned
        // cast maps a negative yaw into one full turn: -0x4000 becomes 0xC000, about 4.712
        // radians.
        EmSubRotateVecY(&turned, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit, &offset);
        const FVECTOR at{mPos.x + turned.x, mPos.y + turned.y, mPos.z + turned.z, 1.0f};
        mThrowShell = CWorkRef::Of(CEm031Shl00::Create(this, 0, Yaw16(), at));
        step = 12;
      }
      break;
    case 12:
      if (Frame() >= 36.0f) {
        RemoveHandEffect();
        step = mRepeatCount != 0 ? 20 : 30;
      }
      break;
    case 20:
    case 21: {
      // Ends the volley as soon as the shell is gone, and also guarantees that the pointer read
      // further down is not null.
      if (!ThrowFlying()) {
        EndThrow();
        return;
      }
      if (TablesEnded() && mTable != 0) SetTable(0);
      if (step == 20) {
        // The count drops when the link reads 2, not when the boss swings. With one repeat it
        // reaches zero here, and after the blow step 22 goes on to 30.
        if (mThrowLink == 2) {
          step = 21;
          if (mRepeatCount > 0) --mRepeatCount;
        }
        break;
      }
      const auto* shell = static_cast<const CEm031Shl00*>(mThrowShell.Get());
      const float dx = shell->mPos.x - mPos.x;
      const float dz = shell->mPos.z - mPos.z;
      const int d = static_cast<int>(std::sqrt(dx * dx + dz * dz));
      const int s = static_cast<int>(shell->mSpeedFwd);
      // Starts the swing once the shell is within 14 steps of its own speed plus 200 scaled units:
      // at speed 20 and scale 1 that is 480.
      if (static_cast<float>(std::abs(d)) > static_cast<float>(std::abs(s)) * 14.0f + mScale[0] * 200.0f) break;
      // A return swing still in its first 50 frames is not restarted.
      if (mTable == 47 && Frame() < 50.0f) break;
      SetTable(47);
      step = 22;
      break;
    }
    case 22:
      if (Frame() >= 50.0f) step = mRepeatCount != 0 ? 20 : 30;
      break;
    default:
      // Holds the action until the shell is gone and the last swing is finished. Table 0 counts as
      // finished, since the boss merely stands in it while the shell flies on.
      if (ThrowFlying() || (!TablesEnded() && mTable != 0)) {
        if (TablesEnded() && mTable != 0) SetTable(0);
      } else {
        EndThrow();
      }
      break;
  }
}

// ---- 15: eruption ----

void CEm031::ActEruption() {
  mRootMotion = 0;
  switch (Step()) {
    case 0:
      SetTable(19);
      ShowGlow(true);
      mGroundCheck = 1;
      Step() = 1;
      break;
    case 1:
      if (Frame() >= 36.0f) {
        // The step change right after it keeps the eruption to one shell, although frame 36 stays
        // passed.
        CEm031Shl00::CreateAt(this, 2);
        Step() = 2;
      }
      break;
    default:
      if (TablesEnded()) ChangeAction(EM031_ACT_IDLE);
      break;
  }
}

// ---- 23: charge ----

void CEm031::ActCharge() {
  mActionFlags |= EM031_FLAG_BUSY;
  mRootMotion = 0;
  uint8_t& step = Step();
  if (step == 0) {
    SetTable(29);
    ShowGlow(true);
    mGroundCheck = 1;
    TurnToPlayer(0x1000, true);
    step = 1;
  }
  const float f = Frame();
  switch (step) {
    case 1:
      // The boss still corrects its aim up to frame 4; from then on the charge runs in a fixed
      // direction.
      if (f <= 4.0f) {
        TurnToPlayer(0x400);
        break;
      }
      step = 2;
      mSpeedFwd = mScale[0] * kChargeRun;
      CEffectBase::Create(3, 123, &mWorldMatrix, kRate);
      if (CEffectBase* e = CEffectBase::Create(3, 41, nullptr, kRate)) {
        e->SetParent(nullptr, JointMatrix(1), 0);
        e->mOverrideMode = 2;
      }
      // A trail that is still alive is reused. It lasts beyond this step, so step 3 kills it, as
      // do the flinch, the death and the stuns when they cut the charge short.
      if (mChargeTrail.Get() == nullptr) {
        CEffectBase* trail = CEffectBase::Create(2, 95, nullptr, kRate);
        if (trail != nullptr) trail->SetParent(nullptr, JointMatrix(0), 0);
        mChargeTrail = trail;
      }
      MoveByVelocity();
      break;
    case 2:
      MoveByVelocity();
      if (TablesEnded()) {
        mTimer = 15.0f;
        SetTable(30);
        step = 3;
      }
      break;
    case 3:
      mSpeedFwd = mScale[0] * kChargeRun;
      MoveByVelocity();
      // The run ends after 15 units or once the player is close; in Em031DistBand, bands 0 and 1
      // reach up to 250.
      if (CountDownByRate(&mTimer, 1.0f, 0.0f) || mDistBand < 2) {
        SetTable(31);
        step = 4;
        mChargeTrail.Kill();
        if (CEffectBase* e = CEffectBase::Create(3, 159, nullptr, kRate)) e->SetParent(nullptr, JointMatrix(1), 0);
      }
      break;
    default:
      // Recovery slides fast up to frame 5, stands until 20, then creeps until 35. Outside these
      // windows MoveByVelocity is not called, so the stored speed has no effect.
      if (f <= 5.0f) {
        mSpeedFwd = mScale[0] * kChargeRecoverFast;
        MoveByVelocity();
      } else if (f >= 20.0f && f <= 35.0f) {
        mSpeedFwd = mScale[0] * kChargeRecoverSlow;
        MoveByVelocity();
      }
      if (TablesEnded()) {
        ZeroMotion();
        ChangeAction(EM031_ACT_IDLE);
      }
      break;
  }
}

// ---- 25, 26: flinches ----

void CEm031::ActFlinch() {
  if (Step() == 0) {
    SetTable(mAction == EM031_ACT_FLINCH_FRONT ? 33 : 34);
    mGroundCheck = 1;
    // OnDamageMode1 requires this to be 1, so blows cannot restart the flinch until the table has
    // ended.
    mCanFlinch = 0;
    mThinkReady = 1;
    RemoveHandEffect();
    mChargeTrail.Kill();
    Step() = 1;
    return;
  }
  if (!TablesEnded()) return;
  mCanFlinch = 1;
  // If no rule answers, the boss stays in this action and asks again on the next call.
  if (ThinkRules()) ApplyNextAction();
}

// ---- 24: death ----

void CEm031::ActDeath() {
  if (Step() == 0) {
    SetTable(32);
    ZeroMotion();
    mChargeTrail.Kill();  // a charge cut short by the death leaves no trail behind
    mGroundCheck = mCanFlinch = mCanDie = mCollisionOn = mLockOnOn = 0;
    HideCarryModel();
    ShowInnerBody();
    StartCrush();
    Step() = 1;
    return;
  }
  if (TablesEnded() && mState == COM_STATE_FINAL) RequestKill();
}

void CEm031::BeginDeath() {
  mFreezeTimer = 0.0f;
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(kEm031Damage.calc.hp))),
                     kEm031Damage.styleExp);
  EmPlayOwnSe(this, 64);
  CGameMediator* mediator = GetGameMediator();
  // The boss leaves the enemy set as its death begins, while the actor itself lives on until
  // ActDeath requests the kill.
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  ChangeAction(EM031_ACT_DEATH);
}

// ---- Damage ----

void CEm031::DamagePart(const SAttackStatus* r, IActor* a, const FVECTOR* p, uint8_t) {
  if (r == nullptr) return;
  const int type = r->hitType;
  // Only hit types 0 and 1 go on. The range test must come first because the type indexes the
  // filter.
  if (type > 1 || mParam.filter[type] != 0) return;
  mDamageCalc.Calc(r, a, &mDamageParam.damage.rates);
  if (a != nullptr) a->OnDamageGiven(r, this);
  mHitMark.SetMark(0, p, r, a);
  // Only type 0 brings the hit stop, which OnReaction copies into the freeze timer.
  if (type == 0) OnReaction(r, a);
  UtilPlayEnemySe(r->hitSound, p != nullptr ? p : &mPos, static_cast<int8_t>(mId), 0, 1);
}

void CEm031::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status != nullptr && other != nullptr) mDamageCalc.Apply(status, other, &mDamageParam.damage.rates);
}

void CEm031::OnDeath(const SAttackStatus*, IActor* source) {
  // The state is latched on the first call, so a second fatal blow can neither pay the reward
  // twice nor restart the death.
  if (mState == COM_STATE_FINAL) return;
  mState = COM_STATE_FINAL;
  mDamageResult.hp = 0.0f;
  mpLastAttacker = source;
  SetAttacker(source, &mDamageParam);
  // While mCanDie is zero, as in the air, this call only records the final state and the empty
  // vitality.
  if (mCanDie != 0) BeginDeath();
}

void CEm031::OnDamageMode1(const SAttackStatus*, IActor* source) {
  if (mState == COM_STATE_FINAL || mCanFlinch != 1) return;
  RemoveHandEffect();
  const FVECTOR from = source != nullptr ? source->mPos : mPos;
  const auto bearing = static_cast<uint16_t>(Vu0Atan2Angle16(from.x - mPos.x, from.z - mPos.z));
  // The bearing to the attacker relative to the boss's heading, as a signed angle; an odd sector
  // selects the back flinch and an even one the front. Without a source both positions are the
  // same and the offsets are zero.
  const auto angle = static_cast<int16_t>(SubAngle(bearing, static_cast<uint16_t>(Yaw16())));
  ChangeAction((EmSubGetDirSector(angle) & 1) != 0 ? EM031_ACT_FLINCH_BACK : EM031_ACT_FLINCH_FRONT);
}

void CEm031::OnDamageMode2(const SAttackStatus*, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  mJitter.mTranslationRange[0] = mJitter.mTranslationRange[2] = 3.0f;
  mJitter.mTranslationRange[1] = 0.0f;
  mJitter.mDuration = 5.0f;
  mJitter.mEnable = 1;
}

// Only a blow on the player counts as the counter's landing.
void CEm031::OnDamageGiven(const SAttackStatus*, IActor* damaged) {
  if (damaged != nullptr && damaged->mKind == ACTOR_KIND_PLAYER) mAttackLanded = 1;
}

void CEm031::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mFreezeTimer = status->hitStop;
}
