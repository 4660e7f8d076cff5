#include "game/UtilityFunc.h"

// Without the room's scenery queries nothing is hit.
bool UtilBounce(FVECTOR*, const FVECTOR*, FVECTOR*, float, SCollisionPoly*, IActor*) { return false; }  // not built yet
