#include "game/ui/CUIDMissionStart.h"

CUIDMissionStart* CUIDMissionStart::Create(SLoadOne*, SLoadOne*, uint8_t) { return nullptr; }  // not built yet
