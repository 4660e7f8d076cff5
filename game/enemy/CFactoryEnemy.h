#pragma once
// The enemy factory's table: per enemy id its class code and the load group of its package.

class CFactoryEnemy {
 public:
  // The load group 0..31 of an enemy id; -1 for an id outside the table.
  static int GetLoadGroup(int enemyId);
};
