#include "win32/WinKeyboard.h"

void WinKeySetDefaultBindings() {}  // not built yet
