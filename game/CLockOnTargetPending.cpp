#include "game/CLockOnTarget.h"

// not built yet
CLockOnTarget* CLockOnTarget::GetCurrentTarget(int) { return nullptr; }

// not built yet
int CLockOnTarget::GetNum(int) { return 0; }

// not built yet
IActor* CLockOnTarget::GetEntryActor(int, int) { return nullptr; }

void CLockOnTarget::ResetList(int) {}  // not built yet
void CLockOnTarget::BeginFrame(int) {}  // not built yet
bool CLockOnTarget::Select(int, int) { return false; }  // not built yet
CLockOnTarget* CLockOnTarget::GetCurrent(int, FVECTOR*) { return nullptr; }  // not built yet
int CLockOnTarget::CountMultiLock(int) { return 0; }  // not built yet
CLockOnTarget* CLockOnTarget::GetMultiTarget(int, int, FVECTOR*) { return nullptr; }  // not built yet
IActor* CLockOnTarget::GetLockOnActor() { return nullptr; }  // not built yet
