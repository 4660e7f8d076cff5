#include "game/CEm029.h"

// not built yet
void CEm029::SetBrightDraw(int) {}
