#include "game/ui/CUIDExtraInfo.h"

CUIDExtraInfo* CUIDExtraInfo::Create(SLoadOne*) { return nullptr; }  // not built yet
