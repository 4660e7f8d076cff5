#include "game/enemy/CEm028.h"

CNonPlayer* CEm028::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
