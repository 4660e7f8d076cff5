#pragma once
// The final boss (enemy id 62): the reactions the event script triggers.
#include "game/world/IActor.h"

class CNonPlayer;
struct SEnemyCreateData;

constexpr int EM037_ENEMY_ID = 62;

class CEm037 : public IActor {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  void EventResume();
  void EventReset();
  // Ends the boss and its two attached objects.
  void EventEnd();
  // The current final boss, published by its create; null when there is none.
  static CEm037* GetFinalBoss();
};
