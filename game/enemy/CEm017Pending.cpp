#include "game/enemy/CEm017.h"

CNonPlayer* CEm017::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
