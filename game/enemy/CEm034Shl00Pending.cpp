#include "game/enemy/CEm034Shl00.h"

CEm034Shl00* CEm034Shl00::Create(const FVECTOR&, const FVECTOR&, uint8_t) { return nullptr; }  // not built yet
