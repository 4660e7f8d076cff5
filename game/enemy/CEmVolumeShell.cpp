// Inline collision volumes of the bosses' shells.
#include "game/enemy/CEmVolumeShell.h"

#include <cstring>

#include "high/collision/CCollision.h"
#include "low/LittleEndian.h"

CEmVolumeShell::CEmVolumeShell() {
  mOwner = 255;
  mKind = ACTOR_KIND_ENEMY_SHELL;
}

void CEmVolumeShell::OnExit() { mCollision.ReleaseAll(); }

// Entry n fills 4 bytes of mList and shape n 80 bytes of mShapes, so the caller must keep n within
// 0 to 2. For n = 1 these are list bytes 4 to 7 and shape bytes 80 to 159.
void CEmVolumeShell::PutSphere(int n, uint8_t flags, int joint, float radius, float lift, float ahead) {
  uint8_t* e = mList + n * 4;
  e[0] = flags;
  e[1] = static_cast<uint8_t>(joint);
  e[2] = static_cast<uint8_t>(n);
  e[3] = 0;
  uint8_t* r = mShapes + n * 80;
  std::memset(r, 0, 80);
  r[0] = COLLISION_KIND_SPHERE;
  WriteF32LE(r + 20, lift);
  WriteF32LE(r + 24, ahead);
  WriteF32LE(r + 28, 1.0f);
  WriteF32LE(r + 32, radius);
}

void CEmVolumeShell::PutBox(int n, uint8_t flags, float a, float b, float c) {
  uint8_t* e = mList + n * 4;
  e[0] = flags;
  e[1] = 0;
  e[2] = static_cast<uint8_t>(n);
  e[3] = 0;
  uint8_t* r = mShapes + n * 80;
  std::memset(r, 0, 80);
  r[0] = COLLISION_KIND_BOX;
  WriteF32LE(r + 28, 1.0f);
  WriteF32LE(r + 40, a);
  WriteF32LE(r + 44, b);
  WriteF32LE(r + 48, c);
}

// The count is in entries and becomes bytes here: 2 gives 8 for the list and 160 for the shapes.
void CEmVolumeShell::Bind(int count, int group, const SAttackStatus* table, int rows, int status) {
  mCollision.Init(mList, static_cast<uint32_t>(count * 4), mShapes, static_cast<uint32_t>(count * 80), group, table,
                  rows, this, nullptr);
  mCollision.SetAttackStatus(status);
  mCollision.NewAttackNo();
}

// The shell has one mpArmMatrix for all its entries, so a second call overwrites the pointers of
// the first. It holds pointers, not a copy of the matrix.
CCollision* CEmVolumeShell::Arm(int n, int frames, const FMATRIX* matrix) {
  for (const FMATRIX*& m : mpArmMatrix) m = matrix;
  return mCollision.SetCollision(n, frames, mpArmMatrix, 4);
}

uint32_t CEmVolumeShell::HitWord(int slot) const {
  const CCollision* c = mCollision.GetVolume(slot);
  return c != nullptr ? c->mResult : 0;
}
