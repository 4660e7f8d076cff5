#include "game/CPlNewKesrin.h"

uint8_t CPlNewKesrin::GetSwordEffect(const CPlayer*) { return 0; }  // not built yet
