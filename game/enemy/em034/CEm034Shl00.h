#pragma once
// A bullet of the gunner boss's hand guns and machine gun: flies straight for 120 frames, ends on
// the first hit; a player's attack parries it (100 style points).
#include <cstdint>

#include "game/enemy/em034/CEm034Shell.h"

class CEm034Shl00 : public CEm034StraightShell {
 public:
  CEm034Shl00();

  // In the shell work list; null when the pool is full.
  static CEm034Shl00* Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally);

 protected:
  void OnStrike(uint32_t flags) override;
  void OnParried(uint32_t flags) override;
};
