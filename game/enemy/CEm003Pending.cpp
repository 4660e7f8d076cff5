#include "game/enemy/CEm003.h"

CNonPlayer* CEm003::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
