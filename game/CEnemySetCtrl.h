#pragma once
// The room's enemy-set control.
#include <cstdint>

class IActor;

class CEnemySetCtrl {
 public:
  // The live enemies in list order; null at the end.
  IActor* IterateStart();
  IActor* IterateNext();
  // Flags 1: live enemies other than those of enemy id 27 count; 2: the battle-lock byte
  // counts; 4: a set not started yet counts.
  bool IsBattleActive(int flags);

  // What the head-up display reads.
  const uint8_t* mpCommand = nullptr;  // the running set's script command (0 when none runs)
  int32_t mLiveCount = 0;              // live enemies
  uint8_t mHold = 0;                   // set by the event script: the enemies do not count as cleared
  int32_t mKillCount = 0;              // enemies killed in the running set
};
