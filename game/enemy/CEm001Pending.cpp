#include "game/enemy/CEm001.h"

CNonPlayer* CEm001::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
