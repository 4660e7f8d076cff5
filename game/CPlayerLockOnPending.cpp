#include "game/CPlayer.h"

void CPlayer::UpdateLockOn() {}  // not built yet
bool CPlayer::CheckLockOnChange() { return false; }  // not built yet
bool CPlayer::SelectStanceGun() { return false; }  // not built yet
CLockOnTarget* CPlayer::FindLockOnTarget(FVECTOR*, int16_t) { return nullptr; }  // not built yet
void CPlayer::AimAtLockOn() {}  // not built yet
void CPlayer::ClearMultiLock() {}  // not built yet
