#include "game/enemy/CEm006.h"

CNonPlayer* CEm006::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
CActor* CEm006Shl00::Create(CNonPlayer*, CBone* const*, int) { return nullptr; }  // not built yet
