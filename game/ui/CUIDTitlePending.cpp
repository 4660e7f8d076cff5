#include "game/ui/CUIDTitle.h"

CUIDTitle* CUIDTitle::Create(SLoadOne*) { return nullptr; }  // not built yet
