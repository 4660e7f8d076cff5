#pragma once
// Trap orbs: they hurt nothing themselves. Type 0 homes on the player and, once it has caught the
// player, stops time and summons spikes around the player while the stop lasts; type 1 grows and
// stops time on contact; type 2 chases the player and tells the boss when it touches; type 3 rises
// out of the floor near the player (later for higher indices) and stops time on contact.
#include "game/enemy/em029/CEm029Shl.h"

class CEffectBase;

class CEm029Shl04 : public CEm029Shl {
 public:
  void Setup() override;
  void Move() override;

  FMATRIX mGroundMatrix{};
  FVECTOR mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
  float mScale = 1.0f;
  float mRadius = 100.0f;
  uint8_t mShotNo = 0;
  uint8_t mShotNum = 0;

 private:
  bool Touched() const;
  // The player's time stop with this owner; true when it started.
  bool StopTime(float timer);
  void PlaceGroundMarker();
  CEffectBase* GroundMarker();
  void KillEffects();
  void MoveHoming(CEm029* owner);
  void MoveGrowing();
  void MoveChasing(CEm029* owner);
  void MoveRising(CEm029* owner);
};
