// The per-frame weapon state (thrown weapons, the Sword recall and charge, the orb volley, the
// Laser's multi-lock, the style-1 gun charge and the gun-style idle resets), the end of the Sword
// charge on an action change, and the taunt.
#include <algorithm>
#include <cmath>

#include "game/chara/shell/CPl000Shl0e.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CGameMediator.h"
#include "game/effect/CEfc.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerWeapon.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/motion/CDrawOperate.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";
constexpr uint8_t kSwordId = 0;
constexpr uint8_t kGunId = 5;
constexpr uint8_t kShotGunId = 6;
constexpr uint8_t kLaserId = 7;
constexpr int kLaserSoundSet = 7;
// The Sword charge's two effects, as stop requests in set B word 0 (the split copy's own word).
constexpr uint32_t kSwordChargeMask = 0x180000;
// The masks carry one bit per effect number. Bits 19 and 20 of 0x180000 are effects 19 and 20 from
// UpdateSwordCharge. 0x60 goes to word 3, which begins at 96, so its bits 5 and 6 are 101 and 102.
// Renumbering an effect means changing its mask too.
constexpr uint32_t kSwordChargeSplitMask = 0x60;
// The lock effect's end request (set A word 0; the split copy never raises it).
constexpr uint32_t kLockStopMask = 0x40000000;
constexpr uint64_t kTauntKey = 318;

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

// A missing mediator or enemy controller counts as no enemies. UpdateLaserLock picks its lock mode
// from this answer.
bool CPlTavre::EnemiesPresent() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr && mediator->mpEnemySetCtrl->IsBusy();
}

void CPlTavre::StopSwordCharge() {
  if (IsSplitPlayer()) {
    gEfcPubRemoval.RaiseMask(3, kSwordChargeSplitMask);
  } else {
    gEfcPubRemoval.RaiseMask(0, kSwordChargeMask);
  }
}

// The caller owns the wait, so the Sword and the guns keep separate rhythms. Once it runs out, one
// of the sounds 66 to 68 plays and the wait is set to 15 to 19; a random value of 7, for example,
// gives sound 66 + 7 % 3 = 67.
void CPlTavre::ChargeSound(float* wait) {
  *wait -= FrameTime();
  if (*wait > 0.0f) return;
  gMseGrm.PlaySe3d(0, 66 + static_cast<int>(gMtRandom.GetU32() % 3), mPos, 0, 0, 0);
  *wait = 15.0f + static_cast<float>(gMtRandom.GetU32() % 5);
}

// The timers run first, so a slot whose time ends in this frame already reads as state 0 when the
// recall and the charge look at it. Outside style 1, or in mode 2, the gun charge stages are left
// as they stand.
void CPlTavre::UpdateWeaponState() {
  UpdateWeaponTimers();
  UpdateSwordRecall();
  UpdateSwordCharge();
  UpdateOrbVolley();
  UpdateLaserLock();
  if (mStyle == 1 && mMode != 2) {
    UpdateGunCharge(&mGunCharge, &mGunChargeSe, kGunId);
    UpdateGunCharge(&mShotGunCharge, &mShotGunChargeSe, kShotGunId);
    // A stage above 1 is the full charge. Each call above zeroes its stage unless its own gun is
    // in mGunSlot, so the two are not charged together and one wait serves both.
    if (mGunCharge > 1 || mShotGunCharge > 1) ChargeSound(&mGunChargeSeWait);
  }
  UpdateIdleResets();
}

// A slot's timer is a time limit on its state: when it runs out the state falls back to 0. A timer
// already at 0 sets no limit, and the state then stays until something else changes it. Negative
// ids are empty slots.
void CPlTavre::UpdateWeaponTimers() {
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
    // State 3 lasts only as long as the current action carries the keep attribute, whatever the
    // timer says.
    if (mWeaponState[slot] == 3 && (mActionAttr & PL_ATTR_KEEP_RETURNED) == 0) mWeaponState[slot] = 0;
  }
  mRecallWait = std::max(mRecallWait - rate, 0.0f);
  // UpdateSwordRecall runs later in the same pass, so a request it raises is heard on the next
  // one.
  if (mRecallSeRequest != 0) {
    gMseGrm.PlaySlotSe3d(21, mPos, 0);
    mRecallSeRequest = 0;
  }
}

// Moves a Sword in state 1 to state 2 when the style button is pressed. The first slot that holds
// the Sword decides; the search ends there even if the recall is refused.
void CPlTavre::UpdateSwordRecall() {
  if (mStyle != 0 || mMode == 3) return;
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] != kSwordId) continue;
    if (mWeaponState[slot] != 1 || mRecallWait > 0.0f || !IsStylePressed()) return;
    mWeaponState[slot] = 2;
    // This is a time limit: at a rate of 1, UpdateWeaponTimers puts the slot back to 0 after 1200
    // updates if nothing else has ended the recall.
    mWeaponTimer[slot] = 1200.0f;
    // From neutral the recall is an attack of its own. During another action that action goes on,
    // and only the sound is requested.
    if (mAction == eActNeutral) {
      ChainAttack(23, -1, -1);
    } else {
      mRecallSeRequest = 1;
    }
    return;
  }
}

// Stage 0 waits for command time 4 to pass 50, stage 1 for the command to come on, stage 2 lasts
// while the time stays at 50 or more, and stage 3 waits for attack 13 to be over. The early return
// freezes the stage rather than clearing it.
void CPlTavre::UpdateSwordCharge() {
  if ((mAbility[0] & 0x2000) == 0 || mMode == 2) return;
  CPlayerWeapon* sword = WeaponOf(kSwordId);
  int swordSlot = -1;
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == kSwordId) swordSlot = slot;
  }
  const bool swordInUse = mWeaponId[mMeleeSlot] == kSwordId;
  const auto effect = [&](int main, int split) {
    // An undrawn Sword gets no effect, but the stage still advances, so the charge itself does not
    // depend on the drawing.
    if (sword == nullptr || sword->mDrawn == 0) return;
    CBone* bone = GetWeaponBone(kSwordId, 1);
    EfcCreateEx(EffectNo(main, split), bone != nullptr ? bone->mpWorld : nullptr, &mLight, this);
  };
  switch (mSwordCharge) {
    case 0:
      if (swordSlot >= 0 && mWeaponState[swordSlot] == 0 && mAttackId != 15 && GetCommandTime(4) > 50.0f &&
          swordInUse) {
        effect(19, 101);
        mSwordCharge = 1;
      }
      break;
    case 1:
      if (!IsCommandOn(4)) break;
      if (swordInUse) effect(20, 102);
      mSwordCharge = 2;
      // Falling through tests the end condition in the same frame, so a command that comes on with
      // its time already under 50 goes straight to stage 3.
      [[fallthrough]];
    case 2:
      if (GetCommandTime(4) < 50.0f || !swordInUse || mAttackId == 15) mSwordCharge = 3;
      break;
    default: {
      // Attack 13 also gives up the charge before it ends, once its motion 787 (3 << 8 | 19) has
      // passed frame 104 at a step above 2.
      const bool pastSwing = mActStep > 2 && mMainMotionId == (3 << 8 | 19) && GetMotionFrame(1) > 104.0f;
      if (mAttackId != 13 || pastSwing) {
        StopSwordCharge();
        mSwordCharge = 0;
      }
      break;
    }
  }
  // The stop is repeated on every idle frame. It has to come after the switch: a charge that has
  // just entered stage 1 skips it and keeps the effect it created.
  if (mSwordCharge == 0) StopSwordCharge();
  if (mSwordCharge > 1) ChargeSound(&mSwordChargeSeWait);
}

// State 1 starts the volley, 2 runs it and 3 asks for its end. The reset flags this player's
// shells as well as clearing the state.
void CPlTavre::UpdateOrbVolley() {
  const auto reset = [this] {
    CPl000Shl0e::SetAllFlags(GetPlayerNo(), 1);
    mOrbState = 0;
  };
  switch (mOrbState) {
    case 1:
      StartGuitarOrbs();
      mOrbState = 2;
      break;
    case 2: {
      // The attack test below still runs after the orbs report their end, so the shells are also
      // flagged if the volley attack is already over.
      if (!UpdateGuitarOrbs()) mOrbState = 0;
      const int id = static_cast<uint8_t>(mAttackId);
      // Attacks 81 to 85, 87 and 88 keep the volley alive; 86 does not.
      const bool volley = mAction == eActAttack && ((id >= 81 && id <= 85) || id == 87 || id == 88);
      if (!volley) reset();
      break;
    }
    case 3:
      reset();
      break;
    default:
      break;
  }
}

// Stage 0 waits for a charge, stage 1 adds locks while the charge grows, and stage 2 keeps them
// for the Laser attack and then drops them. The early return for no Laser, mode 2 or the split
// copy leaves the stage as it is.
void CPlTavre::UpdateLaserLock() {
  int laserSlot = -1;
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == kLaserId) laserSlot = slot;
  }
  if (laserSlot < 0 || mMode == 2 || IsSplitPlayer()) return;
  const bool present = EnemiesPresent();
  const int lockMode = present ? 0 : 1;
  const bool current = mWeaponId[mGunSlot] == kLaserId;
  const bool stanceHeld = mStanceHoldTimer > 0.0f;
  float charge = 0.0f;
  // In actions 44 to 46 the charge reads as 0, which ends a running stage 1.
  if (current && (mAction < 44 || mAction > 46)) {
    const int record = mStyle == 1 && mMode != 3 ? 10 : 9;
    mLockStyle = record == 10 ? 1 : 0;
    charge = GetCommandTime(record);
    // A refresh keeps the selection and the multi-locks (a rebuild would drop them).
    if (charge > 0.0f) CLockOnTarget::Select(1, mPlayerNo);
    // Command 9 replaces the held time with 1. In stage 0 that is enough to open with one lock; in
    // stage 1 it is no longer above a stored charge of 1 or more, so locking ends.
    if (IsCommand(9)) charge = 1.0f;
  }
  const auto addLock = [this, lockMode] {
    return mLockStyle != 0 ? CLockOnTarget::AddMultiLockMore(mPlayerNo, lockMode)
                           : CLockOnTarget::AddMultiLock(mPlayerNo, lockMode);
  };
  const auto stopLock = [] { gEfcPubStop.RaiseMask(0, kLockStopMask); };
  const FMATRIX* muzzle = GetWeaponTipMatrix(kLaserId);
  switch (mLockStage) {
    case 0:
      if (charge > 0.0f && current && !stanceHeld) {
        mLockCharge = charge;
        addLock();
        EfcCreateEx(30, muzzle, &mLight, this);
        gMseGrm.PlaySlotSe3d(1, mPos, kLaserSoundSet);
        mLockSeWait = 0.0f;
        mLockFullShown = 0;
        mLockStage = 1;
      } else {
        stopLock();
      }
      break;
    case 1: {
      if (charge <= 0.0f || !current || stanceHeld) {
        mLockStage = 2;
        stopLock();
        break;
      }
      mLockSeWait -= FrameTime();
      if (mLockSeWait <= 0.0f) {
        gMseGrm.PlaySlotSe3d(5, mPos, kLaserSoundSet);
        mLockSeWait = 60.0f;
      }
      // A held command must grow from frame to frame. A time that stands still or falls back means
      // the hold has ended.
      if (charge <= mLockCharge) {
        mLockStage = 2;
        stopLock();
        break;
      }
      const float interval = Param9(mStyle == 1 ? 0x168 : 0x164);
      // The interval is a divisor below. The charge is still stored, so the growth test works on
      // the next frame.
      if (!KernelAssertMsg(interval > 0.0f, "interval > 0", "lock interval not above 0: no new locks", SOURCE,
                           __LINE__)) {
        mLockCharge = charge;
        break;
      }
      // This is the next multiple of the interval above the last charge. With interval 20 and a
      // last charge of 39, trunc(1.95) + 1 = 2 gives 40, so a charge of 41 adds a lock. A jump
      // across several multiples still adds one. The second test below rejects a threshold that
      // truncation has pulled back to the last charge.
      const float threshold = std::trunc((std::trunc(mLockCharge / interval) + 1.0f) * interval);
      if (charge >= threshold && threshold > mLockCharge) {
        // The limit is 3, or 5 and 8 at style levels 1 and 2 of style 1, plus 1 or 2 for the
        // weapon level, so at most 8 + 2 = 10.
        int allowed = 3;
        if (mStyle == 1 && mStyleLevel == 1) allowed = 5;
        if (mStyle == 1 && mStyleLevel == 2) allowed = 8;
        const int level = mWeaponLevel[laserSlot];
        if (level == 1 || level == 2) allowed += level;
        if (CLockOnTarget::CountMultiLock(mPlayerNo) < allowed) {
          const bool taken = addLock();
          mLockFullShown = 0;
          if (taken) gMseGrm.PlaySlotSe3d(3, mPos, kLaserSoundSet);
        } else if (mLockFullShown == 0) {
          mLockFullShown = 1;
          if (CEffectBase* full = CEffectBase::Create(3, 917, nullptr, 8)) full->mpParentMatrix = muzzle;
          gMseGrm.PlaySlotSe3d(4, mPos, kLaserSoundSet);
        }
      }
      mLockCharge = charge;
      break;
    }
    case 2: {
      const int id = static_cast<uint8_t>(mAttackId);
      // The locks outlive the hold only for attacks 150 to 155. The attack must be running by the
      // next pass after the hold ends, or they are cleared.
      if (mAction == eActAttack && id >= 150 && id <= 155 && current) break;
      CLockOnTarget::ClearMultiLock(mPlayerNo);
      stopLock();
      mLockStage = 0;
      break;
    }
    default:
      mLockStage = 0;
      break;
  }
}

// Stage 0 waits for the hold, 1 shows the first effects and 2 is fully charged. Changing guns,
// holding the stance or a time under 20 clears the stage and stops the effects at once.
void CPlTavre::UpdateGunCharge(uint8_t* stage, float* holdSe, uint8_t gunId) {
  const bool gun = gunId == kGunId;
  const int soundSet = gun ? 5 : 6;
  const auto stop = [&] {
    if (gun) {
      TriggerA(0, 0x1e00000, 0x780);
    } else {
      TriggerA(0, 0x6000000, 0x1800);
    }
  };
  const float held = GetCommandTime(7);
  const bool stanceHeld = mStanceHoldTimer > 0.0f;
  if (held < 20.0f || mWeaponId[mGunSlot] != gunId || stanceHeld) {
    *stage = 0;
    stop();
    return;
  }
  switch (*stage) {
    case 0:
      if (held > 20.0f) {
        if (gun) {
          EffectOnBone(EffectNo(21, 103), 9, true);
          EffectOnBone(EffectNo(23, 105), 13, true);
        } else {
          EffectOnBone(EffectNo(25, 107), 9, true);
        }
        *stage = 1;
      } else {
        stop();
      }
      break;
    case 1:
      if (!IsCommandOn(7)) break;
      if (gun) {
        EffectOnBone(EffectNo(22, 104), 9, true);
        EffectOnBone(EffectNo(24, 106), 13, true);
      } else {
        EffectOnBone(EffectNo(26, 108), 9, true);
      }
      gMseGrm.PlaySlotSe3d(19, mPos, soundSet);
      *holdSe = 0.0f;
      *stage = 2;
      break;
    default:
      *holdSe += TimeRate();
      // Subtracting 50 instead of zeroing carries the overrun: 51.5 leaves 1.5, so the sound keeps
      // its rhythm at uneven rates.
      if (*holdSe >= 50.0f) {
        *holdSe -= 50.0f;
        gMseGrm.PlaySlotSe3d(18, mPos, soundSet);
      }
      break;
  }
}

void CPlTavre::UpdateIdleResets() {
  const int id = static_cast<uint8_t>(mAttackId);
  const bool attacking = mAction == eActAttack;
  const float rate = TimeRate();
  // Returns true only in the update in which the timer reaches 0, so the counters are cleared once
  // per idle period. The attack tests come first in each condition, so a timer stands still during
  // its own attacks.
  const auto countDown = [rate](float* timer) {
    if (*timer <= 0.0f) return false;
    *timer -= rate;
    return *timer <= 0.0f;
  };
  if (!(attacking && id >= 130 && id <= 132) && countDown(&mGunIdle)) {
    mGunShotCount = 0;
    mGunBurst = 0;
    mGunStale = 0;
  }
  if (!(attacking && id == 134) && countDown(&mGunStyleIdle)) {
    mGunStyleShotCount = 0;
    mGunStyleStale = 0;
  }
  const bool shotGun = attacking && ((id >= 140 && id <= 143) || id == 147);
  if (!shotGun && countDown(&mShotGunIdle)) {
    mShotGunShotCount = 0;
    mShotGunBurst = 0;
    mShotGunStale = 0;
  }
}

void CPlTavre::OnActionChange() {
  // Ends the charge at once, whatever its stage, instead of waiting for the next
  // UpdateSwordCharge.
  if ((mActionAttr & 0x1000000) != 0 || (mPrevAction == eActAttack && mAttackId == 13)) {
    StopSwordCharge();
    mSwordCharge = 0;
  }
}

// ---- Taunt ----

void CPlTavre::Taunt() {
  // Both tables are indexed by the motion variant in mWorkCount[0]; the fourth entry belongs to
  // rank 7.
  static constexpr uint32_t kPoints[4] = {0x224, 0x228, 0x22C, 0x230};
  static constexpr uint32_t kGauge[4] = {0x308, 0x30C, 0x310, 0x314};
  // Loops the rank 7 taunt from frame 124. Clearing flag 0 drops a reward not yet paid, and flag 2
  // stops the motion from moving the character.
  const auto restart = [this] {
    SetActionAttr(0x40A);
    SetMotion(2, 3, 124.0f);
    mWorkFlag[2] = 1;
    mWorkFlag[0] = 0;
  };
  const auto conditionCheck = [this] {
    if (CheckCommandCond(0x8000000F)) SetActionAttr(0xC1B);
  };
  switch (mActStep) {
    case 0: {
      ClearVelocity();
      mWorkFlag[0] = mWorkFlag[1] = mWorkFlag[2] = 0;
      // The reward is armed only for a fresh taunt with the nearest enemy inside the parameter's
      // distance; otherwise the taunt plays without it.
      if (mStylishCount.IsFreshAction(kTauntKey)) {
        const CGameMediator* mediator = GetGameMediator();
        CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
        const CNonPlayer* enemy = sets != nullptr ? sets->GetNearEnemy(&mPos, 10000.0f) : nullptr;
        if (enemy != nullptr) {
          const float dx = enemy->mPos.x - mPos.x;
          const float dy = enemy->mPos.y - mPos.y;
          const float dz = enemy->mPos.z - mPos.z;
          if (std::sqrt(dx * dx + dy * dy + dz * dz) < Param10(0x94)) mWorkFlag[0] = mWorkFlag[1] = 1;
        }
      }
      int rank = mStylishCount.mRank;
      if (!KernelAssert(rank >= 0 && rank <= 7, "false", SOURCE, __LINE__)) rank = 0;
      mActStep = 1;
      if (rank == 7) {
        mWorkCount[0] = 3;
        mWorkCount[1] = 0;
        SetMotion(2, 3);
        mActStep = 2;
      } else {
        // Ranks 0 to 2 give variant 0, 3 and 4 give 1, and 5 and 6 give 2.
        const int variant = rank <= 2 ? 0 : rank <= 4 ? 1 : 2;
        mWorkCount[0] = static_cast<int16_t>(variant);
        SetMotion(2, static_cast<uint8_t>(variant), -1.0f, 1, 255, 5);
      }
      mTurnSpeed = 3641;
      mTurnTimer = 10.0f;
      mWorkYaw[0] = GetStickYaw();
      return;
    }
    case 1:
      UpdateTurnToYaw(mWorkYaw[0]);
      if (Ended(UpdateMotion())) {
        SetActionNeutral(10);
        return;
      }
      conditionCheck();
      AddMotionTrans(3);
      break;
    default:
      if (Ended(UpdateMotion())) {
        restart();
      } else {
        UpdateTurnToYaw(mWorkYaw[0]);
        if (mWorkFlag[2] == 0) AddMotionTrans(3);
        // mWorkCount[1] lets frame 124 trigger this only once; later loops come from the end of
        // the motion.
        if (mWorkCount[1] == 0 && GetMotionFrame(1) >= 124.0f) {
          mWorkCount[1] = 1;
          restart();
        }
      }
      conditionCheck();
      break;
  }
  // Paid once, on the motion's event 1, because the flag is cleared with the payment.
  if (mWorkFlag[0] != 0 && Event(1)) {
    const int variant = std::clamp<int>(mWorkCount[0], 0, 3);
    mStylishCount.AddHitPoint(kTauntKey, Param(0x220), Param(kPoints[variant]));
    ChargeDreadfireGauge(Param(kGauge[variant]));
    mWorkFlag[0] = 0;
    mWorkFlag[1] = 0;
  }
  if (mWorkFlag[1] != 0 && mLockFlag != 0) mFrameFloat = 1.0f;
}
