// Spreading bones.
#include "high/motion/CSpreadBone.h"

#include "game/core/UtilityFunc.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr char SOURCE[] = "high/CSpreadBone";
constexpr float SPIN_PER_STEP = 0.17453292f;  // 10 degrees
constexpr float FALL_SPEED_LIMIT = -100.0f;
constexpr uint8_t HIT_COUNT_MAX = 10;
constexpr uint8_t SPIN_HIT_LIMIT = 3;

// Shared by all instances, so a replaced bounce test affects every spread in progress.
constinit SpreadBounceFn gBounce = &UtilBounce;

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]}; }

// Stops at 10 so that the byte cannot wrap to 0, which would let a settled entry spin again.
uint8_t CountHit(uint8_t count) { return count < HIT_COUNT_MAX ? static_cast<uint8_t>(count + 1) : HIT_COUNT_MAX; }

}  // namespace

void CSpreadBone::SetBounceForTest(SpreadBounceFn bounce) { gBounce = bounce != nullptr ? bounce : &UtilBounce; }

// In mode 1 the matrix pointer is fetched from the bone on every call, so a bone given another
// matrix is still followed. Any other mode than 1 or 2 is reported and gives null, which the
// callers skip.
FMATRIX* CSpreadBone::World(const Entry& entry) const {
  switch (mMode) {
    case 1:
      return entry.pBone->mpWorld;
    case 2:
      return entry.pMatrix;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return nullptr;
  }
}

// Given both arrays, the call is reported and goes on with the bones. With a null param the entry
// list is left empty, so later updates move nothing.
void CSpreadBone::Init(CBone** bones, FMATRIX* matrices, const SSpreadParam* param, int boneCount, IActor* owner) {
  KernelAssert(bones == nullptr || matrices == nullptr, "(ppBoneAry == (CBone **)NULL) || (pWMatAry == (FMATRIX *)NULL)",
               SOURCE, __LINE__);
  mMode = bones != nullptr ? 1 : (matrices != nullptr ? 2 : 0);
  KernelAssert(mMode != 0, "false", SOURCE, __LINE__);
  mEntryNum = 0;
  mBoneNum = boneCount;
  mpOwner = owner;
  if (!KernelAssert(param != nullptr, "false", SOURCE, __LINE__)) return;
  mGravity = param->gravity;
  mGravityGrowth = param->gravityGrowth;
  mGravityLimit = param->gravityLimit;
  mDamping = param->damping;
  mRestitution = param->restitution;
  mRotationMode = param->rotationMode;

  auto matrixOf = [&](int bone) { return mMode == 1 ? bones[bone]->mpWorld : &matrices[bone]; };
  const uint8_t* triple = param->bones;
  bool first = true;
  uint8_t group = 0;
  FVECTOR velocity{};
  for (; mMode != 0 && triple != nullptr && triple[0] != SPREAD_BONE_END; triple += 3) {
    const int bone = triple[0];
    // Both checks run before the bone number indexes the caller's array; a refused triple is
    // skipped and the walk goes on with the next.
    if (!KernelAssert(bone < MOD_JNT_MAX, "BoneNo < MOD_JNT_MAX", SOURCE, __LINE__)) continue;
    if (!KernelAssert(bone < mBoneNum, "BoneNo < mBoneNum", SOURCE, __LINE__)) continue;
    // The list may name a bone twice, so the entry count needs its own limit.
    if (!KernelAssert(mEntryNum < MOD_JNT_MAX, "false", SOURCE, __LINE__)) break;
    FMATRIX* world = matrixOf(bone);
    // A velocity is drawn whenever the group differs from that of the last triple that drew one,
    // so the members of a group have to be listed together. For (3, 0, 0), (4, 0, 1), (7, 1, 0),
    // bones 3 and 4 share one draw and bone 7 gets its own.
    if (first || triple[1] != group) {
      // Away from bone 0 at a random speed.
      const FMATRIX* root = matrixOf(0);
      const FVECTOR away{world->m[3][0] - root->m[3][0], world->m[3][1] - root->m[3][1],
                         world->m[3][2] - root->m[3][2], 0.0f};
      FVECTOR direction;
      Vu0UnitVector(&direction, &away);
      const float speed = param->minSpeed + gMtRandom.GetFloat() * (param->maxSpeed - param->minSpeed);
      Vu0MulVectorScalar(&velocity, &direction, speed);
      first = false;
      group = triple[1];
    }
    Entry& entry = mEntry[mEntryNum++];
    entry.pBone = mMode == 1 ? bones[bone] : nullptr;
    entry.pMatrix = mMode == 2 ? world : nullptr;
    entry.position = Translation(*world);
    entry.velocity = FVECTOR{velocity.x, velocity.y, velocity.z, 1.0f};
    entry.group = triple[1];
    entry.linked = triple[2];
    entry.hitCount = 0;
  }
  // A step of 0 moves and turns nothing and records the start positions, but damping and gravity
  // growth do not depend on the step and already act once here.
  Update(0.0f);
}

// Call it before CheckCollision, which tests the way from the position stored here to the moved
// matrix.
void CSpreadBone::Update(float step) {
  FMATRIX spin;
  Vu0UnitMatrix(&spin);
  Vu0RotMatrixZ(&spin, &spin, step * SPIN_PER_STEP);
  for (int i = 0; i < mEntryNum; ++i) {
    Entry& entry = mEntry[i];
    FMATRIX* world = World(entry);
    if (world == nullptr) continue;
    // Linked entries never spin, and the others stop after their third hit.
    const bool free = entry.linked == 0 && entry.hitCount < SPIN_HIT_LIMIT;
    if (free && (mRotationMode == 1 || (mRotationMode == 2 && entry.hitCount != 0))) {
      Vu0MulMatrix(world, world, &spin);  // about the entry's own Z axis
    }
    FVECTOR& v = entry.velocity;
    v.y += step * mGravity;
    // The negated comparison also replaces a NaN speed by the limit.
    if (!(v.y > FALL_SPEED_LIMIT)) v.y = FALL_SPEED_LIMIT;
    v.x *= mDamping;
    v.z *= mDamping;
    // Has to be taken before the translation changes, as it is the start of the path for the
    // bounce test.
    entry.position = Translation(*world);
    world->m[3][0] += step * v.x;
    world->m[3][1] += step * v.y;
    world->m[3][2] += step * v.z;
    world->m[3][3] = 1.0f;
  }
  // Changed after the loop, so all entries of one call fall under the same gravity.
  const float grown = mGravity * mGravityGrowth;
  mGravity = grown < mGravityLimit ? grown : mGravityLimit;
}

int CSpreadBone::CheckCollision() {
  for (int i = 0; i < mEntryNum; ++i) {
    Entry& entry = mEntry[i];
    FMATRIX* world = World(entry);
    if (world == nullptr) continue;
    const FVECTOR moved{world->m[3][0], world->m[3][1], world->m[3][2], 1.0f};
    FVECTOR p = moved;
    // The bounce test works on a copy of the position and on the entry's own velocity; without a
    // hit the matrix keeps its moved place.
    if (!gBounce(&p, &entry.position, &entry.velocity, mRestitution, nullptr, mpOwner)) continue;
    world->m[3][0] = p.x;
    world->m[3][1] = p.y;
    world->m[3][2] = p.z;
    entry.hitCount = CountHit(entry.hitCount);
    if (entry.linked == 0) continue;
    // The rest of the group moves with it: by the same correction, at its new velocity. The mates
    // made this frame's move themselves; the entry's whole move would carry them twice.
    const FVECTOR correction{p.x - moved.x, p.y - moved.y, p.z - moved.z, 0.0f};
    for (int j = 0; j < mEntryNum; ++j) {
      Entry& other = mEntry[j];
      // Mates are found by group number alone, wherever they stand in the list. A mate with a
      // higher index is tested afterwards from its corrected place, and can count a second hit in
      // the same call.
      if (j == i || other.group != entry.group) continue;
      FMATRIX* otherWorld = World(other);
      if (otherWorld == nullptr) continue;
      otherWorld->m[3][0] += correction.x;
      otherWorld->m[3][1] += correction.y;
      otherWorld->m[3][2] += correction.z;
      other.velocity = entry.velocity;
      other.hitCount = CountHit(other.hitCount);
    }
  }
  return mEntryNum;
}

// Changes velocities only; the matrices follow at the next Update.
void CSpreadBone::AddVelocity(const FVECTOR* v) {
  for (int i = 0; i < mEntryNum; ++i) Vu0AddVector(&mEntry[i].velocity, &mEntry[i].velocity, v);
}
