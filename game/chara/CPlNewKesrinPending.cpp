#include "game/chara/CPlNewKesrin.h"

bool CPlNewKesrin::FireShell(CPlayer*, int) { return false; }  // not built yet
bool CPlNewKesrin::RaiseSwordRing(CPlayer*) { return false; }  // not built yet
bool CPlNewKesrin::LaunchSwordRing(CPlayer*, int) { return false; }  // not built yet
void CPlNewKesrin::OnFormChange(CPlayer*) {}  // not built yet
bool CPlNewKesrin::HasSummonedSword(const CPlayer*) { return false; }  // not built yet
uint8_t CPlNewKesrin::GetSwordEffect(const CPlayer*) { return 0; }  // not built yet
