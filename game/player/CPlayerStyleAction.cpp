// The checks that do not depend on the current action: the transformation button with its
// gauge, the style button's actions of the guard, time and double styles, the split player's key
// delay, and weapon switching.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/chara/shell/CPl000Shl.h"
#include "game/player/CPlayer.h"
#include "game/ui/hud/CUIDCockpit02.h"
#include "game/effect/Efc.h"
#include "game/player/PlayerDataIndex.h"
#include "low/CriAdx.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerCheck";

// The transformation needs three units of the gauge.
constexpr float kDreadfireMin = 3000.0f;
constexpr float kGaugeUnit = 1000.0f;
// The music fader the time control uses.
constexpr int kTimeControlFader = 3;

bool InStaffRollRoom() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mStaffRollRoom == 1;
}

// Null when there is no mediator, no display holder or no display in it. The switching code tests
// the result at each use, so a weapon change goes through without a display as well.
CUIDCockpit02* WeaponDisplay() {
  const CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mppCockpit02 != nullptr ? mediator->mppCockpit02->Get() : nullptr;
}

void FadeMusic(bool out) {
  for (int channel = 0; channel < 2; ++channel) {
    CCriAdxFader& fader = gCriAdx.GetStream(channel).GetFader(kTimeControlFader);
    if (out) {
      fader.FadeTo(5, 0);
    } else {
      fader.FadeIn(5, false);
    }
  }
}

}  // namespace

// ---- The transformation ----

bool CPlayer::CheckDreadfire() {
  // A refusal here leaves the charge fields as they are. A running split is not among these tests:
  // it is handled further down, after the charge has been updated.
  if (InStaffRollRoom() || GetCharType() == 2 || IsSplitPlayer() || mInteractUsed != 0 || mHoldFlag != 0 ||
      mCostumeExtra == 0 || (mMode >= 1 && mMode <= 3) || mAction == eActTransform || mTransformCooldown > 0.0f) {
    return false;
  }
  const float rateA = StatusParam(PL_PARAM_CHARGE_RATE_A);
  const float rateB = StatusParam(PL_PARAM_CHARGE_RATE_B);
  const bool held = IsHeld(PAD_L1);
  if (held && mDtGauge >= kDreadfireMin && mTransformedFlag == 0) {
    // The floor keeps the charge creeping forward even at time rate 0. State 3 below counts with
    // the plain rate and does stand still then.
    const float step = std::max(TimeRate(), 0.0001f);
    switch (mDtChargeState) {
      case 0:
        // State 0 fills the first 4000 over rateA: with rateA 40 at time rate 1 that is 100 per
        // call. The clamp below holds the display at the gauge, so with a gauge of 4000 or less
        // the state never passes on to 1.
        mDtChargeDisplay += step * 4000.0f / rateA;
        if (mDtChargeDisplay > 4000.0f) mDtChargeState = 1;
        break;
      case 1:
        // From here each further 1000 takes rateB. Passing the gauge ends the climb, and the clamp
        // below pulls the display back to the gauge in the same call.
        mDtChargeDisplay += step * kGaugeUnit / rateB;
        if (mDtChargeDisplay > mDtGauge) mDtChargeState = 2;
        break;
      case 2:
        // The display is full. When the gauge has since gained a whole thousand (display 4900,
        // gauge 5000), state 3 waits rateA before climbing on. With no units the display restarts
        // at 0, and the timer preset to rateA ends the wait as soon as time advances.
        if (static_cast<int>(mDtGauge * 0.001f) > static_cast<int>(mDtChargeDisplay * 0.001f)) {
          mDtChargeTimer = 0.0f;
          mDtChargeState = 3;
        } else if (mDtChargeUnits == 0) {
          mDtChargeTimer = rateA;
          mDtChargeState = 3;
          mDtChargeDisplay = 0.0f;
        }
        break;
      default:
        mDtChargeTimer += TimeRate();
        if (mDtChargeTimer > rateA) mDtChargeState = 1;
        break;
    }
  }
  // The gauge may have dropped since the last call, so the display is cut to it before the units
  // are counted. Units are the whole thousands above 3000: a display of 5600 gives 2.6, stored as
  // 2, and one of exactly 3000 gives 0.
  mDtChargeDisplay = std::min(mDtChargeDisplay, mDtGauge);
  mDtChargeUnits =
      mDtChargeDisplay >= kDreadfireMin ? static_cast<uint8_t>((mDtChargeDisplay - kDreadfireMin) * 0.001f) : 0;
  // During a split the button cannot transform: no units are offered, and leaving here skips the
  // release branch.
  if (mSplitHold != 0) {
    mDtChargeUnits = 0;
    if (!held) mDtChargeDisplay = 0.0f;
    return false;
  }
  bool toggled = false;
  if (IsReleased(PAD_L1)) {
    const uint8_t units = mDtChargeUnits;
    mDtChargeDisplay = 0.0f;
    mDtChargeTimer = 0.0f;
    mDtChargeState = 0;
    // Turning back asks nothing of the gauge, so it works with an empty one. Only the cooldown,
    // tested at the top, can delay it.
    if (mTransformedFlag != 0) {
      mTransformedFlag = 0;
      SetFormRequest(0);
      mTransformCooldown = StatusParam(PL_PARAM_TRANSFORM_COOLDOWN);
      TransformEffect(2);
      mTransformToggled = 1;
      gMseGrm.PlaySe3d(1, 8, mPos, 0, 0, 0);
      toggled = true;
    } else if (mDtGauge >= kDreadfireMin) {
      mTransformedFlag = 1;
      mTransformCooldown = StatusParam(PL_PARAM_TRANSFORM_COOLDOWN);
      gMseGrm.PlaySe3d(1, 7, mPos, 0, 0, 0);
      CPl000Shl05::Create(this, &mPos, 3, units);
      // These two costume cases do not pay for the units, though the shell still receives the full
      // number. Otherwise each unit costs 1000: 2 units from a gauge of 5600 leave 3600, and 0
      // units cost nothing.
      const bool free = (GetCharType() == 0 && mCostume == 7) || (GetCharType() == 3 && mCostume == 4);
      if (!free) mDtGauge = std::max(mDtGauge - static_cast<float>(units) * kGaugeUnit, 0.0f);
      mDtChargeUnits = 0;
      SetFormRequest(1);
      TransformEffect(1);
      mTransformToggled = 1;
      toggled = true;
    }
  }
  if (!held) mDtChargeDisplay = 0.0f;
  if (!toggled) return false;
  // Runs after SetFormRequest in both branches, so the motion is applied again with the new form
  // already requested.
  ReapplyActionMotion(false);
  return true;
}

// ---- Style actions ----

bool CPlayer::CheckStyleAction() {
  // Rebuilt on each call: 1 for the guard, 2 for the time control, 3 for the split. Clearing it
  // before the first return keeps last frame's request from lingering.
  mStyleActionRequest = 0;
  // The ready byte says what this frame allows: set again below while it holds.
  mStyleReady = 0;
  if (GetCharType() != 0 || mHoldFlag != 0 || mMode == 2 || mMode == 3 || mInteractUsed == 1) return false;
  switch (mStyle) {
    case 0:
    case 1:
    case 2:
      return false;
    case 3: {
      // The timer follows the button before any gate is tested: 0 on the press, 99 while the
      // button is up. A button pressed while guarding is barred therefore still has its press
      // recorded.
      if (IsPressed(PAD_CIRCLE)) mGuardPressTimer = 0.0f;
      const bool held = IsHeld(PAD_CIRCLE);
      if (!held) mGuardPressTimer = 99.0f;
      const bool gate = mSlotState[6] == 2 || (mActionAttr & 0x800) != 0;
      const bool ground = (mStateFlags & PL_STATE_GROUND) != 0;
      const bool guardFree = (mStateFlags & PL_STATE_GUARDING) == 0;
      // Style level 0 guards on the ground only; from level 1 the air is allowed too.
      if (!gate || (mStyleLevel == 0 && !ground)) return false;
      if (held && !(mStyleLevel == 2 && (mAction == eActGuard || mAction == eActGuardHit) && mAirGuardState == 1)) {
        mStyleActionRequest = 1;
      }
      // The command guard of level 2 comes first. If it does not start, control falls through to
      // the plain guard below.
      if (mStyleLevel == 2 && ground && guardFree && IsCommand(3) && SetActionGuard(1, 0)) return true;
      if (mStyleActionRequest != 1 || !guardFree) return false;
      const bool started = SetActionGuard(0, 0);
      return mStyleLevel == 0 ? true : started;
    }
    case 4: {
      if (InStaffRollRoom() || mMode == 1 || mStyleCooldown > 0.0f || mTransformCooldown > 0.0f) return false;
      // Set before the button is looked at, so the ready byte also holds on frames without a
      // press.
      if (mDtGauge >= kDreadfireMin && mTimeControlHold == 0) mStyleReady = 1;
      if (!IsPressed(PAD_CIRCLE)) return false;
      // Ending comes before the lock-on and gauge tests, so a running control can be stopped
      // without either. While its own start action still plays, the press is ignored.
      if (mTimeControlHold != 0) {
        if (mAction == eActTimeControl) return false;
        EndTimeControl(0);
        return true;
      }
      if (!IsLockOnHeld() || mDtGauge < kDreadfireMin) return false;
      // Start receives this flag as true for any action outside the list, an attack for instance.
      bool freeze = true;
      switch (mAction) {
        case eActNeutral: case eActJumpRise: case eActAirJump: case eActAirborne: case eActGunStance:
        case eActLockOnStart: case eActGunWalk: case eActGunMove: case eActGunStop: case eActWallKick:
        case eActEnemyStep:
          freeze = false;
          break;
        default:
          break;
      }
      const FMATRIX* bone = GetBoneMatrix(3);
      const FVECTOR centre = bone != nullptr ? FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f} : mPos;
      // A refused start leaves the hold, the cooldown and the draw mode untouched, so the next
      // press can try again.
      if (!mTimeControl.Start(0, &centre, 60.0f, 0.0f, nullptr, freeze)) return false;
      SetDrawMode(2);
      mTimeControlHold = 1;
      mStyleActionRequest = 2;
      mStyleCooldown = StatusParam(PL_PARAM_TIME_CONTROL_COOLDOWN);
      mTimeSoundTimer = 0.0f;
      if (mAction == eActNeutral) SetAction(eActTimeControl);
      mTimeControlSpeed = StatusParam(PL_PARAM_TIME_CONTROL_SPEED);
      gMseGrm.PlaySe(2, 10, 0, 0);
      FadeMusic(true);
      return true;
    }
    case 5: {
      if (InStaffRollRoom() || mTransformToggled == 1) return false;
      if ((mActionAttr & 0x400) == 0 && mAction != eActCaught) return false;
      if (mMode == 1 || IsSplitPlayer() || mStyleCooldown > 0.0f || mTransformCooldown > 0.0f) return false;
      if (mAction != eActSplit && mSplitHold == 0 && mDtGauge >= kDreadfireMin) mStyleReady = 1;
      if (!IsPressed(PAD_CIRCLE) || mAction == eActSplit) return false;
      // A press during the split only moves the state from 1 to 2. The hold flags stay set until
      // EndSplit clears them.
      if (mSplitHold != 0) {
        if (mStyleState != 1) return false;
        mStyleState = 2;
        mStyleCooldown = StatusParam(PL_PARAM_SPLIT_COOLDOWN);
        PlaySplitEffect(1);
        return true;
      }
      if (!IsLockOnHeld() || mDtGauge < kDreadfireMin) return false;
      CPlayer* split = mSplitPlayer.GetLinked();
      if (!KernelAssert(split != nullptr, "mpSplitPlayer", SOURCE, 2893)) return true;
      split->mSplitHold = 1;
      split->SetDrawMode(1);
      split->mCollision.ReleaseAll();
      split->SetMotion(0, 0);
      // Places the partner 30 units behind the player: at yaw 0 the sine is 0 and the cosine 1, so
      // only z drops by 30. The previous position is set to match, so the jump does not count as
      // movement.
      split->mPos = FVECTOR{mPos.x - Vu0SinAngle16(mYaw) * 30.0f, mPos.y, mPos.z - Vu0CosAngle16(mYaw) * 30.0f, 1.0f};
      split->mYaw = mYaw;
      split->mPrevPos = split->mPos;
      split->SetAction(eActSplit);
      // Saves the current shadow mode as the pending one. Once the hold is set, SetShadowMode only
      // changes that pending value, and EndSplit applies it.
      SuspendShadow();
      mSplitHold = 1;
      mStyleActionRequest = 3;
      mStyleState = 1;
      mStyleCooldown = StatusParam(PL_PARAM_SPLIT_COOLDOWN);
      split->mMeleeSlot = mMeleeSlot;
      split->mGunSlot = mGunSlot;
      split->mWeaponIdInHand = mWeaponIdInHand;
      if (KernelAssert(mKeyBuffer.IsStarted(), "mIsStarted == true", "high/CKeyBuffer", 58)) {
        const SPlayerInput none{};
        // The bound is inclusive, so one neutral record more than the keep frame is pushed: a keep
        // frame of 10 gives 11 pushes, replacing input from before the split.
        for (int i = 0; i <= mKeyBuffer.GetKeepFrame(); ++i) mKeyBuffer.Push(&none);
      }
      mKeyDelayLevel = 0;
      SetFormRequest(1);
      ReapplyActionMotion(true);
      PlaySplitEffect(0);
      // A transformation gives way to the split. The form request stays at 1, because the split
      // uses that form too.
      if (mTransformedFlag != 0) {
        mTransformedFlag = 0;
        mTransformCooldown = StatusParam(PL_PARAM_TRANSFORM_COOLDOWN);
        TransformEffect(2);
      }
      return true;
    }
    default:
      KernelAssert(false, "false", SOURCE, 2950);
      return false;
  }
}

void CPlayer::EndTimeControl(int forced) {
  mTimeControlHold = 0;
  mStyleActionRequest = 0;
  // A forced end resets at once; the cooldown, the sound and the music fade belong to the ordinary
  // end.
  if (forced != 0) {
    mTimeControl.Reset();
    return;
  }
  mTimeControl.End();
  mStyleCooldown = StatusParam(PL_PARAM_TIME_CONTROL_COOLDOWN);
  gMseGrm.PlaySe(2, 12, 0, 0);
  FadeMusic(false);
}

void CPlayer::EndSplit(int onlyIfRunning) {
  if (onlyIfRunning != 0 && (mMode == 3 || GetCharType() == 1 || mSplitHold == 0)) return;
  // The hold must be cleared before SetShadowModeNow, or SetShadowMode would merely store the mode
  // as pending again.
  mSplitHold = 0;
  CPlayer* split = mSplitPlayer.GetLinked();
  if (split != nullptr) split->mSplitHold = 0;
  mStyleActionRequest = 0;
  mStyleState = 0;
  SetShadowModeNow(mPendingShadowMode);
  if (KernelAssert(split != nullptr, "mpSplitPlayer", SOURCE, 3010)) split->SetDrawMode(0);
  // A player in mode 1 or still transformed keeps the form, so the return to form 0 and its
  // cooldown are skipped.
  if (mMode == 1 || mTransformedFlag != 0) return;
  SetFormRequest(0);
  mTransformCooldown = StatusParam(PL_PARAM_TRANSFORM_COOLDOWN);
  TransformEffect(2);
  ReapplyActionMotion(false);
}

// The step picks the neighbouring ids: the start uses effects 92 and 94 with sounds 30 and 32, the
// end 93 and 95 with 31 and 33. Without a partner only the player's own half plays.
void CPlayer::PlaySplitEffect(int end) {
  const int step = end != 0 ? 1 : 0;
  EfcCreate(92 + step, GetBoneMatrix(1), this);
  gMseGrm.PlaySe3d(2, 30 + step, mPos, 0, 0, 0);
  CPlayer* split = mSplitPlayer.GetLinked();
  if (split == nullptr) return;
  EfcCreate(94 + step, split->GetBoneMatrix(1), split);
  gMseGrm.PlaySe3d(2, 32 + step, split->mPos, 0, 0, 0);
}

void CPlayer::CheckKeyDelay() {
  if (IsSplitPlayer() || !IsPressed(PAD_L1)) return;
  mKeyDelayLevel = (mKeyDelayLevel + 1) % PL_DELAY_LV_NUM;
  KernelAssert(mKeyDelayLevel >= 0, "mKeyDelayLevel >= 0", SOURCE, 3070);
  KernelAssert(mKeyDelayLevel < PL_DELAY_LV_NUM, "mKeyDelayLevel < DELAY_LV_NUM", SOURCE, 3071);
}

// ---- Weapon switching ----

namespace {

// The switch is a change of form for a transformed player, a forced one or an active split.
bool SwitchChangesForm(const CPlayer& player) {
  return player.mTransformedFlag != 0 || player.mMode == 1 || (player.mSplitHold != 0 && player.mMode != 3);
}

}  // namespace

// Returns false on every path, even after a switch, so the result does not tell whether the weapon
// changed. Both buttons are handled in one call, each with its own cooldown.
bool CPlayer::CheckWeaponChange() {
  if (IsSplitPlayer() || mMode == 2 || mInteractUsed != 0) return false;
  if (IsPressed(PAD_R2) && mSwitchCooldown[0] <= 0.0f) {
    mSwitchCooldown[0] = StatusParam(PL_PARAM_SWITCH_COOLDOWN);
    const int current = std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1);
    int slot = current;
    // The first try is the other slot, the second comes back to the current one. With slot 1 empty
    // and slot 0 in use, slot 1 is skipped and slot 0 matches itself, so nothing changes. The same
    // weapon in both slots does not switch either.
    for (int tries = 0; tries < 2; ++tries) {
      slot ^= 1;
      if (mWeaponId[slot] == -1) continue;
      if (mWeaponId[slot] == mWeaponId[current]) break;
      if (CUIDCockpit02* display = WeaponDisplay()) display->RequestSwitch(1, slot);
      mMeleeSlot = slot;
      ClearCommandCharge(4);
      if (SwitchChangesForm(*this)) {
        SetFormRequest(1);
        ReapplyActionMotion(true);
      }
      break;
    }
  }
  if (IsPressed(PAD_L2) && mSwitchCooldown[1] <= 0.0f) {
    mSwitchCooldown[1] = StatusParam(PL_PARAM_SWITCH_COOLDOWN);
    const int current = std::clamp(mGunSlot, 2, PL_WEAPON_SLOTS - 1);
    int slot = current;
    for (int tries = 0; tries < 3; ++tries) {
      slot = slot == 2 ? 3 : 2;
      if (mWeaponId[slot] == -1) continue;
      if (mWeaponId[slot] == mWeaponId[current]) break;
      // The display counts guns from 0, so slot 3 is passed as 1. A gun switch requests no form,
      // unlike the melee switch above.
      if (CUIDCockpit02* display = WeaponDisplay()) display->RequestSwitch(0, slot - 2);
      mGunSlot = slot;
      ClearCommandCharge(7);
      ClearCommandCharge(9);
      break;
    }
  }
  return false;
}

bool CPlayer::CheckWeaponChangeType3() {
  if (mMode == 2) return true;
  if (mInteractUsed != 0) return false;
  if (mSwitchCooldown[0] > 0.0f || mSwitchCooldown[1] > 0.0f) return false;
  const bool special = mFormKind != 0 && mCostumeSpecial == 1;
  // The button steps on from the mode asked for last (the blade's throw may have moved it).
  const int form = mWeaponFormPending;
  int next;
  int direction;
  if (IsPressed(PAD_R2)) {
    // R2 steps 0, 1, 2, 0 and L2 the other way round. In the special case form 2 is left out and
    // both buttons swap 0 and 1.
    next = form == 0 ? 1 : form == 1 ? (special ? 0 : 2) : 0;
    direction = 1;
  } else if (IsPressed(PAD_L2)) {
    next = form == 0 ? (special ? 1 : 2) : form == 1 ? 0 : 1;
    direction = 0;
  } else {
    return false;
  }
  // Both timers are loaded because both are tested above: a switch by one button also holds back
  // the other.
  mSwitchCooldown[0] = mSwitchCooldown[1] = StatusParam(PL_PARAM_FORM_SWITCH_COOLDOWN);
  if (CUIDCockpit02* display = WeaponDisplay()) display->NotifyForm(next, form, direction);
  mWeaponForm = next;
  mWeaponFormPending = next;
  // A choice of the player's own: the blade coming back does not take it over.
  mWeaponFormChanged = 1;
  for (int command : {4, 7, 9}) ClearCommandCharge(command);
  if (SwitchChangesForm(*this)) {
    SetFormRequest(1);
    ReapplyActionMotion(true);
  }
  return true;
}
