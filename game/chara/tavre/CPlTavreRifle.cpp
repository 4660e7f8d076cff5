// The Rifle (weapon 8): the aimed shot (bank 11) and the two style-1 shots (bank 21). The shots
// recoil: the player moves by the motion along the reversed yaw while the shot plays. The aim
// point, the muzzle and the recoil start are shared with the VexaGun.
#include <algorithm>
#include <cstdlib>

#include "game/chara/shell/CPl000Shl04.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/Efc.h"
#include "low/Vu0.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint8_t kRifleId = 8;
constexpr int kRifleSoundSet = 8;

// Banks 11 and 12 share it: shot-pose row 0..5 by aim row 0..6.
constexpr uint8_t kAimMotion[6][7] = {
    {11, 7, 10, 6, 12, 8, 9},  {19, 7, 18, 6, 20, 8, 17}, {15, 7, 14, 6, 16, 8, 13},
    {15, 7, 14, 6, 16, 8, 13}, {23, 7, 22, 6, 24, 8, 21}, {4, 7, 3, 6, 5, 8, 2},
};

bool Ended(int status) { return status == MOTION_STATE_END; }
// Keeps an index inside its table: with 6 rows, 9 becomes 5 and -1 becomes 0.
int Row(int value, int rows) { return std::clamp(value, 0, rows - 1); }

}  // namespace

// Common body for both guns, which differ only in the bank. The aim picks the column and mAimRow
// the row, so mAimRow must be set before the call.
void CPlTavre::SetAimMotion(uint8_t bank, uint8_t blend, int sub) {
  const uint8_t interpolation = blend != 0 ? 2 : 0;
  int aim = CalcGunAim(sub);
  // Column 3 holds motion 6 in every row, so a split player below half blend gets that motion
  // whatever the aim or row.
  if (IsSplitPlayer() && mAimBlend < 0.5f) aim = 3;
  const int row = Row(mAimRow, 6);
  SetMotion(bank, kAimMotion[row][Row(aim, 7)], -1.0f, interpolation, 255, blend);
  // The sub motion takes its column from sub, not from the aim: in row 5, sub 0 gives motion 3 and
  // any other value motion 6.
  if (!IsSplitPlayer()) SetSubMotion(bank, kAimMotion[row][sub == 0 ? 2 : 3], -1.0f, interpolation, 255, blend);
}

void CPlTavre::SetRifleAimMotion(uint8_t blend, int sub) { SetAimMotion(11, blend, sub); }

void CPlTavre::SetVexaGunAimMotion(uint8_t blend, int sub) { SetAimMotion(12, blend, sub); }

// Carries a fixed point in the weapon tip's space into the world; its w of 1 lets the matrix's
// translation apply. Without a tip matrix the player's position stands in.
FVECTOR CPlTavre::GunMuzzle(int weaponId) const {
  const FMATRIX* tip = GetWeaponTipMatrix(weaponId);
  if (tip == nullptr) return FVECTOR{mPos.x, mPos.y, mPos.z, 1.0f};
  const FVECTOR local{100.0f, 0.0f, 10.0f, 1.0f};
  FVECTOR out;
  Vu0ApplyMatrix(&out, tip, &local);
  return out;
}

// Returns the lock-on position when mLockFlag is 1 and the yaw gap is under the given parameter in
// degrees. Otherwise it is a point 1500 ahead at muzzle height: yaw 0 adds 1500 to z alone.
FVECTOR CPlTavre::AimPoint(const FVECTOR& muzzle, uint32_t toleranceOffset) const {
  const int difference = std::abs(static_cast<int>(static_cast<int16_t>(mLockYaw - mYaw)));
  const float degrees = static_cast<float>(difference) * 360.0f / 65536.0f;
  if (mLockFlag == 1 && degrees < Param(toleranceOffset)) return mLockOnPos;
  return FVECTOR{muzzle.x + Vu0SinAngle16(mYaw) * 1500.0f, muzzle.y, muzzle.z + Vu0CosAngle16(mYaw) * 1500.0f, 1.0f};
}

// Called every frame by the shots, which go on only when it returns true. It turns first unless
// mGunStance is 0, stores the recoil yaw, and returns true from the call after that.
bool CPlTavre::RecoilStart(uint32_t turnOffset) {
  switch (mGunStep[0]) {
    case 0:
      if (mGunStance == 0) {
        // Adding 0x8000 is half a turn, and the cast wraps it: yaw 0x1000 becomes 0x9000, kept as
        // -28672.
        mWorkYaw[0] = static_cast<int16_t>(mYaw + 0x8000);
        mGunStep[0] = 2;
        mGunStep[1] = 0;
      } else {
        Turn(turnOffset);
        mGunStep[0] = 1;
      }
      return false;
    case 1:
      if (UpdateTurn()) {
        // Taken only when the turn is done, so the recoil runs opposite to the final yaw.
        mWorkYaw[0] = static_cast<int16_t>(mYaw + 0x8000);
        mGunStep[0] = 2;
        mGunStep[1] = 0;
      }
      return false;
    default:
      return true;
  }
}

void CPlTavre::FireRifle(uint8_t type, const FVECTOR& muzzle, const FVECTOR& aim) {
  CPl000Shl04::Create(this, &muzzle, &aim, type, static_cast<uint8_t>(LevelOf(kRifleId)));
  EfcCreate(39, GetWeaponTipMatrix(kRifleId), this);
  gMseGrm.PlaySlotSe3d(0, mPos, kRifleSoundSet);
}

void CPlTavre::RifleStanceEnd() {
  SetGunStance(Param(0x594));
  SetActionGunStance(5, true);
}

// Id 160: one aimed bullet, type 1 in style 1.
void CPlTavre::RifleShot() {
  // Runs once: RecoilStart below moves mGunStep[0] off 0 within this same call.
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    mAimRow = 5;
    SetRifleAimMotion(0, 1);
  }
  // UpdateMotion comes after this return, so the shot motion does not advance while the player is
  // still turning.
  if (!RecoilStart(0x59c)) return;
  if (mGunStep[1] == 0) {
    const FVECTOR muzzle = GunMuzzle(kRifleId);
    FireRifle(mStyle == 1 ? 1 : 0, muzzle, AimPoint(muzzle, 0x584));
    // RecoilStart cleared this when it became ready; setting it limits the attack to one bullet.
    mGunStep[1] = 1;
  }
  if (Ended(UpdateMotion())) {
    RifleStanceEnd();
    return;
  }
  UpdateSubMotion();
  MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
}

// Id 161: a bullet on every motion event, charged (type 6, with a spark) while the window holds.
void CPlTavre::RifleStyleShot() {
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    SetMotion(21, 0, -1.0f, 1, 255, 10);
    StartHoldWindow(21, Param(0x580), 600.0f, 100.0f);
    mWorkFlag[0] = 0;
  }
  if (!RecoilStart(0x59c)) return;
  // Once the window has closed the flag stays set, so every later bullet of this attack is type 5.
  if (!UpdateHoldWindow()) mWorkFlag[0] = 1;
  if (Ended(UpdateMotion())) {
    RifleStanceEnd();
    return;
  }
  // The low four bits of mTrigger2 mark the firing frames. They are read after the end test, so no
  // bullet leaves on the call that ends the motion.
  if ((mTrigger2 & 0x0F) != 0) {
    const FVECTOR muzzle = GunMuzzle(kRifleId);
    uint8_t type = 5;
    if (mWorkFlag[0] == 0) {
      Spark();
      type = 6;
    }
    FireRifle(type, muzzle, AimPoint(muzzle, 0x584));
  }
  MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
}

// Id 162: bullets high above the point ahead, of the style level's type.
void CPlTavre::RifleStyleSkyShot() {
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    SetMotion(21, 1);
  }
  if (!RecoilStart(0x59c)) return;
  if (Ended(UpdateMotion())) {
    RifleStanceEnd();
    return;
  }
  if ((mTrigger2 & 0x0F) != 0) {
    // Neither the lock nor the muzzle enters into it: at the origin with yaw 0 the aim is (0,
    // 3000, 1500).
    const FVECTOR aim{mPos.x + Vu0SinAngle16(mYaw) * 1500.0f, mPos.y + 3000.0f, mPos.z + Vu0CosAngle16(mYaw) * 1500.0f,
                      1.0f};
    // Style levels 0, 1 and 2 give types 2, 3 and 4; the clamp keeps other levels within those.
    const uint8_t type = static_cast<uint8_t>(2 + std::clamp(mStyleLevel, 0, 2));
    FireRifle(type, GunMuzzle(kRifleId), aim);
  }
  MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
}
