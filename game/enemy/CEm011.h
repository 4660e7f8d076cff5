#pragma once
// The enemy of enemy id 29.
class CNonPlayer;
struct SEnemyCreateData;

class CEm011 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // The flag byte that keeps the enemy from being carried off while it is 1.
  static bool IsGuardOn(const CNonPlayer* enemy);
};
