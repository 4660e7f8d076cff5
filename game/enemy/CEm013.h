#pragma once
// The archer of enemy id 31.
class CNonPlayer;
struct SEnemyCreateData;

class CEm013 {
 public:
  // Pooled create in the enemy work list with a copy of the record (the factory passes mode 1);
  // null when the pool is exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package, int mode);
};
