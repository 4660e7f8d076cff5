#pragma once
// The swarm minion (enemy id 54): a small flyer that hovers, circles and lunges at the player and
// burrows to rise again from below. Most are summoned by the swarm boss (CEm032) while it is
// dived: those take their slot's formation point about the player and attack on its commands.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"

class CEm032;
struct SEnemyCreateData;

constexpr int EM033_ENEMY_ID = 54;
constexpr int EM033_CLASS_CODE = 36;

// The minion's states.
enum : int32_t {
  EM033_HOVER = 0,
  EM033_FORMATION = 1,
  EM033_CIRCLE = 2,
  EM033_APPROACH = 3,
  EM033_LUNGE = 4,
  EM033_COMMANDED_LUNGE = 5,
  EM033_RECOIL = 6,
  EM033_KNOCKED = 7,
  EM033_LAUNCHED = 8,
  EM033_BURROW = 9,
  EM033_DEATH = 10,
};

class CEm033 : public CNonPlayer {
 public:
  // Pooled create in the enemy work list with a copy of the record; null when the pool is
  // exhausted or the model has more than 8 joints.
  static CNonPlayer* Create(SEnemyCreateData* record, void* package);

  CEm032* mpOwner = nullptr;
  int32_t mState = EM033_BURROW;
  uint8_t mFromBoss = 0;
  uint8_t mSlot = 0;
  uint8_t mReqDie = 0;
};
