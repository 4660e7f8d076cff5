#include "game/enemy/em028/CEm028Shell.h"

#include <cstring>

#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "high/effect/CEffectBase.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

CEm028Shell::CEm028Shell() {
  Vu0UnitMatrix(&mMatrix);
  mKind = ACTOR_KIND_ENEMY_SHELL;
}

void CEm028Shell::EndLink(int i) {
  mEffect[i].Kill();
}

void CEm028Shell::OnKillRequest() {
  for (int i = 0; i < 3; ++i) EndLink(i);
  mCollision.ReleaseAll();
}

void CEm028Shell::AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR*) {
  if (status == nullptr || target == nullptr) return;
  mHitFlag = 1;
  mRearmTimer = 30.0f;
}

bool CEm028Shell::Begin(const char* source, int line) {
  switch (mStep[0]) {
    case 0:
      Setup();
      if (mEffect[0].IsEmpty()) return false;
      mStep[0] = 1;
      break;
    case 1:
      break;
    default:
      KernelAssert(false, "false", source, line);
      return false;
  }
  UpdateSpeed();
  return KeepAlive(0);
}

bool CEm028Shell::KeepAlive(int life) {
  mBoss.DropGone();
  const bool ended = life >= 0 && mEffect[life].IsOver();
  if ((mHasOwner != 0 && mBoss.IsEmpty()) || ended) {
    RequestKill();
    return false;
  }
  return true;
}

void CEm028Shell::SetShape(int n, uint8_t kind, std::initializer_list<float> values) {
  uint8_t* record = &mShapes[n * 80];
  std::memset(record, 0, 80);
  record[0] = kind;
  int at = 16;
  for (float v : values) {
    WriteF32LE(record + at, v);
    at += 4;
  }
  uint8_t* entry = &mList[n * COLLISION_ENTRY_BYTES];
  entry[0] = COLLISION_ENTRY_ATTACK;
  entry[1] = 0;
  entry[2] = static_cast<uint8_t>(n);
  entry[3] = 0;
  mCollision.Init(mList, sizeof(mList), mShapes, sizeof(mShapes), 2, kEm028ShellAttack, 8, this, nullptr);
}

void CEm028Shell::Arm(int n, int attack, int frames, const FMATRIX* follow) {
  mCollision.SetAttackStatus(attack);
  mCollision.NewAttackNo();
  const FMATRIX* m[1] = {follow};
  mCollision.SetCollision(n, frames, m, 1);
}

void CEm028Shell::Rearm(int attack, float step, const FMATRIX* follow, int frames) {
  if (mHitFlag == 0) {
    mCollision.Update(0, step);
    return;
  }
  mRearmTimer -= mSpeed;
  if (!(mRearmTimer < 0.0f)) return;
  mHitFlag = 0;
  mCollision.Release(0);
  Arm(0, attack, frames, follow);
}

CEm028* CEm028Shell::Boss() const { return mBoss.GetLinked(); }

bool CEm028Shell::OwnerIn(int lo, int hi) const {
  const CEm028* boss = Boss();
  return boss != nullptr && boss->Action() >= lo && boss->Action() <= hi;
}
