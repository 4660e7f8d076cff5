#include "game/GamePad.h"

void UpdatePadState() {}  // not built yet
