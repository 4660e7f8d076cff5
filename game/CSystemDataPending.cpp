#include "game/CSystemData.h"

CSystemData gSystemData;  // not built yet

uint8_t CSystemData::GetFrameRate() const { return 0; }  // not built yet
