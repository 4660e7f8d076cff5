#pragma once
// The segmented boss's homing orb: it forms between the two arm joints of a body segment, flies at
// the player with limited acceleration and bursts on the player or on scenery. Struck by the
// player it turns back as the player's and flies into the segment it came from.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm023;
class CEffectBase;

constexpr int EM023_SHELL_WORK_LIST = 9;
// The arm joints of a segment by side (first, second) and the bolt joint.
extern const int kEm023ArmJoint[2][2];
constexpr int EM023_BOLT_JOINT = 8;

// The orb's sub-steps.
enum : uint8_t {
  EM023_ORB_ATTACH = 0,
  EM023_ORB_HOLD = 1,
  EM023_ORB_FLIGHT = 2,
  EM023_ORB_RETURN = 3,
};

class CEm023Shl00 : public CShell {
 public:
  CEm023Shl00();
  ~CEm023Shl00() override = default;

  // Linked into the shell list; null when there is no room.
  static CEm023Shl00* Create(int bodyIndex, int side, CEm023* owner, float acceleration, float topSpeed,
                             float lifetime, int phase, int levelIndex);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void OnKillRequest() override;
  void Setup() override;
  // Struck: the orb turns back as the attacker's.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  uint8_t SubStep() const { return mStep[1]; }

  CEm023* mpOwner = nullptr;
  int32_t mBodyIndex = 0;
  int32_t mSide = 0;
  int32_t mLevel = 0;
  int32_t mPhase = 0;
  int32_t mPoseSerial = 0;
  float mLifetime = 0.0f;
  float mTimer = 0.0f;
  CEffectBase* mpTrail = nullptr;
  FMATRIX mMatrix;
  CCollisionMgr mCollision;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};
  uint8_t mReflected = 0;
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mAcceleration = 0.0f;
  float mTopSpeed = 0.0f;
  float mHumTime = 0.0f;
  float mHumInterval = 20.0f;

 private:
  bool OwnerLost();
  void Run();
  void Hold();
  void Fly(bool returning);
  void TurnBack();
  void Burst(int effect);
  void Launch(int status, uint32_t attribute);
  const FMATRIX* ArmJoint(int which) const;
};
