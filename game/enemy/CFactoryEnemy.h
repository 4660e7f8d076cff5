#pragma once
// The enemy create record and the enemy factory: per enemy id its class code and the load group
// of its package; Create builds the enemy a record describes.
#include <cstdint>

#include "low/Vu0.h"

class CEm027;
class CNonPlayer;

// Which enemy, where, facing where, how it enters, what it drops and four class parameters.
struct SEnemyCreateData {
  int8_t EnemyID;          // 0..63
  uint8_t reserved0[15];
  FVECTOR Pos;             // w = 1
  uint16_t RotY;           // 0x10000 a turn
  uint16_t AppearType;
  uint16_t DropCode;       // decimal fields: vitality orbs, gauge orbs, red orbs off
  uint8_t reserved1[2];
  int32_t Param[4];
  uint8_t reserved2[8];
};
static_assert(sizeof(SEnemyCreateData) == 64);

// Enemy ids of the table.
constexpr int ENEMY_ID_COUNT = 64;
// Class codes 0..45.
constexpr int ENEMY_CLASS_COUNT = 46;
// What a CEm026 of any variant reads as.
constexpr int ENEMY_ID_PAIR_PART = 44;
constexpr int ENEMY_CLASS_PAIR_PART = 26;
constexpr int ENEMY_CLASS_PAIR = 27;

// The create functions by class code. Codes 27 to 30 (the CEm026 family) go through the pair
// functions; a null entry has no class.
struct SEnemyClassTable {
  CNonPlayer* (*create[ENEMY_CLASS_COUNT])(SEnemyCreateData* record, void* package);
  CEm027* (*createPairController)(SEnemyCreateData* record, void* package, int mode);
  // (controller, a, b, c): a part of a pair (controller, part, part, part + 1) or one alone
  // (null, 16, 2, variant).
  CNonPlayer* (*createPairPart)(SEnemyCreateData* record, void* package, CEm027* controller, int a, int b, int c);
};

class IFactoryEnemy {
 public:
  virtual ~IFactoryEnemy() = default;
  virtual CNonPlayer* Create(SEnemyCreateData* record, void* package) = 0;
};

class CFactoryEnemy : public IFactoryEnemy {
 public:
  // The enemy the record describes, registered with the room's enemy-set control and placed;
  // null when its class code has no class or the class's create failed.
  CNonPlayer* Create(SEnemyCreateData* record, void* package) override;
  // The load group 0..31 of an enemy id; -1 for an id outside the table.
  static int GetLoadGroup(int enemyId);
  // The class code of an enemy id; -1 for an id outside the table.
  static int GetClassCode(int enemyId);
  // The class table in use; null puts the game's own back. Answers the one before.
  static const SEnemyClassTable* SetClassTable(const SEnemyClassTable* table);
};
