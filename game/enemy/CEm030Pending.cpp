#include "game/enemy/CEm030.h"

CNonPlayer* CEm030::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
