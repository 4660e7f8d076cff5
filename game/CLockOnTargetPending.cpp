#include "game/CLockOnTarget.h"

// not built yet
int CLockOnTarget::GetNum(int) { return 0; }

// not built yet
IActor* CLockOnTarget::GetEntryActor(int, int) { return nullptr; }

// not built yet
IActor* CLockOnTarget::GetLockOnActor(int) { return nullptr; }
