#include "game/enemy/CEm029.h"

// not built yet
void CEm029::SetBrightDraw(int) {}
CNonPlayer* CEm029::Create(SEnemyCreateData*, void*) { return nullptr; }  // not built yet
CNonPlayer* CEm029Cart::Create(SEnemyCreateData*, void*, int) { return nullptr; }  // not built yet
