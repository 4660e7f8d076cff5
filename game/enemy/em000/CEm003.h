#pragma once
// The simple enemy of enemy ids 12 to 15: the CEm000 implementation on its own row.
#include "game/enemy/em000/CEm000.h"

class CEm003 : public CEm000 {
 public:
  CEm003() : CEm000(&kEmSimpleRow[3]) {}
  ~CEm003() override = default;

  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
