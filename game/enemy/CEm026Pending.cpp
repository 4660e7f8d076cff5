#include "game/enemy/CEm026.h"
#include "game/enemy/CEm026Shl00.h"

void CEm026::ActAttack() { ChangeAction(2); }  // not built yet
void CEm026::ActPairSequence() { ChangeAction(2); }  // not built yet
void CEm026::StartLunge() {}  // not built yet
CNonPlayer* CEm026Shl00::Create(CEm026*, int) { return nullptr; }  // not built yet
