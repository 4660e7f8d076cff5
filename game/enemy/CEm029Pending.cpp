#include "game/enemy/CEm029.h"

// not built yet
void CEm029::SetBrightDraw(int) {}
