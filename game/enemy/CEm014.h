#pragma once
// The enemy of enemy id 32.
class CNonPlayer;
struct SEnemyCreateData;

class CEm014 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // Whether a thrown weapon may carry the enemy off now.
  static bool IsGrabbable(CNonPlayer* enemy);
};
