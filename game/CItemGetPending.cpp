#include "game/CItemGet.h"

void CItemGet::Request(int, int) {}  // not built yet
