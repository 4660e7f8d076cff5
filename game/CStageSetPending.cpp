#include "game/CStageSet.h"

// not built yet
int CStageSet::CountBreakRest() { return 0; }
