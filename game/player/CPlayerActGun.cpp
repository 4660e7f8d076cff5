// The gun actions: the aim row, the aim index, pitch and blend, the shooting motion of each gun,
// the gun stance, walk, move and stop on the main layers and the shooting states of the upper body.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/player/CPlayer.h"
#include "game/player/CPlayerAct.h"
#include "low/KernelAssert.h"

using plact::Motion;

namespace {

constexpr const char* SOURCE = "game/CPlayerMove";
constexpr int kAimRows = 6;
constexpr int kAimColumns = 7;
constexpr int kIdleColumn = 6;
constexpr int kSubColumn = 2;
// A quarter turn. AimPitchToTarget measures from straight down, so a target at chest height gives
// 0x4000 and a higher one gives more.
constexpr int kLevel = 0x4000;

using AimTable = uint8_t[kAimRows][kAimColumns];

// Rows: aim row 0..5; columns: aim index 0..6 (column 2 is also the sub-layer motion).
constexpr AimTable kAim5 = {{11, 14, 10, 13, 12, 15, 9},  {25, 28, 24, 27, 26, 29, 23}, {50, 53, 49, 52, 51, 54, 48},
                            {18, 21, 17, 20, 19, 22, 16}, {43, 46, 42, 45, 44, 47, 41}, {4, 7, 3, 6, 5, 8, 2}};
constexpr AimTable kAim6 = {{11, 14, 10, 13, 12, 15, 9},  {25, 28, 24, 27, 26, 29, 23}, {18, 21, 17, 20, 19, 22, 16},
                            {18, 21, 17, 20, 19, 22, 16}, {32, 35, 31, 34, 33, 36, 30}, {4, 7, 3, 6, 5, 8, 2}};
constexpr AimTable kAim7 = {{6, 4, 6, 4, 6, 4, 5},   {10, 4, 10, 4, 10, 4, 9}, {8, 4, 8, 4, 8, 4, 7},
                            {8, 4, 8, 4, 8, 4, 7},   {12, 4, 12, 4, 12, 4, 11}, {3, 3, 3, 3, 3, 3, 2}};
constexpr AimTable kAim8 = {{11, 7, 10, 6, 12, 8, 9},  {19, 7, 18, 6, 20, 8, 17}, {15, 7, 14, 6, 16, 8, 13},
                            {15, 7, 14, 6, 16, 8, 13}, {23, 7, 22, 6, 24, 8, 21}, {4, 7, 3, 6, 5, 8, 2}};
// Guns 5 to 9; the launcher (9) shares the rifle's table.
constexpr const AimTable* kAimTables[5] = {&kAim5, &kAim6, &kAim7, &kAim8, &kAim8};
// The launcher's layer-0 start frames by aim row 0..4 (row 5 from the motion's start).
constexpr float kLauncherStart[5] = {50.0f, 15.0f, 4.0f, 4.0f, 21.0f};

// Guards the index gun - 5 into kAimTables and the bank 3 + gun, which runs from 8 to 12.
constexpr bool IsAimGun(int id) { return id >= 5 && id <= 9; }

// The aim blend of a pitch: up to 0x6000 above level, down to the low limit below it.
float PitchBlend(int pitch, int lowLimit, float lowScale) {
  // Above level, pitch 0x5000 gives (20480 - 16384) / 8192 = 0.5. Below level the caller's limit
  // and scale must match so that the limit itself maps to 1: (16384 - 5460) x 0.00009154156 is
  // about 1.
  const float blend = pitch > kLevel - 1 ? static_cast<float>(std::abs(std::min(pitch, 0x6000) - kLevel)) / 8192.0f
                                         : static_cast<float>(std::abs(std::max(pitch, lowLimit) - kLevel)) * lowScale;
  return std::min(blend, 1.0f);
}

}  // namespace

// ---- Aim ----

int CPlayer::CalcAimRow() {
  // The row is the lock-on direction seen from mTargetYaw, in sectors: front within 45 degrees,
  // back beyond 135, one side each for the rest. Stance kind 2 overrides them all with row 5.
  int row = 0;
  if (mGunStanceKind == 2) {
    row = 5;
  } else {
    // The cast wraps the difference to the short way round: lock yaw -30000 and target yaw 30000
    // differ by -60000, which becomes 5536 and counts as front.
    const int d = static_cast<int16_t>(mLockYaw - mTargetYaw);
    if (std::abs(d) <= 8192) {
      row = 0;
    } else if (d <= -0x6000 || d > 0x5FFF) {
      // Rows 2 and 3 differ only in gun 5's table. The other tables and the launcher start frames
      // hold the same values in both, so for them this choice changes no motion.
      const bool sided = mWeaponIdInHand == 5 || mFormKind != 0;
      row = sided && d > 0 ? 3 : 2;
    } else {
      row = d < 0 ? 1 : 4;
    }
  }
  // SetGunShotMotion reads the stored row and does not work it out itself, so call this first
  // whenever the yaws or the stance kind have changed.
  mAimRow = row;
  return row;
}

// Angle from the chest bone to the lock-on position, taken from the horizontal distance and the
// height difference. Without a lock or a bone it answers level. Straight up is 0x8000, negative as
// int16_t, which is why both callers cast back to uint16_t before comparing.
int16_t CPlayer::AimPitchToTarget() {
  const FMATRIX* chest = GetBoneMatrix(3);
  if (mLockFlag == 0 || chest == nullptr) return static_cast<int16_t>(kLevel);
  const float dx = mLockOnPos.x - chest->m[3][0];
  const float dy = mLockOnPos.y - chest->m[3][1];
  const float dz = mLockOnPos.z - chest->m[3][2];
  return static_cast<int16_t>(Vu0Atan2Angle16(std::sqrt(dx * dx + dz * dz), -dy));
}

// Picks the table column and, as a side effect, sets mAimBlend. SetGunShotMotion calls this before
// it looks at its query flag, so a mere query refreshes the blend too.
int CPlayer::CalcGunAim(int layer) {
  const int gunInSlot = mWeaponId[std::clamp(mGunSlot, 0, PL_WEAPON_SLOTS - 1)];
  const bool laserCharged = gunInSlot == 7 && CountMultiLock() > 0;
  // The idle column needs all three: quiet enemy sets, no counted gun attack, and no multi-lock
  // held by gun 7 in the current slot.
  if (plact::EnemySetsIdle() && mGunAttackCount == 0 && !laserCharged) {
    mAimBlend = 1.0f;
    return kIdleColumn;
  }
  const int pitch = static_cast<uint16_t>(AimPitchToTarget());
  mAimBlend = PitchBlend(pitch, 5460, 0.00009154156f);
  // Column 2 is also what the sub layer plays, so near level the split double shows the same
  // motion on both.
  if (IsSplitPlayer() && mAimBlend < 0.5f) return kSubColumn;
  // Gives 0 or 1 at or below level and 4 or 5 above it, the odd one for the upper body. Gun 5, row
  // 0, upper body, target above: column 5, motion 15 of bank 8, with motion 10 as sub motion.
  return (pitch > kLevel ? 4 : 0) + (layer != 0 ? 1 : 0);
}

// Same pitch as CalcGunAim but with three results, 0 below or level, 1 near level for the split
// double, 2 above, and no idle case. The low side reaches full blend 45 degrees below level
// instead of about 60.
int CPlayer::CalcAimPitch() {
  const int pitch = static_cast<uint16_t>(AimPitchToTarget());
  mAimBlend = PitchBlend(pitch, 8192, 1.0f / 8192.0f);
  if (IsSplitPlayer() && mAimBlend < 0.5f) return 1;
  return pitch > kLevel ? 2 : 0;
}

// Chooses the motion from mAimRow and the aim index. With query set it returns the id without
// touching a layer, so handlers can compare it with what is playing before they restart anything.
uint16_t CPlayer::SetGunShotMotion(int layer, uint8_t blend, bool query) {
  const int row = std::clamp(mAimRow, 0, kAimRows - 1);
  const auto play = [&](uint8_t bank, uint8_t number) {
    const uint16_t id = Motion(bank, number);
    if (query) return id;
    if (layer == 0) {
      SetMotionLayer0(bank, number, -1.0f, 255, 255, blend);
    } else {
      SetMotionLayer1(bank, number, -1.0f, 255, 255, blend);
    }
    return id;
  };
  switch (GetCharType()) {
    case 1:
      if (query) return mAimRow != 5 ? 1 : 0;
      return play(0, mAimRow != 5 ? 1 : 0);
    case 3: {
      static constexpr uint8_t kNumbers[5] = {1, 21, 20, 20, 22};
      if (mAimRow != 5) return play(0, kNumbers[row]);
      return mTransformedFlag != 0 && mCostumeSpecial != 0 ? play(9, 0) : play(0, 0);
    }
    default:
      break;
  }
  int gun = mWeaponIdInHand;
  // Must come before the table lookup: an id outside 5 to 9 would index past kAimTables.
  if (!KernelAssert(IsAimGun(gun), "false", SOURCE, 2102)) return 0;
  if (layer != 0) {
    const AimTable& table = *kAimTables[gun - 5];
    const uint8_t bank = static_cast<uint8_t>(3 + gun);
    const uint8_t number = table[row][CalcGunAim(1)];
    if (query) return Motion(bank, number);
    SetMotionLayer1(bank, number, -1.0f, 255, 255, blend);
    SetSubMotionLayer1(bank, table[row][kSubColumn], -1.0f, 255, 255, blend);
    return Motion(bank, number);
  }
  // The lower body keeps another gun's motions while the main motion belongs to that gun.
  const int mainBank = mMainMotionId >> 8;
  // Banks 9 to 12 belong to guns 6 to 9. With gun 5 in hand (bank 8) and a main motion in bank 10,
  // the lower body uses gun 7 and its table.
  const bool otherGun = mainBank >= 9 && mainBank <= 12 && mainBank != 3 + gun;
  if (otherGun) gun = mainBank - 3;
  const AimTable& table = *kAimTables[gun - 5];
  const uint8_t bank = static_cast<uint8_t>(3 + gun);
  const uint8_t number = table[row][CalcGunAim(0)];
  const uint16_t id = Motion(bank, number);
  // A kept motion of another gun that is already playing is left to run on. The gun in hand gets
  // no such test, so callers must decide whether a restart is wanted.
  if (query || (otherGun && mLayer0MotionId == id)) return id;
  const float start = gun == 9 && row < 5 ? kLauncherStart[row] : -1.0f;
  SetMotionLayer0(bank, number, start, 255, 255, blend);
  SetSubMotionLayer0(bank, table[row][kSubColumn], start, 255, 255, blend);
  return id;
}

// ---- Main-layer handlers ----

namespace {

// Turns the player toward the lock-on direction by at most status parameter 48 degrees a frame;
// the 16-bit turn taken.
int TurnToLock(CPlayer* player) {
  player->SetLockTurn(1.0f, 0);
  const int16_t before = player->mYaw;
  player->TurnStep(&player->mYaw, &player->mTurnRemain, plact::Angle16(player->StatusParam(48)));
  // Wrapped before abs, so a turn from 32700 to -32700 counts as 136 and not 65400.
  return std::abs(static_cast<int>(static_cast<int16_t>(player->mYaw - before)));
}

}  // namespace

void CPlayer::ActGunStance() {
  TurnToLock(this);
  const int before = mAimRow;
  CalcAimRow();
  UpdateMotionLayer0();
  UpdateSubMotionLayer0();
  // The layers advance first, and a new motion is set only when the row changed. While the upper
  // body attacks, the lower body keeps its motion although the row is updated.
  if (mUpperState != eActAttack && mAimRow != before) SetGunShotMotion(0, 5, false);
}

void CPlayer::ActGunWalk() {
  if (mActStep == 0) {
    Velocity().y = 0.0f;
    Accel().y = 0.0f;
    // Has to be cleared before CalcAimRow, since kind 2 would force row 5.
    mGunStanceKind = 0;
    mGroundSpeed = MoveRowF32(0);
    CalcAimRow();
    SetGunShotMotion(0, 5, false);
    mActStep = 1;
  } else {
    UpdateMotionLayer0();
    UpdateSubMotionLayer0();
  }
  const int turned = TurnToLock(this);
  MoveOnFloor(GetStickYaw());
  // Half of the largest turn for this frame. At 10 degrees (1820) and rate 1 that is 910, so a
  // turn of 900 means the body has nearly caught up with the target and the walk passes on to the
  // move.
  const float half = static_cast<float>(plact::Angle16(StatusParam(48))) * TimeRate() / 2.0f;
  if (static_cast<float>(turned) < half) {
    if (mUpperState == eActGunWalk) {
      SetAction(eActGunMove);
    } else {
      SetActionKind(eActGunMove);
    }
  }
}

void CPlayer::ActGunMove() {
  UpdateMotionLayer0();
  UpdateSubMotionLayer0();
  if (mActStep == 0) {
    Velocity().y = 0.0f;
    Accel().y = 0.0f;
    mGroundSpeed = MoveRowF32(0);
    mActStep = 1;
  }
  TurnToLock(this);
  const int before = mAimRow;
  CalcAimRow();
  // Asked as a query each frame, because the aim index follows the target's height even while the
  // row stands still.
  const uint16_t chosen = SetGunShotMotion(0, 10, true);
  if (mAimRow != before || chosen != mLayer0MotionId || (chosen >> 8) != (mMainMotionId >> 8)) {
    SetGunShotMotion(0, 10, false);
  }
  if (GetStickState() != 2) {
    // Movement follows mTargetYaw, which swings toward the stick by 2048 (11.25 degrees) a step,
    // while TurnToLock keeps the body on the lock. CalcAimRow turns the gap between the two into
    // the leg motion.
    int16_t remaining = static_cast<int16_t>(GetStickYaw() - mTargetYaw);
    TurnStep(&mTargetYaw, &remaining, 2048);
  }
  MoveOnFloor(mTargetYaw);
}

void CPlayer::ActGunStop() {
  // From here CalcAimRow yields row 5, until ActGunWalk clears the kind.
  mGunStanceKind = 2;
  SetActionNeutral(5);
}

// ---- Upper-body handlers ----

namespace {

void UpperShotFollow(CPlayer* player, uint8_t blend) {
  player->mTargetYaw = player->mYaw;
  player->UpdateMotionLayer1();
  player->UpdateSubMotionLayer1();
  // Restarts the shot only when the queried motion differs from the main one. After a form change
  // it cuts over with blend 0.
  if (player->SetGunShotMotion(1, blend, true) != player->mMainMotionId) {
    player->SetGunShotMotion(1, player->mFormChanged != 0 ? 0 : blend, false);
  }
}

}  // namespace

void CPlayer::UpperGunStance() { UpperShotFollow(this, 5); }

void CPlayer::UpperGunWalk() {
  // The motion is chosen once, on the first call, and then just advanced, unlike UpperShotFollow,
  // which asks again each frame.
  if ((mUpperStep & 0xFF) == 0) {
    SetGunShotMotion(1, 5, false);
    mUpperStep = 1;
    return;
  }
  UpdateMotionLayer1();
  UpdateSubMotionLayer1();
}

void CPlayer::UpperGunMove() { UpperShotFollow(this, 6); }
