#include "game/enemy/CEm023.h"

void CEm023::EventRestart() {}  // not built yet
void CEm023::EventFinish() {}  // not built yet
void CEm023::EventRemove() {}  // not built yet
CNonPlayer* CEm023::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
