#pragma once
// The swarm boss (enemy id 53): what its damage part asks of it.
#include "game/enemy/CNonPlayer.h"

class CEm032 : public CNonPlayer {
 public:
  // A hit of type 1 makes the boss more impatient: its outside-the-cones timer gains the gain of
  // its band and phase while it is below its limit.
  virtual void AddOutsideConeTime();
};
