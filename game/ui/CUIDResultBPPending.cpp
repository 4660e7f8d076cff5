#include "game/ui/CUIDResultBP.h"

CUIDResultBP* CUIDResultBP::Create(SLoadOne*) { return nullptr; }  // not built yet
