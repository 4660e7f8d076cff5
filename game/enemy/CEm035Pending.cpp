#include "game/enemy/CEm035.h"

CNonPlayer* CEm035::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
