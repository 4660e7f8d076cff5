#include "game/CPlayerWeapon.h"

#include <cstring>

#include "game/SPlayerStatus.h"

CBone* CPlayerWeapon::GetBone(int) { return nullptr; }  // not built yet
void CPlayerWeapon::SetColorEffect(int, uint32_t) {}  // not built yet
void CPlayerWeapon::SetOtMode(int) {}  // not built yet
const FMATRIX* CPlayerWeapon::GetTipMatrix() { return nullptr; }  // not built yet

// not built yet
PlayerWeaponCreate gPlayerWeaponCreate[PLWP_CLASS_NUM] = {};

// not built yet: the record stays empty.
void MakeEquipSet(SPlayerStatus* status, const uint8_t*) { std::memset(status, 0, sizeof *status); }

void CopyEquipSet(uint8_t*, const SPlayerStatus*) {}  // not built yet
