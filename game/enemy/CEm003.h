#pragma once
// The simple enemy of enemy ids 12 to 15.
class CNonPlayer;
struct SEnemyCreateData;

class CEm003 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
