#pragma once
// The enemy of enemy ids 35 to 38 (class codes 17 to 20).
class CNonPlayer;
struct SEnemyCreateData;

class CEm017 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
