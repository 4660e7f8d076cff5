#pragma once
// The boss of enemy id 41: the reactions the event script triggers.
#include "game/world/IActor.h"

constexpr int EM023_ENEMY_ID = 41;

class CEm023 : public IActor {
 public:
  void EventRestart();
  void EventFinish();
  // Ends the enemy.
  void EventRemove();
};
