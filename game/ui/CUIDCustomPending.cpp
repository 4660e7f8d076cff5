#include "game/ui/CUIDCustom.h"

CUIDStyleSelect* CUIDStyleSelect::Create(SLoadOne*, CCustomizeData*, uint8_t) { return nullptr; }  // not built yet
CUIDStyleSelectV* CUIDStyleSelectV::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
