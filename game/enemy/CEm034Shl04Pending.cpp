#include "game/enemy/CEm034Shl04.h"

CEm034Shl04* CEm034Shl04::Create(const FVECTOR&, const FVECTOR&, float) { return nullptr; }  // not built yet
