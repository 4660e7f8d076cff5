// The Gun (weapon 5, a pair of handguns) and the ShotGun (weapon 6): the shot motions, one bullet or
// blast, and the shot routines. Gun shots run on the upper-body layer while the legs keep the
// gun stance; the two guns fire alternately, odd shots with one hand and even ones with the other.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/chara/shell/CPl000Shl00.h"
#include "game/chara/shell/CPl000Shl01.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/ParamToInt.h"
#include "high/motion/CDrawOperate.h"
#include "high/work/CMtRandom.h"
#include "high/work/CPadVibe.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr uint8_t kGunId = 5;
constexpr uint8_t kShotGunId = 6;
constexpr int kGunSoundSet = 5;
constexpr int kShotGunSoundSet = 6;

// Bank 8: shot-pose row 0..5 by aim row 0..6.
constexpr uint8_t kGunShotMotion[6][7] = {
    {11, 14, 10, 13, 12, 15, 9},  {25, 28, 24, 27, 26, 29, 23}, {50, 53, 49, 52, 51, 54, 48},
    {18, 21, 17, 20, 19, 22, 16}, {43, 46, 42, 45, 44, 47, 41}, {4, 7, 3, 6, 5, 8, 2},
};
// Bank 9.
constexpr uint8_t kShotGunShotMotion[6][7] = {
    {11, 14, 10, 13, 12, 15, 9},  {25, 28, 24, 27, 26, 29, 23}, {18, 21, 17, 20, 19, 22, 16},
    {18, 21, 17, 20, 19, 22, 16}, {32, 35, 31, 34, 33, 36, 30}, {4, 7, 3, 6, 5, 8, 2},
};
// Bank 18: the style-1 direction motions by lead hand and direction 0..4.
constexpr uint8_t kStyleDirMotion[2][5] = {{0, 3, 2, 2, 1}, {4, 7, 6, 6, 5}};
// The ShotGun spin's mash bits by rank row and stage.
constexpr uint8_t kSpinMashBits[3][6] = {
    {43, 44, 44, 44, 44, 44}, {41, 42, 43, 44, 44, 44}, {41, 41, 42, 42, 43, 44}};
// Binary angles, where 65536 is a full turn: ahead, behind, then the two quarter turns. Each pair
// of blasts is therefore opposed, and the table length must stay 4 because the index is masked
// with 3.
constexpr int16_t kSpinOffsets[4] = {0, static_cast<int16_t>(0x8000), 0x4000, static_cast<int16_t>(0xC000)};

bool Ended(int status) { return status == MOTION_STATE_END; }
// Turns any value into a valid table index by pulling it to the nearest edge: with 6 rows, -1
// gives 0 and 9 gives 5.
int Row(int value, int rows) { return std::clamp(value, 0, rows - 1); }
// Saturates at 50 so the signed byte cannot overflow in a long chain. A count preset to 99 drops
// to 50 on the next shot, which is still above zero.
int8_t CountUp(int8_t count) { return static_cast<int8_t>(std::min(count + 1, 50)); }
// A range test, so it depends on the gun actions staying contiguous in the enum between these two.
bool IsGunAction(int action) { return action >= eActGunStance && action <= eActGunStop; }
// Ranks up to 3 use row 0, ranks 4 and 5 row 1, and 6 or more row 2.
int RankRow(int rank) { return rank <= 3 ? 0 : rank <= 5 ? 1 : 2; }

// Yaw 0 points along +z and a quarter turn (0x4000) along +x. The height of the start point is
// kept, so the result is level with it.
FVECTOR Along(const FVECTOR& from, int16_t yaw, float distance) {
  return FVECTOR{from.x + Vu0SinAngle16(yaw) * distance, from.y, from.z + Vu0CosAngle16(yaw) * distance, 1.0f};
}

}  // namespace

// Returns null when no slot holds the weapon, so callers test the result before using it. The
// first matching slot wins.
CPlayerWeapon* CPlTavre::WeaponOf(int weaponId) const {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == weaponId) return mpWeapon[slot];
  }
  return nullptr;
}

// Gives 0 for a weapon that is in no slot, and that value goes straight into the shell's Create
// call.
int CPlTavre::LevelOf(int weaponId) const {
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) {
    if (mWeaponId[slot] == weaponId) return mWeaponLevel[slot];
  }
  return 0;
}

// Takes the translation row of bone 4's matrix, or the player's own position when the bone has no
// matrix. It hands back the caller's own pointer so that it can be used inside an argument list.
const FVECTOR* CPlTavre::MuzzlePoint(FVECTOR* out) const {
  const FMATRIX* bone = GetBoneMatrix(4);
  *out = bone != nullptr ? FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f} : mPos;
  out->w = 1.0f;
  return out;
}

// ---- Gun shared routines ----

void CPlTavre::SetGunShotLayerMotion(float blend) {
  int aim = CalcGunAim(1);
  // A split player gets no sub motion to mix with, so below a blend of 0.5 the middle column 3 is
  // picked outright. Other players get column 3 as the sub motion instead.
  if (IsSplitPlayer() && mAimBlend < 0.5f) aim = 3;
  // One motion holds both hands' shots: even shots enter it at frame 15, odd ones at its start.
  // The end frames 13 and 28 in GunShot belong to these two entries, since 15 + 13 = 28.
  const float start = (mGunAttackCount % 2) == 0 ? 15.0f : -1.0f;
  const uint8_t frames = static_cast<uint8_t>(std::max(blend, 0.0f));
  const int row = Row(mAimRow, 6);
  const uint8_t motion = kGunShotMotion[row][Row(aim, 7)];
  const uint8_t sub = kGunShotMotion[row][3];
  SetMotionLayer1(8, motion, start, 1, 255, frames);
  if (!IsSplitPlayer()) SetSubMotionLayer1(8, sub, start, 1, 255, frames);
  // In the stance the legs layer takes the same motion and start frame, which keeps both halves of
  // the body in step. In other actions the legs are left alone.
  if (mActionKind == eActGunStance) {
    SetMotionLayer0(8, motion, start, 1, 255, frames);
    if (!IsSplitPlayer()) SetSubMotionLayer0(8, sub, start, 1, 255, frames);
  }
}

// The parity of n picks the hand, and kind picks the counter and the aiming rule. The shell type
// starts equal to kind and may be raised to 7..9 below. radiusChoice matters to kind 3 alone, and
// a nonzero noFlash leaves both flash and shot sound to the caller.
void CPlTavre::FireGun(uint8_t n, uint8_t kind, uint8_t radiusChoice, uint8_t noFlash) {
  CPlayerWeapon* gun = WeaponOf(kGunId);
  if (gun != nullptr) gun->Launch(n & 1, mYaw, &mLockOnPos);
  FVECTOR muzzle;
  MuzzlePoint(&muzzle);
  uint8_t type = kind;
  // Fallback aim for kinds that find nothing better: 2000 units straight ahead at muzzle height.
  FVECTOR target = Along(muzzle, mYaw, 2000.0f);
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 5:
      // Counted before the threshold test below, so the shot that reaches the threshold is itself
      // the first stronger one.
      mGunShotCount = CountUp(mGunShotCount);
      mGunIdle = Param(0x2cc);
      if (kind == 2) {
        target = mExtraPoint;
      } else if (mLockFlag != 0) {
        target = mLockOnPos;
      }
      // The level indexes kThreshold directly, so it is range-checked here. At level 1 the count
      // is held against Param(0x2d4), and reaching it turns type 1 into type 8.
      if (kind == 1 && mStyleLevel >= 0 && mStyleLevel <= 2) {
        static constexpr uint32_t kThreshold[3] = {0x2d0, 0x2d4, 0x2d8};
        if (static_cast<float>(mGunShotCount) >= Param(kThreshold[mStyleLevel])) {
          type = static_cast<uint8_t>(7 + mStyleLevel);
          gMseGrm.PlaySlotSe3d(10, muzzle, kGunSoundSet);
        }
      }
      break;
    case 3: {
      mGunStyleShotCount = CountUp(mGunStyleShotCount);
      const float radius = Param(radiusChoice == 0 ? 0x1b4 : radiusChoice == 1 ? 0x1b8 : 0x1bc);
      FVECTOR aim{};
      bool found = false;
      if (mLockFlag != 0) {
        aim = mLockOnPos;
        found = true;
        // Odd shots look for another free target so that the two hands can split their fire. If
        // there is none, the shot stays on the lock-on point.
        if (n & 1) {
          FVECTOR other{};
          if (CLockOnTarget::GetFirstFree(GetPlayerNo(), &other) != nullptr) aim = other;
        }
      }
      const float dx = aim.x - mPos.x;
      const float dz = aim.z - mPos.z;
      // The target is used only within the horizontal radius and at least 150 units below the
      // player. Otherwise the shot goes to a random spot on the floor.
      if (found && std::sqrt(dx * dx + dz * dz) <= radius && mPos.y - aim.y >= 150.0f) {
        target = aim;
      } else {
        // A radius below 1 leaves no distance to draw from: the shot falls at the muzzle.
        const uint32_t whole = radius >= 1.0f ? static_cast<uint32_t>(radius) : 0;
        // The remainder by a whole radius of 300 gives 0 to 299. The zero test is needed because a
        // remainder by 0 is undefined.
        const float distance = whole != 0 ? static_cast<float>(gMtRandom.GetU32() % whole) : 0.0f;
        const int16_t angle = static_cast<int16_t>(gMtRandom.GetU32() & 0xFFFF);
        target = Along(muzzle, angle, distance);
        target.y = mFloorHeight;
      }
      break;
    }
    case 4: {
      mGunStyleShotCount = CountUp(mGunStyleShotCount);
      mGunStyleIdle = Param(0x2cc);
      // The lead hand's shots follow mHandDir[0] and the other hand's follow mHandDir[1]. With
      // mLeadHand 0, shot 3 is the lead hand's and shot 2 the other's. UpdateGunStyleDir sets
      // mHandDir[1] to 0, which sends the other hand's shots straight ahead.
      const bool ownHand = ((n & 1) != 0 && mLeadHand == 0) || ((n & 1) == 0 && mLeadHand == 1);
      const uint8_t dir = ownHand ? mHandDir[0] : mHandDir[1];
      static constexpr int16_t kDirYaw[5] = {0, 0x4000, static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8000),
                                             -0x4000};
      // Directions 2 and 3 both mean behind, and a direction above 4 counts as ahead. The cast
      // lets the sum wrap round the circle: 0x6000 + 0x4000 becomes the negative form of 0xA000,
      // which is the same angle.
      const int16_t yaw = static_cast<int16_t>(mYaw + kDirYaw[dir > 4 ? 0 : dir]);
      FVECTOR found{};
      target = CLockOnTarget::FindInView(GetPlayerNo(), &found, yaw, true) != nullptr ? found : Along(muzzle, yaw, 2000.0f);
      break;
    }
    case 6: {
      // Shot 1 goes ahead and the others start out facing backwards. Shot 3 then turns to a free
      // target if the lock is on and one exists.
      int16_t yaw = n == 1 ? mYaw : static_cast<int16_t>(mYaw + 0x8000);
      FVECTOR other{};
      if (n == 3 && mLockFlag != 0 && CLockOnTarget::GetFirstFree(GetPlayerNo(), &other) != nullptr) {
        yaw = CalcYawToPos(&other);
      }
      FVECTOR found{};
      target = CLockOnTarget::FindInView(GetPlayerNo(), &found, yaw, false) != nullptr ? Along(muzzle, yaw, 2000.0f)
                                                                                       : Along(muzzle, mYaw, 2000.0f);
      break;
    }
    default:
      break;
  }
  CPl000Shl00::Create(this, &muzzle, &target, type, LevelOf(kGunId));
  if (GetPlayerNo() == 0) {
    const int count = mGunAttackCount;
    // The strength climbs with the chain and levels off at 64: shot 1 gives 32 + 5 = 37, shot 3
    // gives 48, and shot 6 gives 64. Integer division drops the remainder.
    const int motor = count <= 6 ? 32 + count * 32 / 6 : 64;
    CPadVibe::Request(0, 1, motor, 5, 0);
  }
  // Passes type and not kind, so a shot raised to 7..9 also gets the stronger flash.
  if (noFlash == 0) GunMuzzleFlash(n, type, &muzzle);
}

// Also called directly by GunStyleAirRain, which fires its shells with the flash turned off. A
// type outside 0..9 plays the shot sound and shows no effect.
void CPlTavre::GunMuzzleFlash(int n, int type, const FVECTOR* position) {
  gMseGrm.PlaySlotSe3d(0, *position, kGunSoundSet);
  int effect = -1;
  if ((type >= 0 && type <= 4) || type == 6) {
    effect = 0;
  } else if (type == 5) {
    effect = 1;
    gMseGrm.PlaySlotSe3d(11, *position, kGunSoundSet);
  } else if (type >= 7 && type <= 9) {
    effect = 2;
  }
  if (effect < 0) return;
  const bool odd = (n & 1) != 0;
  // Each flash exists once per hand, three numbers apart. Type 5 is effect 1 on bone 9 for an odd
  // shot and effect 4 on bone 13 for an even one.
  EffectOnBone(odd ? effect : effect + 3, odd ? 9 : 13, true);
}

// Returns the start frame because GunStyleShot measures its refire and end frames from it, not
// from zero.
float CPlTavre::SetGunStyleMotion(int n, float blend) {
  const int hand = mLeadHand == 1 ? 1 : 0;
  const uint8_t motion = kStyleDirMotion[hand][mHandDir[0] > 4 ? 0 : mHandDir[0]];
  // The other hand's shot sits in the second half of the motion. With mLeadHand 0 shot 2 starts at
  // frame 15 and shot 3 at 0; with mLeadHand 1 it is the odd shots that start at 15.
  const bool late = (hand == 0 && n % 2 == 0) || (hand == 1 && n % 2 != 0);
  const float start = late ? 15.0f : 0.0f;
  const uint8_t frames = static_cast<uint8_t>(std::max(blend, 0.0f));
  SetMotion(18, motion, start, frames != 0 ? 1 : 255, 255, frames != 0 ? frames : 255);
  return start;
}

// Reads the stick into mHandDir[0] and reports whether the direction differs from the previous
// call. The old value has to be saved first, as both the pass-through rule and the result compare
// against it.
bool CPlTavre::UpdateGunStyleDir() {
  mPrevDir = mHandDir[0];
  mHandDir[1] = 0;
  const int cls = GetStickSector();
  uint8_t dir = cls == 1 ? 1 : cls == 2 ? 2 : cls == 3 ? 4 : 0;
  // With mLeadHand 0 a swing between directions 1 and 2 goes through 0 for one call. If the stick
  // stays put, the next call sees 0 as the previous direction and accepts the new one.
  if (mLeadHand == 0 && ((mPrevDir == 1 && dir == 2) || (mPrevDir == 2 && dir == 1))) dir = 0;
  mHandDir[0] = dir;
  return dir != mPrevDir;
}

// Picks the shot kind and uses up one shot of the burst. While the burst counter is above zero
// even a plain attack id gets the burst kind; a second-burst id refills an empty counter. Call it
// once per shot and before firing, because the stale flag below is decided only while the shot
// count is still 0.
uint8_t CPlTavre::GunBurstStart(bool second, int16_t* burst, bool shotGun) {
  uint8_t kind = 0;
  uint8_t& count = shotGun ? mShotGunBurst : mGunBurst;
  if (count > 0) {
    kind = shotGun ? 3 : 5;
  } else if (!second) {
    kind = mStyle == 1 ? 1 : 0;
  } else {
    kind = shotGun ? 3 : 5;
    static constexpr uint32_t kGun[3] = {0x670, 0x674, 0x678};
    static constexpr uint32_t kShot[3] = {0x67c, 0x680, 0x684};
    const int level = Row(mStyleLevel, 3);
    // Clamped before the narrowing cast, as 256 would otherwise wrap to 0. The opening shot is
    // taken off below as well, so a parameter of 3 gives three burst shots in all: this one and
    // two more.
    count = static_cast<uint8_t>(std::clamp(ParamToInt(Param(shotGun ? kShot[level] : kGun[level])), 0, 255));
  }
  if (count > 0) --count;
  if (burst != nullptr) *burst = count;
  const int8_t shots = shotGun ? mShotGunShotCount : mGunShotCount;
  if (shots == 0) {
    const bool fresh = mStylishCount.IsFreshAction(shotGun ? 600 : 500);
    (shotGun ? mShotGunStale : mGunStale) = fresh ? 0 : 1;
  }
  return kind;
}

// A chain's first shot fired straight out of a chained attack takes the gun's pose on the whole body;
// one fired from standing, running or the stance aims the upper body alone.
bool CPlTavre::WholeBodyFirstShot() const { return (mPrevStateFlags & PL_STATE_CHAINED) != 0; }

// The clamp comes before the cast because converting a float outside 0..255 to a byte is
// undefined.
uint8_t CPlTavre::BlendFrames(float frames) { return static_cast<uint8_t>(std::clamp(frames, 0.0f, 255.0f)); }

// Works out how long the player turns before the first shot, in units that TimeRate counts down. A
// gap of 0x4000 is 90 degrees, so a speed of 10 gives 9. Coming from a non-gun action, the Gun
// raises that to its minimum of 10. A speed of 0 means no turning time.
void CPlTavre::AimTurn(float* timer, bool shotGun) {
  const int diff = std::abs(static_cast<int>(mLockYaw) - static_cast<int>(mYaw));
  const float degrees = static_cast<float>(diff) * 360.0f / 65536.0f;
  const float speed = Param9(0xc0);
  float time = speed != 0.0f ? degrees / speed : 0.0f;
  if (!IsGunAction(mPrevAction)) {
    time = std::max(time, shotGun ? 9.0f : 10.0f);
    mStanceHoldTimer = shotGun ? 5.0f : Param(0x588);
    AimAtLockOn();
  }
  *timer = time;
}

// ---- Gun routines ----

// Ids 130 and 131 (the second bursts).
void CPlTavre::GunShot() {
  // mGunStep[0] is 0 during set-up and 1 while running. When running, mGunStep[1] is 0 while
  // turning, 1 after the chain's first shot and 2 after a later one. The pair 0 and 1 marks the
  // frame after a whole-body start.
  const bool second = static_cast<uint8_t>(mAttackId) == 131;
  const float rate = TimeRate();
  if (mGunStep[0] == 0) {
    // Tested ahead of the normal set-up so that GunBurstStart is not run a second time for the
    // same shot, which would use up another burst shot.
    if (mGunStep[1] == 1) {
      // The frame after the whole-body start: the shot motion on both layers, blended over the turn.
      SetGunShotLayerMotion(mWorkTimer[4]);
      SetGunShotMotion(0, BlendFrames(mWorkTimer[4]), false);
      mGunStep[0] = 1;
      mGunStep[1] = 0;
      return;
    }
    SetActionAttr(0x301);
    int16_t burst = 0;
    // The kind is kept in mWorkCount[3] because a first shot leaves the gun only after the turn,
    // some frames later.
    mWorkCount[3] = GunBurstStart(second, &burst, false);
    mWorkCount[4] = burst;
    mGunStep[0] = 1;
    if (mGunAttackCount <= 1) {
      AimTurn(&mWorkTimer[4], false);
      if (WholeBodyFirstShot()) {
        // Leaving mGunStep[0] at 0 brings the next call back to the branch above, which adds the
        // layered motion.
        SetMotion(8, 0);
        mGunStep[0] = 0;
        mGunStep[1] = 1;
      } else {
        SetGunShotLayerMotion(mWorkTimer[4]);
        mGunStep[1] = 0;
      }
    } else {
      SetGunShotLayerMotion(0.0f);
      // Later shots need no turn and fire on the very call that starts them.
      FireGun(mGunAttackCount, static_cast<uint8_t>(mWorkCount[3]), 0, 0);
      mGunStep[1] = 2;
      SetActionAttr(8);
    }
    mShotRemembered = mStyleRemembered = 0;
    mRefireClock = 0.0f;
    mAutoTimer = 0.0f;
    // Counts the shots started so that automatic fire stops when it reaches 3. The whole-body
    // follow-up frame returns earlier and is not counted twice.
    ++mAutoCounter;
    return;
  }
  UpdateMotionLayer1();
  UpdateSubMotionLayer1();
  // With a target the lock-on hold never runs out during the chain.
  if (mLockFlag != 0 && mStanceHoldTimer <= rate) mStanceHoldTimer = rate * 2.0f;
  // In automatic mode an mAutoTimer of 10 stands in for a button press.
  const bool shotPress = PressedShot() ||
                         (gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0 && mAutoTimer >= 10.0f && mAutoCounter < 3);
  if (shotPress) mShotRemembered = 1;
  const float odd = (mGunAttackCount % 2) != 0 ? 13.0f : 28.0f;
  bool end = false;
  switch (mGunStep[1]) {
    case 0:
      mWorkTimer[4] -= rate;
      if (mWorkTimer[4] <= 0.0f) {
        SetGunShotLayerMotion(0.0f);
        FireGun(1, static_cast<uint8_t>(mWorkCount[3]), 0, 0);
        SetActionAttr(8);
        mGunStep[1] = 1;
      }
      break;
    case 1:
      // Subtracting the rate ends the shot on the update before the motion would pass frame 13.
      end = GetMotionFrame(1) >= 13.0f - rate;
      break;
    default:
      mRefireClock += rate;
      // A press made at any time during this shot is remembered and used once the clock reaches 7,
      // which sets the shortest gap between shots. If the weapon was changed meanwhile, the chain
      // is dropped.
      if (mRefireClock >= 7.0f && mShotRemembered != 0) {
        if (mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] == kGunId) {
          ChainAttack(130, 1, 1);
        } else {
          SetActionNeutral(0);
        }
        return;
      }
      // Unlike the shot button, a style press counts only if it comes once the clock has reached
      // 7. The shot test stands first, so it wins when both apply.
      if (mRefireClock >= 7.0f && mStyle == 1 && mMode != 3 && IsStylePressed()) {
        ChainAttack(134, 1, -1);
        return;
      }
      end = GetMotionFrame(1) >= odd - rate;
      break;
  }
  if (end) {
    // In the automatic mode the target stays held a while after a chain's last shot.
    if (mGunStep[1] == 2 && gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC) != 0) mStanceHoldTimer = 30.0f;
    SetActionShoot(1);
    // mActionKind is read after the first call, which could have changed it, so the two lines
    // should keep their order.
    if (mActionKind == eActGunStance || mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] != kGunId) SetActionShoot(0);
  }
}

// Ids 132 and 133: shots in the air.
void CPlTavre::GunAirShot() {
  // Step 0 sets up, step 1 plays the shot and step 2 is a short wait in which a remembered press
  // can still chain. The bullet leaves on the first call of step 1, when mWorkFlag[1] is used up.
  const bool second = static_cast<uint8_t>(mAttackId) == 133;
  const float rate = TimeRate();
  if (mActStep == 0) {
    StartTurnToTarget(0, 0.0f, 1);
    mYaw = mTargetYaw;
    int16_t burst = 0;
    mWorkCount[1] = GunBurstStart(second, &burst, false);
    if (mGunAttackCount <= 1 && mAttackCount <= 1) {
      SetVelocity(1, Param(0x124), Param(0x128));
      if (std::fabs(mGroundSpeed) >= 3.0f) {
        SetSpeed(Param(0x120), 0.0f);
      } else {
        ClearSpeed();
      }
    } else {
      const float base = Param(mAttackCount == 1 ? 0x124 : 0x12c);
      // Each further shot of the chain adds one more Param(0x134) to the base speed: shot 3 adds
      // it twice.
      SetVelocity(1, base + static_cast<float>(mGunAttackCount - 1) * Param(0x134), Param(0x130));
    }
    static constexpr uint8_t kPitch[3] = {31, 30, 32};
    const float start = (mGunAttackCount % 2) == 0 ? 15.0f : -1.0f;
    SetMotion(8, kPitch[Row(CalcAimPitch(), 3)], start);
    SetSubMotion(8, 30, start);
    MoveWithGravityClamp(mWorkYaw[0], Param(0x154), 0.0f);
    SetGunStance(Param(0x588));
    mWorkFlag[1] = 1;
    mRefireClock = 0.0f;
    mShotRemembered = 0;
    mActStep = 1;
    return;
  }
  if (mActStep != 0 && PressedShot()) mShotRemembered = 1;
  // As on the ground: with a target the lock-on hold never runs out during the shot.
  if (mActStep == 1 && mLockFlag != 0 && mStanceHoldTimer <= rate) mStanceHoldTimer = rate * 2.0f;
  // Landing is tested before the pending shot, so touching the ground on that frame cancels the
  // bullet.
  if (LandingCheck()) return;
  if (mActStep == 1) {
    if (mWorkFlag[1] != 0) {
      FireGun(mGunAttackCount, static_cast<uint8_t>(mWorkCount[1]), 0, 0);
      mWorkFlag[1] = 0;
    }
    UpdateMotion();
    UpdateSubMotion();
    AirMove(mWorkYaw[0]);
    // A speed that has dropped below zero would carry the player backwards, so it is cleared.
    if (mGroundSpeed < 0.0f) ClearSpeed();
    // The pose keeps leaning toward the target while the player rises or falls.
    CalcAimPitch();
    mRefireClock += rate;
    const float end = (mGunAttackCount % 2) != 0 ? 13.0f : 28.0f;
    if (GetMotionFrame(1) >= end - rate) {
      SetStateFlag(PL_STATE_AIR);
      SetActionAttr(0x408);
      mWorkTimer[0] = 15.0f;
      mActStep = 2;
    }
  } else {
    mWorkTimer[0] -= rate;
    // When the wait runs out the jump motion takes over and the refire test below is not reached.
    if (mWorkTimer[0] <= 0.0f) {
      SetActionJump(8, 20, Velocity().y, -1.5f);
      return;
    }
    AirMove(mWorkYaw[0]);
  }
  if (mRefireClock >= 7.0f && mShotRemembered != 0) {
    if (mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] == kGunId) {
      ChainAttack(132, 1, -1);
    } else {
      SetActionJump(8, 5, Velocity().y, -1.5f);
    }
  }
}

// Id 134: style-1 shots in the stick direction with both guns.
void CPlTavre::GunStyleShot() {
  // mActSubStep 0 means the shot is still waiting for the pose to blend in, and 1 means it has
  // been fired. Set-up takes one of the two routes depending on whether the direction has just
  // changed.
  const float rate = TimeRate();
  if (mActStep == 0) {
    mAimRow = 0;
    SetActionAttr(1);
    if (mGunStyleShotCount == 0) mGunStyleStale = mStylishCount.IsFreshAction(504) ? 0 : 1;
    const bool chained = static_cast<uint8_t>(mPrevAttackId) == 134;
    if (mGunAttackCount <= 1) {
      UpdateGunStyleDir();
      // Coming from another gun action the arms are already raised, so 3 is enough; anything else
      // waits 10.
      float wait = 3.0f;
      if (!IsGunAction(mPrevAction)) {
        wait = 10.0f;
        mStanceHoldTimer = Param(0x588);
      }
      mTurnSpeed = 3641;
      mTurnTimer = wait;
      mLeadHand = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
      // Makes the first shot belong to the other hand whichever lead was drawn: count 2 with
      // mLeadHand 0, or count 1 with mLeadHand 1. Both start at frame 15 and fire along
      // mHandDir[1].
      if (mLeadHand == 0) mGunAttackCount = 2;
      mWorkTimer[1] = SetGunStyleMotion(mGunAttackCount, wait);
      mWorkTimer[0] = wait;
      mGunStyleShotCount = 0;
      mActSubStep = 0;
    } else {
      if (mLeadHand == 2) mLeadHand = static_cast<uint8_t>(gMtRandom.GetU32() & 1);
      // With the direction unchanged the shot goes off at once. A new direction first blends over
      // 10 and fires when that time is up.
      if (!UpdateGunStyleDir()) {
        mWorkTimer[1] = SetGunStyleMotion(mGunAttackCount, 0.0f);
        FireGun(mGunAttackCount, 4, 0, 0);
        mActSubStep = 1;
        SetActionAttr(8);
      } else {
        mWorkTimer[0] = 10.0f;
        mWorkTimer[1] = SetGunStyleMotion(mGunAttackCount, 10.0f);
        mActSubStep = 0;
      }
    }
    mShotRemembered = mStyleRemembered = 0;
    mRefireClock = 0.0f;
    // Starts again at 1 unless the previous attack was this same one.
    mAutoCounter = chained ? static_cast<uint8_t>(mAutoCounter + 1) : 1;
    mActStep = 1;
    return;
  }
  if (mActSubStep == 0) {
    UpdateMotion();
    mWorkTimer[0] -= rate;
    if (mWorkTimer[0] <= 0.0f) {
      // The motion is set again without blending so that the shot begins exactly on its start
      // frame, which the limits below are measured from.
      mWorkTimer[1] = SetGunStyleMotion(mGunAttackCount, 0.0f);
      FireGun(mGunAttackCount, 4, 0, 0);
      SetActionAttr(8);
      mActSubStep = 1;
    }
    return;
  }
  UpdateMotion();
  const float frame = GetMotionFrame(1);
  // For a start frame of 15 the shot ends near frame 28 and refire opens at 22. The end is tested
  // first, so nothing chains on the last update.
  if (frame >= mWorkTimer[1] + 13.0f - rate) {
    SetActionGunStance(5, true);
    return;
  }
  const bool refire = frame >= mWorkTimer[1] + 7.0f;
  if (mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] != kGunId) return;
  const bool style = mStyle == 1 && mMode != 3 && IsStylePressed();
  if (!refire) {
    // Only a style press is remembered before the window opens; an early shot press is lost.
    if (style) mStyleRemembered = 1;
    return;
  }
  if (PressedShot()) {
    ChainAttack(130, 1, 1);
  } else if (style || mStyleRemembered != 0) {
    ChainAttack(134, 1, -1);
  }
}

// Id 135: style-1 spread fire from the air toward the floor.
void CPlTavre::GunStyleAirRain() {
  const float rate = TimeRate();
  // Runs once per update in steps 1 and 2. Shells follow the reload timer while flashes follow
  // mTrigger2, so the two are independent. Both advance mWorkCount[3], whose parity picks the hand
  // and, in FireGun, whether another target is tried.
  const auto fire = [this]() {
    mWorkTimer[2] -= TimeRate();
    if (mWorkTimer[2] <= 0.0f) {
      static constexpr uint32_t kReload[3] = {0x688, 0x68c, 0x690};
      mWorkTimer[2] = Param(kReload[Row(mStyleLevel, 3)]);
      FireGun(static_cast<uint8_t>(mWorkCount[3]), 3, static_cast<uint8_t>(Row(mStyleLevel, 3)), 1);
      ++mWorkCount[3];
    }
    if ((mTrigger2 & 0x0F) != 0) {
      FVECTOR muzzle;
      GunMuzzleFlash(mWorkCount[3], 3, MuzzlePoint(&muzzle));
      ++mWorkCount[3];
    }
  };
  switch (mActStep) {
    case 0: {
      SetMotion(18, 15);
      StartTurnToTarget(0, 0.0f, 1);
      mYaw = mTargetYaw;
      ClampAirShotCount(0);
      if (std::fabs(mGroundSpeed) >= 3.0f) {
        SetSpeed(1.5f, 0.0f);
      } else {
        ClearSpeed();
      }
      SetVelocity(1, Param(0x18c), Param(0x190));
      // Starting at 99 marks a repeated action: the count is above zero from the first shell on,
      // and CountUp then holds it at 50.
      mGunStyleShotCount = mStylishCount.IsFreshAction(503) ? 0 : 99;
      const float height = mPos.y - mFloorHeight;
      mWorkCount[2] = static_cast<int16_t>(height < Param(0x1ac) ? 0 : height < Param(0x1b0) ? 1 : 2);
      mWorkCount[3] = 0;
      // The first shell waits 12; after that the gap comes from the reload parameter for the style
      // level.
      mWorkTimer[2] = 12.0f;
      mActStep = 1;
      return;
    }
    case 1:
      AirMove(mWorkYaw[0]);
      fire();
      if (Ended(UpdateMotion())) {
        SetMotion(18, 16);
        ClearSpeed();
        SetVelocity(1, Param(0x1a0), Param(0x1a4));
        mWorkTimer[1] = Param(0x194);
        mWorkCount[0] = mWorkCount[1] = 0;
        mWorkTimer[0] = 0.0f;
        mActStep = 2;
      }
      return;
    case 2: {
      AirMove(mWorkYaw[0]);
      // This timer starts at 0, so the mash test runs on every update of this step from the first.
      // mWorkCount[1] is the stop flag it raises.
      mWorkTimer[0] -= rate;
      if (mWorkTimer[0] <= 0.0f) {
        const int bit = HoldWindowBit(0, 3, mStylishCount.mRank, mWorkCount[0]);
        if (bit < 0 || !IsCommand(bit)) mWorkCount[1] = 1;
      }
      mWorkTimer[1] -= rate;
      if (mWorkTimer[1] < 0.0f) {
        mWorkTimer[1] = Param(0x198);
        // The stage rises with time and stays at 5 from then on; HoldWindowBit takes it together
        // with the rank.
        if (mWorkCount[0] < 5) ++mWorkCount[0];
      }
      UpdateMotion();
      // Checked before fire(), so no shell leaves on the update that ends the rain, whether the
      // mash failed or the floor came near.
      if (mWorkCount[1] != 0 || mPos.y - mFloorHeight <= Param(0x188)) {
        if (mWallRunKind == 4 || mWallRunKind == 2) {
          SetMotion(18, 17);
        } else {
          SetSpeed(2.0f, 0.0f);
          SetMotion(18, 18);
        }
        mActStep = 3;
        return;
      }
      fire();
      return;
    }
    default:
      if (CheckGround(Velocity().y)) {
        SetActionLand();
        return;
      }
      AirMove(mWorkYaw[0]);
      if (Ended(UpdateMotion())) SetActionJump(8, 10, Velocity().y, -1.5f);
      return;
  }
}

// ---- ShotGun ----

void CPlTavre::SetShotGunAimMotion(float blend, int sub) {
  const uint8_t interpolation = blend != 0.0f ? 2 : 0;
  const uint8_t frames = static_cast<uint8_t>(std::max(blend, 0.0f));
  int aim = CalcGunAim(sub);
  if (IsSplitPlayer() && mAimBlend < 0.5f) aim = 3;
  const int row = Row(mAimRow, 6);
  const uint8_t motion = kShotGunShotMotion[row][Row(aim, 7)];
  // The sub motion is column 2 when sub is 0 and the middle column 3 otherwise. CalcGunAim gets
  // the same sub, so the two choices must stay paired.
  const uint8_t subMotion = kShotGunShotMotion[row][sub == 0 ? 2 : 3];
  SetMotionLayer1(9, motion, -1.0f, interpolation, 255, frames);
  if (!IsSplitPlayer()) SetSubMotionLayer1(9, subMotion, -1.0f, interpolation, 255, frames);
  if (mActionKind == eActGunStance) {
    SetMotionLayer0(9, motion, -1.0f, interpolation, 255, frames);
    if (!IsSplitPlayer()) SetSubMotionLayer0(9, subMotion, -1.0f, interpolation, 255, frames);
  }
}

// Kind 2, the spin blast, has its own counter and leaves the idle time alone; every other kind
// counts as a normal shot. yawOffset is used by kinds 2, 7 and 8 only.
void CPlTavre::FireShotGun(uint8_t kind, int16_t yawOffset) {
  FVECTOR muzzle;
  MuzzlePoint(&muzzle);
  if (kind == 2) {
    mShotGunSpinCount = CountUp(mShotGunSpinCount);
  } else {
    mShotGunShotCount = CountUp(mShotGunShotCount);
    mShotGunIdle = Param(0x2e0);
  }
  FVECTOR aim;
  // These kinds ignore the lock-on and go 1000 units along the body's yaw plus the offset.
  if (kind == 2 || kind == 7 || kind == 8) {
    aim = Along(muzzle, static_cast<int16_t>(mYaw + yawOffset), 1000.0f);
  } else {
    aim = mLockFlag != 0 ? mLockOnPos : Along(muzzle, mYaw, 1000.0f);
  }
  aim.w = 1.0f;
  if (kind == 1) {
    static constexpr uint32_t kThreshold[3] = {0x2e4, 0x2e8, 0x2ec};
    const int level = std::clamp(mStyleLevel, 0, 2);
    if (static_cast<float>(mShotGunShotCount) >= Param(kThreshold[level])) {
      // kind itself is overwritten before the shell is created, so shell, flash and sound all
      // follow the raised value. At level 2 kind 1 becomes 6 and shows flash 3.
      kind = static_cast<uint8_t>(4 + level);
      gMseGrm.PlaySlotSe3d(10, muzzle, kShotGunSoundSet);
    }
  }
  CPl000Shl01::Create(this, &muzzle, &aim, LevelOf(kShotGunId), kind);
  // The spin fires too often to shake the pad each time, so kind 2 is left out; the others vibrate
  // for player 0.
  if (kind != 2 && GetPlayerNo() == 0) CPadVibe::Request(0, 1, 128, 8, 0);
  gMseGrm.PlaySlotSe3d(0, muzzle, kShotGunSoundSet);
  int flash = 0;
  if (kind == 2) {
    flash = 1;
  } else if (kind == 3 || kind == 8) {
    flash = 2;
  } else if (kind >= 4 && kind <= 6) {
    flash = 3;
  }
  if (kind == 3 || kind == 7 || kind == 8) gMseGrm.PlaySlotSe3d(11, muzzle, kShotGunSoundSet);
  if (CPlayerWeapon* shotGun = WeaponOf(kShotGunId)) shotGun->MuzzleEffect(flash, &mLight);
}

// Ids 140 and 141: the ShotGun shot on the upper-body layer.
void CPlTavre::ShotGunShot() {
  // Uses the mGunStep pair as GunShot does, except that first and later shots share step 1. That
  // step runs until the motion ends and has no refire window of its own.
  const bool second = static_cast<uint8_t>(mAttackId) == 141;
  const float rate = TimeRate();
  if (mGunStep[0] == 0) {
    if (mGunStep[1] == 1) {
      // The frame after the whole-body start, as with the Gun.
      SetShotGunAimMotion(mWorkTimer[4], 1);
      SetGunShotMotion(0, BlendFrames(mWorkTimer[4]), false);
      mGunStep[0] = 1;
      mGunStep[1] = 0;
      return;
    }
    SetActionAttr(0x301);
    // Has to come before FireShotGun, which raises the count that the stale test looks at.
    mWorkCount[0] = GunBurstStart(second, nullptr, true);
    mGunStep[0] = 1;
    if (mGunAttackCount <= 1) {
      AimTurn(&mWorkTimer[4], true);
      mWorkTimer[5] = Param(0x58c);
      if (WholeBodyFirstShot()) {
        SetMotion(9, 0);
        mGunStep[0] = 0;
        mGunStep[1] = 1;
      } else {
        SetShotGunAimMotion(mWorkTimer[4], 1);
        mGunStep[1] = 0;
      }
    } else {
      SetShotGunAimMotion(0.0f, 1);
      FireShotGun(static_cast<uint8_t>(mWorkCount[0]), 0);
      mGunStep[1] = 1;
    }
    return;
  }
  // While this timer runs the lock-on hold is kept at 5 or more, so it cannot expire in the middle
  // of the shot.
  if (mWorkTimer[5] > 0.0f) {
    mWorkTimer[5] -= rate;
    mStanceHoldTimer = std::max(mStanceHoldTimer, 5.0f);
  }
  if (mGunStep[1] == 0) {
    UpdateMotionLayer1();
    UpdateSubMotionLayer1();
    mWorkTimer[4] -= rate;
    if (mWorkTimer[4] <= 0.0f) {
      // Sets the pose again without blending at the moment of firing, so the recoil starts from
      // the beginning of the motion.
      SetShotGunAimMotion(0.0f, 1);
      FireShotGun(static_cast<uint8_t>(mWorkCount[0]), 0);
      mGunStep[1] = 1;
    }
    return;
  }
  if (Ended(UpdateMotionLayer1())) {
    SetActionShoot(1);
    if (mActionKind == eActGunStance || mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] != kShotGunId) SetActionShoot(0);
    return;
  }
  UpdateSubMotionLayer1();
}

// Ids 142 and 143: the air shot, repeated while the shot button is pressed again.
void CPlTavre::ShotGunAirShot() {
  if (mActStep == 0) {
    mWorkCount[0] = GunBurstStart(static_cast<uint8_t>(mAttackId) == 143, nullptr, true);
    // Must follow GunBurstStart, which may have set the flag: blasts in the air are treated as
    // fresh.
    mShotGunStale = 0;
    static constexpr uint8_t kPitch[3] = {38, 37, 39};
    SetMotion(9, kPitch[Row(CalcAimPitch(), 3)], -1.0f, 1, 255, 0);
    SetSubMotion(9, 37, -1.0f, 1, 255, 0);
    StartTurnToTarget(0, 0.0f, 1);
    mYaw = mTargetYaw;
    if (mGunAttackCount <= 1) {
      if (mAttackCount == 1) {
        SetVelocity(1, Param(0x13c), Param(0x140));
        if (std::fabs(mGroundSpeed) >= 3.0f) {
          SetSpeed(Param(0x138), 0.0f);
        } else {
          ClearSpeed();
        }
      } else {
        SetVelocity(1, Param(0x144), Param(0x148));
      }
    } else {
      const float base = Param(mAttackCount == 1 ? 0x13c : 0x144);
      SetVelocity(1, base + static_cast<float>(mGunAttackCount - 1) * Param(0x14c), Param(0x148));
      // Each further shot takes 5 percent off the drift: 10 becomes 9.5, then about 9.03.
      mGroundSpeed *= 0.95f;
    }
    MoveWithGravityClamp(mWorkYaw[0], Param(0x154), 0.0f);
    mWorkFlag[0] = 0;
    mWorkFlag[1] = 1;
    mWorkTimer[0] = 0.0f;
    mActStep = 1;
    return;
  }
  // The blast comes before the ground test, so it is still fired when the player lands on this
  // update.
  if (mActStep == 1 && mWorkFlag[1] != 0) {
    FireShotGun(static_cast<uint8_t>(mWorkCount[0]), 0);
    mWorkFlag[1] = 0;
  }
  // Ground is looked for only when the player is not rising; otherwise a blast close to the floor
  // would land at once.
  if (Velocity().y <= 0.0f && CheckGround(0.0f)) {
    mWorkFlag[0] = 0;
    SetActionLand();
    return;
  }
  AirMove(mWorkYaw[0]);
  if (mGroundSpeed < 0.0f) ClearSpeed();
  if (mActStep == 1) {
    CalcAimPitch();
    if (Ended(UpdateMotion())) {
      mActStep = 2;
      // Starts the same pitch pose again by the low byte of its id, so the aim does not jump while
      // the player goes on falling.
      SetMotion(9, static_cast<uint8_t>(mMainMotionId & 0xFF), -1.0f, 1, 255, 0);
      SetSubMotion(9, 37, -1.0f, 1, 255, 0);
      SetStateFlag(PL_STATE_AIR);
      SetActionAttr(0x408);
    } else {
      UpdateSubMotion();
      mWorkTimer[0] += TimeRate();
      if (mWorkTimer[0] >= 30.0f) mWorkFlag[0] = 1;
    }
  }
  // No press is remembered here: the button must be pressed once the flag is up, which takes 30 of
  // shot time.
  if (mWorkFlag[0] != 0 && IsPressed(PAD_SQUARE)) {
    if (mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] == kShotGunId) {
      ChainAttack(142, 1, -1);
    } else {
      SetActionJump(8, 5, Velocity().y, -1.5f);
    }
  }
}

// Id 144: the style-1 spin that blasts in four directions while the mash goes on.
void CPlTavre::ShotGunStyleSpinFire() {
  // Four timers run the spin: 0 is the grace time before mashing is required, 1 the length of a
  // stage, 2 the total limit once the grace is over, and 3 the gap between blasts.
  const float rate = TimeRate();
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(19, 0, -1.0f, 1, 255, 5);
    mWorkTimer[0] = mWorkTimer[1] = Param(0x158);
    mWorkTimer[2] = Param(0x15c);
    mWorkCount[0] = mWorkCount[1] = 0;
    mWorkTimer[3] = 0.0f;
    mWorkCount[2] = 0;
    mWorkYaw[1] = 0;
    mShotGunSpinCount = mStylishCount.IsFreshAction(602) ? 0 : 99;
    EffectOnBone(27, 1, true);
    mActStep = 1;
    return;
  }
  mWorkTimer[0] -= rate;
  if (mWorkTimer[0] <= 0.0f) {
    // Held at 0 so that the mash test runs on every later update.
    mWorkTimer[0] = 0.0f;
    mWorkTimer[2] -= rate;
    // Rank 4 at stage 2 reads row 1, column 2, which is bit 43. The stage only rises, up to 5.
    const int bit = kSpinMashBits[RankRow(mStylishCount.mRank)][Row(mWorkCount[0], 6)];
    const bool stillShotGun = mWeaponId[Row(mGunSlot, PL_WEAPON_SLOTS)] == kShotGunId;
    // Any one of the three ends the spin: mashing too slowly, running out of time, or switching
    // weapons. The flag is acted on at the bottom, so a blast due on this update still goes off.
    if (!IsCommand(bit) || mWorkTimer[2] < 0.0f || !stillShotGun) mWorkCount[1] = 1;
    mWorkTimer[1] -= rate;
    if (mWorkTimer[1] < 0.0f) {
      mWorkTimer[1] = Param(0x160);
      if (mWorkCount[0] < 5) ++mWorkCount[0];
    }
  }
  mWorkTimer[3] -= rate;
  if (mWorkTimer[3] <= 0.0f) {
    static constexpr uint32_t kReload[3] = {0x694, 0x698, 0x69c};
    mWorkTimer[3] = Param(kReload[Row(mStyleLevel, 3)]);
    mWorkYaw[1] = kSpinOffsets[mWorkCount[2] & 3];
    // The mask wraps the index, giving the order 0, 180, 90, 270 degrees and then 0 again.
    mWorkCount[2] = static_cast<int16_t>((mWorkCount[2] + 1) & 3);
    FireShotGun(2, mWorkYaw[1]);
  }
  if (Ended(UpdateMotion())) SetMotion(19, 0);
  if (mWorkCount[1] != 0) {
    SetActionNeutral(5);
    // Bit 27 of word 0 is the effect 27 started in step 0, which would otherwise stay on after the
    // spin.
    gEfcPubStop.RaiseMask(0, 1u << 27);
  }
}

// Id 145: the same spin in the air, turning 90 degrees after each blast.
void CPlTavre::ShotGunStyleAirSpinFire() {
  const float rate = TimeRate();
  if (mActStep == 0) {
    SetMotion(19, 1);
    mWorkTimer[0] = mWorkTimer[1] = Param(0x168);
    mWorkTimer[2] = Param(0x16c);
    mWorkCount[0] = mWorkCount[1] = 0;
    mWorkTimer[3] = 0.0f;
    mWorkYaw[1] = 0;
    StartTurnToTarget(0, 0.0f, 1);
    mYaw = mTargetYaw;
    SetVelocity(1, Param(0x180), Param(0x184));
    if (std::fabs(mGroundSpeed) >= 3.0f) {
      SetSpeed(Param(0x17c), 0.0f);
    } else {
      ClearSpeed();
    }
    ++mAirCount4;
    EffectOnBone(27, 1, true);
    mActStep = 1;
    return;
  }
  if (mActStep == 1) {
    AirMove(mWorkYaw[0]);
    mWorkTimer[0] -= rate;
    if (mWorkTimer[0] <= 0.0f) {
      mWorkTimer[0] = 0.0f;
      mWorkTimer[2] -= rate;
      const int bit = kSpinMashBits[RankRow(mStylishCount.mRank)][Row(mWorkCount[0], 6)];
      if (!IsCommand(bit) || mWorkTimer[2] < 0.0f) mWorkCount[1] = 1;
      mWorkTimer[1] -= rate;
      if (mWorkTimer[1] < 0.0f) {
        mWorkTimer[1] = Param(0x170);
        if (mWorkCount[0] < 5) ++mWorkCount[0];
      }
    }
    mWorkTimer[3] -= rate;
    if (mWorkTimer[3] <= 0.0f) {
      static constexpr uint32_t kReload[3] = {0x694, 0x698, 0x69c};
      mWorkTimer[3] = Param(kReload[Row(mStyleLevel, 3)]);
      FireShotGun(2, mWorkYaw[1]);
      // Turned after firing, so the first blast goes straight ahead. The fourth step wraps the
      // angle back to 0.
      mWorkYaw[1] = static_cast<int16_t>(mWorkYaw[1] + 0x4000);
    }
    UpdateMotion();
    // Counts only while falling, so a spin begun close to the floor is not cut off during its
    // rise.
    const bool low = Velocity().y < 0.0f && mPos.y - mFloorHeight <= Param(0x178);
    if (mWorkCount[1] != 0 || low) {
      SetMotion(0, 36, -1.0f, 1, 255, 5);
      mActStep = 2;
    }
    return;
  }
  if (Velocity().y <= 0.0f && CheckGround(0.0f)) {
    mActSubStep = 0;
    SetActionLand();
    // The spin effect keeps running through the fall of step 2 and is stopped here on landing.
    gEfcPubStop.RaiseMask(0, 1u << 27);
    return;
  }
  UpdateMotion();
  AirMove(mWorkYaw[0]);
}

// Id 146: the style-1 dash ending in a point-blank blast.
void CPlTavre::ShotGunStyleDashShot() {
  // Four steps: a wind-up, the dash, then the closing motion whose event 1 fires the blast. The
  // distance is taken once per call, before any movement.
  const float d = TargetDistance();
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      mWorkYaw[0] = mYaw;
      Turn(0x468);
      SetMotion(19, 2);
      mWorkFlag[0] = 0;
      mActStep = 1;
      break;
    case 1:
      UpdateTurn();
      if (Ended(UpdateMotion())) {
        SetMotion(19, 3);
        mWorkTimer[0] = Param(0x46c);
        // Speed is distance over time, so a Param(0x470) of 600 and a time of 20 would give 30. A
        // time of 0 gives no speed, and the dash ends on its first update.
        SetSpeed(mWorkTimer[0] != 0.0f ? Param(0x470) / mWorkTimer[0] : 0.0f, 0.0f);
        EffectOnBone(62, 1, true);
        mActStep = 2;
      } else {
        if (d > Param(0x34)) GroundMove();
        if (Event(1)) mWorkFlag[0] = 1;
      }
      break;
    case 2: {
      UpdateTurn();
      UpdateMotion();
      const FMATRIX& push = mCollision.mCorrection[0];
      // Horizontal length of the collision push, read before MoveOnFloor moves the player. A large
      // value means the dash has run into something.
      const float length = std::sqrt(push.m[3][0] * push.m[3][0] + push.m[3][2] * push.m[3][2]);
      MoveOnFloor(mYaw);
      mWorkTimer[0] -= TimeRate();
      // The dash ends when its time is up, when the push is too strong or when the target is close
      // enough.
      if (mWorkTimer[0] < 0.0f || length > Param(0x474) || d < Param(0x478)) {
        SetMotion(19, 4);
        // Bit 30 of word 1 is effect 62, as 32 + 30 = 62: the one started with the dash.
        gEfcPubStop.RaiseMask(1, 1u << 30);
        mWorkFlag[0] = 0;
        mActStep = 3;
      }
      break;
    }
    default:
      // Returning here on the last update matters, because the event test below must not fire a
      // blast after the change to neutral.
      if (AtEndElseMove()) {
        gEfcPubStop.RaiseMask(1, 1u << 30);
        SetActionNeutral(10);
        return;
      }
      if (Event(1)) FireShotGun(7, 0);
      break;
  }
  // The drop test is on only from event 1 of the wind-up until the dash ends, so the blast itself
  // is not broken off by a ledge.
  if (mWorkFlag[0] != 0) DropCheck();
}

// Id 147: the style-1 point-blank blast repeated while the hold window lasts.
void CPlTavre::ShotGunStyleBlast() {
  if (mActStep == 0) {
    SetActionAttr(1);
    SetMotion(19, 5);
    Turn(0x98);
    StartHoldWindow(16, Param(0x620), Param(0x624), Param(0x628));
    // Has to stand before FireShotGun, which makes the count nonzero.
    if (mShotGunShotCount == 0) mShotGunStale = mStylishCount.IsFreshAction(608) ? 0 : 1;
    FireShotGun(8, 0);
    mWorkFlag[0] = 0;
    Spark();
    mActStep = 1;
    return;
  }
  UpdateTurn();
  mL3Latch = 0;
  PollRelease(0);
  if (AtEndElseMove()) {
    // The flag is read only when the motion has ended, so a blast already started plays out in
    // full. While it is 0, the motion and the blast start over.
    if (mWorkFlag[0] != 0) {
      SetActionNeutral(10);
    } else {
      SetMotion(19, 5);
      FireShotGun(8, 0);
    }
  }
}
