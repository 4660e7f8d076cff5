#include "game/CPlayerWeapon.h"

CBone* CPlayerWeapon::GetBone(int) { return nullptr; }  // not built yet
void CPlayerWeapon::SetColorEffect(int, uint32_t) {}  // not built yet
void CPlayerWeapon::SetOtMode(int) {}  // not built yet
const FMATRIX* CPlayerWeapon::GetTipMatrix() { return nullptr; }  // not built yet

// not built yet
PlayerWeaponCreate gPlayerWeaponCreate[PLWP_CLASS_NUM] = {};
