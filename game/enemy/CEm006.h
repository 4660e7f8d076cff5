#pragma once
// The enemy of enemy id 24.
class CNonPlayer;
struct SEnemyCreateData;

class CEm006 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};

class CActor;
class CBone;

// The shell of the enemy's reactions 23 (variant 0) and 29 (variant 1).
class CEm006Shl00 {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints, int variant);
};
