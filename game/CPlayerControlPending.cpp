#include "game/CPlayer.h"
#include "low/KernelStep.h"

// ---- Input checks ----

// not built yet
void CPlayer::CheckInput() { KernelStep("CPlayer::CheckInput"); }

bool CPlayer::CheckGround(float) { return false; }  // not built yet

// ---- Forms and transformation ----

uint8_t CPlayer::SetFormRequest(int) { return 0; }  // not built yet
int16_t CPlayer::ApplyForm(uint8_t, uint8_t, uint8_t) { return 0; }  // not built yet
void CPlayer::SetForm(int, bool) {}  // not built yet
bool CPlayer::ReapplyActionMotion(bool) { return false; }  // not built yet
void CPlayer::TransformEffect(int) {}  // not built yet

// not built yet
float CPlayer::CalcDamageRate() {
  KernelStep("CPlayer::CalcDamageRate");
  return 1.0f;
}

// ---- Style actions ----

void CPlayer::EndTimeControl(int) {}  // not built yet
void CPlayer::EndSplit(int) {}  // not built yet
void CPlayer::PlaySplitEffect(int) {}  // not built yet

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
