// The segmented boss's lightning bolt.
#include "game/enemy/em023/CEm023Shl05.h"

#include <algorithm>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "high/work/CMtRandom.h"

namespace {

// Keeps a bolt alive for about 60 frames while it jumps between segments. Setup hangs it from the
// segment it was created for, and from then on Strike picks a live segment each frame, rebuilds
// the matrix there, tilts it and arms the capsule whenever the strike timer allows. A changed pose
// or the loss of the last live segment kills it at once.
constexpr float kLifetime = 60.0f;
constexpr float kStrikeInterval = 10.0f;
constexpr float kTilt = 0.1f;

}  // namespace

CEm023Shl05* CEm023Shl05::Create(int bodyIndex, CEm023* owner, int phase, int levelIndex) {
  auto* bolt = Em023MakeShell<CEm023Shl05>();
  if (bolt == nullptr) return nullptr;
  bolt->Bind(owner, bodyIndex, 0, phase, levelIndex);
  return bolt;
}

void CEm023Shl05::HangFrom(int segment) {
  Vu0UnitMatrix(&mMatrix);
  if (const FMATRIX* joint = BoltJoint(BodyAt(segment))) {
    for (int i = 0; i < 3; ++i) mMatrix.m[3][i] = joint->m[3][i];
  }
  mOnSegment = segment;
}

void CEm023Shl05::Setup() {
  if (Owner() == nullptr) {
    KillSelf();
    return;
  }
  HangFrom(mBodyIndex);
  if (!MakeTrail(0, 826, &mMatrix, 0)) {
    KillSelf();
    return;
  }
  mLifetime = kLifetime;
  // The capsule lies along the matrix's negative y axis, so tilting that axis swings the whole
  // bolt. A tilt of 0.1 moves the far end about 600 units sideways.
  SetShape(0, COLLISION_KIND_CAPSULE, {0.0f, -100.0f, 0.0f, 1.0f, 0.0f, -6000.0f, 0.0f, 1.0f, 100.0f});
  SetEntry(0, COLLISION_ENTRY_ATTACK, 0);
  FinishSetup();
}

void CEm023Shl05::Run() {
  if (!RunStart()) return;
  switch (mStep[1]) {
    case 0:
      mStep[1] = 1;
      break;
    case 1:
      mStrikeInterval = kStrikeInterval;
      mStrikeTime = 0.0f;
      mStep[1] = 2;
      break;
    case 2:
      Strike();
      break;
    default:
      break;
  }
  if (IsGone() || mStep[0] != 1) return;
  EndFrame();
}

int CEm023Shl05::PickSegment() {
  // Only live segments count: an empty or broken-off slot never carries the bolt.
  int live[EM023_BODY_MAX];
  int count = 0;
  for (int i = 0; i < EM023_BODY_MAX; ++i) {
    if (BodyAt(i) != nullptr) live[count++] = i;
  }
  const uint32_t draw = gMtRandom.GetU32();
  // With segments 0, 2 and 5 live, a draw of 7 gives 7 % 3 = 1 and so segment 2. The count test
  // also prevents a division by zero.
  return count > 0 ? live[draw % static_cast<uint32_t>(count)] : -1;
}

void CEm023Shl05::Strike() {
  if (PoseChanged()) {
    KillSelf();
    return;
  }
  const int segment = PickSegment();
  if (segment < 0) {
    KillSelf();
    return;
  }
  HangFrom(segment);
  FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
  // A draw of 0 gives -0.1, 0.5 gives no tilt and 1 gives 0.1. HangFrom has just reset the axes,
  // so tilts do not add up over the frames.
  y.x += gMtRandom.GetFloat() * (2.0f * kTilt) - kTilt;
  y.z += gMtRandom.GetFloat() * (2.0f * kTilt) - kTilt;
  FVECTOR x{mMatrix.m[0][0], mMatrix.m[0][1], mMatrix.m[0][2], 0.0f};
  Vu0AxisMatrixYX(&mMatrix, &y, &x);
  mLifetime -= mSpeed;
  if (mLifetime < 0.0f) {
    mStep[0] = 2;
    return;
  }
  // Every strike interval a fresh attack number: a player standing in the bolt is hit again.
  if (!Repeat(&mStrikeTime, mStrikeInterval)) return;
  PlaySe(48);
  mCollision.ReleaseAll();
  Attack(0x40, 4, 0);
  mCollision.NewAttackNo();
  Arm(0, &mMatrix);
}
