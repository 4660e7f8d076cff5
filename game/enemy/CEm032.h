#pragma once
// The swarm boss (enemy id 53).
#include "game/enemy/CNonPlayer.h"

struct SEnemyCreateData;

class CEm032 : public CNonPlayer {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // A hit of type 1 makes the boss more impatient: its outside-the-cones timer gains the gain of
  // its band and phase while it is below its limit.
  virtual void AddOutsideConeTime();
};
