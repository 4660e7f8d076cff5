#include "game/CGameW.h"

// not built yet: no screen break is made, so none runs.
bool CGameW::PrepareBreak(int) { return false; }  // not built yet
void CGameW::StartBreak() {}  // not built yet
bool CGameW::IsBreakDone() const { return true; }  // not built yet: no break runs
void CGameW::RemoveBreak() {}  // not built yet
