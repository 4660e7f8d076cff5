#include "game/enemy/CEm035.h"

// The thrown sword of action 105.
void CEm035::ThrowSword() {}  // not built yet
// A summoned sword shot.
void CEm035::SpawnShot(const FVECTOR&, const FVECTOR&, int) {}  // not built yet
// A ring sword of the super move.
void CEm035::SpawnRingSword(int, int) {}  // not built yet
