// The twin-blade fighter takes hits: damage, guards and parries by hit type and guard mode, the
// framework's damage notifications, and its death alone or as one of a pair.
#include <cstdint>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm027.h"
#include "game/core/CEventMissionLight.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"

namespace {

// A null actor is not on the player's side, so callers that treat the other side specially must
// test for null themselves, as OnDamageMode2 does.
bool PlayerSide(const IActor* actor) { return actor != nullptr && actor->mKind <= 2; }

bool IsTwinBlade(const IActor* actor) {
  return actor != nullptr && actor->mKind == ACTOR_KIND_ENEMY && actor->mId == EM026_ENEMY_ID;
}

}  // namespace

// The cast to 16 bits wraps the difference: bearing 30000 against yaw -30000 gives 60000, which
// becomes -5536. A null source counts as being in front, so its hits can be guarded.
bool CEm026::InRear(const IActor* other) const {
  if (other == nullptr) return false;
  const int bearing = Vu0Atan2Angle16(other->mPos.x - mPos.x, other->mPos.z - mPos.z);
  return (EmSubGetDirSector(static_cast<int16_t>(bearing - Yaw16())) & 1) != 0;
}

// The status must not be null; DamagePart checks it beforehand. The attacker may be null and is
// then not notified. Hit stop is asked for on hit type 0 and left out for type 1.
void CEm026::TakeDamage(const SAttackStatus* r, IActor* a, const FVECTOR* p, bool hitStop) {
  mDamageCalc.Calc(r, a, &mDamageParam.damage.rates);
  if (a != nullptr) a->OnDamageGiven(r, this);
  mHitMark.SetMark(0, p, r, a);
  if (hitStop) OnReaction(r, a);
  UtilPlayEnemySe(r->hitSound, p, static_cast<int8_t>(mId), 0, 1);
}

void CEm026::Parried(const SAttackStatus* r, IActor* a, const FVECTOR* p) {
  mHitMark.SetMark(2, p, r, a);
  OnReaction(r, a);
}

// Sorts a hit by its type and the guard mode kept for that type. For type 0, mode 0 takes it, 1
// drops it, 2 guards, and 3 and 4 deflect. For type 1 only modes 0 and 2 do anything. A hit from
// the rear gets past guard and deflection alike.
void CEm026::DamagePart(const SAttackStatus* r, IActor* a, const FVECTOR* p, uint8_t) {
  if (r == nullptr) return;
  const int t = r->hitType;
  // The type is checked against 1 before it is used as an index, because the filter is read for
  // types 0 and 1 only.
  if (t > 1 || mpBlock == nullptr || mpBlock->filter[t] != 0) return;
  const bool rear = InRear(a);
  if (t == 0) {
    switch (mWork.mActionCount1) {
      case 0:
        TakeDamage(r, a, p, true);
        break;
      case 1:
        break;
      case 2:
        if (rear) {
          TakeDamage(r, a, p, true);
          break;
        }
        if (PlayerSide(a)) {
          // The count must rise before OnGuard, which compares it with the same limit. With a
          // tolerance of 6 and a count of 4, this hit makes it 6, so OnGuard picks its counter
          // action instead of a plain guard. Type 1 hits add only 1.
          mPlayerAttackCount = static_cast<uint8_t>(mPlayerAttackCount + 2);
          if (mDistBand <= 1 && mPlayerAttackCount >= mAttackTolerance) a->OnRepel(r, this);
        }
        OnGuard(r, this);
        mHitMark.SetMark(2, p, r, a);
        // OnGuard returns early once mGuardByte[1] is set, so the hit stop is set here as well for
        // further guarded hits.
        OnReaction(r, a);
        UtilPlayEnemySe(8, p, static_cast<int8_t>(mId), 0, 1);
        break;
      case 3:
      case 4: {
        const bool parry = mWork.mActionCount1 == 4;
        if (IsTwinBlade(a)) {
          const auto diff = static_cast<uint16_t>(Yaw16() - static_cast<const CNonPlayer*>(a)->Yaw16());
          // 0x6000 is 135 degrees. Two fighters facing each other are 0x8000 apart and parry,
          // while two facing the same way differ by 0 and the hit lands.
          if (rear || diff < 0x6000) {
            TakeDamage(r, a, p, true);
            break;
          }
          a->OnRepel(r, this);
          OnRepel(r, a);
          Parried(r, a, p);
          break;
        }
        if (rear) {
          TakeDamage(r, a, p, true);
          break;
        }
        // Against others than a twin-blade fighter, mode 3 changes only this fighter's state; mode
        // 4 also repels the attacker.
        if (parry && a != nullptr) a->OnRepel(r, this);
        OnRepel(r, a);
        Parried(r, a, p);
        break;
      }
      default:
        break;
    }
    return;
  }
  switch (mWork.mActionCount2) {
    case 0:
      TakeDamage(r, a, p, false);
      break;
    case 2:
      if (rear) {
        TakeDamage(r, a, p, false);
        break;
      }
      if (PlayerSide(a)) mPlayerAttackCount = static_cast<uint8_t>(mPlayerAttackCount + 1);
      OnGuard(r, this);
      mHitMark.SetMark(2, p, r, a);
      UtilPlayEnemySe(6, p, static_cast<int8_t>(mId), 0, 1);
      break;
    default:
      break;
  }
}

void CEm026::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (status != nullptr && other != nullptr) mDamageCalc.Apply(status, other, &mDamageParam.damage.rates);
}

void CEm026::OnSignal(uint8_t code, void*) {
  mGuardRule = code;
  if (mWeaponSide == EM026_SIDE_BOTH && !CounterBlocked()) mAttackReady = 2;
}

void CEm026::OnDamageMode1(const SAttackStatus*, IActor* source) {
  // A dead fighter, or one in an action that has cleared mTurnOn such as the slam's leap, starts
  // no hurt action.
  if (mState == COM_STATE_FINAL || mTurnOn != 1) return;
  if (PlayerSide(source) && !CounterBlocked()) mAttackReady = 4;
  ChangeAction(InRear(source) ? 38 : 37);
}

void CEm026::OnDamageMode2(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  const bool heavy = status != nullptr && status->hitType == 0;
  // The shake is sideways only, with the vertical range held at 0, and hit type 0 gets three times
  // the range and twice the duration.
  mJitter.mTranslationRange[0] = mJitter.mTranslationRange[2] = heavy ? 15.0f : 5.0f;
  mJitter.mTranslationRange[1] = 0.0f;
  mJitter.mDuration = heavy ? 10.0f : 5.0f;
  mJitter.mEnable = 1;
  // Hits from the player's side leave the current action running and only shake the body.
  if (mTurnOn == 1 && source != nullptr && !PlayerSide(source)) ChangeAction(InRear(source) ? 38 : 37);
}

void CEm026::OnRepel(const SAttackStatus* status, IActor* other) {
  // The guard byte lets one parry count until it is cleared, so a second call during that time
  // neither pays style points nor raises mGuardHits.
  if (mState == COM_STATE_FINAL || mGuardByte[0] != 0) return;
  mGuardByte[0] = 1;
  CGameMediator* mediator = GetGameMediator();
  if (CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr) {
    // The address of the table entry serves as the key for the style count, so each weapon side
    // has its own.
    const SAttackStatus& entry = Em026Data().attacks[19 + mWeaponSide % 3];
    // Remembered for one frame: every parry pays.
    player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&entry), 1.0f,
                                           mWeaponSide == EM026_SIDE_BOTH ? 600.0f : 400.0f);
  }
  const bool twin = IsTwinBlade(other);
  mGuardHits = static_cast<uint8_t>(mGuardHits + (twin ? 2 : 1));
  int next = -1;
  // The limit is tested first and overrides every other choice. A parry against a twin-blade
  // fighter adds 2, so from limit - 2 it reaches the limit at once.
  if (mGuardHits >= mGuardLimit) {
    next = 36;
  } else if (twin) {
    next = mWeaponSide == EM026_SIDE_FIRST ? 32 : mWeaponSide == EM026_SIDE_SECOND ? 35 : 36;
  } else {
    // The follow-up depends on the action that was parried out of. With both weapons and an action
    // not listed, next stays -1 and the current action goes on.
    switch (mActionNo) {
      case 30: case 42: case 46: next = 30; break;
      case 31: case 43: case 47: next = 31; break;
      case 33: case 44: case 48: next = 33; break;
      case 34: case 45: case 49: next = 34; break;
      default:
        if (mWeaponSide == EM026_SIDE_FIRST) next = 32;
        if (mWeaponSide == EM026_SIDE_SECOND) next = 35;
        break;
    }
  }
  if (next >= 0) ChangeAction(next);
  if (status != nullptr) mDamageRecord = *status;
  OnReaction(status, other);
}

void CEm026::OnGuard(const SAttackStatus* status, IActor* other) {
  if (mGuardByte[1] != 0) return;
  mGuardByte[1] = 1;
  const int hitType = status != nullptr ? status->hitType : 0;
  const bool atLimit = mPlayerAttackCount >= mAttackTolerance;
  // The side picks action 27, 28 or 29. A null status is treated as hit type 0 and can lead here
  // too.
  if (hitType == 0 && atLimit) {
    ChangeAction(27 + mWeaponSide % 3);
  } else {
    if (hitType == 1 && atLimit) {
      const bool lone = !mController.IsEmpty() && mLiveCount == 1;
      if (lone || (mLiveCount >= 2 && (mRoleWord & EM026_ROLE_NO_COUNTER) == 0)) mReactOn = 0;
    }
    static constexpr int kGuard[3] = {22, 24, 26};
    ChangeAction(kGuard[mWeaponSide % 3]);
  }
  if (status != nullptr) mDamageRecord = *status;
  OnReaction(status, other);
}

void CEm026::OnDamageGiven(const SAttackStatus* status, IActor* damaged) {
  if (status == nullptr || damaged == nullptr || damaged->mKind != 0) return;
  int se = -1;
  // The order sets the priority: attack class 2 keeps its own sound even during a plunge, and
  // element 7 is silent only when neither earlier case applies.
  if (status->attackClass == 2) {
    se = 42;
  } else if (mActionNo == 56 || mActionNo == 65) {
    se = 95;
  } else if (status->element != 7) {
    se = 94;
  }
  if (se >= 0) UtilPlayEnemySe(static_cast<uint32_t>(se), &damaged->mPos, static_cast<int8_t>(mId), 0, 1);
}

void CEm026::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

// ---- Death ----

void CEm026::OnDeath(const SAttackStatus* status, IActor* source) {
  // Tested before the state changes, so the fighter stays fully alive with 1 hp and can still be
  // finished by someone else.
  if (IsTwinBlade(source)) {
    // A partner's blow never kills.
    mDamageResult.hp = 1.0f;
    return;
  }
  if (mState == COM_STATE_FINAL) return;
  mState = COM_STATE_FINAL;
  mDamageResult.hp = 0.0f;
  mpLastAttacker = source;
  SetAttacker(source, &mDamageParam);
  // With the check off, the death is recorded in the state and hp but the death action does not
  // start here, which lets an airborne attack finish.
  if (mDeathCheckOn == 1) StartDeath();
}

void CEm026::StartDeath() {
  mHitStop = 0.0f;
  CGameMediator* mediator = GetGameMediator();
  // In the arena the reward goes to the room's event, with no items dropped; elsewhere two item
  // scatters fall from bone 1, or from the body position if that bone is missing.
  if (InArenaRoom()) {
    if (mediator != nullptr && mediator->mpEvent != nullptr) {
      const SEm026DamageBlock& own = *Em026Data().block[mVariant % 3];
      SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(own.hp))), own.styleExp);
    }
  } else {
    FVECTOR at = mPos;
    if (const FMATRIX* bone = BoneMatrix(1)) Vu0GetMatrixTrans(&at, bone);
    at.w = 1.0f;
    ItemDropScatter(4, &at, 100.0f);
    ItemDropScatter(4, &at, 100.0f);
  }
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
  mArenaSide = 0;
  for (CModel* m : {mBodyDraw.GetModel(), mWeaponDraw[0].GetModel(), mWeaponDraw[1].GetModel(),
                    mCostumeDraw[0].GetModel(), mCostumeDraw[1].GetModel()}) {
    m->SetOtLvObj();
  }
  // The life stage is only ever raised in the death code, here and in ActDeath, so a later stage
  // is not lowered again.
  if (mLifeStage == 0) mLifeStage = 1;
  ChangeAction(39);
}

void CEm026::ActDeath() {
  switch (Step()) {
    case 0:
      SetTable(52);
      // Everything that could move, hurt or target the body is switched off before the long death
      // motion starts.
      mGravityOn = mTurnOn = mDeathCheckOn = mCollisionOn = mLockOnOn = 0;
      ShowWeapons(false);
      ClearGuardModes();
      RemovePowerEffect(0);
      RemovePowerEffect(1);
      mChargeTime = 0.0f;
      RemoveSlash();
      mShellSignal = 10;
      EmPlayOwnSe(this, 54);
      Step() = 1;
      break;
    case 1:
      if (BodyFrame() >= 220.0f) {
        CEffectBase::Create(0, 44, BoneMatrix(14), 0x10);
        Step() = 2;
      }
      break;
    case 2:
      if (BodyFrame() >= 280.0f) {
        CEffectBase::Create(0, 15, BoneMatrix(0), 0x10);
        Step() = 3;
      }
      break;
    case 3:
      if (TablesEnded() && mState == COM_STATE_FINAL) {
        if (mLifeStage < 2) mLifeStage = 2;
        Step() = 4;
      }
      break;
    case 4:
      // While the group still has a living member, the body waits at step 4 and looks again on
      // each call. The FIRST side waits for a partner in action 60 and moves to 61; other sides
      // wait for 59 and move to 62.
      if (!mController.IsEmpty() && mLiveCount != 0) {
        const int wanted = mWeaponSide == EM026_SIDE_FIRST ? 60 : 59;
        for (const TWorkRef<CEm026>& link : mPartner) {
          const CEm026* partner = link.GetLinked();
          if (partner != nullptr && partner->mActionNo == wanted) {
            ChangeAction(mWeaponSide == EM026_SIDE_FIRST ? 61 : 62);
            return;
          }
        }
        break;
      }
      mFadeAlpha = 64;
      mBodyDraw.GetModel()->ClearCalcAlways();
      if (mVariant == 1) {
        CEffectBase::Create(3, 758, BoneMatrix(0), 0x10);
        EmPlayOwnSe(this, 39);
      } else if (mVariant == 2) {
        CEffectBase::Create(3, 773, BoneMatrix(0), 0x10);
        EmPlayOwnSe(this, 88);
      }
      if (mLifeStage < 3) mLifeStage = 3;
      // The fade takes 64 / 2 = 32 frames at rate 1 and the timer runs 40, so the body is fully
      // faded before RequestKill.
      mTimer1 = 40.0f;
      Step() = 10;
      break;
    case 10:
      mFadeAlpha = std::max(0, mFadeAlpha - static_cast<int>(2.0f * mSpeed));
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) RequestKill();
      break;
    default:
      break;
  }
}
