// The player's per-frame move: the enter step that prepares it for a room, the main move in its
// fixed order, the split player's delayed input and the action dispatch.
#include <algorithm>

#include "game/effect/CEfcPubRequest.h"
#include "game/core/CGameMediator.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "game/ui/hud/CUIDStylishCombo.h"
#include "game/effect/Efc.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerMove";

// The player side of the global work rates.
constexpr int WORK_RATE_PLAYER = 3;

// Files a request in mPending only; the rate in use is not changed here.
void SetPlayerRate(float rate) {
  gWorkRate.mPending[WORK_RATE_PLAYER].value = rate;
  gWorkRate.mPending[WORK_RATE_PLAYER].set = 1;
}

// Stops at exactly 0, so a timer can be tested with > 0: 1.5 less 1 leaves 0.5, and 0.5 less 1
// leaves 0.
float CountDown(float timer, float step) { return timer > step ? timer - step : 0.0f; }

// May be null for two reasons, no mediator or no main player registered in it, so callers test the
// result.
CPlayer* MainPlayerOf(const CGameMediator* mediator) {
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// Raises the sound engine's split flag around the split player's frame.
class SplitSoundScope {
 public:
  // The flag goes down in the destructor, so it is lowered on whichever way the frame is left.
  // Copies are forbidden because a second destructor would lower it too early.
  explicit SplitSoundScope(bool on) : mOn(on) {
    if (mOn) gMseGrm.SetSplitFlag();
  }
  ~SplitSoundScope() {
    if (mOn) gMseGrm.ClearSplitFlag();
  }
  SplitSoundScope(const SplitSoundScope&) = delete;
  SplitSoundScope& operator=(const SplitSoundScope&) = delete;

 private:
  bool mOn;
};

// The transformed speed of the player side by transformed form kind, and of character 3 by its
// weapon set.
constexpr float kFormRate[10] = {1.1f, 1.2f, 1.05f, 1.1f, 1.05f, 1.1f, 1.0f, 1.2f, 1.2f, 1.2f};
constexpr float kSetRate[4] = {1.2f, 1.2f, 1.2f, 1.0f};
// The status parameter index while transformed, by transformed form kind.
constexpr int32_t kFormStatusIndex[7] = {1, 2, 3, 4, 5, 1, 1};

}  // namespace

// mStep[0] selects the stage: 0 enters, 1 is the running player, 2 stops. Entering takes two
// calls, told apart by mStep[1]. A draw is requested in each stage, even for an unknown one.
void CPlayer::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Enter();
      break;
    case 1:
      MoveMain();
      break;
    case 2:
      Stop();
      break;
    default:
      break;
  }
  CWorkTrans::RequestDraw(this);
}

// ---- Enter ----

void CPlayer::Enter() {
  CGameMediator* mediator = GetGameMediator();
  // The first pass resets the state, builds the collision and takes a first pose, then returns.
  // The second pass, on the next call, reads the pad and starts the first action.
  if (mStep[1] == 0) {
    mLastClothSetting = 99;
    mCurForm = 0;
    if (IsSplitPlayer()) {
      // The split player of character 0 takes form 1 while untransformed and form 0 while
      // transformed; the split players of other characters take form 0.
      const bool form = GetCharType() == 0 && mTransformedFlag == 0;
      mFormKind = mCurForm = form ? 1 : 0;
    } else if (mMode == 1) {
      mFormKind = 1;
      mCurForm = 0;
      mTransformedFlag = 1;
    }
    // Tested last because it overrides both cases above: in mode 3 and during an event the player
    // starts untransformed in form 0.
    if (mMode == 3 || IsEventLocked()) {
      mFormKind = mCurForm = 0;
      mTransformedFlag = 0;
    }
    mReqForm = mFormKind;

    ClearVelocity();
    ClearSpeed();
    StopPadVibe();
    mActionTimer[0] = mActionTimer[1] = 0.0f;

    // Puts a player less than 30 units above the floor onto it, and lifts one that is below it. At
    // 20 above he is set down, at 40 he stays in the air. The next line then makes the floor
    // height agree with the position.
    if (CheckFloorHeight() && mPos.y - mFloorHeight < 30.0f) mPos.y = mFloorHeight;
    mFloorHeight = mPos.y;

    mAimBlend = 0.0f;
    mHoverRequest = 0;
    mMotionSpeed = TimeRate();
    mMotionSpeedFactor = 1.0f;
    mAttackSpeedId = 0;
    mAttackSpeedFactor = mActionSpeed = 1.0f;
    mSteerRun = 0;
    mSeenMainMotionId = 999;
    mGunStance = 0;
    mAimRow = 5;
    mJumpType = 4;
    mAttackId = mPrevAttackId = 0;
    mHitStop = 0.0f;
    mLockFlag = 0;
    mDamageRate = mRepeatMultiplier = 1.0f;
    mTransformCooldown = 0.0f;
    mTimerFlag = 0;
    mHoldFlag = mNoDeathFlag = 0;
    SetAirActionCount(0);
    mCatchKind = 0;
    mHoldState = mPrevHoldState = 99;
    mReleaseKind = 0;
    mCatchChanged = 0;
    mPermitAttack.SetAttackNum(1);
    // The clamp keeps a slot out of range inside the weapon list: it takes the nearest valid slot.
    mWeaponIdInHand = mWeaponId[std::clamp(mMeleeSlot, 0, PL_WEAPON_SLOTS - 1)];
    mLastMeleeId = mWeaponIdInHand;
    mLastGunId = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
    UpdateGuardLevel();

    if (IsSplitPlayer()) {
      // The split player starts 200 units along the world's x axis from the main one, whatever way
      // that one faces.
      if (const CPlayer* main = MainPlayerOf(mediator)) {
        mPos = main->mPos;
        mPos.x += 200.0f;
      }
    }
    if (CBone* root = GetFormRootBone(); root != nullptr && root->mpWorld != nullptr) {
      // The pose is computed only further down, so the root matrix gets the position by hand for
      // code that reads it before then.
      root->mpWorld->m[3][0] = mPos.x;
      root->mpWorld->m[3][1] = mPos.y;
      root->mpWorld->m[3][2] = mPos.z;
    }
    mPrevPos = mPos;
    ClearMotionTriggers();
    // Release, then InitCollision, then SetMotion: the last one selects a bank's attack records,
    // which InitCollision has to have looked up by then.
    mCollision.ReleaseAll();
    InitCollision();
    mStylishCount.Reset();
    CUIDStylishCombo* combo =
        !IsSplitPlayer() && mediator != nullptr && mediator->mppStylishCombo != nullptr ? mediator->mppStylishCombo->Get() : nullptr;
    // The display is handed the address of this player's count. The split player is left out, so
    // its count does not take over the display.
    if (combo != nullptr) combo->SetStylishCount(&mStylishCount);

    mStyleBonusTimer = 0.0f;
    SetMotion(0, 0);
    BuildWorldMatrix();
    UpdatePose(&mWorldMatrix);
    SetForm(mFormKind, true);
    ResetExtras();
    UpdateAttachments();
    if (mMode != 2) BindFootChains();
    // mStep[0] is still 0, so the next Move comes back here for the second pass.
    mStep[1] = 1;
    return;
  }

  UpdatePadInput();
  if (GetStickState() != 2) {
    mStickYawCam = static_cast<int16_t>(mInput.mStickAngle[1]);
    HoldInputYaw();
  }
  // Kind 1 starts transformed and in mode 1, kind 2 with the appear action at the present place,
  // and the others standing.
  if (mStartKind == 1) {
    mMode = 1;
    mTransformedFlag = 1;
    SetForm(1, true);
    SetActionNeutral(0);
  } else if (mStartKind == 2) {
    SetActionAppear(&mPos, mYaw, 101);
  } else {
    SetActionNeutral(0);
  }
  // Character 1's split player is shown at once and cannot die. The others start with draw mode 0,
  // which makes MoveMain return early until they are shown.
  if (IsSplitPlayer()) {
    if (GetCharType() == 1) {
      mNoDeathFlag = 1;
      SetDrawMode(1);
      SetDrawEffect(7, 0, 0.0f);
    } else {
      SetDrawMode(0);
      SetDrawEffect(6, 0, 0.0f);
    }
  } else {
    SetDrawMode(1);
    SetDrawEffect(7, 0, 0.0f);
    if (mMode == 1) {
      // The stop for effect 59 is raised before a new one is created, so one left from before does
      // not run beside it.
      gEfcPubStop.Raise(59);
      EfcCreate(59, GetBoneMatrix(1), this);
    }
    if (mTransformedFlag != 0) {
      TransformEffect(4);
      TransformEffect(3);
    }
  }
  if (IsEventLocked()) mNoDeathFlag = 1;
  BuildWorldMatrix();
  UpdatePose(&mWorldMatrix);
  // From the next call on Move runs MoveMain. Setting mStep[0] back to 0 would run both passes of
  // Enter again.
  mStep[0] = 1;
  mStep[1] = 0;
}

void CPlayer::ResetExtras() {
  mGuardPressTimer = 0.0f;
  mTimeSoundTimer = 0.0f;
  mLaunchRequest = 0;
  mAttackHitFlag = 0;
  mHoverRequest = 0;
  EndTimeControl(1);
  EndSplit(1);
  // Shows the player after the time control and the split were ended. For split players the second
  // pass of Enter decides the draw mode anew.
  SetDrawMode(1);
  if (mCurForm == 0) UpdateAttachments();
  mStyleState = 0;
  mRollCount = 0;
  mStyleCooldown = 0.0f;
  mCooldown2 = 0.0f;
  ResetInput();
}

// ---- The main move ----

void CPlayer::MoveMain() {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* main = MainPlayerOf(mediator);
  // Character 1's split player is left out: it skips the hiding test and the sound flag and runs
  // as a main player would here.
  const bool splitOfMain = IsSplitPlayer() && GetCharType() != 1;
  if (splitOfMain) {
    // Hides the split player as soon as the main one is gone or no longer holds the split.
    if ((main == nullptr || main->mSplitHold == 0) && mDrawMode != 0) SetDrawMode(0);
    if (mDrawMode == 0) {
      // A hidden player still begins its lock-on frame and selects 0, so no target from earlier
      // frames stays selected. The return comes before the sound flag is raised.
      CLockOnTarget::BeginFrame(mPlayerNo);
      CLockOnTarget::Select(0, mPlayerNo);
      return;
    }
  }
  const SplitSoundScope splitSound(splitOfMain);

  // Comes before the actions advance the tables, which were given the address of mMotionSpeed.
  UpdateMotionSpeed();

  UpdatePadInput();
  mMoved = 0;
  // The interact-used byte is not cleared here: the event update and the items run before this
  // move and mark this frame's press for the checks below; it is cleared once they have run.
  mLockOnDone = 0;
  // These marks cover one frame: motion requests from here on raise them again, and mBlendAllowed
  // lets MatchFormToMotion change the form.
  mFormChanged = 0;
  mFormSwitched = 0;
  mBlendAllowed = 1;
  // The shot pose a single sword asks for is played only by the standing action.
  if (GetCharType() == 3 && mAction != eActNeutral) mResumeFlag = 0;

  // Kept before anything moves the player; the comparison near the end of the frame yields mMoved.
  mPrevPos = mPos;

  mDamageCalc.Update();
  DecrementTimers();
  // Stops at 100 and so cannot overflow.
  if (mFrameCounter < 100) ++mFrameCounter;

  if (!IsSplitPlayer()) {
    mTimeControl.Update();
    if (mTimeControl.GetState() == TIME_STATE_END) SetDrawMode(1);
    // Remembered for UpdateTransformation, which leaves the player rate alone while a time control
    // is active.
    mTimeControlFrame = mTimeControl.IsActive() ? 1 : 0;
  }
  UpdateStyle();
  UpdateTransformation();

  const float rate = CalcDamageRate();
  // The base rate is computed anew each frame, so the multiplier does not pile up: base 1.0 and
  // multiplier 0.5 give 0.5 for as long as the repeated attack lasts.
  mDamageRate = mAttackId == mRepeatAttackId ? rate * mRepeatMultiplier : rate;

  RunMode();

  // Tested after RunMode, whose mode 1 takes vitality away. mStartKind is zeroed so a later Enter
  // does not start transformed or with the appear action.
  if (mHoldFlag == 0 && mDamageResult.hp <= 0.0f && mNoDeathFlag == 0) {
    mStartKind = 0;
    Die(nullptr, nullptr);
  }
  // Uses the index UpdateTransformation chose earlier in this frame, so it must stay behind it.
  SetDamageParam(mStatusIndex);
  UpdateDelayedBurst();

  OnInput(UpdateCommand());
  CheckInput();

  // The tables get the ground before the actions run. With no floor found the attribute is null;
  // the position is the one before MoveCharacter.
  for (CCharTblMgr& table : mMainTbl[mCurForm]) {
    table.SetGroundInfo(&mPos, &mFloorPoint, mFloorFound != 0 ? &mGroundAttr : nullptr);
  }
  EfcFootStep(this, &mMainTbl[mCurForm][1], mGroundAttr);

  DispatchAction();
  UpdateDrawEffect();
  MoveCharacter();
  CLockOnTarget::BeginFrame(mPlayerNo);

  // mYaw counts 65536 to the full circle, the rotation is in radians: 16384 becomes about 1.5708.
  Rotation().y = static_cast<float>(mYaw) * 6.2831855f / 65536.0f;
  Rotation().z = mLean;
  mInteractUsed = 0;
  if (mFrameFloatKeep == 0) mFrameFloat = 0.0f;
  // Recorded after the actions ran, so in the next frame a motion started meanwhile differs from
  // these.
  mPrevLayer0MotionId = mLayer0MotionId;
  mPrevMainMotionId = mMainMotionId;

  // Measured before the push down, the caught update and the foot placement, so these do not count
  // as movement of the player's own.
  mMoved = Vu0Distance(&mPos, &mPrevPos) > 0.0001f ? 1 : 0;
  if (mMode != 2 && (mActionAttr & PL_ATTR_PRESS_DOWN)) mPos.y -= 10.0f;
  UpdateCaught();
  mPermitAttack.Update();
  if (mMode != 2 && !IsSplitPlayer()) PlaceFeet();
  BuildWorldMatrix();
  UpdatePose(&mWorldMatrix);
  // Comes after the pose, so the collision can work with this frame's bones. During a hit stop it
  // gets the hold flag.
  mCollision.Update(mHitStop > 0.0f ? COLLISION_UPDATE_HOLD : 0, TimeRate());
  if (GetCharType() == 0 || GetCharType() == 3) {
    mStylishCount.Update(mStyleBonusTimer > 0.0f);
    // Counted down after its use, so a timer of 0.5 still gives the bonus in this frame before it
    // reaches 0.
    mStyleBonusTimer = CountDown(mStyleBonusTimer, TimeRate());
  }
}

// The factor belongs to one motion: as soon as the layer 1 id changes it returns to 1. The product
// gives the speed: time rate 0.5 and factor 1.2 give 0.6, and an action speed of 1.5 makes that
// 0.9.
void CPlayer::UpdateMotionSpeed() {
  if (mMainMotionId != mSeenMainMotionId) {
    mMotionSpeedFactor = 1.0f;
    mSeenMainMotionId = mMainMotionId;
  }
  mMotionSpeed = TimeRate() * mMotionSpeedFactor;
  // An attack with a speed of its own plays at the action speed while it runs.
  if (mAttackSpeedId != 0) {
    // Only the low byte of the attack id is compared, so id 260 matches speed id 4. Once the
    // attack is over or another one runs, the speed values return to 1.
    if (mAction == eActAttack && static_cast<uint8_t>(mAttackId) == mAttackSpeedId) {
      mMotionSpeed *= mActionSpeed;
    } else {
      mAttackSpeedId = 0;
      mAttackSpeedFactor = mActionSpeed = 1.0f;
    }
  }
}

// The hit stop and mFrameCooldown count by FrameTime, the listed timers by TimeRate. Add a new
// timer to the group whose time it should follow; all of them end at exactly 0.
void CPlayer::DecrementTimers() {
  KernelStep("CPlayer::DecrementTimers");
  const float frame = FrameTime();
  const float rate = TimeRate();
  mHitStop = CountDown(mHitStop, frame);
  mFrameCooldown = CountDown(mFrameCooldown, frame);
  for (float* timer : {&mTransformCooldown, &mCooldown2, &mRecoverTimer, &mAirMoveTimer[0], &mAirMoveTimer[1],
                       &mEvadeTimer, &mStyleCooldown, &mSwitchCooldown[0], &mSwitchCooldown[1], &mGlideTimer,
                       &mBurnTimer, &mGuardInvulTimer}) {
    *timer = CountDown(*timer, rate);
  }
}

void CPlayer::UpdateStyle() {
  KernelStep("CPlayer::UpdateStyle");
  switch (mStyle) {
    case 2: {
      // Shows the player again whatever ended the evasion, a hit included. The range test relies
      // on the vanish actions standing side by side in the action list.
      const bool evading = GetCharType() == 0 ? mAction == eActDash
                                              : mAction >= eActVanishTarget && mAction <= eActVanishDown;
      if (mDrawMode == 0 && !evading) SetDrawMode(1);
      break;
    }
    case 3:
      mGuardPressTimer += FrameTime();
      break;
    case 4: {
      // While the time effect is held it costs gauge each frame, and it ends when the gauge is
      // empty or the effect has left its spread and cover states.
      if (mTimeControlHold == 0) break;
      const int32_t state = mTimeControl.GetState();
      if (state == TIME_STATE_SPREAD || state == TIME_STATE_COVER) {
        if (mTimeControl.IsSwitched()) {
          // Another kind of time effect took over: the player's own is no longer held.
          mTimeControlHold = 0;
        } else if (SubDreadfireGauge(FrameTime() * StatusParam(92), 2) <= 0.0f) {
          EndTimeControl(0);
        }
      } else {
        EndTimeControl(0);
      }
      // ResetExtras leaves the timer at 0, so the sound starts in the first held frame and then
      // repeats every 72 units of time.
      mTimeSoundTimer -= TimeRate();
      if (mTimeSoundTimer <= 0.0f) {
        gMseGrm.PlaySe(2, 16, 0, 0);
        mTimeSoundTimer = 72.0f;
      }
      break;
    }
    case 5:
      SplitInputStep(true);
      break;
    default:
      break;
  }
}

void CPlayer::UpdateTransformation() {
  KernelStep("CPlayer::UpdateTransformation");
  const bool main = !IsSplitPlayer();
  if (mTransformedFlag == 0) {
    // Untransformed, the index is 19 while the split is held outside mode 3 and 0 otherwise.
    mStatusIndex = mSplitHold != 0 && mMode != 3 ? 19 : 0;
    if (main && mTimeControlFrame == 0) SetPlayerRate(mStylishCount.mRank >= 5 ? 1.05f : 1.0f);
    return;
  }
  // Mode 1 pays with vitality in RunMode instead of gauge, and the transform action itself costs
  // nothing.
  if (main && mMode != 1 && mAction != eActTransform) {
    RegenVitality();
    if (SubDreadfireGauge(FrameTime() * StatusParam(94), 0) <= 0.0f) {
      // The flag is dropped before the form request and the motion are redone for the
      // untransformed state. The return skips the status index and the rate, which the
      // untransformed branch sets in the next frame.
      mTransformedFlag = 0;
      SetFormRequest(0);
      mTransformCooldown = StatusParam(124);
      TransformEffect(2);
      gMseGrm.PlaySe3d(1, 8, mPos, 0, 0, 0);
      ReapplyActionMotion(false);
      return;
    }
  }
  // Kinds outside the table take its nearest entry: kind 2 gives index 3, kind 8 is clamped to 6
  // and gives 1. The rate below has a longer table: kind 2 gives 1.05, kind 8 gives 1.2.
  mStatusIndex = kFormStatusIndex[std::clamp(mTransformKind, 0, 6)];
  if (main && mTimeControlFrame == 0) {
    float rate = 1.0f;
    // Events and the appear action run at rate 1, even transformed.
    if (!IsEventLocked() && mAction != eActAppear) {
      if (GetCharType() == 3) {
        rate = mCostumeSpecial != 0 ? 1.0f : kSetRate[std::clamp(mWeaponForm, 0, 3)];
      } else {
        rate = kFormRate[std::clamp(mTransformKind, 0, 9)];
      }
    }
    SetPlayerRate(rate);
  }
}

void CPlayer::RunMode() {
  KernelStep("CPlayer::RunMode");
  switch (mMode) {
    case 0:
      if (mTransformedFlag == 0 || (GetCharType() == 3 && mCostumeSpecial != 0)) break;
      mRoomSoundTimer -= TimeRate();
      if (mRoomSoundTimer <= 0.0f) {
        gMseGrm.PlayRandomSe3d(77, mPos);
        // The random part is 0 to 14, so the pause is 15 to 29 units. Mode 1 below adds 0 to 4 and
        // picks one of the sounds 66 to 68.
        mRoomSoundTimer = 15.0f + static_cast<float>(gMtRandom.GetU32() % 15);
      }
      break;
    case 1:
      if (IsEventLocked()) break;
      // Scaled by the time rate, so the loss slows down together with the player's time.
      SubVitality(StatusParam(95) * TimeRate());
      mRoomSoundTimer -= TimeRate();
      if (mRoomSoundTimer <= 0.0f) {
        gMseGrm.PlaySe3d(0, 66 + static_cast<int>(gMtRandom.GetU32() % 3), mPos, 0, 0, 0);
        mRoomSoundTimer = 15.0f + static_cast<float>(gMtRandom.GetU32() % 5);
      }
      break;
    case 2:
      break;
    case 3:
      SplitInputStep(false);
      break;
    default:
      KernelAssert(false, "false", SOURCE, 928);
      break;
  }
}

void CPlayer::SplitInputStep(bool drainGauge) {
  KernelStep("CPlayer::SplitInputStep");
  // Drops a split player that was destroyed, so the pointer taken next is either null or usable in
  // this step.
  mSplitPlayer.DropGone();
  if (IsSplitPlayer()) return;
  CPlayer* const split = mSplitPlayer.Get();
  const auto replay = [this, split] {
    // The record of 1, 30 or 60 frames ago, then this frame's record.
    static constexpr int kDelay[PL_DELAY_LV_NUM] = {1, 30, 60};
    const int delay = kDelay[std::clamp(mKeyDelayLevel, 0, PL_DELAY_LV_NUM - 1)];
    // Copied before the split player's input is overwritten below. With its own control its own
    // input is recorded, otherwise the main player's.
    const SPlayerInput current = split->mOwnControl != 0 ? split->mInput : mInput;
    // Read before the push, which would shift the delay by a frame. While the buffer has no record
    // that old, the split player keeps the input it has.
    if (const void* record = mKeyBuffer.Get(-delay)) split->mInput = *static_cast<const SPlayerInput*>(record);
    mKeyBuffer.Push(&current);
  };
  if (!drainGauge) {
    if (!KernelAssert(split != nullptr, "mpSplitPlayer", SOURCE, 917)) return;
    replay();
    return;
  }
  switch (mStyleState) {
    case 0:
      break;
    case 1:
      if (!KernelAssert(split != nullptr, "mpSplitPlayer", SOURCE, 752)) return;
      replay();
      // The start button hands control over and back: the flag goes from 0 to 1 and to 0 again.
      if (mInput.mPadTrg & PAD_START) split->mOwnControl ^= 1;
      if (SubDreadfireGauge(FrameTime() * StatusParam(93), 2) <= 0.0f) {
        mStyleState = 2;
        PlaySplitEffect(1);
      }
      break;
    case 2:
      if (split == nullptr) return;
      // The split does not end at once: its input is blanked, its present action runs out, and
      // only when it stands idle does EndSplit finish it.
      split->mOwnControl = 0;
      split->mInput = SPlayerInput{};
      if (split->mAction == eActNeutral) EndSplit(0);
      break;
    default:
      KernelAssert(false, "false", SOURCE, 797);
      break;
  }
}

// ---- The action dispatch ----

void CPlayer::DispatchAction() {
  KernelStep("CPlayer::DispatchAction");
  // A hit stop freezes the whole dispatch, the upper-body action included. Only the down action
  // goes on.
  if (mHitStop > 0.0f && mAction != eActDown) return;
  using Handler = void (CPlayer::*)();
  // Indexed by the action number, so the order must match the action list. The five null entries
  // have cases of their own in the switch below; another null without a case would be called.
  static constexpr Handler kHandlers[PL_ACTION_NUM] = {
      nullptr,                  &CPlayer::ActNeutral,    &CPlayer::ActRunStart,    &CPlayer::ActRun,
      nullptr,                  &CPlayer::ActJump,       &CPlayer::ActJumpRise,    &CPlayer::ActAirJump,
      &CPlayer::ActLand,        &CPlayer::ActAirborne,   &CPlayer::ActGunStance,   nullptr,
      &CPlayer::ActGunWalk,     &CPlayer::ActGunMove,    &CPlayer::ActGunStop,     &CPlayer::ActSideJump,
      &CPlayer::ActSideJumpMove, nullptr,                nullptr,                  &CPlayer::ActGuard,
      &CPlayer::ActGuardHit,    &CPlayer::ActKnockBack,  &CPlayer::ActRoll,        &CPlayer::ActAirRoll,
      &CPlayer::ActDash,        &CPlayer::ActTimeControl, &CPlayer::ActSplit,      &CPlayer::ActVanish,
      &CPlayer::ActVanish,      &CPlayer::ActVanish,     &CPlayer::ActNotify,      &CPlayer::ActWallRun,
      &CPlayer::ActWallKick,    &CPlayer::ActEnemyStep,  &CPlayer::ActRide,        &CPlayer::ActRideJump,
      &CPlayer::ActTransform,   &CPlayer::ActHoverIdle,  &CPlayer::ActHoverMove,   &CPlayer::ActHoverAim,
      &CPlayer::ActHoverStart,  &CPlayer::ActLaunch,     &CPlayer::ActWallChange,  &CPlayer::ActRecover,
      &CPlayer::MoveDamage,     &CPlayer::ActDeath,      &CPlayer::ActCaught,      &CPlayer::ActAppear,
  };
  // Taken as a copy, because a handler may start another action. The new one first runs in the
  // next dispatch.
  const int kind = mActionKind;
  if (!KernelAssert(kind >= 0 && kind < PL_ACTION_NUM, "false", SOURCE, 1278)) return;
  switch (kind) {
    case eActNone:
      break;
    case eActStop:
    // These two have no frame of their own and pass straight to the neutral action.
    case eActLockOnStart:
      SetActionNeutral(5);
      break;
    case eActAttack:
      AttackDispatch(0);
      break;
    case eActCharacter:
      Action18();
      break;
    default:
      (this->*kHandlers[kind])();
      break;
  }
  // The upper body runs second and reads its state only now, so it follows whatever the main
  // action has just set. AttackDispatch tells the two uses apart by its argument.
  switch (mUpperState) {
    case eActGunStance:
      UpperGunStance();
      break;
    case eActGunWalk:
      UpperGunWalk();
      break;
    case eActGunMove:
      UpperGunMove();
      break;
    case eActAttack:
      AttackDispatch(1);
      break;
    default:
      break;
  }
}
