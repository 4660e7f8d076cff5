#pragma once
// The boss of enemy id 41: the reactions the event script triggers.
#include "game/world/IActor.h"

class CNonPlayer;
struct SEnemyCreateData;

constexpr int EM023_ENEMY_ID = 41;

class CEm023 : public IActor {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  void EventRestart();
  void EventFinish();
  // Ends the enemy.
  void EventRemove();
};
