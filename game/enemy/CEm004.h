#pragma once
// The simple enemy of enemy ids 16 to 19.
class CNonPlayer;
struct SEnemyCreateData;

class CEm004 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
