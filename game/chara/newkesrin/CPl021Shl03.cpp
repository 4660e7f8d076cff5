/*
 * Flies a wave in a straight line from a bone of its owner and ends it in a short burst. Setup
 * fixes the start point, the unit direction and two spheres, one to feel the scenery and one to
 * hit. Each flight frame first looks for a reason to stop, and only then speeds up, moves,
 * rebuilds the matrix, registers the spheres and asks to be drawn. StartBurst is the single way
 * from flight to burst, and the burst's own timer requests the kill.
 */
#include "game/chara/newkesrin/CPl021Shl03.h"

#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CPl021Shl03";
constexpr int kWaveEffect = 983;
constexpr int kBurstEffect = 984;
constexpr int kSoundSet = 12;
constexpr int kLaunchSound = 13;
constexpr int kBurstSound = 14;
constexpr int kAttackRow = 9;
constexpr uint32_t kMask = 0x30F3F;
// Collision-list entries: 0 the contact sphere, 1 the attack sphere.
constexpr int kContact = 0;
constexpr int kAttack = 1;

// The offset (0, 0, z) turned about the vertical axis by the yaw.
FVECTOR Ahead(int16_t yaw, float z) { return FVECTOR{Vu0SinAngle16(yaw) * z, 0.0f, Vu0CosAngle16(yaw) * z, 0.0f}; }

}  // namespace

CWork* CPl021Shl03::Create(CPlayer* owner, const FMATRIX* boneMatrix, int16_t yaw) {
  // Refused before any shell is made, because Setup reads through this pointer without a further
  // test.
  if (boneMatrix == nullptr) return nullptr;
  CPl021Shl03* shell = CreateOwned<CPl021Shl03>(owner, PL021_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  shell->mpBoneMatrix = boneMatrix;
  shell->mYaw = yaw;
  return shell;
}

void CPl021Shl03::Setup() {
  CPlayer* owner = GetPlayer();
  mWaveEffect = AttachEffect(EFFECT_KIND_VALUE, kWaveEffect, &mMatrix, EFFECT_LINK_WHOLE, true);
  const FMATRIX& bone = *mpBoneMatrix;
  const FVECTOR start = Ahead(mYaw, kStartAhead);
  mStartPos = FVECTOR{bone[3][0] + start.x, bone[3][1], bone[3][2] + start.z, 1.0f};
  mpBoneMatrix = nullptr;  // the owner's bone is not read again
  mPos = mStartPos;
  const FVECTOR reach = Ahead(mYaw, kAimAhead);
  // The default aim lies 600 ahead of the owner, not of the bone, but at the height of the start
  // point, so without a snap the wave flies level.
  FVECTOR aim{owner->mPos.x + reach.x, mStartPos.y, owner->mPos.z + reach.z, 1.0f};
  FVECTOR target{};
  if (owner->GetLockOnPos(&target)) {
    const FVECTOR toAim{aim.x - mStartPos.x, aim.y - mStartPos.y, aim.z - mStartPos.z, 0.0f};
    const FVECTOR toTarget{target.x - mStartPos.x, target.y - mStartPos.y, target.z - mStartPos.z, 0.0f};
    const float c = Vu0VectorCos(&toAim, &toTarget);
    // The larger the cosine, the smaller the angle between the two lines. A snap replaces the
    // whole aim point, height included, so the wave may climb or dive; mYaw stays, so the matrix
    // keeps the yaw given to Create.
    if (c > 0.0f && c > PL000_AIM_SNAP_COS) aim = target;
  }
  const FVECTOR line{aim.x - mStartPos.x, aim.y - mStartPos.y, aim.z - mStartPos.z, 0.0f};
  Vu0UnitVector(&mDir, &line);
  mWaveSpeed = Param(0x21C);
  BuildYawMatrix(mYaw);

  Pl000WriteEntry(&mList[0], COLLISION_ENTRY_PUSH, 0, 0);
  // The entries have to stay in the order of kContact and kAttack, since SetCollision and ResultOf
  // address them by those indices. The contact sphere has radius 10 against 90 for the attack, so
  // the wave can hit well to its side without bursting on a wall it merely passes.
  Pl000WriteEntry(&mList[COLLISION_ENTRY_BYTES], COLLISION_ENTRY_ATTACK, 0, 1);
  Pl000WriteSphere(&mShapes[0], 0.0f, 0.0f, 0.0f, 10.0f);
  Pl000WriteSphere(&mShapes[COLLISION_SHAPE_BYTES], 0.0f, 0.0f, 0.0f, 90.0f);
  int rows = 0;
  const SAttackStatus* table = OwnerAttackTable(&rows);
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), PL000_SHELL_GROUP, table, rows, this, nullptr);
  mCollision.mHitMask = kMask;
  mCollision.SetAttackStatus(kAttackRow);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  mCollision.SetCollision(kContact, -1, follow, 1);
  mCollision.SetCollision(kAttack, -1, follow, 1);
  PlaySound(kLaunchSound, kSoundSet, mPos);
  mWaveTime = kLife;
  mStep[0] = STEP_FLIGHT;
}

void CPl021Shl03::OnKillRequest() {
  ReleaseEffect(&mWaveEffect);
  mCollision.ReleaseAll();
}

void CPl021Shl03::Move() {
  if (!KeepOwner()) return;
  UpdateSpeed();
  switch (mStep[0]) {
    case STEP_SETUP: Setup(); break;
    case STEP_FLIGHT: Flight(); break;
    case STEP_BURST: Burst(); break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl021Shl03::StartBurst() {
  // The sub-step must return to 0 here, as Burst does its one-time work there. Burst itself first
  // runs on the next Move.
  mStep[0] = STEP_BURST;
  mStep[1] = 0;
}

void CPl021Shl03::Flight() {
  // An effect that has already gone only leaves a reference to clear, and the wave flies on
  // without it; an effect still present but at its end starts the burst.
  if (mWaveEffect.Get() == nullptr) mWaveEffect.Clear();
  if (mWaveEffect.Get() != nullptr && mWaveEffect.Get()->IsEnd()) {
    mWaveEffect.Clear();
    StartBurst();
    return;
  }
  mWaveTime -= mSpeed;
  const float dx = mPos.x - mStartPos.x;
  const float dy = mPos.y - mStartPos.y;
  const float dz = mPos.z - mStartPos.z;
  // Measured straight from the start point, and a distance equal to the limit still counts as in
  // range.
  const bool inRange = std::sqrt(dx * dx + dy * dy + dz * dz) <= Param(0x218);
  if (mWaveTime < 0.0f || !inRange || (ResultOf(kAttack) & PL000_RESULT_ENEMY) != 0) {
    StartBurst();
    return;
  }
  if ((ResultOf(kContact) & PL000_RESULT_CONTACT) != 0) {
    CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBurstEffect, &mMatrix);
    StartBurst();
    return;
  }
  mWaveSpeed = UtilAddLimit(mWaveSpeed, Param(0x224), Param(0x220) * mSpeed);
  // The speed value is squared into the distance of the frame.
  const float step = mWaveSpeed * mWaveSpeed * mSpeed;
  // A speed value of 5 gives a step of 25 at frame speed 1 and 12.5 at 0.5; mDir has unit length,
  // so the step is the distance travelled.
  mPos.x += mDir.x * step;
  mPos.y += mDir.y * step;
  mPos.z += mDir.z * step;
  BuildYawMatrix(mYaw);
  mCollision.Update(0, mSpeed);
  CWorkTrans::RequestDraw(this);
}

void CPl021Shl03::Burst() {
  switch (mStep[1]) {
    case 0:
      CEffectBase::CreateStd(EFFECT_KIND_VALUE, kBurstEffect, &mMatrix);
      mWaveTime = kBurstTime;
      PlaySound(kBurstSound, kSoundSet, mPos);
      mStep[1] = 1;
      break;
    case 1:
      mWaveTime -= mSpeed;
      // With kBurstTime at 3 and speed 1 the timer reads 2, 1, 0, -1, so the kill is requested on
      // the fourth pass of this sub-step.
      if (mWaveTime < 0.0f) RequestKill();
      break;
    default: KernelAssert(false, "false", kSource, __LINE__); break;
  }
}

void CPl021Shl03::HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB,
                              uint8_t killed) {
  BookStyle(status, damage, factorA, factorB, killed, PL021_STYLE_WAVE);
}
