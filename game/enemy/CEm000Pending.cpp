#include "game/enemy/CEm000.h"

CNonPlayer* CEm000::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
CActor* CEm000Shl00::Create(CNonPlayer*, CBone* const*) { return nullptr; }  // not built yet
CActor* CEm000Shl01::Create(CNonPlayer*, CBone* const*) { return nullptr; }  // not built yet
