#pragma once
// The frame the cart-riding boss's six shell classes share: the owner's create record and package,
// a base bone, the world transform, one collision volume of group 3 on the boss's attack table, the
// main effect, and the step, type, index and timer. A creator makes a shell with Em029Spawn, which
// sets it up at once.
#include <cstdint>

#include "game/enemy/em029/CEm029.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"

constexpr int EM029_SHELL_WORK_LIST = 9;

class CEm029Shl : public CShell {
 public:
  // Stores the arguments; the class's Setup follows at once.
  void Bind(const SEnemyCreateData* data, void* package, uint32_t packageSize, CEm029* owner, CBone* base, int type,
            int index);

  void OnKillRequest() override;
  void OnExit() override {}
  void Draw() override {}

  // The owner while it lives and is not dying; otherwise the shell is asked to end: null.
  CEm029* CheckOwner();
  // Actor byte 255, kind 4, the owner's enemy id.
  void SetIdentity();
  // The volume: one entry of `listFlags` on joint 0, a sphere at `centre` of `radius`, the
  // attribute word, the attack-status entry; registered until released on the world matrix.
  void SetupSphere(uint8_t listFlags, const FVECTOR& centre, float radius, uint32_t attribute, int status);
  void SetRadius(float radius);
  // The translation of the base bone's world matrix (the owner's position without one).
  FVECTOR BasePoint() const;
  void SetWorld(float scale) { EmSubSetWorldMatrix(this, &mTransform, scale); }
  // Result flags of the live volume (0 without one).
  uint32_t HitFlags() const;
  // The timer counted down by the work speed; when it runs out the shell is asked to end: true.
  bool TimeUp() {
    if (!EmSubCountDown(mSpeed, &mTimer)) return false;
    RequestKill();
    return true;
  }
  // Drops the effect pointers whose works ended.
  void DropDeadEffects();
  // A kind-3 (or 2) effect that follows the world matrix (link mode 0).
  CEffectBase* FollowWorld(int kind, int no);
  FVECTOR& Velocity() { return EnemyMove(this); }
  FVECTOR& Rotation() { return EnemyRotation(this); }
  void SetYaw16(int yaw) { SetEnemyYaw(this, static_cast<uint16_t>(yaw)); }
  CEm029* Owner() const { return static_cast<CEm029*>(mOwnerActor.GetLinked()); }

  SEnemyCreateData mCreateData{};
  void* mpPackageRec = nullptr;
  uint32_t mPackageSize = 0;
  CBone* mpBase = nullptr;
  SEmSubTransform mTransform{};
  CCollisionMgr mCollision;
  uint8_t mColList[4] = {};
  uint8_t mColShape[80] = {};
  const FMATRIX* mColMatrix[1] = {};
  CEffectRef mEffect;
  CEffectRef mEffect2;
  int32_t mState = 0;
  int32_t mType = 0;
  int32_t mIndex = 0;
  float mTimer = 0.0f;
};

// Creates the shell in work list 9 bound to the owner's record and package, and sets it up; null
// when memory runs out.
template <class Shell>
Shell* Em029Spawn(CEm029* owner, CBone* base, int type, int index) {
  if (owner == nullptr) return nullptr;
  Shell* shell = CWork::Create<Shell>(EM029_SHELL_WORK_LIST, 1);
  if (shell == nullptr) return nullptr;
  shell->Bind(&owner->mEnemyCreateData, owner->mpPackage, owner->mPackageSize, owner, base, type, index);
  shell->Setup();
  return shell;
}
