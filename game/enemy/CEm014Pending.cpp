#include "game/enemy/CEm014.h"

CNonPlayer* CEm014::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
bool CEm014::IsGrabbable(CNonPlayer*) { return false; }  // not built yet
