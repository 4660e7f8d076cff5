// The VexaGun (weapon 9): the rocket shot (bank 12), and in style 1 the homing-missile volley and
// the hook throw (bank 22).
#include <algorithm>

#include "game/chara/shell/CPl000Shl08.h"
#include "game/chara/shell/CPl000ShlThrown.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/Efc.h"
#include "game/weapon/CPlWpGun.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* SOURCE = "game/CPlTavre";
constexpr uint8_t kVexaGunId = 9;
constexpr int kVexaGunSoundSet = 9;

bool Ended(int status) { return status == MOTION_STATE_END; }

}  // namespace

int CPlTavre::SlotOf(int weaponId) const {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == weaponId) return slot;
  }
  return -1;
}

void CPlTavre::VexaGunStanceEnd() {
  SetGunStance(Param(0x598));
  SetActionGunStance(5, true);
}

const FMATRIX* CPlTavre::VexaGunBoneMatrix() const {
  const CBone* bone = GetWeaponBone(kVexaGunId, 1);
  return bone != nullptr ? bone->mpWorld : nullptr;
}

// Id 170: one rocket through the weapon, with the recoil.
void CPlTavre::VexaGunShot() {
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    mAimRow = 5;
    SetVexaGunAimMotion(0, 1);
  }
  if (!RecoilStart(0x5a0)) return;
  if (mGunStep[1] == 0) {
    const FVECTOR muzzle = GunMuzzle(kVexaGunId);
    const FVECTOR aim = AimPoint(muzzle, 0x5a4);
    const int slot = SlotOf(kVexaGunId);
    auto* gun = slot >= 0 ? dynamic_cast<CPlWpVexaGun*>(mpWeapon[slot]) : nullptr;
    if (gun != nullptr) gun->FireRocket(this, &muzzle, &aim, mWeaponLevel[slot]);
    EfcCreate(40, GetWeaponTipMatrix(kVexaGunId), this);
    gMseGrm.PlaySlotSe3d(0, mPos, kVexaGunSoundSet);
    mGunStep[1] = 1;
  }
  if (Ended(UpdateMotion())) {
    VexaGunStanceEnd();
    return;
  }
  UpdateSubMotion();
  MoveOnFloorByMotion(mWorkYaw[0], 1.0f);
}

void CPlTavre::LaunchMissile() {
  int interval = 9;
  int size = 6;
  uint8_t flag = 1;
  if (mStyle == 1) {
    static constexpr int kInterval[3] = {9, 7, 5};
    static constexpr int kSize[3] = {6, 8, 10};
    const int level = KernelAssertMsg(mStyleLevel >= 0 && mStyleLevel <= 2, "false", "style level above 2", SOURCE,
                                      __LINE__)
                          ? mStyleLevel
                          : 0;
    interval = kInterval[level];
    size = kSize[level];
    flag = static_cast<uint8_t>(level);
  }
  ++mWorkCount[0];
  mWorkTimer[0] = static_cast<float>(interval);
  if (mWorkCount[0] >= size) mWorkFlag[1] = 1;
  const FVECTOR local{-90.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR start{mPos.x, mPos.y, mPos.z, 1.0f};
  if (const FMATRIX* bone = VexaGunBoneMatrix()) Vu0ApplyMatrix(&start, bone, &local);
  const FVECTOR target =
      mLockFlag != 0 ? mLockOnPos
                     : FVECTOR{start.x + Vu0SinAngle16(mYaw) * 1500.0f, start.y, start.z + Vu0CosAngle16(mYaw) * 1500.0f, 1.0f};
  CPl000Shl08::Create(this, &start, &target, flag, static_cast<uint8_t>(mWorkCount[0] - 1));
  if ((mWorkCount[0] & 1) != 0) SetPadVibe(5);
}

// Id 171: the missile volley, from the frame after the motion's first event.
void CPlTavre::VexaGunStyleMissiles() {
  if (mGunStep[0] == 0) {
    SetActionAttr(1);
    SetMotion(22, 2);
    Turn(0x5a0);
    mWorkCount[0] = 0;
    mWorkTimer[0] = 0.0f;
    mWorkFlag[0] = mWorkFlag[1] = 0;
    mGunStep[0] = 1;
    return;
  }
  if (mGunStep[0] == 1) {
    UpdateTurn();
    const bool ended = Ended(UpdateMotion());
    if (ended && mWorkFlag[1] != 0) {
      SetMotion(22, 3);
      mGunStep[0] = 2;
      return;
    }
    if (mWorkFlag[0] != 0 && mWorkFlag[1] == 0) {
      // At 0 (not only below it) so that the missiles leave the stated interval apart.
      mWorkTimer[0] -= TimeRate();
      if (mWorkTimer[0] <= 0.0f) LaunchMissile();
    }
    if (Event(1)) mWorkFlag[0] = 1;
    GroundMove();
    return;
  }
  NeutralOrMove(5);
}

// Id 172: the hook throw; the Circle button recalls it once 30 frames have passed.
void CPlTavre::VexaGunStyleThrow() {
  const int slot = SlotOf(kVexaGunId);
  switch (mGunStep[0]) {
    case 0:
      SetActionAttr(1);
      SetMotion(22, 0);
      Turn(0x5a0);
      mGunStep[0] = 1;
      break;
    case 1:
      UpdateTurn();
      UpdateMotion();
      if ((mTrigger2 & 0x0F) != 0) {
        CPl000Shl09::Create(this, VexaGunBoneMatrix(), mYaw);
        mWorkTimer[0] = 30.0f;
        mWorkTimer[1] = 300.0f;
        if (slot >= 0) {
          mWeaponTimer[slot] = 40.0f;
          mWeaponState[slot] = 1;
        }
        // The hook marks its return with state 3 when it ends, after this handler has run; the
        // attribute keeps the weapon-state step from turning that into 0 before the next frame's
        // wait has seen it.
        SetActionAttr(PL_ATTR_KEEP_RETURNED);
        mGunStep[0] = 2;
      }
      break;
    case 2: {
      UpdateMotion();
      const float rate = TimeRate();
      int32_t state = 3;
      if (slot >= 0) {
        mWeaponTimer[slot] = 10.0f;
        if (mWeaponState[slot] == 1) {
          mWorkTimer[0] -= rate;
          if (mWorkTimer[0] <= 0.0f && IsHeld(PAD_CIRCLE)) {
            mWeaponState[slot] = 2;
            mWorkTimer[1] = 120.0f;
          }
        }
        state = mWeaponState[slot];
      }
      mWorkTimer[1] -= rate;
      if (mWorkTimer[1] <= 0.0f || state == 3) {
        ClearActionAttr(PL_ATTR_KEEP_RETURNED);
        SetMotion(22, 1);
        mGunStep[0] = 3;
      }
      break;
    }
    default:
      NeutralOrMove(5);
      break;
  }
}
