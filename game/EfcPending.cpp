#include "game/Efc.h"

CWork* EfcCreate(int, const FMATRIX*, CPlayer*) { return nullptr; }  // not built yet
CWork* EfcShadowCreate(int, CActor*, float) { return nullptr; }  // not built yet
void EfcFootStep(CActor*, CCharTblMgr*, int) {}  // not built yet
