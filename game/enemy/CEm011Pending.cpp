#include "game/enemy/CEm011.h"

CNonPlayer* CEm011::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
bool CEm011::IsGuardOn(const CNonPlayer*) { return false; }  // not built yet
