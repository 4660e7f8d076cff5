#include "game/chara/CPlTavre.h"

void CPlTavre::StartGuitarOrbs() {}  // not built yet
bool CPlTavre::UpdateGuitarOrbs() { return false; }  // not built yet
