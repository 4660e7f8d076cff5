#pragma once
// The gunner boss's launcher shot: flies straight for 120 frames and bursts on the first hit; shot
// down by the player it pays 1000 style points.
#include <cstdint>

#include "game/enemy/em034/CEm034Shell.h"

class CEm034Shl05 : public CEm034StraightShell {
 public:
  CEm034Shl05();

  // In the shell work list; null when the pool is full.
  static CEm034Shl05* Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally);

 protected:
  void OnStrike(uint32_t flags) override;
  void OnParried(uint32_t flags) override;
};
