#include "game/enemy/CEm030Shl00.h"

CEm030Shl00* CEm030Shl00::Create(CBone*, int, CEm030*) { return nullptr; }  // not built yet
