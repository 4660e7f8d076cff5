#include "game/enemy/CFactoryEnemy.h"

int CFactoryEnemy::GetLoadGroup(int) { return -1; }  // not built yet

CNonPlayer* CFactoryEnemy::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
