#include "game/enemy/CEm021.h"

CNonPlayer* CEm021::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
