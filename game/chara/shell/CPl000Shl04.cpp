// The gun's bullet.
#include "game/chara/shell/CPl000Shl04.h"

#include <cstring>

#include "game/effect/CAfterImage.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Flies one bullet, either straight or bouncing, as its row in kTypes says. Create turns start and
// aim into a velocity; the first Move runs SetUp, which arms a contact sphere and an attack sphere
// with a private copy of one attack row. Each later Move hands over to FlyStraight or FlyRicochet,
// which take the collision results first, then advance position and matrix, then update the
// collision. Step 2 marks a finished bullet, and the next Move requests the kill.
constexpr const char* kSource = "game/CPl000Shl04";

struct SBulletType {
  uint8_t ricochet;
  uint8_t row;
  int16_t effect;
  // Counts the bounce that ends the flight too: with a limit of 4, bounces 1 to 3 re-aim and the
  // fourth sets step 2.
  uint8_t bounceLimit;
  float bounceFactor;  // the damage after a bounce that followed a hit
};
constexpr SBulletType kTypes[PL000_SHL04_TYPES] = {
    {0, 40, 463, 0, 1.0f},  {0, 41, 463, 0, 1.0f},  {1, 42, 463, 4, 0.4f},  {1, 42, 463, 6, 0.5f},
    {1, 42, 463, 10, 0.6f}, {0, 43, 542, 0, 1.0f},  {1, 44, 542, 10, 0.6f},
};
constexpr float kLevelFactor[3] = {1.0f, 1.1f, 1.3f};
constexpr int kImpactEffect = 541;
constexpr int kImpactSound = 9;
constexpr int kRifleSoundSet = 8;
constexpr int kTrailRecord = 19;
constexpr float kContactRadius = 10.0f;
constexpr float kAttackRadius = 20.0f;

// These numbers must match the order of the pair in kCollision, because TakeResult and Bounce pick
// volumes by them.
enum : uint8_t { kContactEntry = 0, kAttackEntry = 1 };

const SPl000PairCollision kCollision = Pl000SpherePair(0.0f, kContactRadius, kAttackRadius);

}  // namespace

CPl000Shl04* CPl000Shl04::Create(CPlayer* player, const FVECTOR* start, const FVECTOR* aim, uint8_t shellType,
                                 uint8_t gunLevel) {
  CPl000Shl04* shell = CreateShell<CPl000Shl04>(player);
  if (shell == nullptr) return nullptr;
  shell->mShellType = shellType;
  shell->mGunLevel = gunLevel;
  shell->mStart = *start;
  shell->mAim = *aim;
  shell->mPos = FVECTOR{start->x, start->y, start->z, 1.0f};
  const FVECTOR toAim{aim->x - start->x, aim->y - start->y, aim->z - start->z, 0.0f};
  // The aim gives only the direction: points 300 and 3000 away on the same line both yield a
  // velocity of length 75.
  Vu0ScaleToLength(&shell->mMove.velocity, &toAim, PL000_SHL04_SPEED);
  return shell;
}

// The range test guards the table read; an unknown type counts as not ricocheting.
bool CPl000Shl04::IsRicochet() const { return mShellType < PL000_SHL04_TYPES && kTypes[mShellType].ricochet != 0; }

void CPl000Shl04::OnKillRequest() {
  mEffect.Kill();
  mTrail.Kill();
}

// Moves by velocity times the time rate, so a length of 75 at a speed of 0.5 covers 37.5. The
// matrix is rebuilt from the new position because the effect, the trail and both spheres follow
// it.
void CPl000Shl04::Advance() {
  mPos.x += mMove.velocity.x * mSpeed;
  mPos.y += mMove.velocity.y * mSpeed;
  mPos.z += mMove.velocity.z * mSpeed;
  FVECTOR axis = mMove.velocity;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

bool CPl000Shl04::SetUp() {
  mStep[0] = 1;
  mStep[1] = mStep[2] = mStep[3] = 0;
  FVECTOR axis = mMove.velocity;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(&mMatrix);
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mAim.x - mStart.x, mAim.z - mStart.z));
  // A bullet of no known type is never set up.
  if (!KernelAssertMsg(mShellType < PL000_SHL04_TYPES, "false", "Pl000Shl04 mShellType Err.", kSource, __LINE__)) {
    return false;
  }
  const SBulletType& type = kTypes[mShellType];
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  if (!KernelAssert(table != nullptr && type.row < rows, "row < rows", kSource, __LINE__)) return false;
  mRowNo = type.row;
  // Damage changes with the gun level and again on bounces, so the bullet works on its own copy
  // and the owner's table stays as it is.
  std::memcpy(&mRow, &table[type.row], sizeof(mRow));
  if (KernelAssertMsg(mGunLevel <= 2, "false", "Pl000Shl04 GunLevel Err.", kSource, __LINE__)) {
    // Level 2 turns a damage of 100 into 130. A level above 2 is reported and leaves the damage
    // unscaled.
    mRow.damage *= kLevelFactor[mGunLevel];
  }
  ArmPairCollision(kCollision, &mRow, 1, PL000_SHL04_MASK);
  // Updates the spheres at the start point, before the first Advance, so that the space right at
  // the start is covered too.
  mCollision.Update(0, mSpeed);
  mEffect = AttachEffect(EFFECT_KIND_VALUE, type.effect, &mMatrix, EFFECT_LINK_UNSCALED, true);
  mTrail = CAfterImage::CreateEx(kTrailRecord, &mMatrix, 0);
  mLife = PL000_SHL04_LIFE;
  return true;
}

// Finds the first volume made from the given entry, returns its result bits and clears them, so
// one hit is not counted again on the next update. Returns 0 when no slot holds such a volume.
uint32_t CPl000Shl04::TakeResult(int entry) {
  for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
    CCollision* volume = mCollision.GetVolume(slot);
    if (volume == nullptr || mCollision.GetNumber(slot) != entry) continue;
    const uint32_t result = volume->mResult;
    volume->mResult = 0;
    return result;
  }
  return 0;
}

void CPl000Shl04::Impact() {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at[3][0] = mPos.x;
  at[3][1] = mPos.y;
  at[3][2] = mPos.z;
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, kImpactEffect, &at);
  PlaySound(kImpactSound, kRifleSoundSet, mPos);
}

void CPl000Shl04::Move() {
  if (!KeepOwner()) return;
  switch (mStep[0]) {
    case 0:
      if (!SetUp()) RequestKill();
      break;
    case 1:
      UpdateSpeed();
      if (!KernelAssertMsg(mShellType < PL000_SHL04_TYPES, "false", "Pl000Shl04 mShellType Err.", kSource, __LINE__)) {
        break;
      }
      if (IsRicochet()) FlyRicochet();
      else FlyStraight();
      if (CAfterImage* trail = mTrail.Get()) trail->Restart();
      break;
    case 2: RequestKill(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl000Shl04::FlyStraight() {
  mLife -= mSpeed;
  // No return here: the bullet still flies this update, and step 2 removes it on the next Move.
  if (mLife < 0.0f) mStep[0] = 2;
  if (mStep[1] == 0) {
    mStep[1] = 1;
    if (mShellType == 0) KernelAssertMsg(mGunLevel <= 2, "false", "Pl000Shl04 mGunLevel Err.", kSource, __LINE__);
  }
  const uint32_t contact = TakeResult(kContactEntry);
  // Taken only to clear it: a hit by the attack sphere does not stop a straight bullet, only the
  // contact sphere's result does.
  TakeResult(kAttackEntry);
  if ((contact & PL000_RESULT_CONTACT) != 0) {
    mStep[0] = 2;
    Impact();
    return;
  }
  Advance();
  mCollision.Update(0, mSpeed);
}

// Must run before Reaim, which scales the new velocity to mFlightSpeed: 75 becomes 82.5 after one
// bounce and 90.75 after two.
void CPl000Shl04::Bounce() {
  mFlightSpeed *= PL000_SHL04_BOUNCE_SPEEDUP;
  // Only a bounce that follows a hit weakens the bullet. With factor 0.4 a damage of 100 falls to
  // 40, then to 16 after another hit and bounce; a bounce without a hit in between keeps it.
  if (mHitFlag != 0) mRow.damage *= kTypes[mShellType].bounceFactor;
  mHitFlag = 0;
  // Fresh volumes with a new attack number: the same body can be hit again.
  mCollision.ReleaseAll();
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(kContactEntry, -1, follow, 1);
  mCollision.SetCollision(kAttackEntry, -1, follow, 1);
}

// Picks the nearest lock-on target and points the velocity at it. With no usable target it falls
// back to a random direction, after a contact one that runs against the old velocity on each axis.
void CPl000Shl04::Reaim(bool contact) {
  bool found = false;
  float best = 0.0f;
  FVECTOR chosen{};
  const int count = CLockOnTarget::GetEntryNum();
  for (int i = 0; i < count; ++i) {
    const CLockOnTarget* target = CLockOnTarget::GetEntry(i);
    if (target == nullptr) continue;
    const FVECTOR to{target->mPos.x - mPos.x, target->mPos.y - mPos.y, target->mPos.z - mPos.z, 0.0f};
    const float distance = Vu0Length(&to);
    if (contact) {
      // Only targets behind the bullet after it met a wall.
      if (Vu0InnerProduct(&mMove.velocity, &to) >= 0.0f) continue;
      // Here a best of 0 stands for "none chosen yet". That works because a target with a negative
      // inner product cannot be at distance 0.
      if (best != 0.0f && !(distance < best)) continue;
    } else if (found && !(distance < best)) {
      continue;
    }
    found = true;
    best = distance;
    chosen = target->mPos;
  }
  // A target exactly at the bullet's position gives no direction, so it is treated like having
  // none.
  if (found && best != 0.0f) {
    const FVECTOR to{chosen.x - mPos.x, chosen.y - mPos.y, chosen.z - mPos.z, 0.0f};
    Vu0ScaleToLength(&mMove.velocity, &to, mFlightSpeed);
    return;
  }
  // A random draw of 0.5 multiplies the axis by -0.75. The rescaling at the end restores the full
  // flight speed, so the damping changes the direction and not the pace.
  if (contact) {
    // A reflection with its own random damping on each axis.
    for (int axis = 0; axis < 3; ++axis) mMove.velocity[axis] *= -(gMtRandom.GetFloat() + 1.0f) * 0.5f;
  } else {
    for (int axis = 0; axis < 3; ++axis) mMove.velocity[axis] = 2.0f * gMtRandom.GetFloat() - 1.0f;
  }
  mMove.velocity.w = 0.0f;
  Vu0ScaleToLength(&mMove.velocity, &mMove.velocity, mFlightSpeed);
}

void CPl000Shl04::FlyRicochet() {
  mLife -= mSpeed;
  if (mLife < 0.0f) {
    mStep[0] = 2;
    return;
  }
  // Runs once, on the first flight step; the ricochet state is not touched by SetUp.
  if (mStep[1] == 0) {
    mStep[1] = 1;
    mStep[2] = 0;  // no contact yet
    mBounceCount = 0;
    mBounceLimit = kTypes[mShellType].bounceLimit;
    mReaimTimer = PL000_SHL04_REAIM;
    mFlightSpeed = PL000_SHL04_SPEED;
    mHitFlag = 0;
  }
  const uint32_t contact = TakeResult(kContactEntry);
  const uint32_t attack = TakeResult(kAttackEntry);
  mReaimTimer -= mSpeed;
  if ((attack & PL000_RESULT_ANY_BODY) != 0) {
    mHitFlag = 1;
    // Until the first solid contact, a body hit restarts the countdown, which puts off the next
    // timed re-aim. After a contact the countdown runs on regardless of hits.
    if (mStep[2] == 0) mReaimTimer = PL000_SHL04_REAIM;
  }
  bool bounced = false;
  bool byContact = false;
  // Contact is tested before the timer, so when both fall in one update it counts as a single
  // bounce, by contact.
  if ((contact & PL000_RESULT_CONTACT) != 0) {
    bounced = byContact = true;
    mStep[2] = 1;
    Impact();
  } else if (mReaimTimer <= 0.0f) {  // runs out at 0: a re-aim every 5 frames
    bounced = true;
  }
  if (bounced) {
    ++mBounceCount;
    mReaimTimer = PL000_SHL04_REAIM;
    Bounce();
    // At the limit the bullet keeps its old direction, makes one last advance below and is removed
    // by the next Move.
    if (mBounceCount < mBounceLimit) Reaim(byContact);
    else mStep[0] = 2;
  }
  Advance();
  mYaw = static_cast<int16_t>(Vu0Atan2Angle16(mMove.velocity.x, mMove.velocity.z));
  mCollision.Update(0, mSpeed);
}
