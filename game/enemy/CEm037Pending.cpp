#include "game/enemy/CEm037.h"

void CEm037::EventResume() {}  // not built yet
void CEm037::EventReset() {}  // not built yet
void CEm037::EventEnd() {}  // not built yet
CEm037* CEm037::GetFinalBoss() { return nullptr; }  // not built yet
CNonPlayer* CEm037::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
