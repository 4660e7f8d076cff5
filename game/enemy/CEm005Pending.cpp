#include "game/enemy/CEm005.h"

CNonPlayer* CEm005::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
