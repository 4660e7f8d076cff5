#include "game/enemy/CEm033.h"

CNonPlayer* CEm033::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
