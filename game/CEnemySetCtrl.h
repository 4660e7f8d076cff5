#pragma once
// The room's enemy-set control.

class IActor;

class CEnemySetCtrl {
 public:
  // The live enemies in list order; null at the end.
  IActor* IterateStart();
  IActor* IterateNext();
  // Flags 1: live enemies other than those of enemy id 27 count; 2: the battle-lock byte
  // counts; 4: a set not started yet counts.
  bool IsBattleActive(int flags);
};
