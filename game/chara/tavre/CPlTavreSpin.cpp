// The point spin (attack 209, common bank 0): the player swings around a fixed point, speeds up
// while the mash input keeps coming and leaves either with a Sword strike at the lock-on target
// or, after a wind-down, with a jump. The spin speed is a 16-bit angle a frame.
#include <algorithm>
#include <cmath>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/UtilityFunc.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint8_t kSwordId = 0;

// The point spin's mash bits by rank row (ranks 0-3, 4-5, 6-7) and stage.
constexpr uint8_t kSpinMashBits[3][6] = {
    {19, 20, 20, 20, 20, 20}, {17, 18, 19, 20, 20, 20}, {17, 17, 18, 18, 19, 20}};

bool Ended(int status) { return status == MOTION_STATE_END; }
int RankRow(int rank) { return rank <= 3 ? 0 : rank <= 5 ? 1 : 2; }

}  // namespace

// 90 degrees gives 16384. The 16-bit result wraps, so 180 degrees comes out as -32768 and reads
// back as -180.
int16_t CPlTavre::DegreesToAngle(float degrees) {
  return static_cast<int16_t>(static_cast<int32_t>(std::lround(degrees * 65536.0f / 360.0f)));
}

float CPlTavre::AngleToDegrees(int16_t angle) { return static_cast<float>(angle) * 360.0f / 65536.0f; }

// Negative ranks count as 0 and the stage is held to 0 to 5: rank 5 at stage 2 reads the middle
// row and gives 19.
int CPlTavre::SpinMashBit(int rank, int stage) {
  return kSpinMashBits[RankRow(std::max(rank, 0))][std::clamp(stage, 0, 5)];
}

// Only x and z are put back; the height stays free.
void CPlTavre::HoldOnSpinPoint() {
  mPos.x = mExtraPoint.x;
  mPos.z = mExtraPoint.z;
}

// Turns the player by the spin speed scaled to this frame: 1820 at a rate of 0.5 turns 910. The
// turn is returned so that SpinStep can add it to its totals.
int16_t CPlTavre::SpinTurn() {
  const int16_t turn = static_cast<int16_t>(std::lround(static_cast<float>(mWorkYaw[2]) * TimeRate()));
  mYaw = static_cast<int16_t>(mYaw + turn);
  mWorkYaw[0] = mYaw;
  return turn;
}

void CPlTavre::StartSpinWindDown() {
  // A spin speed of 0 or less leaves nothing to wind down: the drop follows at once.
  const float speed = AngleToDegrees(mWorkYaw[2]);
  // The time for a quarter turn at the present speed: 30 degrees a frame gives 3 frames.
  mWorkTimer[0] = speed > 0.0f ? 90.0f / speed : 0.0f;
  mActStep = 4;
}

bool CPlTavre::HasSword() const {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == kSwordId) return true;
  }
  return false;
}

// Id 209.
void CPlTavre::SpinAroundPoint() {
  const float rate = TimeRate();
  switch (mActStep) {
    case 0: {
      SetMotion(0, 12);
      // Started from the air (the state flags still say so), the spin stays at the point's height.
      const bool raised = (GetStateFlags() & PL_STATE_AIR) == 0;
      mPos = mExtraPoint;
      if (raised) mPos.y += 150.0f;
      mPos.w = 1.0f;
      // Remembers a start from the ground. SpinStep allows the Sword strike only then, so a spin
      // begun in the air always leaves through the wind-down.
      mWorkFlag[1] = raised ? 1 : 0;
      SetStateFlag(PL_STATE_AIR);
      ClearStateFlag(PL_STATE_GROUND);
      SetAirActionCount(0);
      mActStep = 1;
      break;
    }
    case 1:
      UpdateMotion();
      HoldOnSpinPoint();
      if ((mTrigger2 & 0x0F) == 0) break;
      SetMotion(0, 30);
      mWorkYaw[2] = DegreesToAngle(Param(0x1cc));
      mWorkYaw[1] = 0;
      // This slot holds degrees turned during the spin. It starts at 90 and the mash check waits
      // until it passes 360, which leaves the first 270 degrees free.
      mWorkTimer[0] = 90.0f;
      mWorkTimer[1] = Param(0x1c0);
      mWorkTimer[2] = Param(0x1c8);
      mWorkTimer[3] = 0.0f;
      mWorkCount[0] = 0;
      mWorkFlag[2] = 0;
      mWorkTimer[4] = 0.0f;
      mWorkCount[4] = 0;
      gMseGrm.PlaySe3d(1, 4, mPos, 0, 0, 0);
      mActStep = 2;
      break;
    case 2:
      SpinStep();
      break;
    case 3:
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
        return;
      }
      // Until this event the player is put back on the point each frame; afterwards the motion's
      // own translation carries them away.
      if (Event(1)) mWorkFlag[0] = 0;
      if (mWorkFlag[0] != 0) HoldOnSpinPoint();
      if (Event(2)) {
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        SetActionAttr(1);
      }
      AddMotionTrans(3);
      break;
    case 4:
      UpdateMotion();
      HoldOnSpinPoint();
      SpinTurn();
      // Counts down the time from StartSpinWindDown while the spin goes on at its last speed.
      mWorkTimer[0] -= rate;
      if (mWorkTimer[0] <= 0.0f) {
        SetMotion(0, 13);
        mWorkTimer[0] = 0.0f;
        mActStep = 5;
      }
      break;
    default:
      mWorkTimer[0] += rate;
      // The timer was zeroed on leaving the wind-down and both sides scale with the rate, so at a
      // steady rate of 1 or 0.5 the ground check begins on the eleventh call.
      if (mWorkTimer[0] > 10.0f * rate && CheckGround(Velocity().y)) {
        SetActionLand();
        return;
      }
      if (Ended(UpdateMotion())) {
        SetSpeed(8.0f, 0.0f);
        SetActionJump(8, 5, -10.0f, -1.5f, false);
        return;
      }
      AddMotionTrans(3);
      break;
  }
}

// One frame of the spin: turn, restart the motion and sound as angles add up, then judge the mash
// input. When that fails, it looks for a chance to strike and otherwise falls back to the
// wind-down.
void CPlTavre::SpinStep() {
  const float rate = TimeRate();
  UpdateMotion();
  HoldOnSpinPoint();
  const int16_t turn = SpinTurn();
  mWorkYaw[1] = static_cast<int16_t>(mWorkYaw[1] + turn);
  // Read as unsigned so that the total keeps growing past half a turn: 49152 counts as 270
  // degrees, where the signed value would be -90.
  if (static_cast<float>(static_cast<uint16_t>(mWorkYaw[1])) * 360.0f / 65536.0f > Param(0x1d0)) {
    SetMotion(0, 30);
    mWorkYaw[1] = 0;
  }
  const float degrees = AngleToDegrees(turn);
  mWorkTimer[4] += degrees;
  if (mWorkTimer[4] > 360.0f) {
    mWorkTimer[4] = 0.0f;
    // Plays once per full turn; the first three turns use sound 4 and later ones sound 3.
    gMseGrm.PlaySe3d(1, mWorkCount[4] < 3 ? 4 : 3, mPos, 0, 0, 0);
    ++mWorkCount[4];
  }
  mWorkTimer[0] += degrees;
  if (mWorkTimer[0] <= 360.0f) return;

  mWorkTimer[2] -= rate;
  // A missed mash bit or a spent overall time sets the flag for good: nothing in this step clears
  // it, so mashing again does not help.
  if (!IsCommand(SpinMashBit(mStylishCount.mRank, mWorkCount[0])) || mWorkTimer[2] < 0.0f) mWorkFlag[2] = 1;
  mWorkTimer[1] -= rate;
  if (mWorkTimer[1] < 0.0f) {
    mWorkTimer[1] = Param(0x1c4);
    // The stage stops at 5, but the speed below still rises at each interval.
    if (mWorkCount[0] < 5) ++mWorkCount[0];
    mWorkYaw[2] = static_cast<int16_t>(mWorkYaw[2] + DegreesToAngle(Param(0x1d4)));
  }
  if (mWorkFlag[2] == 0) return;
  // After the mash fails, about one more turn is allowed for lining up the strike: at 30 degrees a
  // call, the 13th call passes 360 and winds down. A lost lock or having no Sword ends it at once.
  mWorkTimer[3] += AngleToDegrees(mWorkYaw[2]);
  if (mWorkTimer[3] > 360.0f || mLockFlag == 0 || !HasSword()) {
    StartSpinWindDown();
    return;
  }
  const bool meleeSword = mMeleeSlot >= 0 && mMeleeSlot < PL_WEAPON_SLOTS && mWeaponId[mMeleeSlot] == kSwordId;
  // Returning here keeps the spin going, so the test is repeated next call with a new yaw. The
  // 3641 is 20 degrees as a 16-bit angle.
  if (mWorkFlag[1] == 0 || mLockFlag != 1 || !meleeSword || !UtilCheckViewCone(&mLockOnPos, &mPos, mYaw, 3641, 600.0f)) {
    return;
  }
  if (mWeaponIdInHand != kSwordId) SelectWeapon(kSwordId, false);
  // Tested again because the strike needs the Sword in hand; if the selection has not taken
  // effect, the next call tries again.
  if (mWeaponIdInHand != kSwordId) return;
  SetMotion(3, 31);
  // Makes step 3 hold the player on the point until its first event.
  mWorkFlag[0] = 1;
  mActStep = 3;
}
