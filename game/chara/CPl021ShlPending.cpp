#include "game/chara/CPl021Shl00.h"
#include "game/chara/CPl021Shl01.h"
#include "game/chara/CPl021Shl02.h"
#include "game/chara/CPl021Shl03.h"

CWork* CPl021Shl00::Create(const FVECTOR&, const FVECTOR&, CPlayer*) { return nullptr; }  // not built yet
CPl021Shl01* CPl021Shl01::Create(CPlayer*, int, int, char) { return nullptr; }  // not built yet
void CPl021Shl01::SetOrder(int) {}  // not built yet
CWork* CPl021Shl02::Create(const FVECTOR&, const FVECTOR&, CPlayer*, uint8_t) { return nullptr; }  // not built yet
CWork* CPl021Shl03::Create(CPlayer*, const FMATRIX*, int16_t) { return nullptr; }  // not built yet
