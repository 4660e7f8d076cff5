#include "game/enemy/CEm032Shl01.h"

bool CEm032Shl01::CreateN(CEm032* owner, const FMATRIX*, int, const CEmItems*) { return owner != nullptr; }  // not built yet
