#include "game/CScrnBreak.h"

CScrnBreak* CScrnBreak::Create(void*) { return nullptr; }  // not built yet
