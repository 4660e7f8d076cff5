#include "game/chara/CPl000Shl.h"

CWork* CPl000Shl03::Create(CPlayer*, const FMATRIX*, int16_t) { return nullptr; }  // not built yet
CWork* CPl000Shl07::Create(const float*, void*, void*) { return nullptr; }  // not built yet
