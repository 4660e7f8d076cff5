#include "game/enemy/CEm030Shl01.h"

// not built yet
CEm030Shl01* CEm030Shl01::Create(const FVECTOR*, void*, void*, void*, void*, void*, CEm030*, float) { return nullptr; }
