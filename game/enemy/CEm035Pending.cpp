#include "game/enemy/CEm035.h"

// The movement, guard, reaction and attack thinks past think 23.
void CEm035::RunOtherThink() {}  // not built yet
// The thrown sword of action 105.
void CEm035::ThrowSword() {}  // not built yet
