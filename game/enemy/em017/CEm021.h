#pragma once
// The two largest group enemies, ids 39 and 40 (class codes 21 and 22): a CEm017 set up from
// their own package. Everything after the set-up is CEm017's.
#include "game/enemy/em017/CEm017.h"

class CEm021 : public CEm017 {
 public:
  CEm021() = default;
  ~CEm021() override = default;

  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  void Move() override;
  void Setup() override;
};
