#include "game/enemy/CEm026.h"

CNonPlayer* CEm026::Create(SEnemyCreateData*, void*, CEm027*, int, int, int) { return nullptr; }  // not built yet
