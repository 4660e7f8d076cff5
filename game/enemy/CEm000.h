#pragma once
// The simple enemy of enemy ids 0 to 3, 59 to 61.
class CNonPlayer;
struct SEnemyCreateData;

class CEm000 {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);
};

class CActor;
class CBone;

// The shells of the enemy's reactions 4 and 9; the reaction keeps no reference.
class CEm000Shl00 {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints);
};
class CEm000Shl01 {
 public:
  static CActor* Create(CNonPlayer* enemy, CBone* const* joints);
};
