#include "game/ui/CUIDMisSelect.h"

CUIDMisSelect* CUIDMisSelect::Create(SLoadOne*, int, uint8_t, uint8_t) { return nullptr; }  // not built yet
