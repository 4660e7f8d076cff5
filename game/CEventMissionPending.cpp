#include "game/CEventMission.h"

// not built yet
int16_t CEventMission::GetPalaceCounter() const { return 0; }
