// The guard style: whether an incoming hit is released, guarded (and how well) or goes through,
// the guard's own reduced damage, the guard gauge and its level, the guard action starts and the
// air-guard hold.
#include <algorithm>

#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayer.h"
#include "game/world/SAttackStatus.h"
#include "game/player/SPlayerReactData.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerGuard";
constexpr int GUARD_STYLE = 3;
constexpr uint8_t RELEASE_READY_GROUND = 190;
constexpr uint8_t RELEASE_READY_AIR = 194;

// The outcome by the attack's guard kind (rows) and the guard class: late, normal, just, hold.
constexpr int GUARD_OUTCOME[5][4] = {{0, 4, 3, 5}, {2, 2, 3, 5}, {2, 2, 3, 2}, {6, 6, 3, 5}, {6, 6, 3, 6}};

// Turns a guard class into a column of GUARD_OUTCOME. An unknown class gives -1, which
// GetGuardOutcome must reject before indexing.
int ClassColumn(int guardClass) {
  switch (guardClass) {
    case 0:
      return 0;
    case 4:
      return 1;
    case 3:
      return 2;
    case 5:
      return 3;
    default:
      return -1;
  }
}

bool Airborne(const CPlayer& player) { return (player.GetStateFlags() & PL_STATE_AIR) != 0; }

// The guard's points, gauge value and gain by awarding outcome (0, 1, 3, 4).
int AwardIndex(int outcome) { return outcome == 0 ? 0 : (outcome == 1 ? 1 : (outcome == 3 ? 2 : 3)); }

}  // namespace

// Grades a release by its timing: 0 is best, 2 is last and 3 means no release. Only character 0 in
// a ready attack qualifies, and fire hits are excluded.
int CPlayer::CheckRelease(const SAttackStatus* status, IActor* attacker, const FVECTOR* part) {
  if (GetCharType() != 0 || status->element == ATTACK_ELEMENT_FIRE) return 3;
  if (!KernelAssert(mStyleLevel >= 0 && mStyleLevel <= 2, "false", SOURCE, __LINE__)) return 3;
  const float* window = ReactData().releaseWindow[mStyleLevel];
  const uint8_t id = static_cast<uint8_t>(mAttackId);
  if (mAction != eActAttack || (id != RELEASE_READY_GROUND && id != RELEASE_READY_AIR)) return 3;
  const float t = mReleaseTimer;
  // The bounds are inclusive and expected in rising order. With windows 5, 10 and 15, a timer of 5
  // gives 0, 12 gives 2 and 16 gives 3.
  const int result = t <= window[0] ? 0 : (t <= window[1] ? 1 : (t <= window[2] ? 2 : 3));
  if (result == 3) return 3;
  const bool air = Airborne(*this);
  // The best release takes no damage. The other two pass through GuardDamage first, and if that
  // fails there is no release.
  if (result == 0) {
    if (attacker != nullptr) attacker->OnAttackGuarded(air ? 3 : 2, status, this);
    return 0;
  }
  if (!GuardDamage(status, attacker, part, result == 1 ? 4 : 0, false)) return 3;
  if (attacker != nullptr) attacker->OnAttackGuarded(air ? 1 : 0, status, this);
  return result;
}

void CPlayer::StartReleaseAttack(int result) {
  if (!KernelAssert(result >= 0 && result <= 2, "false", SOURCE, __LINE__)) return;
  // The three results follow directly on the ready ids: 191 to 193 on the ground and 195 to 197 in
  // the air, so result 1 in the air is 196.
  const int id = (Airborne(*this) ? 195 : 191) + result;
  mPrevAttackId = mAttackId;
  // Ids above 127 turn negative in this cast; CheckRelease casts back to uint8_t before comparing,
  // which restores them.
  mAttackId = static_cast<int8_t>(id);
  mReleaseTimer = 0.0f;
  SetActionAttack(eActAttack, 0, 0);
}

// Sets mGuardClass and returns the outcome, where 6 means the guard does not apply. ApplyGuard
// reads mGuardOutcome, so the caller has to store the result there first.
int CPlayer::GetGuardOutcome(const SAttackStatus* status, IActor* attacker, const FVECTOR* part) {
  if (GetCharType() != 0 || status->element == ATTACK_ELEMENT_FIRE || mStyleActionRequest != 1) return 6;
  if (!KernelAssert(mStyleLevel >= 0 && mStyleLevel <= 2, "false", SOURCE, __LINE__)) return 6;
  const SPlayerReactData& data = ReactData();
  const float t = mGuardPressTimer;
  // Guard kind 1 overrides the timing. Otherwise, with a just window of 4 and a normal window of
  // 12, a timer of 4 is class 3, 12 is class 4 and 13 is class 0.
  if (mGuardKindArg == 1) {
    mGuardClass = 5;
  } else if (t <= data.justWindow[mStyleLevel]) {
    mGuardClass = 3;
  } else if (t > data.normalWindow[mStyleLevel]) {
    mGuardClass = 0;
  } else {
    mGuardClass = 4;
  }
  const int kind = status->guardKind == 255 ? 0 : status->guardKind;
  const int column = ClassColumn(mGuardClass);
  if (!KernelAssert(kind <= 4 && column >= 0, "false", SOURCE, __LINE__)) return 6;
  // An attack of kind 1 met with class 4 reads row 1, column 1 and gives 2; the same attack met
  // with class 3 gives 3.
  int outcome = GUARD_OUTCOME[kind][column];
  if (outcome == 2 || outcome == 6) {
    // The guard spark, scattered about the chest.
    if (const FMATRIX* bone = GetBoneMatrix(8); bone != nullptr) {
      FMATRIX at = *bone;
      for (int axis = 0; axis < 3; ++axis) at.m[3][axis] += gMtRandom.GetFloat() * 50.0f - 25.0f;
      CEffectBase::Create(3, 617, &at, 0);
    }
    gMseGrm.PlaySe3d(2, 7, mPos, 0, 0, 0);
  }
  // Reactions 4 to 7 turn a late guard into outcome 1, which has its own awards and uses
  // guardRateHeavy for the gauge.
  if (outcome == 0 && status->playerReaction >= 4 && status->playerReaction <= 7) outcome = 1;
  // The hold guard works only towards the attacker. This runs after the spark test, so a hit
  // turned into 6 here shows no spark.
  if (outcome == 5 && !IsAttackerFacing(status, attacker)) outcome = 6;
  return outcome;
}

bool CPlayer::IsAttackerFacing(const SAttackStatus* status, IActor* attacker) const {
  if (attacker == nullptr) return false;
  const int16_t attackerYaw = static_cast<int16_t>(attacker->mVector[0].y * 65536.0f / 6.2831855f);
  const int16_t apart = static_cast<int16_t>(attackerYaw - mYaw);
  // 0x4000 is a quarter turn, so the two must look more than 90 degrees apart: 20000 units pass
  // and 16000 do not.
  const bool opposed = apart > 0x4000 || apart < -0x4000;
  return opposed && IsFacing(&attacker->mPos);
}

// Carries out the stored outcome. False means the guard failed, and when damage is the cause it
// returns before any award, gauge gain or guard action.
bool CPlayer::ApplyGuard(const SAttackStatus* status, IActor* attacker, const FVECTOR* part) {
  mpHitStatus = status;
  mAttacker = attacker;
  const SPlayerReactData& data = ReactData();
  const int outcome = mGuardOutcome;
  float gain = 0.0f;
  switch (outcome) {
    case 0:
    case 1:
    case 4: {
      if (!GuardDamage(status, attacker, part, outcome == 4 ? 4 : 0, false)) return false;
      // Indexed by the outcome itself; this branch handles only 0, 1 and 4, so the two zero
      // entries are not read.
      static constexpr uint64_t kKey[] = {420, 421, 0, 0, 422};
      const int award = AwardIndex(outcome);
      mStylishCount.AddHitPoint(kKey[outcome], data.guardMemoryTime[award], data.guardPoints[award]);
      AddDreadfireGauge(data.guardDtValue[award], false);
      const float rate = outcome == 0 ? 1.0f : (outcome == 1 ? data.guardRateHeavy : data.guardRateNormal);
      gain = rate * status->damage;
      break;
    }
    case 3: {
      const int award = AwardIndex(3);
      mStylishCount.AddHitPoint(700, data.guardMemoryTime[award], data.guardPoints[award]);
      AddDreadfireGauge(data.guardDtValue[award], false);
      gain = data.guardRateJust * status->damage;
      // A just guard skips GuardDamage altogether, and while this timer runs GuardDamage also lets
      // later guarded hits through without harm.
      mGuardInvulTimer = data.guardInvulTime;
      break;
    }
    case 5:
      SetAction(eActGuardHit);
      // The hold guard heals instead, up to full hp: damage 80 with a divisor of 4 restores 20. A
      // zero divisor turns the healing off.
      if (data.holdGuardDivisor != 0.0f) {
        mDamageResult.hp = std::min(mDamageResult.hp + status->damage / data.holdGuardDivisor, mStatusBlock.calc.hp);
      }
      return true;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return false;
  }
  SetAction(eActGuardHit);
  mStateFlags |= PL_STATE_GUARDING;
  SetHitDirection(status);
  const int16_t apart = static_cast<int16_t>(mYaw - mHitYaw);
  // The factor is 360 / 65536, giving degrees. 4000 units are about 22 degrees and snap the body
  // round; 3000 are about 16.5 and leave it.
  if (static_cast<float>(std::abs(apart)) * 0.0054931640625f > 20.0f) mYaw = mHitYaw;
  mGuardGauge += gain;
  UpdateGuardLevel();
  return true;
}

// Applies the hit with a guard row of damage parameters and returns whether the guard survives it.
// With mNoDeathFlag set or guard invulnerability running, no damage is applied.
bool CPlayer::GuardDamage(const SAttackStatus* status, IActor* attacker, const FVECTOR* part, int set, bool guardBreak) {
  if (mNoDeathFlag != 0 || mGuardInvulTimer > 0.0f) return true;
  int index;
  if (guardBreak) {
    index = mTransformedFlag != 0 ? 18 : 17;
  } else if (mTransformedFlag != 0) {
    static constexpr int kByForm[7] = {12, 13, 14, 15, 16, 12, 0};
    index = kByForm[std::clamp(mTransformKind, 0, 6)];
  } else {
    // Set 0 uses rows 6 to 8 and any other set rows 9 to 11, so set 4 at style level 2 gives 11.
    index = (set == 0 ? 6 : 9) + std::clamp(mStyleLevel, 0, 2);
  }
  SetDamageParam(index);
  mDamage.Damage(status, attacker, part);
  // The normal row must return straight after the hit, or later damage would be worked out with
  // the guard's parameters.
  SetDamageParam(mStatusIndex);
  return mDamageResult.hp > 0.0f && mHoldFlag == 0;
}

void CPlayer::UpdateGuardLevel() {
  const float* limit = ReactData().guardStageLimit;
  // The style level limits the gauge: at level 0 it stops at limit[0], which allows stage 1 and
  // guard level 2 at most.
  const float cap = limit[std::clamp(mStyleLevel, 0, 2)];
  mGuardGauge = std::min(mGuardGauge, cap);
  const float g = mGuardGauge;
  if (g <= 0.0f) {
    mGuardStage = 0;
    mGuardLevel = 0;
  } else if (g <= limit[0]) {
    mGuardStage = 1;
    // Odd levels lie inside a stage and even ones mean its limit is reached. With limits 100, 200
    // and 300, a gauge of 100 gives level 2, 150 gives 3 and 300 gives 6.
    mGuardLevel = g == limit[0] ? 2 : 1;
  } else if (g <= limit[1]) {
    mGuardStage = 2;
    mGuardLevel = g == limit[1] ? 4 : 3;
  } else {
    mGuardStage = 3;
    mGuardLevel = g >= limit[2] ? 6 : 5;
  }
}

bool CPlayer::SetActionGuard(int kind, int startKind) {
  const bool ground = !Airborne(*this);
  // In the air the arguments are taken only before the hold begins; once mAirGuardState has moved
  // on, a new call just renews the request.
  if (ground || mAirGuardState == 0) {
    mGuardKindArg = kind;
    mGuardStartKind = static_cast<uint8_t>(startKind);
    mGuardOutcome = 6;
    if (kind == 1 && mAction == eActGuardHit && startKind == 0) gEfcPubStop.Raise(IsSplitPlayer() ? 113 : 31);
    if (ground) {
      SetAction(eActGuard);
      return true;
    }
  }
  mAirGuardRequest = 1;
  return false;
}

// Steps the air guard on by one state per change and returns true only in the call where the
// closing motion ends. State 4 then waits until the request is cleared, which resets it to 0.
bool CPlayer::UpdateGuardHold() {
  if (mStyle != GUARD_STYLE) return false;
  if (mAirGuardRequest == 0) {
    mAirGuardState = 0;
    return false;
  }
  switch (mAirGuardState) {
    case 0:
      mAirGuardState = 1;
      return false;
    case 1:
      SetMotion(24, 5, -1.0f, 255, 255, 5);
      mAirGuardState = 2;
      ClampAirShotCount(0);
      return false;
    case 2:
      if (mStyleActionRequest == 1) {
        // The adjustment is added per call, and the floor of 0 keeps a negative one from reversing
        // the movement.
        if (mGroundSpeed > 0.0f) mGroundSpeed = std::max(mGroundSpeed + ReactData().airGuardAdjust, 0.0f);
      } else {
        SetMotion(24, 6);
        mAirGuardState = 3;
      }
      return false;
    case 3:
      if (UpdateMotion() == MOTION_STATE_END) {
        mAirGuardState = 4;
        return true;
      }
      return false;
    default:
      return false;
  }
}
