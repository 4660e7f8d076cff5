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
