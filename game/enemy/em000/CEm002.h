#pragma once
// The simple enemy of enemy ids 8 to 11: the CEm000 implementation on its own row.
#include "game/enemy/em000/CEm000.h"

class CEm002 : public CEm000 {
 public:
  CEm002() : CEm000(&kEmSimpleRow[2]) {}
  ~CEm002() override = default;

  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};
