#include "game/ui/CUIDStatusWeapon.h"

CUIDStatusWeapon* CUIDStatusWeapon::Create(SLoadOne*, CCustomizeData*) { return nullptr; }  // not built yet
