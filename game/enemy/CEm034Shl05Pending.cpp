#include "game/enemy/CEm034Shl05.h"

CEm034Shl05* CEm034Shl05::Create(const FVECTOR&, const FVECTOR&, uint8_t) { return nullptr; }  // not built yet
