#include "game/CPlTavre.h"

void CPlTavre::CreateSplitPlayer(CPlayer*) {}  // not built yet
