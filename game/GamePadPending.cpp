#include "game/GamePad.h"

// not built yet
bool IsMenuDecide() { return false; }

// not built yet
bool IsMenuCancel() { return false; }
