#include "game/enemy/CEm034.h"

CNonPlayer* CEm034::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
