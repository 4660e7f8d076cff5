#pragma once
// The enemy of enemy ids 44 and 46 to 48: alone (variants 0 to 2) or as one of the two parts of a
// CEm027 pair.
class CEm027;
class CNonPlayer;
struct SEnemyCreateData;

class CEm026 {
 public:
  // Alone: (null, 16, 2, variant); a part of a pair: (controller, part, part, part + 1). Null
  // when the pool is exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package, CEm027* controller, int a, int b, int c);
};
