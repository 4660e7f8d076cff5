#pragma once
// The enemy create record and the enemy factory: per enemy id its class code and the load group
// of its package; Create builds the enemy a record describes.
#include <cstdint>

#include "low/Vu0.h"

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
};
