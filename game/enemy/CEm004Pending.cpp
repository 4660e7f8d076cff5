#include "game/enemy/CEm004.h"

CNonPlayer* CEm004::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
