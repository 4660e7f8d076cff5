#include "game/CPlayerWeapon.h"

#include <cstring>

#include "game/CPlayer.h"

// not built yet: the record stays empty.
void MakeEquipSet(SPlayerStatus* status, const uint8_t*) { std::memset(status, 0, sizeof *status); }

void CopyEquipSet(uint8_t*, const SPlayerStatus*) {}  // not built yet
