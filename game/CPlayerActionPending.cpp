#include "game/CPlayer.h"

// ---- Action handlers ----

void CPlayer::ActNeutral() {}  // not built yet
void CPlayer::ActRunStart() {}  // not built yet
void CPlayer::ActRun() {}  // not built yet
void CPlayer::ActJump() {}  // not built yet
void CPlayer::ActJumpRise() {}  // not built yet
void CPlayer::ActAirJump() {}  // not built yet
void CPlayer::ActLand() {}  // not built yet
void CPlayer::ActAirborne() {}  // not built yet
void CPlayer::ActGunStance() {}  // not built yet
void CPlayer::ActGunWalk() {}  // not built yet
void CPlayer::ActGunMove() {}  // not built yet
void CPlayer::ActGunStop() {}  // not built yet
void CPlayer::ActSideJump() {}  // not built yet
void CPlayer::ActSideJumpMove() {}  // not built yet
void CPlayer::ActGuard() {}  // not built yet
void CPlayer::ActGuardHit() {}  // not built yet
void CPlayer::ActKnockBack() {}  // not built yet
void CPlayer::ActRoll() {}  // not built yet
void CPlayer::ActAirRoll() {}  // not built yet
void CPlayer::ActDash() {}  // not built yet
void CPlayer::ActTimeControl() {}  // not built yet
void CPlayer::ActSplit() {}  // not built yet
void CPlayer::ActVanish() {}  // not built yet
void CPlayer::ActNotify() {}  // not built yet
void CPlayer::ActWallRun() {}  // not built yet
void CPlayer::ActWallKick() {}  // not built yet
void CPlayer::ActEnemyStep() {}  // not built yet
void CPlayer::ActRide() {}  // not built yet
void CPlayer::ActRideJump() {}  // not built yet
void CPlayer::ActLaunch() {}  // not built yet
void CPlayer::ActWallChange() {}  // not built yet
void CPlayer::ActRecover() {}  // not built yet
void CPlayer::ActDeath() {}  // not built yet
void CPlayer::ActCaught() {}  // not built yet
void CPlayer::ActAppear() {}  // not built yet
void CPlayer::UpperGunStance() {}  // not built yet
void CPlayer::UpperGunWalk() {}  // not built yet
void CPlayer::UpperGunMove() {}  // not built yet

// ---- Gun aim ----

int CPlayer::CalcAimRow() { return mAimRow; }  // not built yet
int CPlayer::CalcGunAim(int) { return mAimRow; }  // not built yet
uint16_t CPlayer::SetGunShotMotion(int, uint8_t, bool) { return 0; }  // not built yet
