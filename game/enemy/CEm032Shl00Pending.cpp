#include "game/enemy/CEm032Shl00.h"

void CEm032Shl00::CreateN(const FMATRIX*, int) {}  // not built yet
