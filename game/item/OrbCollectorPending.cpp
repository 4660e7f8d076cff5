#include "game/item/CItem.h"

// The two collector gimmicks count what they receive.
void OrbCollectorReceive(int, int, int) {}  // not built yet
