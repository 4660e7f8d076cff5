#include "game/enemy/CEm007.h"

CNonPlayer* CEm007::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
