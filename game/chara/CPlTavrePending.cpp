#include "game/chara/CPlTavre.h"

void CPlTavre::CreateSplitPlayer(CPlayer*) {}  // not built yet
void CPlTavre::FireShot(CPlayer*, int, int, int, int) {}  // not built yet
