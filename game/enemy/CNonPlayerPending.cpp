// The enemy's notifications go to its AI object, which comes with the enemy framework; until then
// an enemy answers as the actor base does.
#include "game/enemy/CNonPlayer.h"

void CNonPlayer::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {}  // not built yet
void CNonPlayer::OnSignal(uint8_t, void*) {}  // not built yet
void CNonPlayer::OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnDeath(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnDamageMode0(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnDamageMode1(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnDamageMode2(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnRepel(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnDamageGiven(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnHitNoticeA(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnHitNoticeB(const SAttackStatus*, IActor*) {}  // not built yet
void CNonPlayer::OnGuard(const SAttackStatus*, IActor*) {}  // not built yet
bool CNonPlayer::CanBeGrabbed(uint8_t) { return false; }  // not built yet
void CNonPlayer::OnGrabbed(uint8_t) {}  // not built yet
bool CNonPlayer::IsGrabbed(uint8_t) { return false; }  // not built yet
bool CNonPlayer::IsPowerUp() { return false; }  // not built yet
void CNonPlayer::SetPowerUpForce(uint8_t) {}  // not built yet

void CNonPlayer::SetAppearMode1() {}  // not built yet
void CNonPlayer::SetAppearMode2() {}  // not built yet
void CNonPlayer::Remove() {}  // not built yet
void CNonPlayer::SetMotionA(int) {}  // not built yet
void CNonPlayer::SetMotionB(int) {}  // not built yet
void CNonPlayer::FollowGround() {}  // not built yet
void CNonPlayer::ApplyRootMotion() {}  // not built yet
float CNonPlayer::GetMotionFrame() { return 0.0f; }  // not built yet
bool CNonPlayer::IsMotionEnd() { return true; }  // not built yet
bool CNonPlayer::IsOnGround() { return false; }  // not built yet
bool CNonPlayer::IsWallHit() { return false; }  // not built yet
uint16_t CNonPlayer::GetWallAngle() { return 0; }  // not built yet
bool CNonPlayer::IsOnScreen() { return false; }  // not built yet
void CNonPlayer::DrawOverEffects() {}  // not built yet
void CNonPlayer::DrawNormal() {}  // not built yet
void CNonPlayer::SetReaction(int32_t, const void*) {}  // not built yet
void CNonPlayer::StartHitSwing(int) {}  // not built yet
void CNonPlayer::TakeAttackerRank() {}  // not built yet
float CNonPlayer::ScaleOrbAmount(uint32_t) { return 0.0f; }  // not built yet
void CNonPlayer::DropRewards(const SEnemyCreateData*, uint32_t) {}  // not built yet
void CNonPlayer::AddPowerUpGauge(float) {}  // not built yet
