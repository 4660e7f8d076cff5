// The pendulum-weight boss's hits, reactions, aura and death.
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em030/CEm030.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"


namespace {

// Takes hits on the boss, adds what they cost to running totals and turns those totals into
// reaction actions. DamagePart sorts a hit by type, runs the damage calculation and adds the lost
// hit points to a head or body total, which asks for a stagger at its limit. A repelled or guarded
// attack reaches a flinch through OnRepel instead. The Act methods then play the reaction, with
// mStep[1] as their shared progress: 0 is unopened, and OpenReaction sets it to 1. A head stagger
// raises mPhase and leads into the knock-down, after which StartAura reads the new phase.
constexpr const char* kSource = "game/CEm030";
// Percent chances indexed by mPhase, so the phase must stay within 0 to 2; ActHeadStagger stops
// raising it at 2.
constexpr float kFlinchChance[3] = {30.0f, 20.0f, 10.0f};

// Lets the body effect end with its life instead of waiting for its parent.
void StopLinger(const CEffectRef& body) {
  if (CEffectBase* effect = body.Get()) effect->mLinger = 0;
}

}  // namespace

void CEm030::DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) {
  if (status == nullptr) return;
  // A head hit (part 6) uses the head's rates, except during summoning, when it counts with the
  // body's rates.
  const SEnemyDamageParam& param = part == 6 && mAction != EM030_ACT_SUMMON ? mHeadDamageParam : mDamageParam;
  // Read before the calculation so that the loss can be taken as a difference afterwards.
  const float before = mDamageResult.hp;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  // Both flags describe this hit alone. A leftover mBigShell would lift the body total to its
  // limit on the next small hit.
  mBigShell = 0;
  mHeadHit = 0;
  // The actions a big shell may interrupt; summoning belongs to them in its step 1 alone.
  // OnAttackGuarded tests the same set.
  const bool longWalk = mAction == EM030_ACT_LONG_WALK || mAction == EM030_ACT_STOP ||
                        mAction == EM030_ACT_TURN_ABOUT || (mAction == EM030_ACT_SUMMON && CWork::mStep[1] == 1);
  if (status->hitType == 1) {
    if (part == 6) RequestJitter(0);
    // Damage of exactly 600 is still an ordinary shell hit.
    if (attacker != nullptr && attacker->mKind == ACTOR_KIND_ENEMY_SHELL && status->damage > 600.0f) {
      mBigShell = 1;
      if (longWalk) ForceFlinch();
    }
    UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
  } else if (status->hitType == 0) {
    if (part == 6) {
      mFlinchState = 1;
      mHitDir = static_cast<uint8_t>(status->sparkDirection);
      mHeadHit = 1;
    }
    // While trigger 0 of the body table reads 7, a reaction-3 hit pays off on part 7. On other
    // parts it does nothing here, because the random flinch below belongs to the other branch.
    const bool weakOpen = mBodyTable[0].GetTrigger(0, 0) == 7;
    if (status->enemyReaction == 3 && weakOpen) {
      if (part == 7) {
        ForceFlinch();
        if (CPlayer* player = Em030Player()) {
          player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kEm030WeakPointAward), 0.0f, 1000.0f);
        }
      }
    } else if (status->enemyReaction == 3 && mAction != EM030_ACT_STAGGER && mAction != EM030_ACT_HEAD_STAGGER &&
               mAction != EM030_ACT_KNOCK_DOWN && mAction != EM030_ACT_FLINCH) {
      mTurnRest = GetTurnToPlayer();
      // Angles are 16-bit with 65536 to a turn, so 0x1C72 (7282) is about 40 degrees: the player
      // must be that near the boss's front on either side. In phase 0 a draw below 30 of 100 then
      // gives the flinch.
      if (std::abs(static_cast<int>(mTurnRest)) < 0x1C72 && gMtRandom.GetFloat() * 100.0f < kFlinchChance[mPhase]) {
        RequestAction(EM030_ACT_FLINCH);
      }
    }
    UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
  }
  if (status->hitType == 0 || status->hitType == 1) {
    mHitMark.SetMark(0, &at, status, attacker);
    mDamageCalc.Calc(status, attacker, &param.damage.rates);
    if (attacker != nullptr) attacker->OnDamageGiven(status, this);
    // A boss already reeling gains attack desire but no head or body damage, so one reaction
    // cannot build up the next.
    if (mAction == EM030_ACT_STAGGER || mAction == EM030_ACT_HEAD_STAGGER || mAction == EM030_ACT_KNOCK_DOWN) {
      mAttackDesire += 0.3f * status->damage;
      return;
    }
  }
  const float lost = before - mDamageResult.hp;
  if (mBigShell != 0) {
    mBodyDamage = 100000.0f;
  } else if (part == 6) {
    mHeadDamage += lost;
  } else {
    mBodyDamage += lost;
  }
  // The body limit is tested first and wins when both are reached. A refused request keeps the
  // total, so the next hit asks again.
  if (mBodyDamage >= 100000.0f) {
    if (RequestAction(EM030_ACT_STAGGER)) mBodyDamage = 0.0f;
  } else if (mHeadDamage >= 1500.0f) {
    if (mPhase != 2 && RequestAction(EM030_ACT_HEAD_STAGGER)) mHeadDamage = mBodyDamage = 0.0f;
  } else if (mHeadHit != 0) {
    // The first head hit asks for the flinch without a draw; later ones ask half the time.
    if (mFirstHeadHit == 0) {
      mFirstHeadHit = 1;
      RequestAction(EM030_ACT_HEAD_FLINCH);
    } else if (gMtRandom.GetFloat() * 100.0f < 50.0f) {
      RequestAction(EM030_ACT_HEAD_FLINCH);
    }
  }
  mAttackDesire += 0.3f * status->damage;
}

void CEm030::RequestJitter(int type) {
  switch (type) {
    case 0:
      // 0.34906584 radians is 20 degrees.
      for (float& r : mJitter.mRotationRange) r = 0.34906584f;
      mJitter.mScaleRange[0] = 0.0f;
      mJitter.mDuration = 10.0f;
      mJitter.mEnable = 1;
      break;
    case 1:
      break;
    default:
      KernelAssert(false, "false", kSource, 4609);
      break;
  }
}

// Copies the status into the damage record, forces the flinch and lets OnReaction take over the
// hit stop. A boss in its final state ignores it.
void CEm030::OnRepel(const SAttackStatus* status, IActor* other) {
  if (CCom::mState == COM_STATE_FINAL || status == nullptr) return;
  mDamageRecord = *status;
  ForceFlinch();
  OnReaction(status, other);
}

void CEm030::OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) {
  if (CCom::mState == COM_STATE_FINAL) return;
  const int air = GetAirFlag();
  if (air != 0 && air != 1) {
    KernelAssert(false, "false", kSource, 4690);
    return;
  }
  // Goes on only with air flag 0 and guard kind 2 or 3; the walking actions below are then thrown
  // into a flinch.
  if (air != 0 || (guard != 2 && guard != 3)) return;
  if (mAction == EM030_ACT_LONG_WALK || mAction == EM030_ACT_STOP || mAction == EM030_ACT_TURN_ABOUT ||
      (mAction == EM030_ACT_SUMMON && CWork::mStep[1] == 1)) {
    OnRepel(status, guarding);
  }
}

void CEm030::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm030::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {
  if (mAction == EM030_ACT_SPIN) Flash(14, kEm030HitLight, false);
  mLanded = 1;
}

void CEm030::SetAction(int32_t action) {
  // Both general death actions become the boss's own death, with the last attacker recorded first.
  if (action == COM_ACT_DEATH_GROUND || action == COM_ACT_DEATH_AIR) {
    SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
    mRequested = EM030_ACT_DEATH;
    return;
  }
  if (action > 22) KernelAssert(false, "false", kSource, 1023);
}

void CEm030::StartAura() {
  // The test for an empty reference lets this be called after every knock-down without stacking a
  // second aura.
  if (mPhase < 1 || !mAura.IsEmpty()) return;
  if (CEffectBase* e = CEffectBase::Create(2, 329, nullptr, 0x10)) {
    e->SetParent(nullptr, Em030BoneMatrix(this, 5), 3);
    e->mEndFlag = 1;
    mAura = e;
  }
}

namespace {
// The reactions' opening: the action work cleared with its two parameters 3 and 2.
void OpenReaction(CEm030* boss) {
  // Cleared first, so that the values set below survive.
  boss->ClearActionWork();
  boss->mWork.mPosture = 3;
  boss->mWork.mHitClass = 2;
  boss->CWork::mStep[1] = 1;
}
}  // namespace

void CEm030::ActStagger() {
  if (CWork::mStep[1] == 0) OpenReaction(this);
  if (mBodyTable[0].IsEnd()) ChangeAction(RestAction());
}

void CEm030::ActHeadStagger() {
  if (CWork::mStep[1] == 0) OpenReaction(this);
  if (TakeTrigger(0, 1)) CEffectBase::CreateStd(3, 324, &mBodyMatrix);
  if (mBodyTable[0].IsEnd()) {
    // The phase goes up before the knock-down starts, so StartAura at that action's end already
    // sees it: the first head stagger takes 0 to 1 and brings the aura.
    if (mPhase < 2) ++mPhase;
    ChangeAction(EM030_ACT_KNOCK_DOWN);
  }
}

void CEm030::ActKnockDown() {
  if (CWork::mStep[1] == 0) OpenReaction(this);
  if (TakeTrigger(0, 2)) StopLinger(mBodyEffect);
  if (mBodyTable[0].IsEnd()) {
    // Weights are summoned again if a slot is free; otherwise the boss goes to its resting action.
    ChangeAction(CountFreeWeightSlots() != 0 ? EM030_ACT_SUMMON : RestAction());
    StartAura();
  }
}

void CEm030::ActPhase() {
  switch (CWork::mStep[1]) {
    case 0:
      OpenReaction(this);
      break;
    case 1:
      if (mBodyTable[0].IsEnd()) {
        // A second motion starts within the same action. The step is written after the clear, as
        // in OpenReaction.
        ClearActionWork();
        SetBodyTable(3, 10);
        mAuxTable.SetTable(0, 3);
        mAuxFlag = 1;
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      if (TakeTrigger(0, 1)) CEffectBase::CreateStd(3, 324, &mBodyMatrix);
      if (TakeTrigger(0, 2)) StopLinger(mBodyEffect);
      if (mBodyTable[0].IsEnd()) {
        mHeadDamage = mBodyDamage = 0.0f;
        ChangeAction(CountFreeWeightSlots() != 0 ? EM030_ACT_SUMMON : RestAction());
        StartAura();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 4400);
      break;
  }
}

void CEm030::ActDeath() {
  // A draw slot without a model gives null, so the loops below test each entry.
  CModel* models[3] = {mBodyDraw.IsModelSet() ? mBodyDraw.GetModel() : nullptr,
                       mSecondDraw.IsModelSet() ? mSecondDraw.GetModel() : nullptr,
                       mThirdDraw.IsModelSet() ? mThirdDraw.GetModel() : nullptr};
  switch (CWork::mStep[1]) {
    case 0: {
      OpenReaction(this);
      gMseGrm.PlayEnemySe3d(65, mPos, 30, 0);
      SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(kEm030Damage.hp))),
                         kEm030Damage.bossResult);
      CGameMediator* mediator = GetGameMediator();
      // The boss leaves the enemy controller as the death opens, before its body has faded.
      if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
      CEffectBase::CreateStd(3, 732, Em030BoneMatrix(this, 1));
      mColorFade = 0;
      break;
    }
    case 1:
      if (TakeTrigger(0, 1)) {
        for (CModel* m : models) {
          if (m != nullptr) m->StartColorFadeIn(0x00FFFFFFu, 1.0f / 30.0f);
        }
        mColorFade = 1;
      }
      if (mColorFade != 0) {
        // Advanced only once the trigger has started the fade; before that the models have none
        // running.
        for (CModel* m : models) {
          if (m != nullptr) m->UpdateColorFade();
        }
      }
      if (mBodyTable[0].IsEnd()) {
        mFading = 1;
        mFade = 128.0f;
        CWork::mStep[1] = 2;
      }
      break;
    case 2:
      for (CModel* m : models) {
        if (m != nullptr) m->UpdateColorFade();
      }
      // At frame step 1 the fade runs 128, 118 and so on down to 18, and the twelfth step gives 8,
      // which is below 10 and ends the action.
      mFade -= 10.0f * mFrameStep;
      if (mFade < 10.0f) {
        mFade = 0.0f;
        CWork::mStep[0] = 2;
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 4500);
      break;
  }
}
