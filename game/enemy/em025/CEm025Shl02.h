#pragma once
// A fragment of the chained boss's split fireball: it flies straight on with its entry's vector
// taken into the fireball's final frame and bursts on the player, below 1300, after 60 frames or
// outside the stage; the player can destroy it like the fireball.
#include <cstdint>

#include "game/enemy/em025/CEm025Shl00.h"
#include "low/Vu0.h"

class CEm025;

constexpr float EM025_FRAGMENT_LIFE = 60.0f;

class CEm025Shl02 : public CEm025Shell {
 public:
  CEm025Shl02();
  ~CEm025Shl02() override = default;

  // The fireball's position and matrix are copied here: it is removing itself. Null when there
  // is no room.
  static CEm025Shl02* Create(CEm025Shl00* parent, const SEm025FlightEntry* entry);

  void OnKillRequest() override;
  void Setup() override;
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;

  const SEm025FlightEntry* mpEntry = nullptr;
  FMATRIX mParentMatrix{};
  FMATRIX mMatrix{};
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mLife = EM025_FRAGMENT_LIFE;
  CEffectRef mTrail;

 private:
  void RunStep() override;
  void Burst();
};
