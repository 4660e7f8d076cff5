#include "game/EffectSystem.h"

bool EffectSystemLoadItems(const char*, void*, uint32_t, int) { return false; }  // not built yet
