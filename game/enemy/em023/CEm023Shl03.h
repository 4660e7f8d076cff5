#pragma once
// The ball the segmented boss spits from its head: it charges at the muzzle aimed at the player,
// flies with the head's movement under gravity and bursts on the floor into a short floor shock
// and five floor waves fanned toward its facing. Its end step lingers 90 frames.
#include "game/enemy/em023/CEm023Shell.h"

enum : uint8_t {
  EM023_BALL_CHARGE_START = 0,
  EM023_BALL_CHARGE = 1,
  EM023_BALL_FLIGHT = 2,
};

class CEm023Shl03 : public CEm023Shell {
 public:
  // Linked into the shell list; null when there is no room.
  static CEm023Shl03* Create(CEm023* owner, float holdFrames, float forwardFactor, float gravity, int phase,
                             int levelIndex);

  void Setup() override;

  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mGravity = 0.0f;
  float mHoldFrames = 0.0f;
  float mForwardFactor = 0.0f;

 protected:
  void Run() override;
  void EndStep() override;

 private:
  // Matrix := identity turned toward the player from the muzzle; false without a muzzle.
  void Aim();
  void Charge();
  void Fly();
  void BurstOnFloor();
};
