// The Laser (weapon 7): the multi-lock shots on the ground and in the air (bank 10) and the style-1
// muzzle flash and rain (bank 20). The ground moves keep their state in the gun step.
#include <cmath>
#include <cstdlib>

#include "game/chara/shell/CPl000Shl06.h"
#include "game/chara/shell/CPl000Shl10.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/Efc.h"
#include "game/player/CLockOnTarget.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint8_t kLaserId = 7;
constexpr int kLaserSoundSet = 7;
constexpr int16_t kLaserTurnSpeed = 3641;  // 20 degrees a frame

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

// Gives the frames needed to turn to the lock at 20 degrees a frame: the yaw gap in degrees times
// 0.05, so a gap of 90 degrees gives 4.5. Unless the player is split, an empty multi-lock list is
// filled first and mLockYaw is set from the first slot that has a target; with no such slot,
// mLockYaw keeps its old value.
float CPlTavre::LaserLockTurnTime() {
  if (!IsSplitPlayer()) {
    if (CLockOnTarget::CountMultiLock(mPlayerNo) == 0) CLockOnTarget::AddMultiLock(mPlayerNo, EnemiesPresent() ? 0 : 1);
    const int count = CLockOnTarget::CountMultiLock(mPlayerNo);
    for (int slot = 0; slot < count; ++slot) {
      FVECTOR position{};
      if (CLockOnTarget::GetMultiTarget(mPlayerNo, slot, &position) != nullptr) {
        mLockYaw = CalcYawToPos(&position);
        break;
      }
    }
  }
  // The int16_t cast wraps the gap to the shorter way round: a lock yaw of -32000 against a yaw of
  // 32000 gives 1536 units, about 8.4 degrees, not 64000.
  const int difference = std::abs(static_cast<int>(static_cast<int16_t>(mLockYaw - mYaw)));
  return static_cast<float>(difference) * 360.0f / 65536.0f * 0.05f;
}

void CPlTavre::LaserStanceEnd() {
  SetGunStance(Param(0x590));
  SetActionGunStance(10, true);
}

// Ids 150 and 152: turn toward the first multi-lock, then fire the volley on the shot's second frame.
void CPlTavre::LaserMultiLockShot() {
  // Set on every call before the step is looked at; LaserStanceEnd replaces it with Param(0x590)
  // on the way out.
  SetGunStance(2.0f);
  switch (mGunStep[0]) {
    case 0: {
      SetActionAttr(1);
      mWorkCount[0] = 0;
      mWorkTimer[0] = LaserLockTurnTime();
      // A gap below 20 degrees is less than one frame of turning, so the turn motion is skipped.
      if (mWorkTimer[0] < 1.0f) {
        SetMotion(10, 4);
        mGunStep[0] = 2;
      } else {
        mTurnSpeed = kLaserTurnSpeed;
        mTurnTimer = mWorkTimer[0];
        mTargetYaw = mLockYaw;
        SetMotion(10, 3);
        mGunStep[0] = 1;
      }
      break;
    }
    case 1:
      UpdateTurn();
      UpdateMotion();
      // With a time of 4.5 and a rate of 1, the fifth call brings this to -0.5 and starts the
      // shot.
      mWorkTimer[0] -= TimeRate();
      if (mWorkTimer[0] <= 0.0f) {
        SetMotion(10, 4);
        mGunStep[0] = 2;
      }
      break;
    default:
      if (Ended(UpdateMotion())) {
        LaserStanceEnd();
        break;
      }
      // The counter goes up once a call and equals 2 only once, which keeps it to one volley. It
      // counts calls and is not scaled by TimeRate.
      if (++mWorkCount[0] == 2) CPl000Shl06::FireVolley(this, GetWeaponTipMatrix(kLaserId));
      break;
  }
}

// Ids 151 and 153: the air shot fires its volley at once and ends in a jump.
void CPlTavre::LaserAirMultiLockShot() {
  if (mActStep == 0) {
    SetMotion(10, 13);
    mWorkTimer[0] = 0.0f;
    mWorkFlag[0] = 0;
    float time = 0.0f;
    if (!IsSplitPlayer()) {
      time = LaserLockTurnTime();
      // A gap over 20 degrees is closed at once by snapping the yaw; a smaller one leaves the yaw
      // as it is.
      if (time > 1.0f) mYaw = mLockYaw;
    } else {
      mYaw = mLockYaw;
    }
    mTurnSpeed = kLaserTurnSpeed;
    mTurnTimer = time;
    mTargetYaw = mLockYaw;
    mActStep = 1;
  } else if (Ended(UpdateMotion())) {
    SetActionJump(8, 4, Velocity().y, -1.5f);
    return;
  } else if (mWorkFlag[0] == 0) {
    CPl000Shl06::FireVolley(this, GetWeaponTipMatrix(kLaserId));
    SetVelocity(1, Param(0x13c), Param(0x140));
    // The magnitude is tested, so backward movement of 3 or more also gets the new speed; anything
    // slower stops.
    if (std::fabs(mGroundSpeed) >= 3.0f) {
      SetSpeed(Param(0x138), 0.0f);
    } else {
      ClearSpeed();
    }
    mWorkFlag[0] = 1;
  }
  // The ground is only tested when the player is not rising, and after the volley, so the velocity
  // set there already counts.
  if (Velocity().y <= 0.0f && CheckGround(0.0f)) {
    SetActionLand();
    return;
  }
  AirMove(mWorkYaw[0]);
}

// Id 154: the style-1 muzzle flash two frames into the motion.
void CPlTavre::LaserStyleMuzzleFlash() {
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    Turn(0x6a4);
    SetMotion(20, 2);
    mGunStep[1] = 0;
    mWorkTimer[0] = 2.0f;
    mGunStep[0] = 1;
    return;
  }
  UpdateTurn();
  if (mGunStep[1] == 0) {
    mWorkTimer[0] -= TimeRate();
    // The test is strict: at a rate of 1 the timer goes 2, 1, 0, -1, and the flash comes on the
    // call that reaches -1. mGunStep[1] then stops a second one.
    if (mWorkTimer[0] < 0.0f) {
      EfcCreate(83, GetWeaponTipMatrix(kLaserId), this);
      mGunStep[1] = 1;
    }
  }
  if (Ended(UpdateMotion())) {
    TriggerA(2, 1u << 19);
    LaserStanceEnd();
  }
}

// Id 155: the style-1 rain, a shot every +0x57c frames while the hold window lasts.
void CPlTavre::LaserStyleRain() {
  const float rate = TimeRate();
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    SetMotion(20, 3, -1.0f, 1, 255, 5);
    StartHoldWindow(20, Param(0x56c), Param(0x570), Param(0x574));
    mWorkFlag[0] = 0;
    mWorkTimer[0] = Param(0x578);
    // Zero makes the first shot fall on the same call on which the starting delay in mWorkTimer[0]
    // runs out.
    mWorkTimer[1] = 0.0f;
    mWorkFlag[1] = 1;
    mWorkCount[0] = 0;
    TriggerA(2, 1u << 19);
    Spark();
    mGunStep[0] = 1;
    return;
  }
  if (mGunStep[0] == 1) {
    // The end of the window is only noted here. The motion still plays to its end, with shots
    // going on, before the closing motion starts.
    if (!UpdateHoldWindow()) mWorkFlag[0] = 1;
    if (Ended(UpdateMotion())) {
      if (mWorkFlag[0] != 0) {
        SetMotion(20, 4);
        mGunStep[0] = 2;
      } else {
        SetMotion(20, 3, 69.0f);
        // From the first restart on, GroundMove below is no longer called.
        mWorkFlag[1] = 0;
      }
    }
    if (mWorkTimer[0] > 0.0f) mWorkTimer[0] -= rate;
    if (mWorkTimer[0] <= 0.0f) {
      mWorkTimer[1] -= rate;
      if (mWorkTimer[1] <= 0.0f) {
        CPl000Shl10::FireRain(this, GetWeaponTipMatrix(kLaserId), mWorkCount[0]);
        ++mWorkCount[0];
        // The interval is set anew rather than added, so any overshoot is dropped; a value of 10
        // at a rate of 1 gives a shot every tenth call.
        mWorkTimer[1] = Param(0x57c);
        gMseGrm.PlaySlotSe3d(13, mPos, kLaserSoundSet);
      }
    }
    if (mWorkFlag[1] != 0) GroundMove();
    return;
  }
  if (AtEndElseMove()) {
    LaserStanceEnd();
  }
}
