#pragma once
// The simple enemy of enemy ids 8 to 11.
class CNonPlayer;
struct SEnemyCreateData;

class CEm002 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
