#pragma once
// The segmented boss's homing orb: it forms between the two arm joints of a body segment, flies at
// the player with limited acceleration and bursts on the player or on scenery. Struck by the
// player it turns back as the player's and flies into the segment it came from.
#include <cstdint>

#include "game/enemy/em023/CEm023Shell.h"
#include "low/Vu0.h"

class CEm023;

// The orb's sub-steps.
enum : uint8_t {
  EM023_ORB_ATTACH = 0,
  EM023_ORB_HOLD = 1,
  EM023_ORB_FLIGHT = 2,
  EM023_ORB_RETURN = 3,
};

class CEm023Shl00 : public CEm023Shell {
 public:
  CEm023Shl00();

  // Linked into the shell list; null when there is no room.
  static CEm023Shl00* Create(int bodyIndex, int side, CEm023* owner, float acceleration, float topSpeed,
                             float lifetime, int phase, int levelIndex);

  void OnKillRequest() override;
  void Setup() override;
  // Struck: the orb turns back as the attacker's.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  uint8_t mReflected = 0;
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mAcceleration = 0.0f;
  float mTopSpeed = 0.0f;

 protected:
  void Run() override;

 private:
  void Hold();
  void Fly(bool returning);
  void TurnBack();
  void Burst(int effect);
  void Launch(int status, uint32_t attribute);
  const FMATRIX* Joint(int which) const;
};
