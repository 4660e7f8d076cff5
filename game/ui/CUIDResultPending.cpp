#include "game/ui/CUIDResult.h"

CUIDResult* CUIDResult::Create(SLoadOne*, uint8_t) { return nullptr; }  // not built yet
