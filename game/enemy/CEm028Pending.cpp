#include "game/enemy/CEm028.h"

// The attack actions run their table and continue at its end; their shells and the defeat reward
// are not built yet.
void CEm028::ActionPending() {  // not built yet
  if (mTable[0].IsEnd()) Continue();
}
void CEm028::PayDefeatReward() {}  // not built yet
