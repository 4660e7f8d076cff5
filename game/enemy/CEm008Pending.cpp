#include "game/enemy/CEm008.h"

CNonPlayer* CEm008::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
