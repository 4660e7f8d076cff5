#include "game/enemy/CEm032.h"

CNonPlayer* CEm032::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
