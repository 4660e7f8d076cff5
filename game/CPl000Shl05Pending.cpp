#include "game/CPl000Shl05.h"

CWork* CPl000Shl05::Create(CPlayer*, const FVECTOR*, int, int) { return nullptr; }  // not built yet
