#pragma once
// The simple enemy of enemy ids 4 to 7: the CEm000 implementation on its own row.
#include "game/enemy/em000/CEm000.h"

class CEm001 : public CEm000 {
 public:
  CEm001() : CEm000(&kEmSimpleRow[1]) {}
  ~CEm001() override = default;

  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
