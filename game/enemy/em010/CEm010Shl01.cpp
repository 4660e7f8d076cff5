// Enemy 28's strand tip.
#include "game/enemy/em010/CEm010Shl01.h"

#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Shl00.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkTrans.h"

// Carries one attack sphere along the parent's strand tip until the strand hits, is spent or is
// called off. Create clears mStrandHit, Setup arms the sphere and takes the first position, and
// Follow then copies mStrandMatrix on each frame. Follow reports back by setting mStrandHit on
// contact or by calling Miss, and then ends the tip.
CEm010Shl01* CEm010Shl01::Create(CEm010* parent) {
  CWorkPull pull;
  CEm010Shl01* tip = pull.Start<CEm010Shl01>(EM010_SHOT_WORK_LIST);
  if (tip == nullptr || !pull.End()) return nullptr;
  tip->mParent = parent;
  if (parent != nullptr) {
    tip->mpPackage = parent->mpPackage;
    parent->mStrandHit = 0;
  }
  tip->mOwner = 255;
  tip->mKind = ACTOR_KIND_ENEMY_SHELL;
  return tip;
}

void CEm010Shl01::OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) { mGuarded = 1; }

void CEm010Shl01::OnKillRequest() { mCollision.ReleaseAll(); }

void CEm010Shl01::Move() {
  mParent.DropGone();
  switch (CWork::mStep[0]) {
    case 0:
      Setup();
      break;
    case 1:
      Follow();
      break;
    default:
      break;
  }
}

void CEm010Shl01::Setup() {
  CEm010* parent = mParent.Get();
  if (parent == nullptr) {
    RequestKill();
    return;
  }
  Em010ShellSphere(mCollisionShape, 150.0f);
  mCollision.Init(mCollisionList, sizeof(mCollisionList), mCollisionShape, sizeof(mCollisionShape), 3,
                  Em010ShellAttackTable(), 2, this, &mDamage);
  mDamage.Init(nullptr, nullptr, nullptr, this, 0);
  mCollision.mHitMask = 0x20040;
  mCollision.SetAttackStatus(1);
  mCollision.NewAttackNo();
  const FMATRIX* follow[1] = {&mMatrix};
  if (CCollision* volume = mCollision.SetCollision(0, -1, follow, 1)) volume->mSweep = 1;
  mGuarded = 0;
  mMatrix = parent->mStrandMatrix;
  mPos = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  // Gives Follow a starting point for its first heading, which is taken from the movement between
  // two positions.
  mPrevPos = mPos;
  CWork::mStep[0] = 1;
}

void CEm010Shl01::Follow() {
  CEm010* parent = mParent.Get();
  if (parent == nullptr) {
    RequestKill();
    return;
  }
  UpdateSpeed();
  // Any grab state but 1 retires the tip; EndGrab, for one, sets it to 0.
  if (parent->mGrabState != 1 || mGuarded == 1) {
    RequestKill();
    return;
  }
  mMatrix = parent->mStrandMatrix;
  mPos = FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  const int yaw = Vu0Atan2Angle16(mPos.x - mPrevPos.x, mPos.z - mPrevPos.z);
  mVector[0].y = static_cast<float>(static_cast<uint16_t>(yaw)) * (6.2831855f / 65536.0f);
  mPrevPos = mPos;
  const CCollision* volume = mCollision.GetVolume(0);
  // Tested before the strand's end, so contact on the last frame counts as a hit and Miss is not
  // called.
  if (volume != nullptr && (volume->mResult & 0x40) != 0) {
    parent->mStrandHit = 1;
    RequestKill();
    return;
  }
  // A value of exactly 1 flies on; 1.02 is set back to 1 before the parent handles the miss.
  if (parent->mStrandT > 1.0f) {
    parent->mStrandT = 1.0f;
    parent->Miss();
    RequestKill();
    return;
  }
  mCollision.Update(0, 1.0f);
  CWorkTrans::RequestDraw(this);
}
