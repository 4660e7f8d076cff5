#include "game/ui/CUIDSaveBg.h"

CUIDSaveBg* CUIDSaveBg::Create(SLoadOne*) { return nullptr; }  // not built yet
