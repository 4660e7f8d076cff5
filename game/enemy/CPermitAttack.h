#pragma once
// The attack permissions the player grants to the enemies that seize it: a number of slots (at
// most 10) that such an enemy takes before it grabs.
#include <cstdint>

constexpr int PERMIT_ATTACK_MAX = 10;

class CPermitAttack {
 public:
  // n slots (at most 10), all free.
  void SetAttackNum(int n);
  // Once a frame.
  void Update();
  // A slot is free.
  bool IsFree() const;
  // Takes a free slot for the argument; false without one.
  bool Take(int arg);
};
