#pragma once
// What the gunner boss's projectiles share: two collision volumes built in code (an attack sphere
// and a defence sphere), the step machine (0 set-up, 1 flight, 2 ending, 3 removal), a trail
// effect held through a checked reference, the world matrix, the style rewards for the player and
// the straight flight of the bullet and the launcher shot.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEffectBase;

constexpr int EM034_SHELL_WORK_LIST = 9;
// Collision result bits of a volume.
constexpr uint32_t EM034_HIT_SCENERY = 0x20000;

// The collision description of a projectile.
struct SEm034ShellCollision {
  int status;       // attack-status entry of the boss
  int allyStatus;   // in ally mode (-1: the same)
  bool allyGroup;   // group 1 and the ally mask in ally mode
  float offsetZ;    // both shapes
  float radius[2];
  uint8_t attackFlags;
};

class CEm034Shell : public CShell {
 public:
  CEm034Shell();
  ~CEm034Shell() override = default;

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void OnKillRequest() override;
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}

  // The attack volume's and the defence volume's results of the last resolved frame.
  uint32_t AttackResult() const;
  uint32_t DefenceResult() const;
  CEffectBase* Trail() const;
  static void PayStyle(bool shotDown);

  CCollisionMgr mCollision;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  FMATRIX mMatrix{};
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  CWorkRef mTrail;
  float mEndTimer = 0.0f;
  float mLifetime = 0.0f;
  uint8_t mAlly = 0;
  uint8_t mSoundPlayed = 0;

 protected:
  virtual void Flight() = 0;
  // Entering the end step (the first frame of step 2).
  virtual void BeginEnd();
  virtual void EndStep();
  virtual void Remove();
  // Actor kind, rotation vector, the matrix from the velocity, the collision set-up.
  void CommonSetup(const SEm034ShellCollision& desc);
  // The matrix from a direction and a hint by the axis builder (identity for a zero direction),
  // at the position.
  void AxisMatrix(void (*axis)(FMATRIX*, FVECTOR*, FVECTOR*), FVECTOR dir, FVECTOR hint);
  // The matrix from the velocity's direction (z axis, up hint y) at the position.
  void AimMatrix();
  // The 16-bit yaw and rotation y from the velocity (rounded).
  void YawFromVelocity();
  // Yaw and rotation y from the velocity, the matrix, the collision step.
  void Orient();
  // The trail effect: kind 3, the number, following the matrix (link mode 3), ending with it.
  void MakeTrail(int no, uint32_t rateBits = 0);
  // The first frame the camera is within `range`, the sound plays once.
  void SoundWhenNear(int se, float range);
  void PlaySe(int se) const;
  // The blast of the end step: every volume released, entry 0 an attack sphere of that radius.
  void Blast(float radius);
  // Step 2 with its entry at once.
  void EnterEnd() {
    mStep[0] = 2;
    mStep[1] = 1;
    BeginEnd();
  }
};

// The bullet and the launcher shot: a straight flight that ends on its first hit.
struct SEm034StraightShot {
  SEm034ShellCollision collision;
  int trail;
  int nearSound;
  float nearRange;
};

class CEm034StraightShell : public CEm034Shell {
 public:
  explicit CEm034StraightShell(const SEm034StraightShot& row) : mRow(row) {}
  void Setup() override;

 protected:
  void Flight() override;
  // The attack volume met something (result flags); the defence volume was struck by the player.
  virtual void OnStrike(uint32_t flags) = 0;
  virtual void OnParried(uint32_t flags) = 0;

  const SEm034StraightShot& mRow;
};

// Linked into the shell list; null when there is no room.
template <class T, class... Args>
T* Em034MakeShell(Args&&... args) {
  return CWork::Create<T>(EM034_SHELL_WORK_LIST, 1, std::forward<Args>(args)...);
}
