#include "game/CGameW.h"

// not built yet
void CGameW::StoreSystemData() {}
