#pragma once
// What the player reads of the chained boss while it fights it: which of the three armoured parts
// still live and where each part's bone 4 stands. The boss registers itself on the main player at
// set-up and clears the link when it goes.
#include <cstdint>

#include "low/Vu0.h"

class IChainedBoss {
 public:
  virtual ~IChainedBoss() = default;
  // 1 while part k (0..2) lives.
  virtual uint8_t IsPartAlive(int k) const = 0;
  // The translation of bone 4 of part k's skeleton; false without one.
  virtual bool GetPartPoint(int k, FVECTOR* out) const = 0;
};
