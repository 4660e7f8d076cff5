#pragma once
// The enemy of enemy id 28, whose young count under actor id 27.
class CNonPlayer;
struct SEnemyCreateData;

class CEm010 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
