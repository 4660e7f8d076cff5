#include "game/CPlayer.h"

// not built yet
void CPlayer::StoreMissionData(CGameW*) {}

// not built yet
CPlayer* GameGetPlayer() { return nullptr; }
