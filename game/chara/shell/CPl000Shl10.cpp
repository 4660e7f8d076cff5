// The rain shot.
#include "game/chara/shell/CPl000Shl10.h"

#include <algorithm>
#include <cmath>

#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl000Shl10";
constexpr int kRow = 39;
constexpr uint32_t kMask = 0x30504;
constexpr int kRiseEffect = 211;
constexpr int kFallEffect = 951;
constexpr int kImpactEffect = 515;
constexpr int kMuzzleEffect = 916;
constexpr int kSoundSet = 7;
constexpr float kDegToRad = VU0_PI / 180.0f;

}  // namespace

bool CPl000Shl10::FireRain(CPlayer* owner, const FMATRIX* muzzle, int32_t value) {
  if (owner == nullptr || muzzle == nullptr) return false;
  const FVECTOR local{-54.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR point{};
  Vu0ApplyMatrix(&point, muzzle, &local);
  point.w = 1.0f;
  FMATRIX up = *muzzle;
  Vu0RotMatrixX(&up, &up, -90.0f * kDegToRad);
  // Written after the turn, so the effect stands at the offset point whatever the turn did to the
  // translation.
  up[3][0] = point.x;
  up[3][1] = point.y;
  up[3][2] = point.z;
  CEffectBase::CreateStd(EFFECT_KIND_VALUE, kMuzzleEffect, &up);
  // Both shots start at the same point and part only through the random roll, wait and drop point
  // each draws for itself.
  Create(owner, &point, value);
  Create(owner, &point, value);
  return true;
}

CPl000Shl10* CPl000Shl10::Create(CPlayer* owner, const FVECTOR* position, int32_t value) {
  if (owner == nullptr || position == nullptr) return nullptr;
  CPl000Shl10* shell = CreateShell<CPl000Shl10>(owner);
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position->x, position->y, position->z, 1.0f};
  shell->mValue = value;
  return shell;
}

void CPl000Shl10::OnKillRequest() {
  ReleaseEffect(&mEffect);
  mCollision.ReleaseAll();
}

// The angles in mVector[0] are in degrees: x is -90 on the way up and 90 on the way down, z is the
// random roll. The yaw is not used. Call it after each change of angles or position that the
// effect or the volumes must see.
void CPl000Shl10::BuildMatrix() {
  const FVECTOR angles{mVector[0].x * kDegToRad, 0.0f, mVector[0].z * kDegToRad, 0.0f};
  FMATRIX unit;
  Vu0UnitMatrix(&unit);
  Vu0RotMatrixXYZ(&mMatrix, &unit, &angles);
  mMatrix[3][0] = mPos.x;
  mMatrix[3][1] = mPos.y;
  mMatrix[3][2] = mPos.z;
  mMatrix[3][3] = 1.0f;
}

void CPl000Shl10::Setup() {
  CPlayer* owner = GetPlayer();
  // Built first so that the effect has a valid matrix to link to; built again at the end, once the
  // angles are set.
  BuildMatrix();
  mEffect = AttachEffect(EFFECT_KIND_VALUE, kRiseEffect, &mMatrix, EFFECT_LINK_WHOLE, false);
  if (owner == nullptr || mEffect.IsEmpty()) {
    RequestKill();
    return;
  }
  mYaw = owner->mYaw;
  mVector[0].x = -90.0f;
  // Gives whole degrees from -180 to 179.
  mVector[0].z = static_cast<float>(static_cast<int>(gMtRandom.GetU32() % 360) - 180);
  mTimer = 40.0f;
  mV = 0.0f;
  mPhase = PHASE_RISE;
  mStep[0] = 1;
  BuildMatrix();
}

void CPl000Shl10::Move() {
  if (!KeepOwner()) return;
  if (mStep[0] == 0) {
    Setup();
    return;
  }
  UpdateSpeed();
  switch (mPhase) {
    case PHASE_RISE:
      // At mSpeed 1 mV reaches 20 after 40 frames, a step of 400, so the timer ends the rise
      // before the cap of 30 counts.
      mV = std::min(mV + 0.5f * mSpeed, 30.0f);
      mPos.y += mV * mV * mSpeed;
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        mPhase = PHASE_WAIT;
        mV = 0.0f;
        // The wait is 15 to 29, drawn per shot, so the two of a pair seldom fall together.
        mTimer = 15.0f + static_cast<float>(gMtRandom.GetU32() % 15);
      }
      break;
    case PHASE_WAIT: {
      mTimer -= mSpeed;
      if (mTimer >= 0.0f) break;
      CPlayer* main = MainPlayer();
      if (!KernelAssert(main != nullptr, "pPlayer", kSource, __LINE__)) {
        RequestKill();
        return;
      }
      mPhase = PHASE_FALL;
      PlaySound(0, kSoundSet, mPos);
      mVector[0].x = 90.0f;
      // Cuts the rising effect from mMatrix before the jump to the drop point; assigning the new
      // effect first would lose the only reference to this one.
      ReleaseEffect(&mEffect);
      // The drop point lies from -350 to +349 around the main player in x and in z.
      mPos.x = main->mPos.x - 350.0f + static_cast<float>(gMtRandom.GetU32() % 700);
      mPos.y = main->mPos.y + kDropHeight;
      mPos.z = main->mPos.z - 350.0f + static_cast<float>(gMtRandom.GetU32() % 700);
      // Straight below the drop point at the player's height of this moment, so the distance
      // tested in Fall is purely vertical and does not follow the player.
      mTarget = FVECTOR{mPos.x, main->mPos.y, mPos.z, 1.0f};
      BuildMatrix();
      mEffect = AttachEffect(EFFECT_KIND_VALUE, kFallEffect, &mMatrix, EFFECT_LINK_WHOLE, false);
      if (mEffect.IsEmpty()) {
        RequestKill();
        return;
      }
      mTimer = 300.0f;
      mV = 0.0f;
      break;
    }
    default:
      Fall();
      if (GetLifeState() == WORK_STATE_KILL_REQUESTED) return;
      break;
  }
  BuildMatrix();
  // Until Fall arms the volumes the collision manager has not been initialised.
  if (mVolumesOn != 0) mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CPl000Shl10::Fall() {
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    RequestKill();
    return;
  }
  if (mVolumesOn != 0) {
    // Read before this frame's move, so the results belong to the previous update. Either entry
    // ends the shot, on an enemy or on contact.
    const uint32_t result = ResultOf(0) | ResultOf(1);
    if ((result & (PL000_RESULT_ENEMY | PL000_RESULT_CONTACT)) != 0) {
      CEffectBase::CreateLink(EFFECT_KIND_VALUE, kImpactEffect, &mMatrix, EFFECT_LINK_POSITION, 0);
      PlaySound(9, kSoundSet, mPos);
      RequestKill();
      return;
    }
  }
  // At mSpeed 1 the steps are 1, 4, 9 and so on. After 15 frames the shot has dropped 1240 of its
  // 2000, is 760 from the target and arms its volumes.
  mV = std::min(mV + mSpeed, 20.0f);
  mPos.y -= mV * mV * mSpeed;
  const float dx = mTarget.x - mPos.x;
  const float dy = mTarget.y - mPos.y;
  const float dz = mTarget.z - mPos.z;
  if (mVolumesOn == 0 && std::sqrt(dx * dx + dy * dy + dz * dz) < kDangerRange) {
    int rows = 0;
    const SAttackStatus* table = OwnerAttackTable(&rows);
    if (!KernelAssert(table != nullptr && kRow < rows, "row < rows", kSource, __LINE__)) {
      RequestKill();
      return;
    }
    // Both entries name shape 0, so contact and attack share one sphere of radius 175.
    Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
    Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 0);
    Pl000WriteSphere(mShape, 0.0f, 0.0f, 0.0f, 175.0f);
    mCollision.Init(mList, sizeof(mList), mShape, sizeof(mShape), PL000_SHELL_GROUP, table + kRow, rows - kRow, this,
                    nullptr);
    mCollision.SetAttackStatus(0);
    mCollision.NewAttackNo();
    mCollision.mHitMask = kMask;
    // The position has changed since the last build, and the volumes must start from the new one.
    BuildMatrix();
    const FMATRIX* follow[1] = {&mMatrix};
    mCollision.SetCollision(0, -1, follow, 1);
    mCollision.SetCollision(1, -1, follow, 1);
    mVolumesOn = 1;
  }
}
