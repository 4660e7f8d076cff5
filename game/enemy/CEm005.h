#pragma once
// The simple enemy of enemy ids 20 to 23, which spawns its young.
class CNonPlayer;
struct SEnemyCreateData;

class CEm005 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
