// The player's forms: the form request, the switch of the model form with what is bound to it,
// the transformation auras, the damage rate, the transformation pose and the hover actions.
#include <algorithm>
#include <cmath>

#include "game/effect/CEfcPubRequest.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/player/CPlayer.h"
#include "game/effect/Efc.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* SOURCE = "game/CPlayerMove";

constexpr float kDegree = 3.14159265f / 180.0f;

// Damage rates while transformed, by transformed form kind 0..6; character 3 by weapon set.
constexpr float kFormDamageRate[7] = {1.1f, 1.05f, 1.1f, 1.05f, 1.2f, 1.1f, 1.0f};
constexpr float kSetDamageRate[3] = {1.2f, 1.2f, 1.2f};
constexpr float kSetDamageRateSpecial[3] = {1.0f, 1.0f, 1.0f};

// The transformation auras: what starts by transformed form kind, and what ends.
constexpr int kAuraType0[6] = {32, 33, 34, 35, 36, 32};
// Indexed by the same transformed form kind as the table above, so both must keep six entries in
// step. Kind 5 reuses the aura of kind 0.
constexpr int kAuraType0Room[6] = {66, 67, 68, 69, 70, 66};
// Holds each number from both tables above. An ending aura is looked up by character alone, so a
// number added to a start table must be added here too.
constexpr int kAurasType0[10] = {32, 33, 34, 35, 36, 66, 67, 68, 69, 70};
constexpr int kAurasType13[4] = {38, 72, 169, 170};

// Hover aim motions by aim row 0..5.
constexpr uint8_t kHoverAimMotion[6] = {53, 55, 54, 54, 56, 52};

// A motion id keeps the bank in the high byte and the number in the low byte: 6 << 8 | 25 splits
// into bank 6, number 25.
uint8_t MotionBank(uint16_t id) { return static_cast<uint8_t>(id >> 8); }
uint8_t MotionNumber(uint16_t id) { return static_cast<uint8_t>(id & 0xFF); }

}  // namespace

// Works out which form and kind to wear but leaves mCurForm alone; ApplyForm makes the switch. A
// return of 0 leaves the earlier form request as it was.
uint8_t CPlayer::SetFormRequest(int on) {
  mFormChanged = 1;
  if (on == 0) {
    // While transformed or split-held, a request to turn off is kept back unless mMode is 1, yet
    // the call still returns 1.
    if ((mTransformedFlag == 0 && mSplitHold == 0) || mMode == 1) {
      mFormKind = 0;
      mReqForm = 0;
      mHoverRequest = 0;
    }
    return 1;
  }
  if (mTransformedFlag == 0 && mSplitHold == 0 && mMode != 1) return 0;
  int form = 1;
  int kind = 0;
  switch (GetCharType()) {
    case 0: {
      // The costume form is one form that both melee slots share: it is built as form 1 only.
      const int slot = std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1);
      // Slot 0 gives form 1 and the other slot form 2, so that each melee weapon has its own form.
      form = slot == 0 || mCostumeSpecial != 0 ? 1 : 2;
      const int weapon = mWeaponId[slot];
      if (mCostumeSpecial != 0) {
        kind = 5;
      } else {
        // The weapon id itself serves as the kind, so it must stay within 0..4; 5 is taken by the
        // costume.
        if (!KernelAssert(weapon >= 0 && weapon <= 4, "false", SOURCE, 5438)) return 0;
        kind = weapon;
      }
      break;
    }
    case 1:
    case 3: {
      // The selector reduces both characters to one test: 14 gives kind 0 and 4 gives kind 4.
      // Character 3 with mWeaponForm 1 gets form 2 and selector 4, hence kind 4.
      int selector = 14;
      if (GetCharType() == 3) {
        form = mCostumeSpecial != 0 || mWeaponForm != 1 ? 1 : 2;
        selector = mWeaponForm == 1 ? 4 : 14;
      } else {
        const int slot = std::clamp(mMeleeSlot, 0, PL_MELEE_SLOTS - 1);
        form = slot == 0 || mCostumeSpecial != 0 ? 1 : 2;
        selector = mWeaponId[slot];
      }
      if (mCostumeSpecial != 0) {
        kind = 6;
      } else if (selector == 4 || selector == 14) {
        kind = selector == 4 ? 4 : 0;
      } else {
        KernelAssert(false, "false", SOURCE, 5456);
        return 0;
      }
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, 5462);
      return 0;
  }
  // A split player is held to form 1 whichever slot was chosen, while the kind found above still
  // applies.
  if (IsSplitPlayer()) form = 1;
  mFormKind = form;
  mReqForm = form;
  mHoverRequest = 0;
  mTransformKind = kind;
  return 1;
}

// Carries out the pending mReqForm and returns 1 only if the form really changed. During the two
// motions tested first it returns 0 and leaves mReqForm standing, so a later call can still make
// the switch.
int16_t CPlayer::ApplyForm(uint8_t withMotion, uint8_t bank, uint8_t number) {
  if (GetCharType() == 0 && (mMainMotionId == (6 << 8 | 25) || mMainMotionId == (6 << 8 | 26))) return 0;
  if (mReqForm == mCurForm) return 0;
  mCurForm = std::clamp(mReqForm, 0, PL_FORM_NUM - 1);
  mFormChanged = 1;
  const bool transformed = mCurForm != 0;
  mCollision.mScale = !transformed ? 1.0f : GetCharType() == 3 && mCostumeSpecial != 0 ? 1.08f : 1.03f;
  SetMotionData(3);
  if (mMode != 2) BindFootChains();
  mCollision.ReleaseAll();
  // Row 0 is the untransformed status and each kind sits one above its number, so kind 4 uses row
  // 5. GuardDamage borrows another row for a hit and comes back to this index.
  mStatusIndex = mTransformedFlag != 0 ? mTransformKind + 1 : 0;
  SetDamageParam(mStatusIndex);
  // The damage gauges: refilled by a switch into a transformed form, only clamped on return.
  if (transformed) {
    mDamageResult.gauge1 = mStatusBlock.calc.gauge1Max;
    mDamageResult.gauge2 = mStatusBlock.calc.gauge2Max;
  } else {
    mDamageResult.gauge1 = std::min(mDamageResult.gauge1, mStatusBlock.calc.gauge1Max);
    mDamageResult.gauge2 = std::min(mDamageResult.gauge2, mStatusBlock.calc.gauge2Max);
  }
  if (withMotion != 0) {
    SetMotionLayer0(bank, number);
    SetSubMotionLayer0(bank, number);
  }
  UpdateAttachments();
  if (GetCharType() == 3) {
    // The costume form holds no blade: a blade asked for becomes the sword.
    if (mFormKind != 0 && mCostumeSpecial != 0 && mWeaponFormPending == 2) {
      mWeaponFormPending = 0;
      mWeaponFormChanged = 1;
    }
    CPlNewKesrin::OnFormChange(this);
    ClearCommandCharge(4);
  }
  return 1;
}

// Requests and applies in one call. Both results are ignored, so unless keepMotion is set, motion
// 50 of bank 0 starts even when the form stayed the same.
void CPlayer::SetForm(int on, bool keepMotion) {
  SetFormRequest(on);
  ApplyForm(0, 0, 0);
  if (!keepMotion) SetMotion(0, 50);
}

bool CPlayer::ReapplyActionMotion(bool flag) {
  const int action = mAction;
  // This range test relies on the hover actions staying next to each other in the enumeration,
  // from idle to aim.
  const bool hover = action >= eActHoverIdle && action <= eActHoverAim;
  if (action != eActNeutral && action != eActRun && action != eActGunStance && action != eActGunMove && !hover) {
    return false;
  }
  ApplyForm(0, 0, 0);
  // The form was applied without a motion, so the current main motion is started again here from
  // its own id.
  const uint8_t bank = MotionBank(mMainMotionId);
  const uint8_t number = MotionNumber(mMainMotionId);
  if (action == eActRun || hover) {
    SetMotion(bank, number);
  } else if (action == eActGunMove || flag) {
    SetMotion(bank, number);
    if (action != eActNeutral) SetSubMotion(bank, number);
  } else if ((mStateFlags & PL_STATE_GROUND) != 0) {
    SetAction(eActTransform);
  }
  BuildWorldMatrix();
  UpdatePose(&mWorldMatrix);
  return true;
}

// Kinds 1 and 3 start an aura, 3 taking the room set. Kinds 0 and 2 raise stop requests and kind 4
// raises removal requests.
void CPlayer::TransformEffect(int kind) {
  const int type = GetCharType();
  const bool type0 = type == 0;
  const bool type13 = type == 1 || type == 3;
  switch (kind) {
    case 1:
    case 3: {
      const bool room = kind == 3;
      int number = -1;
      if (type0 && mTransformKind >= 0 && mTransformKind <= 5) {
        number = (room ? kAuraType0Room : kAuraType0)[mTransformKind];
      } else if (type13 && (mTransformKind == 0 || mTransformKind == 4)) {
        number = room ? 72 : 38;
      } else if (type13 && mTransformKind == 6) {
        number = room ? 170 : 169;
      }
      if (number < 0) {
        const int line = type0 ? (room ? 5135 : 5050) : type13 ? (room ? 5151 : 5066) : (room ? 5155 : 5070);
        KernelAssert(false, "false", SOURCE, line);
        return;
      }
      EfcCreate(number, GetBoneMatrix(type0 ? 1 : 14), this);
      return;
    }
    case 0:
    case 2:
    case 4: {
      // The number that was started is not remembered, so the request is raised for each aura the
      // character could have.
      SEfcPubRequest& bits = kind == 4 ? gEfcPubRemoval : gEfcPubStop;
      if (type0) {
        for (int number : kAurasType0) bits.Raise(number);
      } else if (type13) {
        for (int number : kAurasType13) bits.Raise(number);
      } else {
        KernelAssert(false, "false", SOURCE, kind == 4 ? 5192 : 5108);
      }
      return;
    }
    default:
      return;
  }
}

// Stores the rate as well as returning it. Untransformed players get 1.0; kind 4 gives 1.2, while
// character 3 goes by mWeaponForm and drops to 1.0 in the costume.
float CPlayer::CalcDamageRate() {
  KernelStep("CPlayer::CalcDamageRate");
  float rate = 1.0f;
  if (mTransformedFlag != 0) {
    if (GetCharType() == 3) {
      const int set = std::clamp(mWeaponForm, 0, 2);
      rate = mCostumeSpecial != 0 ? kSetDamageRateSpecial[set] : kSetDamageRate[set];
    } else {
      rate = kFormDamageRate[std::clamp(mTransformKind, 0, 6)];
    }
  }
  mDamageRate = rate;
  return rate;
}

float CPlayer::CalcDreadfireSpeed() {
  // The forms play their actions at the normal speed: no form has a speed of its own.
  mActionSpeed = 1.0f;
  return mActionSpeed;
}

void CPlayer::SetAttackSpeed(float factor) {
  // Attacks can be sped up but not slowed: 0.8, NaN and infinity all become 1.0.
  mAttackSpeedFactor = factor < 1.0f || !std::isfinite(factor) ? 1.0f : factor;
  mAttackSpeedId = static_cast<uint8_t>(mAttackId);
  // CalcDreadfireSpeed first resets the speed to 1.0, so repeated calls do not build up: a factor
  // of 1.5 gives 1.5 each time.
  mActionSpeed = CalcDreadfireSpeed() * mAttackSpeedFactor;
}

// ---- The transformation pose and the hover actions ----

void CPlayer::ActTransform() {
  if (mActStep == 0) {
    // Motion 50 plays when a form is being put on and 58 when mFormKind is 0. The early return
    // leaves the first motion update to the next call.
    SetMotion(0, mFormKind != 0 ? 50 : 58);
    mAttackCount = 0;
    mActStep = 1;
    return;
  }
  if (UpdateMotion() == MOTION_STATE_END) SetActionNeutral(10);
}

namespace {

// Keeps the hovering player at least 5 above the floor it left.
void KeepHoverHeight(CPlayer* player, float lift) {
  // The lift is added once per call, not up to the limit: 2 above the floor with a lift of 1 gives
  // 3, and later calls do the rest.
  if (player->mPos.y - player->mFloorHeight < 5.0f) player->mPos.y += lift;
}

}  // namespace

void CPlayer::ActHoverIdle() {
  KeepHoverHeight(this, 5.0f);
  UpdateMotion();
}

// Steers and moves the hover. Returns 1 when the fast move begins, 2 when it drops back to walking
// and 0 otherwise; stick state 2 leaves at once without moving.
int CPlayer::HoverSteer(int flag) {
  if (GetStickState() == 2) return 0;
  mTargetYaw = GetStickYaw();
  Velocity().y = 0.0f;
  // Angles use 65536 units per turn, and the 16-bit cast picks the shorter way round: from 32000
  // to -32000 is 1536, not -64000.
  int16_t remaining = static_cast<int16_t>(mTargetYaw - mYaw);
  // 182 units are about one degree, so smaller differences are ignored. In gun stance the body
  // keeps its yaw while movement still follows the stick.
  if (std::abs(static_cast<int>(remaining)) >= 182 && mGunStance == 0) TurnStep(&mYaw, &remaining, MoveRowTurn());
  const float walk = MoveRowF32(0);
  const float run = MoveRowF32(1);
  const float accelTime = MoveRowF32(4);
  const float runUp = MoveRowF32(5);
  if (mHoverFast != 0) {
    // Once the gap is within one step of acceleration the speed is set to run exactly, which keeps
    // it from overshooting.
    if (std::fabs(run - mGroundSpeed) <= std::fabs(mGroundAccel) * TimeRate()) SetSpeed(run, 0.0f);
  } else {
    SetSpeed(walk, 0.0f);
  }
  int result = 0;
  if (flag != 0) {
    if (mHoverFast != 0) {
      if (GetStickState() == 0) {
        mHoverFast = 0;
        SetSpeed(walk, 0.0f);
        result = 2;
      }
    } else if (GetStickState() == 1) {
      mHoverTimer -= TimeRate();
      if (mHoverTimer <= 0.0f) {
        mHoverFast = 1;
        // Spreads the speed gap over accelTime: from 6 to 12 in 20 gives 0.3. A time of zero takes
        // the whole gap at once and avoids the division.
        mGroundAccel = accelTime > 0.0f ? (run - mGroundSpeed) / accelTime : run - mGroundSpeed;
        result = 1;
      }
    } else {
      // Any other stick state refills the timer, so the fast move needs state 1 held without a
      // break.
      mHoverTimer = runUp;
    }
  }
  MoveAlongYaw(mTargetYaw);
  return result;
}

void CPlayer::ActHoverMove() {
  if (mActStep == 0) {
    mHoverFast = 0;
    SetSpeed(MoveRowF32(0), 0.0f);
    mHoverTimer = MoveRowF32(5);
    mLean = 0.0f;
    SetMotion(6, 53, -1.0f, 255, 255, 10);
    mActStep = 1;
  }
  KeepHoverHeight(this, 1.0f);
  // Taken before HoverSteer turns the body, so that the lean can follow the turn made in this
  // call.
  const int16_t before = mYaw;
  const int steered = HoverSteer(2);
  const int turn = std::clamp(static_cast<int>(static_cast<int16_t>(mYaw - before)), -910, 910);
  // 910 units are about 5 degrees. A turn that large leans 10 degrees the opposite way, and 455
  // units lean 5.
  const float target = -static_cast<float>(turn) * (10.0f * kDegree) / 910.0f;
  // The lean moves at most a quarter degree per unit of time, so a full 10 degrees takes 40 units.
  const float step = 0.25f * kDegree * TimeRate();
  mLean += std::clamp(target - mLean, -step, step);
  if (steered == 1) SetMotion(6, 57);
  if (steered == 2) SetMotion(6, 53);
  UpdateMotion();
}

void CPlayer::ActHoverAim() {
  if (mActStep == 0) {
    SetSpeed(8.0f, 0.0f);
    mGunStanceKind = 0;
    mActStep = 1;
  }
  KeepHoverHeight(this, 1.0f);
  const int row = std::clamp(CalcAimRow(), 0, 5);
  // Started only on a change, since setting it each call would restart it. Rows 2 and 3 share
  // motion 54, so moving between them plays on.
  if (mLayer0MotionId != (6 << 8 | kHoverAimMotion[row])) SetMotion(6, kHoverAimMotion[row], -1.0f, 255, 255, 20);
  if (GetStickState() != 2) {
    int16_t remaining = static_cast<int16_t>(GetStickYaw() - mTargetYaw);
    // The travel direction turns at most 2048 units, or 11.25 degrees, per call; a difference of
    // 5000 takes three calls.
    remaining = static_cast<int16_t>(std::clamp(static_cast<int>(remaining), -2048, 2048));
    mTargetYaw = static_cast<int16_t>(mTargetYaw + remaining);
  }
  // The body faces the lock direction while movement follows mTargetYaw, so the player can drift
  // sideways while aiming.
  mYaw = mLockYaw;
  MoveAlongYaw(mTargetYaw);
  UpdateMotion();
}

void CPlayer::ActHoverStart() {
  if (mActStep == 0) {
    SetMotion(6, 59, -1.0f, 255, 255, 5);
    mActStep = 1;
    return;
  }
  KeepHoverHeight(this, 1.0f);
  if (UpdateMotion() == MOTION_STATE_END) SetActionNeutral(10);
}
