#pragma once
// The boss of enemy id 26.
class CNonPlayer;
struct SEnemyCreateData;

class CEm008 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
