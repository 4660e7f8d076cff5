#include "game/UtilityFunc.h"

// Without the room's scenery queries nothing is hit.
bool UtilBounce(FVECTOR*, const FVECTOR*, FVECTOR*, float, SCollisionPoly*, IActor*) { return false; }  // not built yet

void UtilPlayEnemySe(uint32_t, const FVECTOR*, int8_t, int32_t, uint8_t) {}  // not built yet
