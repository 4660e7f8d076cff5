// The gunner boss's homing missile.
#include "game/enemy/em034/CEm034Shl01.h"

#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/em034/CEm034.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"

namespace {

// Steers a missile from check point to check point and, once it has reached enough of them, at the
// player. Setup picks the starting point and the top speed; Flight then accelerates, looks for a
// hit, decides on the lock, moves towards the current target and lets CheckHoming tell whether it
// was reached. The shared move state does the steering, and its velocity is copied to mVelocity so
// that Orient can turn the matrix, which the trail and the after-image follow.
constexpr SEm034ShellCollision kMissile{1, -1, false, 0.0f, {18.0f, 30.0f}, 5};
constexpr SShellMoveParam kRingMove{0.0f, 0.0f, 0.0f, 180.0f, 1.0f, 1200, 100.0f, 2000};
constexpr uint32_t kRateBits = 16;

// The player's first bone of its current form; null without one.
const FMATRIX* PlayerBone(int n) {
  CGameMediator* mediator = GetGameMediator();
  CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  if (player == nullptr) return nullptr;
  const int bone = player->GetBoneTop() + n;
  const CBone* b = bone < PL_BONE_TABLE ? player->mpBone[bone] : nullptr;
  return b != nullptr ? b->mpWorld : nullptr;
}

}  // namespace

CEm034Shl01* CEm034Shl01::Create(const FVECTOR& position, uint8_t ringDirection, uint8_t ring) {
  CEm034Shl01* shell = Em034MakeShell<CEm034Shl01>();
  if (shell == nullptr) return nullptr;
  shell->mPos = FVECTOR{position.x, position.y, position.z, 1.0f};
  shell->mRingDir = ringDirection;
  shell->mRing = ring;
  return shell;
}

void CEm034Shl01::NextRingTarget() {
  mCheckPoint = Em034NextCheckPoint(mCheckPoint, mRingDir);
  const SEm034Point& p = (mRing != 0 ? kEm034OuterRing : kEm034InnerRing)[mCheckPoint];
  const float rx = gMtRandom.GetFloat() - 0.5f;
  const float rz = gMtRandom.GetFloat() - 0.5f;
  // A GetFloat of 0.25 in all three draws shifts x and z by (0.25 - 0.5) * 100 = -25 and raises
  // the target by 200, or by 300 on the inner ring.
  const float up = gMtRandom.GetFloat() * 800.0f + (mRing != 0 ? 0.0f : 100.0f);
  mRingTarget = FVECTOR{p.x + rx * 100.0f, (mRing != 0 ? EM034_OUTER_Y : EM034_INNER_Y) + up, p.z + rz * 100.0f, 1.0f};
}

void CEm034Shl01::Setup() {
  // The nearest check point of its ring, then the next one along it.
  float best = 1000000.0f;
  const SEm034Point* ring = mRing != 0 ? kEm034OuterRing : kEm034InnerRing;
  // Height is ignored, and the strict comparison keeps the earlier point on a tie. The nearest
  // point is only the start: NextRingTarget steps past it at once.
  for (int n = 0; n < EM034_CHECK_POINT_NUM; ++n) {
    const float dx = mPos.x - ring[n].x;
    const float dz = mPos.z - ring[n].z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < best) {
      best = d;
      mCheckPoint = n;
    }
  }
  NextRingTarget();
  // Has to precede CommonSetup, which aims the first matrix along mVelocity.
  mVelocity = FVECTOR{mRingTarget.x - mPos.x, mRingTarget.y - mPos.y, mRingTarget.z - mPos.z, 0.0f};
  mMove.velocity = mVelocity;
  CommonSetup(kMissile);
  MakeTrail(474);
  mAfterImage = CWorkRef::Of(CAfterImage::CreateEx(11, &mMatrix, 1));
  if (auto* after = static_cast<CAfterImage*>(mAfterImage.Get())) after->Restart();
  SetMoveParam(&kRingMove);
  mMaxSpeed = 20.0f + gMtRandom.GetFloat() * 10.0f;
  mReached = 0;
  mLocked = 0;
}

void CEm034Shl01::Flight() {
  if (mAfterImage.Get() == nullptr) mAfterImage.Clear();
  SoundWhenNear(46, 1000.0f);
  mMove.speed = std::min(mMove.speed + 1.0f, mMaxSpeed);
  if (AttackResult() != 0 || (DefenceResult() & 3u) != 0) {
    // Counts as parried only if the attack volume met nothing; with both results the missile still
    // ends but pays no style.
    const bool parried = AttackResult() == 0;
    CEffectBase::Create(3, 484, &mMatrix, kRateBits);
    if (parried) PayStyle(false);
    EnterEnd();
    return;
  }
  const FMATRIX* bone = PlayerBone(0);
  // The lock is never undone. If the bone is missing on a later frame, the target falls back to
  // mRingTarget for that frame.
  if (mLocked == 0 && mReached >= 3 && bone != nullptr) {
    const FVECTOR at{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f};
    if (Vu0Distance(&at, &mPos) <= 800.0f) {
      mLocked = 1;
      // Speed and homing time are carried across SetMoveParam, so locking on neither slows the
      // missile nor renews its time. The locked parameters differ from kRingMove only in the sixth
      // value, 600 instead of 1200.
      const float speed = mMove.speed;
      const float time = mMove.homingTime;
      constexpr SShellMoveParam kLockedMove{0.0f, 0.0f, 0.0f, 180.0f, 1.0f, 600, 100.0f, 2000};
      SetMoveParam(&kLockedMove);
      mMove.speed = speed;
      mMove.homingTime = time;
    }
  }
  const FVECTOR target =
      mLocked != 0 && bone != nullptr ? FVECTOR{bone->m[3][0], bone->m[3][1], bone->m[3][2], 1.0f} : mRingTarget;
  MoveConstSpeed(&target, SHELL_MOVE_POSITION | SHELL_MOVE_VELOCITY, mSpeed);
  const int32_t homing = CheckHoming(&target);
  if (homing == SHELL_HOMING_TIMED_OUT) {
    mMove.homing = 0;
  } else if (homing == SHELL_HOMING_REACHED) {
    ++mReached;
    // Switches homing back on for the new target, also after a time-out had set it to 0.
    mMove.homing = 1;
    NextRingTarget();
  }
  mVelocity = mMove.velocity;
  if (auto* after = static_cast<CAfterImage*>(mAfterImage.Get())) after->Restart();
  Orient();
  CWorkTrans::RequestDraw(this);
}

void CEm034Shl01::BeginEnd() {
  mEndTimer = 1.0f;
  PlaySe(34);
}

void CEm034Shl01::OnKillRequest() {
  // The base releases the trail and the collision; the after-image is a separate work that it does
  // not know about.
  CEm034Shell::OnKillRequest();
  if (CWork* after = mAfterImage.Get()) after->RequestKill();
  mAfterImage.Clear();
}
