#include "game/enemy/CFactoryEnemy.h"

int CFactoryEnemy::GetLoadGroup(int) { return -1; }  // not built yet
