#include "game/GamePad.h"

void UpdatePadState() {}  // not built yet
bool IsMenuDecide() { return false; }  // not built yet
bool IsMenuCancel() { return false; }  // not built yet
bool IsMenuCursorMoved() { return false; }  // not built yet
