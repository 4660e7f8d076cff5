/*
 * Turns an enemy's attack into collision volumes that live as works of their own. Create takes a
 * work from the shell list, gives it the enemy's place and yaw, and returns null when none can be
 * started. Move then builds the entry and shape bytes, starts the collision on them and counts a
 * timer down until the shell asks for its own removal; mStep keeps the build to a single time. The
 * first shell follows the live bone matrix, the second works from a copy.
 */
#include "game/enemy/em000/CEm000Shl00.h"

#include <bit>

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkPull.h"
#include "high/work/CWorkRate.h"
#include "low/LittleEndian.h"

namespace {

// The blast's attack meets the player's group (0) and the enemies' (2): it also hurts the enemies
// beside it.
constexpr uint32_t kBlastHitMask = 0x140;

// The shape number is split low byte first: shape 2 is stored as 2, 0.
void WriteEntry(uint8_t* entry, uint8_t joint, uint16_t shape) {
  entry[0] = COLLISION_ENTRY_ATTACK;
  entry[1] = joint;
  entry[2] = static_cast<uint8_t>(shape);
  entry[3] = static_cast<uint8_t>(shape >> 8);
}

// The five floats go to bytes 16 to 35 of the 80-byte record; bytes not written here keep the
// zeros of the member's initialiser.
void WriteSphere(uint8_t* record, float x, float y, float z, float radius) {
  record[0] = COLLISION_KIND_SPHERE;
  const float values[5] = {x, y, z, 1.0f, radius};
  for (int i = 0; i < 5; ++i) WriteU32LE(record + 16 + 4 * i, std::bit_cast<uint32_t>(values[i]));
}

float ShellStep() { return gWorkRate.GetRate(EM_SHELL_RATE_MASK); }

template <class T>
T* StartShell(CNonPlayer* enemy) {
  if (enemy == nullptr) return nullptr;
  CWorkPull pull;
  T* shell = pull.template Start<T>(EM_SHELL_WORK_LIST);
  if (shell == nullptr) return nullptr;
  shell->mOwnerActor = enemy;
  shell->mKind = ACTOR_KIND_ENEMY_SHELL;
  shell->mPos = enemy->mPos;
  SetEnemyYaw(shell, GetEnemyYaw(enemy));
  return shell;
}

}  // namespace

// ---- Three spheres ahead ----

CActor* CEm000Shl00::Create(CNonPlayer* enemy, CBone* const* joints) {
  CEm000Shl00* shell = StartShell<CEm000Shl00>(enemy);
  if (shell != nullptr) shell->mpJoints = joints;
  return shell;
}

void CEm000Shl00::Move() {
  UpdateSpeed();
  mKind = ACTOR_KIND_ENEMY_SHELL;
  // The spheres ride on the owner's bone: without the owner they go at once.
  if (!EmSubCheckShellOwner(this)) {
    mCollision.ReleaseAll();
    mpJoints = nullptr;
    return;
  }
  if (mStep == 0) {
    mStep = 1;
    mTimer = 3.0f;
    for (int i = 0; i < 3; ++i) {
      WriteEntry(&mList[4 * i], 0, static_cast<uint16_t>(i));
      // The centres lie at z 100, 250 and 400 with radius 100, so neighbours overlap by 50 and
      // leave no gap.
      WriteSphere(&mShapes[80 * i], 0.0f, 100.0f, 100.0f + 150.0f * static_cast<float>(i), 100.0f);
    }
    const CBone* root = mpJoints != nullptr ? mpJoints[0] : nullptr;
    mJointMatrix[0] = root != nullptr ? root->mpWorld : nullptr;
    if (mCollision.Init(mList, sizeof mList, mShapes, sizeof mShapes, 3, kEm001AttackStatus, 9, this, nullptr)) {
      mCollision.NewAttackNo();
      for (int i = 0; i < 3; ++i) {
        mCollision.SetAttackStatus(6);
        mCollision.SetCollision(i, -1, mJointMatrix, 1);
      }
    }
  }
  // With a step of 1 the timer goes 2, 1, 0 and -1: three updates, and the fourth call asks for
  // removal.
  mTimer -= ShellStep();
  if (mTimer >= 0.0f) {
    mCollision.Update(0, 1.0f);
  } else {
    ++mStep;
    RequestKill();
  }
}

// ---- The delayed large sphere ----

CActor* CEm000Shl01::Create(CNonPlayer* enemy, CBone* const* joints) {
  CEm000Shl01* shell = StartShell<CEm000Shl01>(enemy);
  if (shell == nullptr) return nullptr;
  const CBone* bone = joints != nullptr ? joints[3] : nullptr;
  if (bone != nullptr && bone->mpWorld != nullptr) {
    // Copying the matrix fixes the blast in place and frees it from the enemy's bone, so Move
    // makes no owner check.
    shell->mMatrix = *bone->mpWorld;
  } else {
    Vu0UnitMatrix(&shell->mMatrix);
  }
  shell->mTimer = 7.0f;
  return shell;
}

void CEm000Shl01::Move() {
  UpdateSpeed();
  mKind = ACTOR_KIND_ENEMY_SHELL;
  if (mStep == 0) {
    mTimer -= ShellStep();
    if (mTimer < 0.0f) mStep = 1;
    return;
  }
  if (mStep == 1) {
    // Execution runs on into the countdown below, so the first update comes in the same call as
    // the build.
    mStep = 2;
    mTimer = 3.0f;
    WriteEntry(mList, 0, 0);
    WriteSphere(mShapes, 0.0f, 0.0f, 0.0f, 450.0f);
    mMatrices[0] = &mMatrix;
    if (mCollision.Init(mList, sizeof mList, mShapes, sizeof mShapes, 3, kEm004AttackStatus, 9, this, nullptr)) {
      mCollision.mHitMask = kBlastHitMask;
      mCollision.SetAttackStatus(7);
      mCollision.NewAttackNo();
      mCollision.SetCollision(0, -1, mMatrices, 1);
    }
  }
  mTimer -= ShellStep();
  if (mTimer >= 0.0f) {
    mCollision.Update(0, 1.0f);
  } else {
    ++mStep;
    RequestKill();
  }
}
