#include "game/CGameW.h"

// not built yet
void CGameW::StoreSystemData() {}

// not built yet
CGameW* GameGetMissionData() { return nullptr; }
