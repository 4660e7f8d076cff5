#include "game/ui/CUIDStatusMap.h"

CUIDStatusMap* CUIDStatusMap::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
