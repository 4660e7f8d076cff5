#include "game/chara/CPlTavre.h"

void CPlTavre::UpdateWeaponState() {}  // not built yet
void CPlTavre::OnActionChange() {}  // not built yet
void CPlTavre::Taunt() {}  // not built yet
