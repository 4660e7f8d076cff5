// The gunner boss's actions and weapons: ChangeAction by its rows, the weapon placement,
// UpdateAction by its rows, the shots and the ammunition.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/effect/CEfc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em034/CEm034Shl00.h"
#include "game/enemy/em034/CEm034Shl01.h"
#include "game/enemy/em034/CEm034Shl02.h"
#include "game/enemy/em034/CEm034Shl04.h"
#include "game/enemy/em034/CEm034Shl05.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm034";
constexpr float kDegree = 0.017453292f;

// A zero length, or a NaN one (caught by the negated test), gives +z instead of a division, so
// callers always get a direction to scale.
FVECTOR Unit(const FVECTOR& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(l > 0.0f)) return FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
  return FVECTOR{v.x / l, v.y / l, v.z / l, 0.0f};
}

FVECTOR Scaled(const FVECTOR& v, float s) { return FVECTOR{v.x * s, v.y * s, v.z * s, 0.0f}; }

// Row 0 (the x axis) of a bone's world matrix, times the sign.
FVECTOR AxisX(const FMATRIX* m, float sign) {
  // Callers pass BoneMatrix results straight in, so a null bone still yields a direction: the
  // plain x axis times the sign.
  if (m == nullptr) return FVECTOR{sign, 0.0f, 0.0f, 0.0f};
  return FVECTOR{m->m[0][0] * sign, m->m[0][1] * sign, m->m[0][2] * sign, 0.0f};
}

}  // namespace

void CEm034::PlaySe(int number, const FVECTOR& at) { gMseGrm.PlayEnemySe3d(number, at, EM034_SOUND_SET, 0); }

// ---- Weapons ----

void CEm034::PlaceWeapon(int weapon, int mode) {
  if (weapon < 0 || weapon >= EM034_WEAPONS) return;
  const SEm034Placement& p = mode != 0 ? kEm034Weapon[weapon].inHand : kEm034Weapon[weapon].holstered;
  // The root bone is given a pointer to this record inside the boss, so mWeaponFollow must stay
  // alive and in place while the bone uses it.
  CCnsMatrix& follow = mWeaponFollow[weapon];
  FMATRIX offset{};
  Vu0UnitMatrix(&offset);
  const FVECTOR angles{p.rotation[0], p.rotation[1], p.rotation[2], 0.0f};
  Vu0RotMatrix(&offset, &offset, &angles);
  const FVECTOR move{p.translation[0], p.translation[1], p.translation[2], 1.0f};
  Vu0TransMatrix(&offset, &offset, &move);
  follow.mOffset = offset;
  follow.mMode = CNS_MATRIX_EXTERNAL;
  // Weapon 3 in hand follows the boss's own mLauncherMatrix instead of a joint. It is held by
  // pointer, so later changes to that matrix reach the weapon without another PlaceWeapon call.
  follow.mpMatrix = weapon == 3 && mode != 0 ? &mLauncherMatrix : BoneMatrix(p.joint);
  CBone* root = mpBones[kEm034BoneRun[EM034_MODEL_WEAPON0 + weapon].first];
  if (root != nullptr) root->mpConstraint = &follow;
  // Undoes FreeWeapon0: back to the base pose, constraint on, free flag off. Any placement of
  // weapon 0 therefore takes it off its own table, and a caller that wants it free must call
  // FreeWeapon0 afterwards.
  if (weapon == 0) {
    if (CMotion* motion = mDraw[EM034_MODEL_WEAPON0].GetMotionPlayer()) motion->SetBasePose();
    follow.mEnable = 1;
    mWeapon0Free = 0;
  }
}

// Weapon 0's constraint off: its bones follow its own table.
namespace {
void FreeWeapon0(CEm034& boss, int number) {
  boss.mWeaponFollow[0].mEnable = 0;
  boss.mWeapon0Free = 1;
  // ChangeActionOn passes the number it also gives the body tables, so weapon and body play
  // matching entries of group 4: action 100 uses 100 - 83 = 17 for both.
  boss.mTableWeapon0.SetTable(4, number);
}
}  // namespace

// ---- Changes ----

void CEm034::ChangeActionOn(int32_t action, int layer) {
  // The range check must come first, since the action indexes the row table. Numbers without a
  // row, such as 47, have valid 0 and leave the current action untouched.
  if (action < 0 || action > EM034_ACT_NONE || kEm034ActionRow[static_cast<size_t>(action)].valid == 0) {
    KernelAssert(false, "false", kSource, 5360);
    return;
  }
  mActionNo = action;
  CWork::mStep[1] = 0;
  const SEm034ActionRow& row = kEm034ActionRow[static_cast<size_t>(action)];
  // EM034_ACT_NONE has group -1 and leaves here: the action number and step change, but the
  // tables, weapons, gun hand and mValue keep what the last action set.
  if (row.group < 0) return;
  // A row either names its number or derives it from the action: action 90 with base 83 plays
  // number 7, while action 123 names 40.
  const int number = row.number >= 0 ? row.number : action - row.base;
  if (row.layers == EM034_LAYERS_FIXED) {
    mTableUpper.SetTable(row.group, number);
    mTableLower.SetTable(row.lowerGroup, row.lowerNumber);
  } else {
    // Layer 0 changes the lower body alone, layer 1 the upper alone, and other values change both.
    // Rows with fixed layers ignore this argument and set both tables.
    if (layer != 1) mTableLower.SetTable(row.group, number);
    if (layer != 0) mTableUpper.SetTable(row.group, number);
  }
  if (row.airborne >= 0) mAirborne = row.airborne;
  // DamagePart reads entries 2 and 3 to decide how hits are answered, and OnDamageMode2 reads
  // entries 0 and 3, so a change of action also changes how the boss reacts to hits.
  for (int v = 0; v < 4; ++v) mValue[v] = row.values[v];
  if (row.gunHand != EM034_HAND_KEEP) mGunHand = row.gunHand;
  // All weapons are holstered before the row's mask puts some in hand; otherwise a weapon drawn by
  // the last action would stay there. Example: mask 17 (bits 0 and 4) draws weapons 0 and 4 and
  // leaves 1, 2 and 3 holstered.
  for (int w : {1, 2, 0, 3, 4}) PlaceWeapon(w, 0);
  for (int w = 0; w < EM034_WEAPONS; ++w) {
    if ((row.inHand & (1u << w)) != 0) PlaceWeapon(w, 1);
  }
  if (row.weapon0 == EM034_W0_HAND_FREE) PlaceWeapon(0, 1);
  // Must follow the placements above, because PlaceWeapon on weapon 0 switches its constraint back
  // on.
  if (row.weapon0 != EM034_W0_NONE) FreeWeapon0(*this, number);
  if (row.resetMgSound != 0) mMgSoundTimer = 0.0f;
}

// The listed bases are the first of each group of seven actions. The base itself is the entry for
// an empty hand gun, and base + 1 starts the aimed ones: 55 when empty, 56 with bullets left.
void CEm034::ChangeByAmmo(int32_t base) {
  if (base != 48 && base != 55 && base != 62 && base != 69 && base != 76) {
    KernelAssert(false, "false", kSource, 4786);
    return;
  }
  ChangeAction(mHandGunBulletNum > 0 ? base + 1 : base);
}

void CEm034::ChangeAimed(int32_t base, int layer) {
  const bool accepted = base == 49 || base == 52 || (base >= 55 && base <= 61) || base == 63 || base == 66 ||
                        base == 70 || base == 73 || base == 77 || base == 80 || (base >= 83 && base <= 88);
  if (!accepted) {
    KernelAssert(false, "false", kSource, 4758);
    return;
  }
  const float dx = mTargetPos.x - mPos.x;
  const float dz = mTargetPos.z - mPos.z;
  const float elevation = std::atan2(mTargetPos.y - mPos.y, std::sqrt(dx * dx + dz * dz));
  const float limit = (mAlly != 0 ? 45.0f : 15.0f) * kDegree;
  int32_t action = base;
  if (elevation > limit) {
    action = base + 1;
  } else if (elevation < -limit) {
    action = base + 2;
  }
  ChangeActionOn(action, layer);
}

// ---- The frame of an action ----

void CEm034::RootMotion(float scaleXZ) {
  const FVECTOR d = mDraw[EM034_MODEL_BODY].GetRootDelta();
  // mFacing is a 16-bit angle with 65536 steps to the turn, so 16384 is a quarter turn and sends a
  // local +z step along world +x.
  const float yaw = static_cast<float>(mFacing) * 6.2831855f / 65536.0f;
  const float c = std::cos(yaw);
  const float s = std::sin(yaw);
  mPos.x += (d.x * c + d.z * s) * scaleXZ;
  // The scale leaves height alone, so the shortened jump of EM034_UPD_JUMP_DOWN still falls its
  // full distance while covering 0.8 of the ground.
  mPos.y += d.y;
  mPos.z += (-d.x * s + d.z * c) * scaleXZ;
}

bool CEm034::LowerEnded() { return mTableLower.IsEnd(); }
bool CEm034::UpperEnded() { return mTableUpper.IsEnd(); }

namespace {
// Key n of a table: read, and cleared when it holds `value`.
bool TakeKey(CCharTblMgr& table, int n, uint8_t value) {
  // Clearing the key on a match makes the event fire once; a plain GetTrigger would report it
  // again on the next frame that still holds it.
  if (table.GetTrigger(0, n) != value) return false;
  table.ClearTrigger(0, n);
  return true;
}
}  // namespace

// Runs once per frame in three stages: movement and timers, then the row's table keys, then the
// end test. The end test comes last so that a key on the closing frame is still served before the
// action is dropped.
void CEm034::UpdateAction() {
  if (mActionNo < 0 || mActionNo > EM034_ACT_NONE || kEm034UpdateRow[static_cast<size_t>(mActionNo)].kind == 255) {
    KernelAssert(false, "false", kSource, 4679);
    return;
  }
  const SEm034UpdateRow& row = kEm034UpdateRow[static_cast<size_t>(mActionNo)];
  if (row.kind == EM034_UPD_NONE) return;
  // DamagePart reads this flag to decide whether an incoming shot may be met with a bullet. It
  // keeps its old value under EM034_UPD_NONE, which returns above.
  mAiming = row.aiming;
  bool ends = true;
  switch (row.kind) {
    case EM034_UPD_JUMP_DOWN:
      RootMotion(0.8f);
      break;
    case EM034_UPD_MG_WIRE:
      mMgSoundTimer += mSpeed;
      break;
    case EM034_UPD_BURST:
      mMgSoundTimer += mSpeed;
      RootMotion();
      break;
    case EM034_UPD_LAUNCHER:
      RootMotion();
      // Read without clearing, so the larger scale lasts just as long as the key is held at 1.
      mLauncherScale = mTableUpper.GetTrigger(0, 1) == 1 ? 1.5f : 1.0f;
      break;
    default:
      if (row.rootMotion != 0) RootMotion();
      break;
  }
  switch (row.kind) {
    case EM034_UPD_ENDLESS:
      ends = false;
      break;
    case EM034_UPD_STAGGER:
      if (TakeKey(mTableLower, 0, 1)) PlaceWeapon(0, 1);
      ends = false;
      break;
    case EM034_UPD_RELOAD:
      // Key 0 carries two events: 1 brings the row's weapon to hand and 2 puts it back. The weapon
      // is 1 for action 42 and 4 for action 43.
      if (TakeKey(mTableLower, 0, 1)) {
        PlaceWeapon(row.weapon, 1);
      } else if (TakeKey(mTableLower, 0, 2)) {
        PlaceWeapon(row.weapon, 0);
      }
      break;
    case EM034_UPD_HAND_SHOT:
      if (TakeKey(mTableUpper, 0, 1)) HandGunShot(false);
      break;
    case EM034_UPD_MISSILES:
      if (TakeKey(mTableUpper, 0, 1)) FireMissiles();
      break;
    case EM034_UPD_LARGE_SHOT:
      if (TakeKey(mTableUpper, 0, 1)) FireLargeShot();
      break;
    case EM034_UPD_W0_AWAY:
      if (TakeKey(mTableLower, 0, 1)) {
        PlaceWeapon(0, 0);
        // PlaceWeapon has just switched the constraint on, so it is released again here.
        // Subtracting 83 gives the number ChangeActionOn used: 6 for action 89, 14 for 97.
        FreeWeapon0(*this, mActionNo - 83);
      }
      break;
    case EM034_UPD_W0_HAND:
      if (TakeKey(mTableLower, 0, 1)) PlaceWeapon(0, 1);
      break;
    case EM034_UPD_MG_WIRE:
      if (TakeKey(mTableUpper, 0, 1) && mLevel > 0) MachineGunShot(true);
      if (TakeKey(mTableUpper, 1, 1) && mLevel > 0 && mMachineGunBulletNum > 3) PlaySe(68, mPos);
      break;
    case EM034_UPD_DUAL:
      if (TakeKey(mTableUpper, 0, 1)) {
        mGunHand = mTableUpper.GetTrigger(0, 1) == 0 ? 1 : 0;
        HandGunShot(true);
      }
      break;
    case EM034_UPD_LAUNCHER:
      if (TakeKey(mTableUpper, 0, 1)) FireLauncher();
      if (TakeKey(mTableUpper, 2, 1)) PlaceWeapon(3, 0);
      break;
    case EM034_UPD_BURST: {
      const uint8_t weaponKey = mTableUpper.GetTrigger(0, 1);
      if (weaponKey == 1) PlaceWeapon(4, 1);
      if (weaponKey == 2) PlaceWeapon(4, 0);
      // Key 0 starts the burst with 1 and stops it with 2. Key 1, read above, draws and holsters
      // weapon 4 on its own schedule.
      if (TakeKey(mTableUpper, 0, 1)) {
        mBurst = 1;
        mBurstTimer = 0.9f;
        if (mMachineGunBulletNum > 3) PlaySe(68, mPos);
      } else if (mTableUpper.GetTrigger(0, 0) == 2) {
        mBurst = 0;
      }
      if (mBurst != 0) {
        // The timer runs on mSpeed, so slowed time also slows the fire. At mSpeed 1 it drops below
        // zero on each frame and shoots every time; at 0.5 it goes 0.9, 0.4, -0.1 and shoots on
        // every second frame.
        mBurstTimer -= mSpeed;
        if (mBurstTimer < 0.0f) {
          MachineGunShot(false);
          mBurstTimer = 0.9f;
        }
      }
      break;
    }
    case EM034_UPD_GRENADES:
      if (TakeKey(mTableUpper, 0, 1)) ThrowGrenades();
      break;
    default:
      break;
  }
  // The lower body's table alone decides the end. Endless and stagger rows clear `ends`, so
  // something outside this method has to change the action.
  if (ends && mTableLower.IsEnd()) {
    // The half turn is added only when the motion is over, because RootMotion has been using the
    // old facing until now. The cast wraps: 4096 becomes -28672.
    if (row.kind == EM034_UPD_HALF_TURN) mFacing = static_cast<int16_t>(mFacing + 32768);
    if (mActionNo == 133) mBurst = 0;
    ChangeAction(EM034_ACT_NONE);
  }
}

// ---- Shots ----

void CEm034::UseHandGunBullet() {
  // At difficulty 4, or as an ally, the boss fires without using up bullets.
  if (GameDifficulty() == 4 || mAlly != 0) return;
  --mHandGunBulletNum;
  KernelAssert(mHandGunBulletNum >= 0, "mHandGunBulletNum >= 0", kSource, 5905);
  mHandGunBulletNum = std::max(mHandGunBulletNum, 0);
}

// With `dual` set, the shot aims only when the player is in view and otherwise leaves along the
// gun's own axis; without it, the shot always goes to the aim point. A failed Create returns
// before ammunition, counters, effect or sound are touched.
void CEm034::HandGunShot(bool dual) {
  const FVECTOR muzzle = MuzzlePoint();
  if (mHandGunBulletNum < 1) {
    ++mEmptyTriggerCount;
    PlaySe(60, muzzle);
    return;
  }
  FVECTOR dir{};
  if (!dual || PlayerInView()) {
    const FVECTOR aim = AimPoint();
    dir = Unit(FVECTOR{aim.x - muzzle.x, aim.y - muzzle.y, aim.z - muzzle.z, 0.0f});
  } else {
    dir = AxisX(BoneMatrix(kEm034BoneRun[mGunHand != 0 ? 3 : 4].first), -1.0f);
  }
  if (CEm034Shl00::Create(muzzle, Scaled(dir, mHandGunSpeed), mAlly) == nullptr) return;
  UseHandGunBullet();
  ++mShotsSinceMove;
  const FMATRIX* gun = BoneMatrix(kEm034BoneRun[mGunHand != 0 ? 3 : 4].first);
  EfcCreateEx(mGunHand != 0 ? 64 : 65, gun, nullptr, nullptr);
  PlaySe(30, muzzle);
  if (mAlly != 0 && !dual) {
    // Shots fired while mPlayerClose is set count five times. The charge stops at 100, and
    // DamagePart takes 50 off for a hit the ally suffers.
    const float gain = mPlayerClose != 0 ? 5.0f : 1.0f;
    mAllyShots += gain;
    mAllyCharge = std::min(mAllyCharge + gain, 100.0f);
  }
}

void CEm034::MachineGunShot(bool aimed) {
  int sound = 60;
  const FVECTOR muzzle = MuzzlePoint();
  if (mMachineGunBulletNum >= 1) {
    FVECTOR dir = AxisX(BoneMatrix(kEm034BoneRun[EM034_MODEL_WEAPON0 + 4].first), -1.0f);
    if (aimed) {
      CPlayer* player = EmMainPlayer();
      if (player != nullptr) {
        const FVECTOR toPlayer =
            Unit(FVECTOR{player->mPos.x - mPos.x, player->mPos.y - mPos.y, player->mPos.z - mPos.z, 0.0f});
        const FVECTOR d = Unit(dir);
        // 0.866025 is the cosine of 30 degrees: the bullet is bent towards the player only if the
        // gun already points within that cone, and otherwise keeps the barrel's direction.
        if (d.x * toPlayer.x + d.y * toPlayer.y + d.z * toPlayer.z > 0.866025f) dir = toPlayer;
      }
    }
    if (CEm034Shl00::Create(muzzle, Scaled(Unit(dir), 45.0f), mAlly) == nullptr) return;
    if (GameDifficulty() != 4 && mAlly == 0) {
      --mMachineGunBulletNum;
      KernelAssert(mMachineGunBulletNum >= 0, "mMachineGunBulletNum >= 0", kSource, 6323);
      mMachineGunBulletNum = std::max(mMachineGunBulletNum, 0);
    }
    sound = 62;
  }
  // The caller advances the timer by mSpeed, so the sound comes at most once per 4 units however
  // many bullets leave. An empty gun takes the same path with sound 60.
  if (mMgSoundTimer >= 4.0f) {
    mMgSoundTimer = 0.0f;
    PlaySe(sound, muzzle);
  }
}

void CEm034::FireMissiles() {
  const FVECTOR at = BonePos(kEm034BoneRun[EM034_MODEL_WEAPON0].first + 1);
  const FVECTOR start{at.x, at.y + 40.0f, at.z, 1.0f};
  // mLevel indexes the count, so a single key releases 2 missiles at level 0 and 6 at level 3, all
  // from the same start point.
  for (int i = 0; i < kEm034MissilesPerKey[mLevel]; ++i) CEm034Shl01::Create(start, mRingDir, mRing);
}

void CEm034::FireLargeShot() {
  const int first = kEm034BoneRun[EM034_MODEL_WEAPON0].first;
  const FMATRIX* bone = BoneMatrix(first);
  mWireDir = AxisX(bone, 1.0f);
  if (CEm034Shl02::Create(BonePos(first), mWireDir, mItems, mAlly) == nullptr) return;
  if (bone != nullptr) CEffectBase::CreateLink(3, 423, bone, 3, 0);
  PlaySe(42, MuzzlePoint());
}

void CEm034::FireLauncher() {
  // The launcher's action row sets the gun hand to 1, so it is switched here before the muzzle
  // point is asked for.
  mGunHand = 0;
  const FVECTOR muzzle = MuzzlePoint();
  FVECTOR dir{};
  if (PlayerInView()) {
    const FVECTOR aim = AimPoint();
    dir = FVECTOR{aim.x - muzzle.x, aim.y - muzzle.y, aim.z - muzzle.z, 0.0f};
  } else {
    dir = AxisX(BoneMatrix(kEm034BoneRun[EM034_MODEL_WEAPON0 + 3].first), 1.0f);
  }
  if (CEm034Shl05::Create(muzzle, Scaled(Unit(dir), 35.0f), mAlly) == nullptr) return;
  PlaySe(52, muzzle);
}

void CEm034::ThrowGrenades() {
  const FVECTOR from = BonePos(9);
  const float yaw = static_cast<float>(mFacing) * 6.2831855f / 65536.0f;
  for (int i = 0; i < kEm034GrenadesPerKey[mLevel]; ++i) {
    // Two separate statements fix the order of the draws; inside one expression the compiler could
    // choose it, and the same seed could give other throws.
    const uint32_t r1 = gMtRandom.GetU32();
    const uint32_t r2 = gMtRandom.GetU32();
    // The pitch is 0 to 29 degrees upward and the yaw -50 to +49 degrees around the facing. With
    // r1 = 29 the upward speed is about 4.85 and the horizontal 8.75, the total staying 10.
    const float ax = -static_cast<float>(r1 % 30) * kDegree;
    const float ay = (static_cast<float>(static_cast<int>(r2 % 100) - 50)) * kDegree + yaw;
    // (0, 0, 10) turned about x, then about y.
    const float y = -10.0f * std::sin(ax);
    const float z = 10.0f * std::cos(ax);
    const FVECTOR velocity{z * std::sin(ay), y, z * std::cos(ay), 0.0f};
    // The last argument rises by 30 per grenade, so the three of level 2 get 120, 150 and 180.
    CEm034Shl04::Create(from, velocity, 120.0f + 30.0f * static_cast<float>(i));
  }
}
