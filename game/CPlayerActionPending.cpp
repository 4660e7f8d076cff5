#include "game/CPlayer.h"

// ---- Action handlers ----

void CPlayer::ActTransform() {}  // not built yet
void CPlayer::ActHoverIdle() {}  // not built yet
void CPlayer::ActHoverMove() {}  // not built yet
void CPlayer::ActHoverAim() {}  // not built yet
void CPlayer::ActHoverStart() {}  // not built yet
void CPlayer::MoveDamage() {}  // not built yet

// ---- Recovery ----

void CPlayer::ResetDamageState() {}  // not built yet

// ---- Guard and wall checks ----

bool CPlayer::UpdateGuardHold() { return false; }  // not built yet
bool CPlayer::CheckWallClimb(int) { return false; }  // not built yet
