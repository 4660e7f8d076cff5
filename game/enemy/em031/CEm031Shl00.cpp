// The light-station boss's thrown object, spit, eruption and shock column.
#include "game/enemy/em031/CEm031Shl00.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmStep.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em031/CEm031.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "low/LittleEndian.h"

namespace {

// Runs one pooled shell as one of four attacks picked by mShellKind: two that fly and can be
// batted back, and two that stay in place while a stack of spheres rises. Create stores just the
// kind, owner, yaw and position; the first Move goes to Setup and returns, and later ones run the
// kind's handler, rebuild the matrix and then update the collision. Damage raises flags that
// RunThrow acts on at its next run. mStep[0] separates set-up from running, while Step() holds the
// stage within the kind. PostMove adds the collision's push-out after all of that.
constexpr uint32_t kRate = 0x10;
// Two pi divided by 65536. Angles are 16-bit fractions of a turn, so 0x4000 comes out as about
// 1.5708 radians, a quarter turn.
constexpr float kRadPerUnit = 0.000095873795f;
// What the volumes meet: flying out, the player's side and gimmicks; sent back, the boss's side;
// the eruption's columns strike the player alone.
constexpr uint32_t kAttrOut = 0x30443;
constexpr uint32_t kAttrBack = 0x30104;
constexpr uint32_t kAttrBurst = 0x40;
// Pairs with kFlightFlags by index: sphere 0 is the small one with flags 5, sphere 1 the large one
// with flags 2. IsContact asks about volume 0, so the small sphere decides when the flight ends.
constexpr float kFlightRadius[2] = {55.0f, 110.0f};
constexpr uint8_t kFlightFlags[2] = {5, 2};
constexpr float kEruptionRadius[4] = {170.0f, 110.0f, 50.0f, 50.0f};
constexpr float kColumnRadius[3] = {120.0f, 120.0f, 120.0f};

// One list entry {flags, joint, shape number} and one sphere shape {kind 2, centre 0, radius}.
void WriteSphere(uint8_t* entry, uint8_t* shape, uint8_t flags, uint8_t joint, uint16_t number, float radius) {
  entry[0] = flags;
  entry[1] = joint;
  WriteU16LE(entry + 2, number);
  // Clearing first leaves the centre at zero, which puts the sphere on the origin of whatever
  // matrix its joint number selects.
  std::memset(shape, 0, COLLISION_SHAPE_BYTES);
  shape[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(shape + 28, 1.0f);  // centre w
  WriteF32LE(shape + 32, radius);
}

}  // namespace

const float kEm031EruptionWarning[5] = {72.0f, 62.0f, 52.0f, 42.0f, 32.0f};
// Over the 15 frames of mRiseTimer at speed 1 the four spheres climb about 220, 460, 600 and 700.
// They start 180 below the position, so they end about 40, 280, 420 and 520 above it, with the
// widest sphere lowest.
const float kEm031EruptionRise[4] = {14.6667f, 30.6667f, 40.0f, 46.6667f};
const float kEm031ColumnRise[3] = {13.3333f, 33.3333f, 53.3333f};

CEm031Shl00* CEm031Shl00::Create(CEm031* owner, int kind, int16_t yaw, const FVECTOR& at) {
  CEm031Shl00* shell = CWork::Create<CEm031Shl00>(EM031_SHELL_WORK_LIST, 1);
  if (shell == nullptr) return nullptr;
  // The mask folds any number into the four kinds, so 5 would become 1, the spit.
  shell->mShellKind = static_cast<uint8_t>(kind & 3);
  shell->mOwnerRef = CWorkRef::Of(owner);
  // A null owner is accepted: the id is then 0, and Sound stays silent because Owner() returns
  // null.
  shell->mOwnerId = owner != nullptr ? static_cast<int8_t>(owner->mId) : 0;
  shell->mYaw = yaw;
  shell->mPos = FVECTOR{at.x, at.y, at.z, 1.0f};
  return shell;
}

CEm031Shl00* CEm031Shl00::CreateAt(CEm031* owner, int kind) {
  return Create(owner, kind, 0, owner != nullptr ? owner->mPos : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
}

CEm031* CEm031Shl00::Owner() const { return static_cast<CEm031*>(mOwnerRef.Get()); }

void CEm031Shl00::Sound(uint32_t number) const {
  if (Owner() != nullptr) UtilPlayEnemySe(number, &mPos, mOwnerId, 0, 1);
}

// An effect on the object gets a pointer to mMatrix as its parent and so follows the shell; that
// pointer leads into this work, which is why OnKillRequest ends both held effects. Otherwise the
// matrix is handed over at creation. Callers test the returned reference for emptiness to learn
// whether the effect was made.
CWorkRef CEm031Shl00::Effect(int no, bool onObject) {
  if (onObject) {
    CEffectBase* effect = CEffectBase::Create(3, no, nullptr, kRate);
    if (effect != nullptr) effect->SetParent(nullptr, &mMatrix, 0);
    return CWorkRef::Of(effect);
  }
  return CWorkRef::Of(CEffectBase::Create(3, no, &mMatrix, kRate));
}

void CEm031Shl00::EndEffect(int i) {
  // Get returns null for an effect that has already ended, so ending the same slot twice does
  // nothing the second time.
  if (CWork* effect = mEffect[i].Get()) effect->RequestKill();
  mEffect[i].Clear();
}

// ---- Set-up ----

void CEm031Shl00::Setup() {
  mOwner = 255;
  mKind = 4;
  mEffect[0].Clear();
  mEffect[1].Clear();
  mSpeedSide = mSpeedFwd = mAccelSide = mAccelFwd = mLimitSide = mLimitFwd = 0.0f;
  mPitch = 0;
  // The matrix must be valid before the switch, since the collision volumes and the effects are
  // placed on it. It is rebuilt after the switch because the spit changes mPitch there.
  UpdateMatrix();
  switch (mShellKind) {
    case EM031_SHELL_THROW:
    case EM031_SHELL_SPIT: {
      SetFlightCollision(false);
      mEffect[0] = Effect(865, true);
      Sound(29);
      mShatter = mTurnRequest = 0;
      // Speed equals its limit and the accelerations are zero, so the flight keeps a constant
      // speed until RunThrow turns it round.
      mSpeedFwd = mLimitFwd = mShellKind == EM031_SHELL_THROW ? 20.0f : 25.0f;
      if (mShellKind == EM031_SHELL_SPIT) {
        const CPlayer* player = EmMainPlayer();
        if (player != nullptr) {
          const float dx = player->mPos.x - mPos.x;
          const float dz = player->mPos.z - mPos.z;
          const auto a = static_cast<int16_t>(
              Vu0Atan2Angle16(player->mPos.y - mPos.y + 100.0f, std::sqrt(dx * dx + dz * dz)));
          // Aims at a point 100 above the player's position and keeps the climb between 0x1000 and
          // 0x3000, 22.5 to 67.5 degrees, negative pitch being up. A point 500 away and 500 up
          // gives 0x2000 and a pitch of -0x2000; a player level with or below the shell still gets
          // -0x1000.
          mPitch = static_cast<int16_t>(std::clamp(-static_cast<int>(a), -0x3000, -0x1000));
        } else {
          mPitch = -0x1000;
        }
      }
      break;
    }
    case EM031_SHELL_ERUPTION:
      mPhase = 0;
      mTimer = 3.0f;
      break;
    default:
      mPhase = 0;
      mTimer = 3.0f;
      mEffect[0] = Effect(744, false);
      break;
  }
  UpdateMatrix();
  CWork::mStep[0] = 1;
}

// Builds both flight spheres on mMatrix for one direction of travel. It runs again at each turn,
// and the caller must release the old volumes first.
void CEm031Shl00::SetFlightCollision(bool back) {
  for (int i = 0; i < 2; ++i) {
    WriteSphere(mColList + i * COLLISION_ENTRY_BYTES, mColShape + i * COLLISION_SHAPE_BYTES, kFlightFlags[i], 0,
                static_cast<uint16_t>(i), kFlightRadius[i]);
  }
  mSphereCount = 2;
  mCollision.Init(mColList, 2 * COLLISION_ENTRY_BYTES, mColShape, 2 * COLLISION_SHAPE_BYTES, back ? 4 : 3,
                  kEm031Attacks, EM031_ATTACKS, this, this);
  mCollision.mScale = 1.0f;
  mCollision.SetAttackStatus(back ? 6 : 5);
  mCollision.NewAttackNo();
  const FMATRIX* own[1] = {&mMatrix};
  for (int i = 0; i < 2; ++i) {
    if (CCollision* volume = mCollision.SetCollision(i, -1, own, 1)) volume->mHitMask = back ? kAttrBack : kAttrOut;
  }
}

// Each sphere gets a matrix of its own, and the volumes hold pointers to these matrices, so Rise
// moves the spheres by changing the translations. mSphereCount is set here and bounds the loop in
// Rise.
void CEm031Shl00::SetSpheres(int entry, float below) {
  const bool eruption = mShellKind == EM031_SHELL_ERUPTION;
  mSphereCount = eruption ? 4 : 3;
  const float* radius = eruption ? kEruptionRadius : kColumnRadius;
  for (int i = 0; i < mSphereCount; ++i) {
    WriteSphere(mColList + i * COLLISION_ENTRY_BYTES, mColShape + i * COLLISION_SHAPE_BYTES, 1,
                static_cast<uint8_t>(i), static_cast<uint16_t>(i), radius[i]);
    Vu0UnitMatrix(&mSphereMatrix[i]);
    const FVECTOR at{mPos.x, mPos.y - below, mPos.z, 1.0f};
    Vu0SetMatrixTrans(&mSphereMatrix[i], &at);
    mpSphereMatrix[i] = &mSphereMatrix[i];
  }
  mCollision.Init(mColList, static_cast<uint32_t>(mSphereCount) * COLLISION_ENTRY_BYTES, mColShape,
                  static_cast<uint32_t>(mSphereCount) * COLLISION_SHAPE_BYTES, 3, kEm031Attacks, EM031_ATTACKS, this,
                  this);
  mCollision.NewAttackNo();
  mCollision.mScale = 1.0f;
  mCollision.SetAttackStatus(entry);
  for (int i = 0; i < mSphereCount; ++i) {
    if (CCollision* volume = mCollision.SetCollision(i, -1, mpSphereMatrix, mSphereCount)) {
      volume->mHitMask = kAttrBurst;
    }
  }
}

void CEm031Shl00::ReleaseSpheres() { mCollision.ReleaseAll(); }

// ---- The frame ----

void CEm031Shl00::Move() {
  if (CWork::mStep[0] == 0) {
    Setup();
    return;
  }
  UpdateSpeed();
  // Cleared once per Move, so Damage takes one hit between two Moves and drops the others.
  mHitThisFrame = 0;
  switch (mShellKind) {
    case EM031_SHELL_THROW:
    case EM031_SHELL_SPIT:
      RunThrow();
      break;
    case EM031_SHELL_ERUPTION:
      RunEruption();
      break;
    default:
      RunColumn();
      break;
  }
  // A handler may have asked for the shell's removal, and its matrix and collision must then be
  // left alone.
  if (IsGone()) return;
  UpdateMatrix();
  mCollision.Update(0, mSpeed);
}

void CEm031Shl00::UpdateMatrix() {
  Vu0UnitMatrix(&mMatrix);
  // Yaw is read as unsigned, so -0x4000 becomes 270 degrees, while pitch keeps its sign and
  // -0x1000 stays -22.5 degrees.
  const FVECTOR rotation{static_cast<float>(mPitch) * kRadPerUnit,
                         static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, 0.0f, 0.0f};
  Vu0RotMatrixXYZ(&mMatrix, &mMatrix, &rotation);
  Vu0SetMatrixTrans(&mMatrix, &mPos);
}

// The push-out goes into the matrix as well as mPos because Move has already built the matrix for
// this frame; otherwise the two would disagree until the next Move.
void CEm031Shl00::PostMove() {
  if (CWork::mStep[0] != 1) return;
  const FMATRIX& push = mCollision.mCorrection[0];
  const FVECTOR out{push.m[3][0], push.m[3][1], push.m[3][2], 0.0f};
  mPos.x += out.x;
  mPos.y += out.y;
  mPos.z += out.z;
  mMatrix.m[3][0] += out.x;
  mMatrix.m[3][1] += out.y;
  mMatrix.m[3][2] += out.z;
  mPushBackOffset = out;
}

void CEm031Shl00::OnKillRequest() {
  EndEffect(0);
  EndEffect(1);
}

// ---- Kinds 0 and 1 ----

bool CEm031Shl00::IsContact() const {
  const CCollision* first = mCollision.GetVolume(0);
  // No volume counts as contact, so a shell whose collision could not be set up ends at once.
  if (first == nullptr) return true;
  // The outgoing mask is kAttrOut without its two lowest bits, so a result in those bits alone
  // does not end the flight.
  return (first->mResult & (CWork::mStep[1] == 0 ? 0x30440u : 0x30500u)) != 0;
}

void CEm031Shl00::MoveFlight() {
  EmStepToLimit(&mSpeedSide, mAccelSide, mLimitSide);
  EmStepToLimit(&mSpeedFwd, mAccelFwd, mLimitFwd);
  if (mSpeedSide == 0.0f && mSpeedFwd == 0.0f) return;
  const FVECTOR local{mSpeedSide * mSpeed, 0.0f, mSpeedFwd * mSpeed, 0.0f};
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  const FVECTOR rotation{static_cast<float>(mPitch) * kRadPerUnit,
                         static_cast<float>(static_cast<uint16_t>(mYaw)) * kRadPerUnit, 0.0f, 0.0f};
  Vu0RotMatrixXYZ(&turn, &turn, &rotation);
  FVECTOR world{};
  Vu0ApplyMatrix(&world, &turn, &local);
  mPos.x += world.x;
  mPos.y += world.y;
  mPos.z += world.z;
}

void CEm031Shl00::RunThrow() {
  const bool throwKind = mShellKind == EM031_SHELL_THROW;
  CEm031* owner = Owner();
  // Contact is tested before the turn request, so a shell that is batted and touches something in
  // the same frame breaks and does not turn.
  if (IsContact() || mShatter != 0) {
    if (mShatter != 0) {
      if (CPlayer* player = EmMainPlayer()) {
        player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kEm031Attacks[15]), 1.0f, 800.0f);
      }
    }
    // For the thrown kind the boss's mThrowLink follows the object: 0 once it ends, 2 on its way
    // back, 1 when it has been turned outward again.
    if (throwKind && owner != nullptr) owner->mThrowLink = 0;
    CEffectBase::Create(3, 866, &mMatrix, kRate);
    Sound(30);
    RequestKill();
    return;
  }
  if (mTurnRequest != 0) {
    if (throwKind) {
      mYaw = static_cast<int16_t>(mYaw + 0x8000);
    } else {
      // Half a turn of pitch reverses the whole direction: -0x2000 becomes 0x6000, which points
      // back and down. Turning the yaw would leave the shell climbing.
      mPitch = static_cast<int16_t>(mPitch + 0x8000);
    }
    Step() = Step() == 0 ? 1 : 0;
    mTurnRequest = 0;
    // Every turn adds 5 percent, so a throw goes from 20 to 21 to 22.05. The limit moves along so
    // that MoveFlight finds the speed already at its limit.
    mSpeedFwd *= 1.05f;
    mLimitFwd = mSpeedFwd;
    if (throwKind && owner != nullptr) owner->mThrowLink = Step() == 1 ? 2 : 1;
    // The old volumes go first, then the matrix takes the new direction, and then the volumes for
    // that direction are built on it.
    mCollision.ReleaseAll();
    UpdateMatrix();
    SetFlightCollision(Step() == 1);
    CEffectBase::Create(3, 398, &mMatrix, kRate);
    Sound(31);
    if (throwKind && Step() == 1) {
      if (CPlayer* player = EmMainPlayer()) {
        player->GetStylishCount()->AddHitPoint(reinterpret_cast<uintptr_t>(&kEm031Attacks[14]), 1.0f, 800.0f);
      }
    }
  }
  MoveFlight();
}

// Records the hit and leaves the reaction to RunThrow. Element 12 on an outgoing shell wins over a
// turn, and a turn also takes over the attacker's id. A hit that fits neither case still uses up
// the frame's one hit.
void CEm031Shl00::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR*) {
  if (status == nullptr || mShellKind > EM031_SHELL_SPIT || mHitThisFrame != 0) return;
  mHitThisFrame = 1;
  if (status->element == 12 && Step() == 0) {
    mShatter = 1;
  } else if (status->hitType == 0) {
    mTurnRequest = 1;
    if (attacker != nullptr) mId = attacker->mId;
  }
}

// ---- Kinds 2 and 3 ----

void CEm031Shl00::Rise(const float* rise) {
  if (mRiseTimer <= 0.0f) return;
  CountDownByRate(&mRiseTimer, 1.0f, 0.0f);
  for (int i = 0; i < mSphereCount; ++i) mSphereMatrix[i].m[3][1] += rise[i] * mSpeed;
}

bool CEm031Shl00::EffectsGone() const { return mEffect[0].Get() == nullptr && mEffect[1].Get() == nullptr; }

void CEm031Shl00::RunEruption() {
  switch (Step()) {
    case 0:
      if (!CountDownByRate(&mTimer, 1.0f, 0.0f)) break;
      Step() = 1;
      // A difficulty outside the table uses its nearest end; 2 gives 52 frames of warning.
      mTimer = kEm031EruptionWarning[std::clamp<int>(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 0, 4)];
      // The player's place is taken once, here, so moving away during the warning avoids the
      // burst.
      if (const CPlayer* player = EmMainPlayer()) mPos = FVECTOR{player->mPos.x, 2.0f, player->mPos.z, 1.0f};
      UpdateMatrix();
      mEffect[0] = Effect(413, true);
      Sound(33);
      break;
    case 1:
      // mPhase moves on only if the effect was made, so a failed create is tried again on the next
      // frame of the warning.
      if (mTimer <= 8.0f && mPhase == 0) {
        mEffect[1] = Effect(657, true);
        if (!mEffect[1].IsEmpty()) {
          mPhase = 1;
          Sound(34);
        }
      }
      if (!CountDownByRate(&mTimer, 1.0f, 0.0f)) break;
      mTimer = 45.0f;
      mRiseTimer = 15.0f;
      Step() = 2;
      mPhase = 2;
      // The marker has to end before its slot is reused, or nothing would hold a reference to end
      // it by.
      EndEffect(0);
      mEffect[0] = Effect(414, true);
      // Without its burst the eruption hurts nothing.
      if (!mEffect[0].IsEmpty()) SetSpheres(9, 180.0f);
      break;
    case 2:
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        mPhase = 0;
        Step() = 3;
        ReleaseSpheres();
      }
      break;
    default:
      // The spheres are already gone; the shell stays alive just so that the effects can finish on
      // its matrix.
      if (EffectsGone()) {
        ReleaseSpheres();
        RequestKill();
        return;
      }
      break;
  }
  if (mPhase == 2) Rise(kEm031EruptionRise);
}

void CEm031Shl00::RunColumn() {
  switch (Step()) {
    case 0:
      if (!CountDownByRate(&mTimer, 1.0f, 0.0f)) break;
      mTimer = 55.0f;
      mRiseTimer = 15.0f;
      Step() = 1;
      mPhase = 1;
      // Unlike the eruption, the column sets its spheres whether or not its effect, started in
      // Setup, could be made.
      SetSpheres(10, 160.0f);
      Sound(34);
      break;
    case 1:
      if (CountDownByRate(&mTimer, 1.0f, 0.0f)) {
        mPhase = 0;
        Step() = 2;
        ReleaseSpheres();
      }
      break;
    default:
      if (mEffect[0].Get() == nullptr) {
        ReleaseSpheres();
        RequestKill();
        return;
      }
      break;
  }
  if (mPhase != 0) Rise(kEm031ColumnRise);
}
