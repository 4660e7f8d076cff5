#include "game/ui/CUIDMemoryCard.h"

CUIDMemoryCard* CUIDMemoryCard::Create(SLoadOne*, int) { return nullptr; }  // not built yet
