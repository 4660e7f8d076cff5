/*
 * Flies a ball in a straight line at where the player stood when it started. Move calls Setup
 * until the delay has run and the effect exists; from then on each frame checks the end conditions
 * first, then moves mPos, copies it into mMatrix and updates the volume last. The volume's result
 * is therefore read a frame after it was made. AttackHit only adds an effect at the hit point.
 */
#include "game/enemy/em028/CEm028Shl02.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"

namespace {
constexpr const char* kSource = "game/CEm028Shl02";
constexpr float kLife = 360.0f;
}  // namespace

CEm028Shl02* CEm028Shl02::Create(CEm028* owner, const FVECTOR* position, float delay) {
  CEm028Shl02* shell = Em028SpawnShell<CEm028Shl02>(owner);
  if (shell == nullptr) return nullptr;
  shell->SetPos(position);
  shell->mDelay = delay;
  return shell;
}

void CEm028Shl02::Setup() {
  // The delay is tested before it falls: delays of 30 x i start 30 frames apart.
  if (mDelay > 0.0f) {
    mDelay -= mSpeed;
    return;
  }
  mEffect[0] = CEffectBase::Create(3, 361, nullptr, 0x10);
  if (mEffect[0].IsEmpty()) {
    RequestKill();
    return;
  }
  CGameMediator* m = GetGameMediator();
  CPlayer* player = m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
  // The aim is taken once, 150 above the player's position, and Move does not turn it afterwards;
  // without a player the orb flies along +z.
  mDir = player != nullptr ? FVECTOR{player->mPos.x - mPos.x, player->mPos.y + 150.0f - mPos.y, player->mPos.z - mPos.z, 0.0f}
                           : FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  FVECTOR axis = mDir;
  Vu0AxisMatrixZY(&mMatrix, &axis, &up);
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mMatrix.m[3][3] = 1.0f;
  if (CEffectBase* effect = mEffect[0].Get()) effect->SetParent(nullptr, &mMatrix, 1);
  Vu0NormalizeSelf(&mDir);
  SetShape(0, COLLISION_KIND_SPHERE, {0.0f, 0.0f, 0.0f, 1.0f, 80.0f});
  Arm(0, 2, -1, &mMatrix);
  mLife = kLife;
  UtilPlayEnemySe(29, &mPos, EM028_ENEMY_ID, 0, 0);
  mSoundDelay = 24.0f;
  // Set last: Move calls Setup again each frame while mStep[0] is 0, which is what makes the delay
  // run.
  mStep[0] = 1;
}

void CEm028Shl02::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      return;
    case 1:
      break;
    default:
      KernelAssert(false, "false", kSource, 117);
      return;
  }
  if (!KeepAlive(0)) return;
  if (OwnerInReaction()) {
    RequestKill();
    return;
  }
  if (mSoundDelay > 0.0f) {
    mSoundDelay -= mSpeed;
    // Plays once: at a speed of 1 the 24 reaches 0 on the 24th frame, and from then on the outer
    // test fails.
    if (!(mSoundDelay > 0.0f)) UtilPlayEnemySe(30, &mPos, EM028_ENEMY_ID, 0, 0);
  }
  const CCollision* volume = mCollision.GetVolume(0);
  if (volume != nullptr && (volume->mResult & 0x30000u) != 0) {
    KillSelf();
    return;
  }
  mLife -= mSpeed;
  if (mLife < 0.0f) {
    KillSelf();
    return;
  }
  const CEm028* boss = Boss();
  const bool first = boss == nullptr || boss->mLevelClass == 0;
  mFlySpeed = std::min(mFlySpeed + (first ? 0.2f : 0.3f) * mSpeed, first ? 18.0f : 20.0f);
  // The step is the square of the speed. For class 0 the speed gains 0.2 a frame up to 18, reached
  // after about 90 frames, which gives 324 a frame; other classes gain 0.3 up to 20, which gives
  // 400.
  const float step = mFlySpeed * mFlySpeed * mSpeed;
  mPos.x += mDir.x * step;
  mPos.y += mDir.y * step;
  mPos.z += mDir.z * step;
  mMatrix.m[3][0] = mPos.x;
  mMatrix.m[3][1] = mPos.y;
  mMatrix.m[3][2] = mPos.z;
  mCollision.Update(0, mSpeed);
}

void CEm028Shl02::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) {
  if (status == nullptr || target == nullptr || hit == nullptr) return;
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at.m[3][0] = hit->x;
  at.m[3][1] = hit->y;
  at.m[3][2] = hit->z;
  CEffectBase::Create(3, 49, &at, 0x20);
}
