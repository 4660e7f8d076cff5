#include "game/CPlayer.h"
#include "low/KernelStep.h"

// ---- Damage ----

// not built yet
void CPlayer::Die(const SAttackStatus*, IActor*) { KernelStep("CPlayer::Die"); }

// not built yet
void CPlayer::SetDamageParam(int) { KernelStep("CPlayer::SetDamageParam"); }

void CPlayer::Damage(const SAttackStatus*, IActor*, const FVECTOR*) {}  // not built yet
void CPlayer::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {}  // not built yet
void CPlayer::OnDeath(const SAttackStatus*, IActor*) {}  // not built yet
void CPlayer::OnDamageMode0(const SAttackStatus*, IActor*) {}  // not built yet
void CPlayer::OnDamageMode1(const SAttackStatus*, IActor*) {}  // not built yet
void CPlayer::OnDamageMode2(const SAttackStatus*, IActor*) {}  // not built yet
void CPlayer::OnRepel(const SAttackStatus*, IActor*) {}  // not built yet
void CPlayer::OnDamageGiven(const SAttackStatus*, IActor*) {}  // not built yet

// ---- Guard ----

void CPlayer::UpdateGuardLevel() {}  // not built yet
bool CPlayer::SetActionGuard(int, int) { return false; }  // not built yet
