#include "game/ui/CUIDTotalRanking.h"

CUIDTotalRanking* CUIDTotalRanking::Create(SLoadOne*, int) { return nullptr; }  // not built yet
