#include "game/CStaffRoll.h"

CStaffRoll* CStaffRoll::Create(int) { return nullptr; }  // not built yet
