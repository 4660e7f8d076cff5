#include "game/CUIDResultBP.h"

CUIDResultBP* CUIDResultBP::Create(SLoadOne*) { return nullptr; }  // not built yet
