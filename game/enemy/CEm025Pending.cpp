#include "game/enemy/CEm025.h"

CNonPlayer* CEm025::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
