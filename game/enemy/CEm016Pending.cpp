#include "game/enemy/CEm016.h"

CNonPlayer* CEm016::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
bool CEm016::IsGrabbable(CNonPlayer*) { return false; }  // not built yet
