#include "game/enemy/CEm031.h"

CNonPlayer* CEm031::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
