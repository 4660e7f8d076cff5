#include "game/enemy/CEm010.h"

CNonPlayer* CEm010::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
