#include "game/ui/CUIDStaffRoll.h"

CUIDStaffRoll* CUIDStaffRoll::Create(SLoadOne*, float, int) { return nullptr; }  // not built yet
