#pragma once
// The enemy of enemy ids 39 and 40 (class codes 21 and 22).
class CNonPlayer;
struct SEnemyCreateData;

class CEm021 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
