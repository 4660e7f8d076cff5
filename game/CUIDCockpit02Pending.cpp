#include "game/CUIDCockpit02.h"

void CUIDCockpit02::NotifyForm(int, int, int) {}  // not built yet
