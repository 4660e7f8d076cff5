// The frame of the cart-riding boss's shells.
#include "game/enemy/em029/CEm029Shl.h"

#include <cstring>

#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"

namespace {
// Gives the boss's shells their common ground: the tie to an owner, a sphere volume, effects that
// ride on the shell's matrix, and the clean-up when an end is asked for. Bind has to run before
// Setup, which reads the type, index, package and base bone it stores. The volume and the effects
// are given the address of the world matrix, so a shell rebuilds that matrix after moving and
// before it updates the volume.
constexpr uint32_t kRate = 0x10;
}  // namespace

void CEm029Shl::Bind(const SEnemyCreateData* data, void* package, uint32_t packageSize, CEm029* owner, CBone* base,
                     int type, int index) {
  mCreateData = *data;
  mpPackageRec = package;
  mPackageSize = packageSize;
  mOwnerActor = owner;
  mpBase = base;
  mType = type;
  mIndex = index;
}

CEm029* CEm029Shl::CheckOwner() {
  // The boss's stagger shares the enemies' shell-ending status bit: only its life and its death
  // end the shells.
  mOwnerActor.DropGone();
  CEm029* owner = Owner();
  if (owner == nullptr || owner->CWork::mStep[0] == 2) {
    RequestKill();
    return nullptr;
  }
  return owner;
}

void CEm029Shl::SetIdentity() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
  mId = static_cast<uint8_t>(mCreateData.EnemyID);
}

void CEm029Shl::SetupSphere(uint8_t listFlags, const FVECTOR& centre, float radius, uint32_t attribute, int status) {
  mColList[0] = listFlags;
  mColList[1] = 0;
  mColList[2] = mColList[3] = 0;
  std::memset(mColShape, 0, sizeof(mColShape));
  mColShape[0] = COLLISION_KIND_SPHERE;
  // The values fill bytes 16 to 35 of the shape: the centre with its w in 16 to 31, then the
  // radius at 32, the offset SetRadius writes to.
  const float values[5] = {centre.x, centre.y, centre.z, 1.0f, radius};
  std::memcpy(mColShape + 16, values, sizeof(values));
  mCollision.Init(mColList, sizeof(mColList), mColShape, sizeof(mColShape), 3, kEm029AttackStatus, 9, this, nullptr);
  mCollision.mHitMask = attribute;
  mCollision.SetAttackStatus(status);
  mCollision.NewAttackNo();
  mColMatrix[0] = &mTransform.matrix;
  mCollision.SetCollision(0, -1, mColMatrix, 1);
}

void CEm029Shl::SetRadius(float radius) { std::memcpy(mColShape + 32, &radius, 4); }

FVECTOR CEm029Shl::BasePoint() const {
  if (mpBase != nullptr && mpBase->mpWorld != nullptr) {
    const FMATRIX& m = *mpBase->mpWorld;
    return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  }
  // With no usable bone the owner's position serves, and with no owner either, the shell's own.
  const CEm029* owner = Owner();
  return owner != nullptr ? owner->mPos : mPos;
}

uint32_t CEm029Shl::HitFlags() const {
  const CCollision* volume = mCollision.GetVolume(0);
  return volume != nullptr ? volume->mResult : 0;
}

void CEm029Shl::DropDeadEffects() {
  // Emptying a dead reference lets a later IsEmpty test see that the effect must be started again,
  // as the spike's Move does.
  if (mEffect.Get() == nullptr) mEffect.Clear();
  if (mEffect2.Get() == nullptr) mEffect2.Clear();
}

CEffectBase* CEm029Shl::FollowWorld(int kind, int no) {
  CEffectBase* effect = CEffectBase::Create(kind, no, nullptr, kRate);
  if (effect != nullptr) effect->SetParent(nullptr, &mTransform.matrix, 0);
  return effect;
}

void CEm029Shl::OnKillRequest() {
  mCollision.ReleaseAll();
  mEffect.Kill();
  mEffect2.Kill();
}
