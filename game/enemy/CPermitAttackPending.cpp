#include "game/enemy/CPermitAttack.h"

void CPermitAttack::SetAttackNum(int) {}  // not built yet
void CPermitAttack::Update() {}  // not built yet
bool CPermitAttack::IsFree() const { return false; }  // not built yet
bool CPermitAttack::Take(int) { return false; }  // not built yet
