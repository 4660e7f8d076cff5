#include "game/enemy/CEm032.h"

void CEm032::AddOutsideConeTime() {}  // not built yet
CNonPlayer* CEm032::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
