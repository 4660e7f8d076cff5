#include "game/enemy/CEm002.h"

CNonPlayer* CEm002::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
