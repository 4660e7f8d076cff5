#include "game/ui/CUIDCustom.h"

CUIDCustomSkill* CUIDCustomSkill::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
CUIDCustomGun* CUIDCustomGun::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
CUIDCustomWeapon* CUIDCustomWeapon::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
CUIDStyleSelect* CUIDStyleSelect::Create(SLoadOne*, CCustomizeData*, uint8_t) { return nullptr; }  // not built yet
CUIDStyleSelectV* CUIDStyleSelectV::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
