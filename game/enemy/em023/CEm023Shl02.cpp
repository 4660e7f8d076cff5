// The segmented boss's sweeping beam.
#include "game/enemy/em023/CEm023Shl02.h"

#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {

// Stretches a beam between the two arms of a segment, lowers it to the floor and sweeps it
// sideways. mMatrix and mMatrixB hold the two ends; PlaceEnds sets them from the arms, and Orient
// must follow, because it turns the first matrix along the line between them. Run goes through
// attach, grow, wait, lower and sweep. The volumes are registered at the end of Grow, and Sweep
// moves both ends without reading the arms again.
constexpr const char* kSource = "game/CEm023Shl02";
constexpr uint32_t kRateBit = 0x10;

// By level index (rows) and phase (columns).
constexpr float kGrow[EM023_SHELL_LEVELS][EM023_SHELL_PHASES] = {{30, 30, 30}, {30, 30, 30}, {30, 30, 30}, {30, 30, 30},
                                                                 {60, 60, 60}, {60, 60, 60}, {60, 60, 60}};
// The wait is this base plus the stagger times the body index, so segment 0 waits 30.
constexpr float kWaitBase = 30.0f;
constexpr float kWaitStagger[EM023_SHELL_LEVELS][EM023_SHELL_PHASES] = {
    {60, 60, 60}, {50, 50, 50}, {50, 50, 40}, {50, 40, 35}, {40, 40, 35}, {40, 40, 30}, {30, 30, 20}};
constexpr float kSweepSpeed[EM023_SHELL_LEVELS][EM023_SHELL_PHASES] = {
    {50, 50, 50}, {50, 50, 50}, {60, 60, 60}, {60, 60, 70}, {60, 60, 70}, {70, 70, 80}, {100, 100, 100}};
constexpr float kLowerSpeed[EM023_SHELL_LEVELS] = {20, 20, 20, 25, 25, 30, 45};
constexpr float kLifetime = 180.0f;
// The ends reach past the second arm joints, to 2.3 times the distance between the joints.
constexpr float kStretch = 2.3f;
constexpr float kFloor = 50.0f;

}  // namespace

CEm023Shl02* CEm023Shl02::Create(int bodyIndex, CEm023* owner, int phase, int levelIndex) {
  auto* beam = Em023MakeShell<CEm023Shl02>();
  if (beam == nullptr) return nullptr;
  beam->Bind(owner, bodyIndex, bodyIndex, phase, levelIndex);
  return beam;
}

void CEm023Shl02::Setup() {
  if (Owner() == nullptr) {
    KillSelf();
    return;
  }
  const CEm023Body* body = Body();
  // The second end gets a valid matrix even when its joint cannot be found.
  Vu0UnitMatrix(&mMatrixB);
  if (const FMATRIX* a = ArmJoint(body, 0, 0)) mMatrix = *a;
  if (const FMATRIX* b = ArmJoint(body, 1, 0)) mMatrixB = *b;
  if (!MakeTrail(0, 960, &mMatrix, 0) || !MakeTrail(1, 960, &mMatrixB, 1)) {
    KillSelf();
    return;
  }
  // The capsule lies along the local x axis, 700 long with radius 50, so it depends on Orient
  // pointing that axis at the second end.
  SetShape(0, COLLISION_KIND_CAPSULE, {0.0f, 0.0f, 0.0f, 1.0f, 700.0f, 0.0f, 0.0f, 1.0f, 50.0f});
  SetShape(1, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 150.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK, 0);
  SetEntry(1, COLLISION_ENTRY_DEFENCE, 1);
  FinishSetup();
  mLifetime = kLifetime;
  mHumTime = 0.0f;
  mHumInterval = 10.0f;
}

void CEm023Shl02::Run() {
  const CEm023Body* body = Body();
  // The hit points are tested on every run, so breaking the segment ends the beam even in
  // mid-sweep; the orb and the column test them at release.
  if (OwnerLostOrDead() || body == nullptr || body->mOnPath == 0 || body->mHitPoint <= 0) {
    PlaySe(46);
    KillSelf();
    return;
  }
  UpdateSpeed();
  if (mLifetime < 0.0f) {
    KillSelf();
    return;
  }
  switch (mStep[1]) {
    case EM023_BEAM_ATTACH: {
      mTimer = 0.0f;
      if (const FMATRIX* a = ArmJoint(body, 0, 0)) mMatrix = *a;
      if (const FMATRIX* b = ArmJoint(body, 1, 0)) mMatrixB = *b;
      mStep[1] = EM023_BEAM_GROW;
      break;
    }
    case EM023_BEAM_GROW:
      Grow();
      break;
    case EM023_BEAM_WAIT:
      Wait();
      break;
    case EM023_BEAM_LOWER:
      Lower();
      break;
    case EM023_BEAM_SWEEP:
      Sweep();
      break;
    default:
      break;
  }
  if (IsGone()) return;
  EndFrame();
}

bool CEm023Shl02::PlaceEnds(float t, bool keepHeight) {
  FVECTOR a{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR b{0.0f, 0.0f, 0.0f, 1.0f};
  // Both points are computed before either matrix is written, so a missing joint cannot leave one
  // end moved and the other behind.
  if (!ArmPoint(0, kStretch * t, &a) || !ArmPoint(1, kStretch * t, &b)) return false;
  const int axes = keepHeight ? 2 : 3;
  for (int k = 0; k < axes; ++k) {
    // With the height kept, k = 0 and 1 give the axes 0 and 2.
    const int i = keepHeight ? k * 2 : k;  // x, z or x, y, z
    mMatrix.m[3][i] = a[i];
    mMatrixB.m[3][i] = b[i];
  }
  return true;
}

void CEm023Shl02::Orient() {
  FVECTOR x{mMatrixB.m[3][0] - mMatrix.m[3][0], mMatrixB.m[3][1] - mMatrix.m[3][1], mMatrixB.m[3][2] - mMatrix.m[3][2],
            0.0f};
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  // Row 2 of this matrix becomes the beam's sideways direction, which Lower and Sweep rely on.
  Vu0AxisMatrixXY(&mMatrix, &x, &up);
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mMatrix.m[2][0], mMatrix.m[2][2])));
}

void CEm023Shl02::Grow() {
  // Growing and waiting renew the lifetime, so the full 180 remains for the sweep.
  mLifetime = kLifetime;
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  mTimer += mSpeed;
  const float t = std::min(mTimer / kGrow[mLevel][mPhase], 1.0f);
  PlaceEnds(t, false);
  Orient();
  if (t < 1.0f) return;
  mStep[1] = EM023_BEAM_WAIT;
  // The timer now counts down: at level 0, segment 2 waits 2 x 60 + 30 = 150 speed units.
  mTimer = static_cast<float>(mBodyIndex) * kWaitStagger[mLevel][mPhase] + kWaitBase;
  const CEm023Body* body = Body();
  if (body == nullptr || body->mHitPoint <= 0) {
    KillSelf();
    return;
  }
  // A trail that already ended leaves the beam without its effect; its collisions still come.
  if (Trail(0) != nullptr) {
    // The forming effect must end before its slot takes the beam effect.
    EndTrail(0);
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    CEffectBase* effect = CEffectBase::Create(3, 444, &identity, kRateBit);
    if (effect == nullptr) {
      KillSelf();
      return;
    }
    effect->mEndFlag = 1;
    effect->SetParent(nullptr, &mMatrix, 0);
    AdoptTrail(0, effect);
  }
  // The capsule attacks with status 2. The defence sphere is then registered once on each end,
  // with a mask of its own.
  Attack(0xcc0, 2, 0);
  mCollision.NewAttackNo();
  Arm(0, &mMatrix);
  Attack(1, -1, 0);
  Arm(1, &mMatrix);
  Arm(1, &mMatrixB);
}

void CEm023Shl02::Wait() {
  mLifetime = kLifetime;
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  // The beam stays attached to the arms while it waits, so its direction has to be renewed each
  // frame.
  PlaceEnds(1.0f, false);
  Orient();
  mTimer -= mSpeed;
  if (mTimer < 0.0f) {
    mStep[1] = EM023_BEAM_LOWER;
    mLifetime = kLifetime;
  }
  Hum(45);
}

void CEm023Shl02::Lower() {
  // x and z still follow the arms, but the height is kept, or the arms would undo the lowering.
  // From this step on a pose change no longer removes the beam.
  PlaceEnds(1.0f, true);
  for (FMATRIX* end : {&mMatrix, &mMatrixB}) {
    float& y = end->m[3][1];
    // An end that has already landed is held at 50 while the other is still coming down.
    y = y > kFloor ? y - kLowerSpeed[mLevel] * mSpeed : kFloor;
  }
  Orient();
  // Both ends must be down before the sweep starts.
  if (mMatrix.m[3][1] <= kFloor && mMatrixB.m[3][1] <= kFloor) {
    mStep[1] = EM023_BEAM_SWEEP;
    // The side is taken once, when the beam lands.
    float dot = 0.0f;
    if (const CPlayer* player = Em023Player()) {
      for (int i = 0; i < 3; ++i) dot += (player->mPos[i] - mMatrix.m[3][i]) * mMatrix.m[2][i];
    }
    // A positive dot product means that the player is on the side row 2 points to. Zero, or no
    // player, gives -1.
    mSweepSign = dot > 0.0f ? 1.0f : -1.0f;
  }
  Hum(45);
}

void CEm023Shl02::Sweep() {
  mLifetime -= mSpeed;
  // At level 0 and speed 1 the beam moves 50 units a frame.
  const float step = mSpeed * mSweepSign * kSweepSpeed[mLevel][mPhase];
  for (int i = 0; i < 3; ++i) {
    mMatrix.m[3][i] += mMatrix.m[2][i] * step;
    // The second end uses the first matrix's direction as well, which keeps the beam parallel to
    // itself and its length unchanged.
    mMatrixB.m[3][i] += mMatrix.m[2][i] * step;
  }
  SetEnemyYaw(this, static_cast<uint16_t>(Vu0Atan2Angle16(mMatrix.m[2][0], mMatrix.m[2][2] * mSweepSign)));
  Hum(45);
}

void CEm023Shl02::OnKillRequest() {
  EndTrails();
  if (const CEm023* owner = Owner()) {
    KernelAssert(owner->mShlNum[EM023_LIST_SHL02] >= 0, "false", kSource, __LINE__);
  }
  CEffectBase::Create(3, 828, &mMatrix, kRateBit);
  // Each end gets its own burst, since the beam is far longer than one effect's origin can mark.
  CEffectBase::Create(3, 828, &mMatrixB, kRateBit);
  mCollision.ReleaseAll();
}
