#include "game/CItem.h"

uint8_t ItemHeldKind = 255;

int ItemGetCategory(int) { return 2; }  // not built yet
bool ItemIsNotOrb(int) { return true; }  // not built yet
CItemOrb* ItemCreateAt(int, const FVECTOR*, bool) { return nullptr; }  // not built yet
CItemOrb* ItemCreateOnce(int, int, const FVECTOR*, bool) { return nullptr; }  // not built yet
bool ItemDropOrbs(int, const FVECTOR*, float) { return false; }  // not built yet
bool ItemDropOrbsEx(int, const FVECTOR*, float, bool) { return false; }  // not built yet
CItemOrb* ItemDropScatterRange(int, const FVECTOR*, float, float) { return nullptr; }  // not built yet
bool ItemIsOrbPresent() { return false; }  // not built yet
void ItemSetRoom(const void*, uint32_t) {}  // not built yet
