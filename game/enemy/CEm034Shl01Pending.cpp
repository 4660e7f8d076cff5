#include "game/enemy/CEm034Shl01.h"

CEm034Shl01* CEm034Shl01::Create(const FVECTOR&, uint8_t, uint8_t, CEm034*) { return nullptr; }  // not built yet
