#include "game/CUIDExtraInfo.h"

CUIDExtraInfo* CUIDExtraInfo::Create(SLoadOne*) { return nullptr; }  // not built yet
