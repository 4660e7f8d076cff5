#pragma once
// The enemy that stops time.

class CNonPlayer;
struct SEnemyCreateData;

class CEm029 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
  // On: a white flash and the models' bright drawing mode; off: restored.
  void SetBrightDraw(int on);
};

// The cart of enemy id 57.
class CEm029Cart {
 public:
  static CNonPlayer* Create(SEnemyCreateData* record, void* package, int mode);
};
