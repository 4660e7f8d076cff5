// The group enemies' shells.
#include "game/enemy/em017/CEm017Shl00.h"

#include "game/core/UtilityFunc.h"
#include "game/enemy/em017/CEm017.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "low/LittleEndian.h"

namespace {

// The effect rate passed to both creation paths below, Follow and EffectHere.
constexpr uint32_t kRate = 0x10;
// Turns degrees into 16-bit yaw units, where 65536 is a full circle: 45 degrees is 8192 and 90
// degrees is 16384.
constexpr float kDegToYaw = 65536.0f / 360.0f;

// Either a failed Start or a failed End gives nullptr, so each Create function tests the result
// before it fills in its own fields. The owner is linked here, ahead of Setup, because the Setup
// methods read the owner's position.
template <class Shell>
Shell* CreateShell(CEm017* owner) {
  CWorkPull pull;
  Shell* shell = pull.Start<Shell>(EM017_SHELL_WORK_LIST);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mOwnerActor = owner;
  return shell;
}

}  // namespace

CEm017ShellBase::CEm017ShellBase() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  SetEnemyYaw(this, 0);
}

CEm017* CEm017ShellBase::Owner() const { return static_cast<CEm017*>(mOwnerActor.GetLinked()); }

// Yields 0 when there is no volume, so callers can test bits without checking for a collision
// first.
uint32_t CEm017ShellBase::HitBits() const {
  const CCollision* volume = mCollision.GetVolume(0);
  return volume != nullptr ? volume->mResult : 0;
}

float CEm017ShellBase::ShapeFloat(int offset) const { return ReadF32LE(mShape + offset); }

void CEm017ShellBase::SetShapeFloat(int offset, float value) { WriteF32LE(mShape + offset, value); }

// CEm017Shl00 clears mHasCollision because it never calls Arm, and so skips the release; the other
// shells release their collision here along with the effect.
void CEm017ShellBase::OnKillRequest() {
  if (mHasCollision) mCollision.ReleaseAll();
  mEffect.Kill();
}

// Each Move calls this first and stops on false. The speed is refreshed before the caller's
// countdowns use it, and a reference whose effect is gone is cleared so that a later IsEmpty test
// sees it.
bool CEm017ShellBase::BeginFrame() {
  if (!EmSubCheckShellOwner(this)) return false;
  UpdateSpeed();
  if (mEffect.Get() == nullptr) mEffect.Clear();
  return true;
}

// Byte 0 of each record holds its kind or flags, and the floats go in from byte 16 in steps of 4,
// so the fifth lands at 32 and the sixth at 36. The list must fit in COLLISION_SHAPE_BYTES. Both
// records are filled before Init receives them, and the attack status is chosen before
// SetCollision registers the volume.
void CEm017ShellBase::Arm(uint8_t entryFlags, uint8_t shapeKind, std::initializer_list<float> floats,
                          const SAttackStatus* table, int count, int entry, uint32_t hitMask) {
  mListEntry[0] = entryFlags;
  mShape[0] = shapeKind;
  int offset = 16;
  for (float f : floats) {
    SetShapeFloat(offset, f);
    offset += 4;
  }
  mCollision.Init(mListEntry, sizeof(mListEntry), mShape, sizeof(mShape), 3, table, count, this, nullptr);
  mCollision.mHitMask = hitMask;
  mCollision.SetAttackStatus(entry);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mTransform.matrix};
  mCollision.SetCollision(0, -1, follow, 1);
}

// The effect is parented to the shell's own matrix and so moves with it, unlike EffectHere, which
// only supplies the matrix at creation. The result can be null; callers store it in mEffect and
// test IsEmpty.
CEffectBase* CEm017ShellBase::Follow(int no, int link) {
  CEffectBase* effect = CEffectBase::Create(3, no, nullptr, kRate);
  if (effect != nullptr) effect->SetParent(nullptr, &mTransform.matrix, link);
  return effect;
}

void CEm017ShellBase::EffectHere(int no) { CEffectBase::Create(3, no, &mTransform.matrix, kRate); }

// ---- The effect holder ----

CEm017Shl00* CEm017Shl00::Create(CEm017* owner, int mode, int arg) {
  CEm017Shl00* shell = CreateShell<CEm017Shl00>(owner);
  if (shell == nullptr) return nullptr;
  shell->mMode = mode;
  shell->mArg = arg;
  shell->mHasCollision = false;
  return shell;
}

// Takes the owner's position once; Move never reads it again, so the effect stays where it began.
// RequestKill does not leave the function, and mStep[0] is still set to 1.
void CEm017Shl00::Setup() {
  if (const CActor* owner = mOwnerActor.GetLinked()) mPos = owner->mPos;
  mPos.w = 1.0f;
  EnemyMove(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  SetEnemyYaw(this, 0);
  mLife = 0.0f;
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  mEffect = Follow(mMode == 1 ? 494 : 528, 0);
  if (mEffect.IsEmpty()) RequestKill();
  mStep[0] = 1;
}

void CEm017Shl00::Move() {
  if (!BeginFrame() || mStep[0] != 1) return;
  if (mEffect.IsEmpty()) {
    RequestKill();
    return;
  }
  // The lifetime is loaded on the first Move rather than in Setup, and sub-step 1 keeps it from
  // being reloaded every frame.
  if (SubStep() == 0) {
    mLife = mMode == 1 ? 100.0f : 150.0f;
    mStep[1] = 1;
  }
  if (EmSubCountDown(mSpeed, &mLife)) {
    RequestKill();
    return;
  }
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
}

// ---- Id 37's shot ----

CEm019Shl00* CEm019Shl00::Create(CEm017* owner, int index, int level) {
  CEm019Shl00* shot = CreateShell<CEm019Shl00>(owner);
  if (shot == nullptr) return nullptr;
  shot->mIndex = index;
  shot->mLevel = level;
  return shot;
}

void CEm019Shl00::Setup() {
  static constexpr float kScale[4] = {1.0f, 1.2f, 1.4f, 1.6f};
  mLife = 1800.0f;
  mOrbit = 0.0f;
  // A level outside 0 to 3 uses the first entry, 1.0.
  mScale = kScale[mLevel >= 0 && mLevel < 4 ? mLevel : 0];
  if (const CActor* owner = mOwnerActor.GetLinked()) mPos = owner->mPos;
  mPos.y += 100.0f;
  // Indexes 0 to 3 give -135, -45, 45 and 135 degrees, the four diagonals in world space. Index 2
  // is 45 degrees, or 8192 units.
  mDirYaw = static_cast<int16_t>(static_cast<int32_t>((mIndex * 90 - 135) * kDegToYaw));
  SetEnemyYaw(this, static_cast<uint16_t>(mDirYaw));
  mPos.x += 100.0f * Vu0SinAngle16(mDirYaw);
  mPos.z += 100.0f * Vu0CosAngle16(mDirYaw);
  mPos.w = 1.0f;
  // The level scale is used up here and in the shape below, since Move later overwrites mScale. At
  // level 2 the forward speed is 20 * 1.4 = 28 and the last float of the sphere is 40 * 1.4 = 56.
  EnemyMove(this) = FVECTOR{0.0f, 0.0f, 20.0f * mScale, 1.0f};
  EmSubSetWorldMatrix(this, &mTransform, mScale);
  mEffect = Follow(505, 0);
  if (mEffect.IsEmpty()) RequestKill();
  Arm(5, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 20.0f, 1.0f, 40.0f * mScale}, Em017AttackTable(37), 2, 1, 0x30441);
  mStep[0] = 1;
}

void CEm019Shl00::Move() {
  if (!BeginFrame() || mStep[0] != 1) return;
  if (EmSubCountDown(mSpeed, &mLife)) {
    RequestKill();
    return;
  }
  const CActor* followed = mOwnerActor.GetLinked();
  // Without a linked owner the shot's own position stands in, so the pointer is never null.
  const FVECTOR* owner = followed != nullptr ? &followed->mPos : &mPos;
  switch (SubStep()) {
    case 0:
      mScale = 0.3f;
      mOrbit = 160.0f;
      mStep[1] = 1;
      [[fallthrough]];
    case 1: {
      // The full 160 units make 160 * 4.5 = 720 degrees, two whole turns, and the cast to 16 bits
      // wraps them away. The shot thus starts on its diagonal and is back on it when mOrbit
      // reaches 0.
      const int16_t angle = static_cast<int16_t>(mDirYaw + static_cast<int32_t>(mOrbit * 4.5f * kDegToYaw));
      mPos = FVECTOR{owner->x + 100.0f * Vu0SinAngle16(angle), owner->y + 100.0f, owner->z + 100.0f * Vu0CosAngle16(angle),
                     1.0f};
      if ((HitBits() & 0x40) != 0) {
        UtilPlayEnemySe(37, &mPos, 37, 0, 1);
        RequestKill();
        return;
      }
      // With the circling done, the collision is registered again with attack status 0 in place of
      // the 1 from Setup, and under a new attack number. mOrbit is then reused as the timer of the
      // next stage.
      if (EmSubCountDown(mSpeed, &mOrbit)) {
        mCollision.ReleaseAll();
        mCollision.SetAttackStatus(0);
        mCollision.NewAttackNo();
        const FMATRIX* follow[1] = {&mTransform.matrix};
        mCollision.SetCollision(0, -1, follow, 1);
        mOrbit = 40.0f;
        mStep[1] = 2;
      }
      break;
    }
    // The position is not written in this stage, so the shot hangs still for 40 units, no longer
    // following its owner, before it flies.
    case 2:
      if ((HitBits() & 0x40) != 0) {
        UtilPlayEnemySe(37, &mPos, 37, 0, 1);
        EffectHere(482);
        RequestKill();
        return;
      }
      if (EmSubCountDown(mSpeed, &mOrbit)) {
        mEffect.Kill();
        mEffect = Follow(481, 0);
        if (mEffect.IsEmpty()) {
          RequestKill();
          return;
        }
        if (mIndex == 0) UtilPlayEnemySe(36, &mPos, 37, 0, 1);
        mStep[1] = 3;
      }
      break;
    case 3:
      // In flight bits 0x10000 and 0x20000 end the shot as well as 0x40; the earlier stages react
      // to 0x40 alone.
      if ((HitBits() & 0x30040) != 0) {
        UtilPlayEnemySe(37, &mPos, 37, 0, 1);
        EffectHere(482);
        RequestKill();
        return;
      }
      EmSubMoveVelocity(mSpeed, this, &EnemyMove(this), 1);
      break;
    default:
      break;
  }
  EmSubSetWorldMatrix(this, &mTransform, mScale);
  // The first part of the circling, from 160 down to 75, is drawn at scale 0.3 without collision
  // updates. Later stages keep mOrbit at 40 or less, so the collision stays active to the end. The
  // new scale reaches the matrix on the next frame, as the matrix is already built.
  if (mOrbit < 75.0f) {
    mScale = 1.0f;
    mCollision.Update(0, 1.0f);
  }
}

// ---- Id 38's ground wave ----

CEm020Shl00* CEm020Shl00::Create(CEm017* owner, int index) {
  CEm020Shl00* wave = CreateShell<CEm020Shl00>(owner);
  if (wave == nullptr) return nullptr;
  wave->mIndex = index;
  return wave;
}

// Falls back in steps: no owner keeps the wave's present position, a bad index or missing bone
// gives the owner's position, and otherwise the bone's origin is carried into world space.
FVECTOR CEm020Shl00::BonePos() const {
  static constexpr int kBone[4] = {7, 9, 3, 5};
  CEm017* owner = Owner();
  if (owner == nullptr) return mPos;
  const CBone* bone = mIndex >= 0 && mIndex < 4 ? owner->GetBone(kBone[mIndex]) : nullptr;
  if (bone == nullptr || bone->mpWorld == nullptr) return owner->mPos;
  FVECTOR at{};
  const FVECTOR origin{0.0f, 0.0f, 0.0f, 1.0f};
  Vu0ApplyMatrix(&at, bone->mpWorld, &origin);
  at.w = 1.0f;
  return at;
}

void CEm020Shl00::Setup() {
  mPos = BonePos();
  const CActor* owner = mOwnerActor.GetLinked();
  const int16_t ownerYaw = owner != nullptr ? static_cast<int16_t>(GetEnemyYaw(owner)) : 0;
  // Indexes 0 to 3 add -180, -90, 0 and 90 degrees to the owner's yaw. The yaw is fixed here; Move
  // refreshes only the position.
  SetEnemyYaw(this, static_cast<uint16_t>(ownerYaw + static_cast<int32_t>((mIndex * 90 - 180) * kDegToYaw + 0.5f)));
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  mEffect = Follow(483, 3);
  if (mEffect.IsEmpty()) RequestKill();
  // The capsule's floats are two points, the origin and 1500 along local z, followed by 30. The
  // yaw set above therefore decides where it reaches.
  Arm(5, COLLISION_KIND_CAPSULE, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1500.0f, 1.0f, 30.0f}, Em017AttackTable(38), 1,
      0, 0x30441);
  mLife = 180.0f;
  mStep[0] = 1;
}

void CEm020Shl00::Move() {
  if (!BeginFrame() || mStep[0] != 1) return;
  mPos = BonePos();
  if (EmSubCountDown(mSpeed, &mLife)) {
    RequestKill();
    return;
  }
  // Only index 0 plays the sound, once, when its life is down to 100. The other indexes pass to
  // sub-step 1 at once.
  if (SubStep() == 0 && (mIndex != 0 || mLife <= 100.0f)) {
    if (mIndex == 0) UtilPlayEnemySe(42, &mPos, 38, 0, 1);
    mStep[1] = 1;
  }
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  // Of the 180 units of life, the collision is updated only from 90 down to 60, after the matrix
  // has been rebuilt for this frame.
  if (mLife >= 60.0f && mLife <= 90.0f) mCollision.Update(0, 1.0f);
}

// ---- Id 40's blast ----

CEm022Shl00* CEm022Shl00::Create(CEm017* owner, int arg1, int arg2) {
  CEm022Shl00* blast = CreateShell<CEm022Shl00>(owner);
  if (blast == nullptr) return nullptr;
  blast->mArg[0] = arg1;
  blast->mArg[1] = arg2;
  return blast;
}

void CEm022Shl00::Setup() {
  if (CActor* owner = mOwnerActor.GetLinked()) {
    mPos = owner->mPos;
    EnemyRotation(this) = EnemyRotation(owner);
  }
  mPos.w = 1.0f;
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  mEffect = Follow(876, 0);
  if (mEffect.IsEmpty()) RequestKill();
  // The fifth and sixth floats, 100 and 5, sit at bytes 32 and 36, which Move rewrites as the
  // blast grows.
  Arm(1, COLLISION_KIND_CYLINDER, {0.0f, 0.0f, 0.0f, 1.0f, 100.0f, 5.0f}, Em017AttackTable(40), 1, 0, 0x40);
  mStep[0] = 1;
}

void CEm022Shl00::Move() {
  if (!BeginFrame() || mStep[0] != 1) return;
  switch (SubStep()) {
    case 0:
      UtilPlayEnemySe(61, &mPos, 40, 0, 1);
      mLife = 240.0f;
      mStep[1] = 1;
      [[fallthrough]];
    case 1:
      if (const CActor* owner = mOwnerActor.GetLinked()) mPos = owner->mPos;
      // Once 60 of the 240 units have passed, the first effect is swapped for the second and the
      // shape jumps: byte 32 from 100 to 1500, byte 36 up by 280. Sub-step 2 makes this happen
      // once and also stops the blast following its owner.
      if (mLife < 180.0f) {
        UtilPlayEnemySe(63, &mPos, 40, 0, 1);
        mEffect.Kill();
        mEffect = Follow(563, 1);
        if (mEffect.IsEmpty()) {
          RequestKill();
          return;
        }
        SetShapeFloat(32, 1500.0f);
        SetShapeFloat(36, ShapeFloat(36) + 280.0f);
        mStep[1] = 2;
      }
      break;
    default:
      break;
  }
  // This growth is a fixed 1 per frame and does not scale with mSpeed.
  SetShapeFloat(36, ShapeFloat(36) + 1.0f);
  if (EmSubCountDown(mSpeed, &mLife)) {
    RequestKill();
    return;
  }
  EmSubSetWorldMatrix(this, &mTransform, 1.0f);
  // Both bounds are exclusive; for the rest of its life the blast is visual only.
  if (mLife > 150.0f && mLife < 180.0f) mCollision.Update(0, 1.0f);
}
