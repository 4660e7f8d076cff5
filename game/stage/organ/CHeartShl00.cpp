// The heart's sweeping beam.
#include "game/stage/organ/CHeartShl00.h"

#include <cstring>

#include "game/stage/organ/CStageSetHeart.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Swings a damaging beam from side to side about a parent matrix until its time runs out. Create
// stores the heart, the parent matrix and the side; the first Move calls Setup and then Frame,
// later ones just Frame. Frame checks that the beam may go on, lets Sweep change mAngle, and has
// CalcMatrices turn the angle into one matrix for the collision and one for the effect. The
// collision update and the sound come last because they use the new matrix and position.
constexpr char SOURCE[] = "game/CHeartShl00";
constexpr int kShellList = 9;
constexpr uint32_t kRateBits = 0x10;
constexpr int kSoundKind = 8;
constexpr float kLength = 500.0f;
// One radius for each of the two capsules, in the same order as the records, hit masks and groups
// below.
constexpr float kRadius[2] = {60.0f, 100.0f};
constexpr float kForward = 40.0f;
constexpr float kDegToRad = 3.14159265f / 180.0f;

// Records A (group 3) and B (group 1) of the beam: reaction, damage, critical, first-gauge damage,
// second-gauge damage, player reaction, gauge value, spark direction, hit stop, launch speed and
// the last word's bytes.
constexpr SAttackStatus kBeamA{2,   0,      0,      0,      1500.0f, 10.0f, 600.0f, 0.0f, 60.0f, 5, 750.0f, 1, 0.0f,
                               0.0f, 5.0f, 0, 0, 30.0f, 1, 0, 4, 0};
constexpr SAttackStatus kBeamB{2,   0,      0,      0,      10000.0f, 70.0f, 800.0f, 0.0f, 80.0f, 0, 0.0f, 1, 0.0f,
                               0.0f, 5.0f, 0, 0, 30.0f, 1, 8, 255, 0};
constexpr uint32_t kFixedHitMask[2] = {0x30041, 0x30104};
constexpr int kGroup[2] = {3, 1};

}  // namespace

CHeartShl00::CHeartShl00() = default;
CHeartShl00::~CHeartShl00() = default;

CHeartShl00* CHeartShl00::Create(CStageSetHeart* heart, const FMATRIX* parent, int side) {
  CWorkPull pull;
  CHeartShl00* shell = pull.Start<CHeartShl00>(kShellList);
  if (shell == nullptr || !pull.End()) return nullptr;
  shell->mHeart = CWorkRef::Of(heart);
  shell->mpParent = parent;
  shell->mSide = static_cast<uint8_t>(side != 0 ? 1 : 0);
  shell->mOwner = 255;
  shell->mKind = ACTOR_KIND_ENEMY_SHELL;
  return shell;
}

// Turns the beam by pitch and yaw, then moves it 40 units along its own Z axis, so its root
// circles the joint as it swings. The scale goes into a copy: the effect is stretched three times
// in length while the capsules keep their 500 units.
void CHeartShl00::CalcMatrices() {
  // Half a unit added, then truncated toward zero (so -60 degrees gives -10922, +60 gives 10923).
  const int yaw16 = static_cast<int>(mAngle * 65536.0f / 360.0f + 0.5f);
  const float yaw = static_cast<float>(static_cast<int16_t>(yaw16)) * (6.28318531f / 65536.0f);
  // The shell faces its sweep: a player the beam hits is thrown along it.
  mVector[0].y = yaw;
  FMATRIX local;
  Vu0UnitMatrix(&local);
  const FVECTOR rot{mPitch * kDegToRad, yaw, 0.0f, 0.0f};
  Vu0RotMatrix(&local, &local, &rot);
  Vu0TransMatrixLocal(&local, 0.0f, 0.0f, kForward);
  FMATRIX scaled = local;
  Vu0ScaleMatrixXYZ(&scaled, mScale.x, mScale.y, mScale.z);
  // Without a parent the local matrices are used as world matrices.
  if (mpParent != nullptr) {
    Vu0MulMatrix(&mBeamMatrix, mpParent, &local);
    Vu0MulMatrix(&mEffectMatrix, mpParent, &scaled);
  } else {
    mBeamMatrix = local;
    mEffectMatrix = scaled;
  }
}

void CHeartShl00::Setup() {
  mScale = FVECTOR{1.0f, 1.0f, 3.0f, 1.0f};
  mAngle = mSide == 0 ? -HEART_BEAM_LIMIT : HEART_BEAM_LIMIT;
  mPitch = 5.0f;
  // Has to come before mPos is read and before the effect is created, since both use the matrices
  // filled here.
  CalcMatrices();
  mPos = FVECTOR{mBeamMatrix.m[3][0], mBeamMatrix.m[3][1], mBeamMatrix.m[3][2], 1.0f};

  mEffect = CEffectBase::Create(3, 726, &mEffectMatrix, kRateBits);
  if (CEffectBase* effect = mEffect.Get()) {
    // The effect is handed the address of the member matrix, which CalcMatrices rewrites in place
    // as the beam swings; no other call here moves the effect.
    effect->SetParent(nullptr, &mEffectMatrix, 0);
    effect->mEndFlag = 1;
  }

  for (int k = 0; k < 2; ++k) {
    std::memset(mShape[k], 0, COLLISION_SHAPE_BYTES);
    mShape[k][0] = COLLISION_KIND_CAPSULE;
    // Start point with w, end point with w, then the radius: nine floats in bytes 16 to 51 of the
    // shape. The capsule runs along local Z from 0 to 500.
    const float values[9] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, kLength, 1.0f, kRadius[k]};
    for (int i = 0; i < 9; ++i) WriteF32LE(mShape[k] + 16 + 4 * i, values[i]);
    mEntry[k][0] = COLLISION_ENTRY_ATTACK;
    mEntry[k][2] = static_cast<uint8_t>(k);
  }
  mpBeamMatrices[0] = &mBeamMatrix;
  const SAttackStatus* records[2] = {&kBeamA, &kBeamB};
  for (int k = 0; k < 2; ++k) {
    CCollisionMgr& c = mCollision[k];
    // Both managers get the whole pair of entries and shapes, but each sets up just volume k.
    // Manager 0 is the 60-unit capsule with record A in group 3, manager 1 the 100-unit one with
    // record B in group 1.
    c.Init(&mEntry[0][0], sizeof mEntry, &mShape[0][0], sizeof mShape, kGroup[k], records[k], 1, this, nullptr);
    c.mHitMask = kFixedHitMask[k];
    c.SetAttackStatus(0);
    c.NewAttackNo();
    c.SetCollision(k, -1, mpBeamMatrices, 1);
  }
  const auto* heart = static_cast<const CStageSetHeart*>(mHeart.Get());
  mLife = heart != nullptr ? heart->GetBeamTime() : 0.0f;
  mStep[0] = 1;
}

void CHeartShl00::Move() {
  switch (mStep[0]) {
    case 0:
      // Setup is followed by Frame in the same call, so the beam moves and can hit from its first
      // frame.
      Setup();
      Frame();
      break;
    case 1:
      Frame();
      break;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

void CHeartShl00::Frame() {
  UpdateSpeed();
  const float s = mSpeed;
  if (mEffect.IsOver()) mEffect.Clear();
  const auto* heart = static_cast<const CStageSetHeart*>(mHeart.Get());
  // Tested before CalcMatrices further down, because mpParent is a plain pointer to the heart's
  // joint and must not be followed once the heart is gone.
  if (mEffect.IsEmpty() || heart == nullptr || heart->GetMode() == HEART_MODE_DEATH) {
    RequestKill();
    return;
  }
  mLife -= s;
  if (mLife < 0.0f) {
    RequestKill();
    return;
  }
  Sweep(s);

  // The timer starts at 0, so the first frame already renews. It is reset to 60 and has to fall
  // below zero, which makes 61 frames between renewals at speed 1.
  mRenewalTimer -= s;
  if (mRenewalTimer < 0.0f) {
    mRenewalTimer = HEART_BEAM_RENEWAL;
    for (CCollisionMgr& c : mCollision) {
      const int16_t number = c.NewAttackNo();
      for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
        // A volume carries its own attack number, so the manager's new one has to be copied into
        // the volumes that already exist.
        if (CCollision* volume = c.GetVolume(slot)) volume->mAttackNo = number;
      }
    }
  }
  CalcMatrices();
  mPos = FVECTOR{mBeamMatrix.m[3][0], mBeamMatrix.m[3][1], mBeamMatrix.m[3][2], 1.0f};
  for (CCollisionMgr& c : mCollision) c.Update(0, s);

  mSoundTimer -= s;
  if (mSoundTimer < 0.0f) {
    mSoundTimer = HEART_BEAM_RENEWAL;
    gMseGrm.PlaySe3d(kSoundKind, 135, mPos, 45, 0, 0);
  }
}

// States 0 to 2 set the pause, wait and swing out; 3 to 5 do the same for the way back, and 5
// returns to 0. At speed 1 one way takes 92 frames: 1 to set the pause, 31 to wait and 60 to cover
// 120 degrees at 2 a frame.
void CHeartShl00::Sweep(float s) {
  // Side 0 sweeps up first, side 1 down.
  const float out = mSide == 0 ? 1.0f : -1.0f;
  switch (mStep[1]) {
    case 0:
    case 3:
      mPauseTimer = HEART_BEAM_PAUSE;
      ++mStep[1];
      break;
    case 1:
    case 4:
      mPauseTimer -= s;
      if (mPauseTimer < 0.0f) ++mStep[1];
      break;
    case 2:
    case 5: {
      const float dir = mStep[1] == 2 ? out : -out;
      mAngle += dir * HEART_BEAM_SWEEP_STEP * s;
      // Multiplying by dir lets one test serve both directions: swinging down, -1 * -60 reaches
      // the limit of 60. The angle is then set to the limit exactly, so overshoot at higher speeds
      // does not build up.
      if (dir * mAngle >= HEART_BEAM_LIMIT) {
        mAngle = dir * HEART_BEAM_LIMIT;
        mStep[1] = mStep[1] == 2 ? 3 : 0;
      }
      break;
    }
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      break;
  }
}

// Each way the beam ends goes through RequestKill, so the effect and the volumes are given up here
// and not in Frame.
void CHeartShl00::OnKillRequest() {
  mEffect.Kill();
  for (CCollisionMgr& c : mCollision) c.ReleaseAll();
}
