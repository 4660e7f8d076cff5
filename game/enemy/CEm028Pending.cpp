#include "game/enemy/CEm028.h"

// The event's defeat reward (red orbs scaled by level, style experience) has no service yet.
void CEm028::PayDefeatReward() {}  // not built yet
