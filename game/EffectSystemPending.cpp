#include "game/EffectSystem.h"

bool EffectSystemInit() { return true; }  // not built yet
void EffectSystemTerm() {}  // not built yet
void EffectSystemUpdate() {}  // not built yet
void EffectSystemPurge(int) {}  // not built yet
bool EffectSystemLoadPack(void*, uint32_t, int) { return false; }  // not built yet
bool EffectSystemLoadItems(const char*, void*, uint32_t, int) { return false; }  // not built yet
