#pragma once
// An enemy of class Em that counts its reward drops and writes down its reactions, as it makes
// them, for the enemy tests.
#include <cstdint>
#include <vector>

#include "game/enemy/CNonPlayer.h"

namespace test {

template <class Em>
class RecordingEnemy : public Em {
 public:
  void DropRewards(const SEnemyCreateData*, uint32_t) override { ++drops; }
  void SetReaction(int32_t type, const void* arg) override {
    reactions.push_back(type);
    Em::SetReaction(type, arg);
  }

  int drops = 0;
  std::vector<int32_t> reactions;
};

}  // namespace test
