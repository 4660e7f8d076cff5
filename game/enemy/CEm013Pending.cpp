#include "game/enemy/CEm013.h"

CNonPlayer* CEm013::Create(SEnemyCreateData*, void*, int) { return nullptr; }  // not built yet
