#include "game/enemy/CEm016.h"

CNonPlayer* CEm016::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
