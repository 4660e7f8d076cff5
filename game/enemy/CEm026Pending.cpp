#include "game/enemy/CEm026.h"
#include "game/enemy/CEm026Shl00.h"

CNonPlayer* CEm026Shl00::Create(CEm026*, int) { return nullptr; }  // not built yet

