#include "game/enemy/CEm032.h"

void CEm032::AddOutsideConeTime() {}  // not built yet
