#include "game/CPlayer.h"

// ---- Recovery ----

void CPlayer::ResetDamageState() {}  // not built yet
