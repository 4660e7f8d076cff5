#include "game/enemy/CEm012.h"

CNonPlayer* CEm012::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
