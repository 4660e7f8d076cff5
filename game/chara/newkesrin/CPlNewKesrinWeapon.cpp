// The per-frame weapon state of the second character (weapon timers, the blade's return, the
// shell ring's clocks, the extra sword's glow and the three charge effects), the work done at
// every action change, and the taunt.
#include <algorithm>
#include <cmath>

#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/core/CGameMediator.h"
#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "high/work/CMtRandom.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr int kSwordId = 11;
constexpr int kBladeId = 13;
constexpr uint64_t kTauntKey = 318;
constexpr int kChargeEffect[3] = {175, 176, 177};
constexpr float kChargeHeld = 50.0f;

}  // namespace

bool CPlNewKesrin::InAttack(int a, int b) const {
  return mAction == eActAttack && (mAttackId == static_cast<int8_t>(a) || mAttackId == static_cast<int8_t>(b));
}

bool CPlNewKesrin::EnemyWithin(float reach) const {
  const CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  const CNonPlayer* enemy = sets != nullptr ? sets->GetNearEnemy(&mPos, 10000.0f) : nullptr;
  return enemy != nullptr && Vu0Distance(&enemy->mPos, &mPos) < reach;
}

void CPlNewKesrin::OnActionChange() {
  // The mode the commands asked for takes effect with the new action: after a throw the sword's
  // moves are there again, and a mode chosen while the blade was away is the one in use.
  mWeaponForm = mWeaponFormPending;
  const uint32_t attr = GetActionAttr();
  const bool ending = (attr & 0x1000000) != 0;
  // The attack left: the current id, or the one before it when the change moved it there (a new
  // attack entered, or the neutral action, which clears the id).
  const bool left = mPrevAction == eActAttack;
  const int8_t leftId = mAction == eActAttack || mAttackId == 0 ? mPrevAttackId : mAttackId;
  const auto leftAttack = [left, leftId](int a, int b) {
    return left && (leftId == static_cast<int8_t>(a) || leftId == static_cast<int8_t>(b));
  };
  const bool otherForm = mCurForm != 0 && mCostumeSpecial != 0;
  if (ending || leftAttack(77, 96) || mCurForm == 0 || mCostumeSpecial == 0) {
    StopEffect(175);
    mCharge[0] = 0;
  }
  if (ending || leftAttack(9, 10) || otherForm) {
    StopEffect(176);
    mCharge[1] = 0;
  }
  if (ending || leftAttack(40, 40) || otherForm) {
    StopEffect(177);
    mCharge[2] = 0;
  }
  SetAccessoryTable(0, 0);
}

void CPlNewKesrin::UpdateWeaponTimers() {
  const float rate = TimeRate();
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] < 0) continue;
    if (mWeaponTimer[slot] > 0.0f) {
      mWeaponTimer[slot] -= rate;
      if (mWeaponTimer[slot] <= 0.0f) {
        mWeaponTimer[slot] = 0.0f;
        mWeaponState[slot] = 0;
      }
    }
    if (mWeaponState[slot] == 3 && (mStateFlags & PL_STATE_CHAINED) == 0) mWeaponState[slot] = 0;
  }
}

void CPlNewKesrin::UpdateBladeReturn() {
  mBladeReturnTime = std::fmax(mBladeReturnTime - TimeRate(), 0.0f);
  if (mBladeReturn == 1 && mBladeReturnTime == 0.0f) {
    const int slot = SlotOf(kBladeId);
    if (slot >= 0 && mWeaponState[slot] == 0) {
      mBladeReturn = 0;
      const bool formHeld = mCostumeSpecial != 0 && mFormKind != 0;
      if (!formHeld && mWeaponFormChanged == 0) mWeaponFormPending = 2;
    }
  }
  mBladeTargetLock = nullptr;
  if (mBladeReturn == 1 && !mBladeTarget.IsEmpty()) {
    auto* actor = dynamic_cast<IActor*>(mBladeTarget.Get());
    mBladeTargetLock = actor != nullptr ? CLockOnTarget::FindByOwner(mPlayerNo, actor) : nullptr;
    if (mBladeTargetLock == nullptr) mBladeTarget.Clear();
  }
}

void CPlNewKesrin::UpdateWeaponState() {
  ++mFrameCount;
  UpdateWeaponTimers();
  UpdateBladeReturn();
  UpdateShellRing();
  mGlowOn = 0;
  if (mAction != eActAttack) Blade(1);
  if (mMode == 2) return;
  UpdateCharges();
}

void CPlNewKesrin::UpdateCharges() {
  const bool held = GetCommandTime(4) > kChargeHeld;
  const bool on = IsCommandOn(4);
  const bool drawn = mDrawMode != 0;
  const bool otherForm = mCurForm != 0 && mCostumeSpecial != 0;
  const int bladeSlot = SlotOf(kBladeId);
  const bool bladeInHand = bladeSlot >= 0 && mWeaponState[bladeSlot] == 0;
  const auto create = [this](int n, const FMATRIX* at) {
    if (at != nullptr) EfcCreateEx(kChargeEffect[n], at, &mLight, this);
    mChargeSe[n] = 0.0f;
    mCharge[n] = 1;
  };
  const auto end = [this](int n) {
    StopEffect(kChargeEffect[n]);
    mCharge[n] = 0;
  };

  // Form charge.
  if (mCharge[0] == 0) {
    if (mCurForm != 0 && mCostumeSpecial != 0 && !InAttack(77, 96) && on && drawn) create(0, GetBoneMatrix(13));
  } else if (!(InAttack(77, 96) && mActStep <= 1) && (!on || mCurForm == 0 || !drawn)) {
    end(0);
  }
  // Sword charge.
  if ((mAbility[0] & 0x600) == 0) {
    if (mCharge[1] != 0) end(1);
  } else if (mCharge[1] == 0) {
    if (!otherForm && mWeaponForm != 1 && mWeaponFormPending == 0 && !InAttack(9, 10) && held && drawn) {
      const CBone* bone = GetWeaponBone(kSwordId, 1);
      create(1, bone != nullptr ? bone->mpWorld : nullptr);
    }
  } else if (!(InAttack(9, 10) && mActStep <= 2) && (otherForm || mWeaponFormPending != 0 || !held || !drawn)) {
    end(1);
  }
  // Blade charge.
  if ((mAbility[1] & 0x100) == 0) {
    if (mCharge[2] != 0) end(2);
  } else if (mCharge[2] == 0) {
    if (bladeInHand && !otherForm && mWeaponFormPending == 2 && !InAttack(40, 40) && held && drawn) {
      create(2, GetWeaponTipMatrix(kBladeId));
    }
  } else if (!bladeInHand || (!InAttack(40, 40) && (otherForm || mWeaponFormPending != 2 || !held || !drawn))) {
    end(2);
  }
  // Idle charges raise their stop requests every frame.
  for (int n = 0; n < 3; ++n) {
    if (mCharge[n] == 0) StopEffect(kChargeEffect[n]);
  }
  // Sounds.
  const float frame = FrameTime();
  if (mCharge[0] != 0) {
    mChargeSe[0] -= frame;
    if (mChargeSe[0] < 0.0f) {
      gMseGrm.PlaySlotSe3d(16, mPos, 12);
      mChargeSe[0] = 60.0f;
    }
  }
  for (int n = 1; n < 3; ++n) {
    if (mCharge[n] == 0) continue;
    mChargeSe[n] -= frame;
    if (mChargeSe[n] < 0.0f) {
      mChargeSe[n] = 30.0f;
      gMseGrm.PlayRandomSe3d(77, mPos);
    }
  }
}

// ---- Taunt ----

void CPlNewKesrin::Taunt() {
  const auto conditionCheck = [this] {
    if (CheckCommandCond(0x8000000F)) SetActionAttr(0xC1B);
  };
  switch (mActStep) {
    case 0: {
      ClearVelocity();
      mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
      mTauntFlagD = 0;
      mWeaponForm = mWeaponFormPending;
      if (mStylishCount.IsFreshAction(kTauntKey) && EnemyWithin(Param9(0x94))) mWorkFlag[0] = mWorkFlag[1] = 1;
      const uint8_t odd = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
      if (mCostumeSpecial != 0 && mTransformedFlag != 0) {
        SetMotion(2, odd != 0 ? 3 : 4, -1.0f, 2, 255, 5);
        mActStep = 1;
      } else if (mWeaponForm != 0) {
        // The same pick as the costume's pair: an odd word takes the first taunt.
        SetMotion(2, odd != 0 ? 0 : 1, -1.0f, 2, 255, 5);
        mActStep = 1;
      } else {
        SetMotion(2, 2, -1.0f, 2, 255, 5);
        SetAccessoryTable(2, 2);
        mWorkTimer[0] = 0.0f;
        mActStep = 2;
      }
      mTurnSpeed = 3641;
      mTurnTimer = 10.0f;
      mWorkYaw[0] = mLockFlag != 0 ? CalcYawToPos(&mLockOnPos) : mYaw;
      break;
    }
    case 1:
      UpdateTurnToYaw(mWorkYaw[0]);
      if (MotionEnded()) {
        SetActionNeutral(10);
        return;
      }
      conditionCheck();
      AddMotionTrans(3);
      break;
    default:
      UpdateTurnToYaw(mWorkYaw[0]);
      if (MotionEnded()) {
        if (mFormKind != 0 && mCostumeSpecial != 0) {
          SetActionNeutral(10);
          return;
        }
        mWorkFlag[2] = 1;
        SetActionAttr(0x40A);
        // The restart clears the motion's trigger bytes: the blade's pose byte is copied over it
        // with its saved copy, so the sword keeps its pose through the loop. (The sheath byte is
        // read from the motion every frame.)
        const uint8_t blade = mTrigger1Value;
        SetMotion(2, 2, -1.0f, 2, 255, 140);
        mTrigger1Value = mPrevTrigger1Value = blade;
      }
      if (mWorkFlag[2] != 0 && mWorkFlag[0] != 0) {
        mWorkTimer[0] -= TimeRate();
        if (mWorkTimer[0] <= 0.0f) {
          mWorkTimer[0] = Param(0x1D0);
          mWorkFlag[0] = 0;
          if (EnemyWithin(Param9(0x94))) {
            ChargeDreadfireGauge(Param(0x1D4));
            EffectOnBone(178, 0, false);
            mWorkFlag[0] = 1;
          }
        }
      }
      conditionCheck();
      AddMotionTrans(3);
      if (mWorkFlag[2] == 0) {
        if (Event(22)) Poses(22, 22);
        if (Event(1)) {
          Poses(1, 1);
          mTauntFlagD = 0;
        }
        if (Event(2)) mTauntFlagD = 1;
        Blade(mTauntFlagD != 0 ? 0 : 1);
      }
      break;
  }
  if (Event(10) && mWorkFlag[0] != 0 && mWorkFlag[2] == 0) {
    mStylishCount.AddHitPoint(kTauntKey, Param(0x150), Param(0x154));
    ChargeDreadfireGauge(Param(0x158));
    mWorkFlag[1] = 0;
  }
  if (mWorkFlag[1] != 0 && mLockFlag != 0) mFrameFloat = 1.0f;
}
