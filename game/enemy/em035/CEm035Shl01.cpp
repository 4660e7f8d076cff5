// The swordsman boss's summoned sword.
#include "game/enemy/em035/CEm035Shl01.h"

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {
// Holds a summoned sword at one point through a wait and a short strike, then removes it together
// with its glow. Move counts mTimer down in each phase and steps mStep[0] from setup to wait,
// strike and kill. The volume is armed in Setup, but it takes part only through the collision
// updates of the strike phase. Em035AimMatrix, which builds a matrix from a direction and a place,
// also serves the thrown and ring swords.
constexpr const char* kSource = "game/CEm035Shl01";
constexpr float kRadius = 160.0f;
constexpr uint32_t kHitMask = 0x440;
}  // namespace

void Em035AimMatrix(FMATRIX* out, const FVECTOR& direction, const FVECTOR& position) {
  // Works on a copy, so clearing w leaves the caller's vector as it was.
  FVECTOR z = direction;
  z.w = 0.0f;
  FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0UnitMatrix(out);
  Vu0AxisMatrixZY(out, &z, &up);
  out->m[3][0] = position.x;
  out->m[3][1] = position.y;
  out->m[3][2] = position.z;
  out->m[3][3] = 1.0f;
}

CEm035Shl01::CEm035Shl01() { Vu0UnitMatrix(&mMatrix); }

CEm035Shl01* CEm035Shl01::Create(const FVECTOR& point, const FVECTOR& direction, uint8_t kind) {
  CWorkPull pull;
  CEm035Shl01* sword = pull.Start<CEm035Shl01>(9);
  if (sword == nullptr || !pull.End()) return nullptr;
  sword->mPos = FVECTOR{point.x, point.y, point.z, 1.0f};
  sword->mDirection = direction;
  // Move does not add this velocity to mPos; the sword stays at the point it was given.
  sword->mMove.velocity = direction;
  sword->mShotKind = kind;
  return sword;
}

void CEm035Shl01::Setup() {
  mStep[0] = 1;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  EnemyRotation(this) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  Em035AimMatrix(&mMatrix, mDirection, mPos);
  CEffectBase* glow = CEffectBase::Create(2, 456, nullptr, 0x10);
  // The glow takes its place from mMatrix, which has to be aimed before this.
  if (glow != nullptr) glow->SetParent(nullptr, &mMatrix, 3);
  mChild = CWorkRef::Of(glow);
  PutSphere(0, 1, 0, kRadius);
  Bind(1, 3, Em035AttackStatus(), EM035_ATTACK_STATUS, AttackStatusOf());
  mCollision.mHitMask = kHitMask;
  Arm(0, -1, &mMatrix);
  mTimer = EM035_PHANTOM_WAIT;
  gMseGrm.PlayEnemySe3d(mShotKind == 1 ? 89 : 88, mPos, 35, 0);
}

void CEm035Shl01::Move() {
  UpdateSpeed();
  switch (mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      // Its volume waits unregistered: nothing is hit before the strike.
      mTimer -= mSpeed;
      // Strictly below zero: from 35 with mSpeed 1, the change comes on the 36th call. The
      // strike's 10 likewise gives ten collision updates, and the eleventh call moves on without
      // one.
      if (mTimer < 0.0f) {
        mStep[0] = 2;
        mTimer = EM035_PHANTOM_STRIKE;
      }
      break;
    case 2:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        mStep[0] = 3;
        break;
      }
      Em035SetSwordYaw(this, mDirection.x, mDirection.z);
      Em035AimMatrix(&mMatrix, mDirection, mPos);
      mCollision.Update(0, mSpeed);
      break;
    case 3:
      KillWithChild();
      break;
    default:
      KernelAssert(false, "false", kSource, 140);
      break;
  }
}
