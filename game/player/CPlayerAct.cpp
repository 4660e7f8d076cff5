// What the action handlers share.
#include "game/player/CPlayerAct.h"

#include <cmath>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"

namespace plact {

// A full turn is 65536 units, so 90 degrees gives 16384. 180 gives 32768, which wraps to -32768 in
// 16 bits, the same heading.
int16_t Angle16(float degrees) { return static_cast<int16_t>(std::lround(degrees * 65536.0f / 360.0f)); }

bool InAir(const CPlayer& player) { return (player.GetStateFlags() & PL_STATE_AIR) != 0; }

// Not a pure query: it runs UpdateMotion, as AirFrame does, so using both in one frame updates the
// motion twice.
bool MotionEnded(CPlayer* player) { return player->UpdateMotion() == MOTION_STATE_END; }

// Clears one flag as it sets the other, so ground and air are never both left on.
void SetGroundFlags(CPlayer* player) {
  player->ClearStateFlag(PL_STATE_AIR);
  player->SetStateFlag(PL_STATE_GROUND);
}

void SetAirFlags(CPlayer* player) {
  player->ClearStateFlag(PL_STATE_GROUND);
  player->SetStateFlag(PL_STATE_AIR);
}

int ByPlayer(const CPlayer& player, int main, int split) { return player.IsSplitPlayer() ? split : main; }

void AirFrame(CPlayer* player) {
  // A landing ends the frame here, so no air movement or gravity is applied after it.
  if (player->LandingCheck()) return;
  player->UpdateGuardHold();
  player->UpdateMotion();
  player->MoveAirByStick();
  player->MoveWithGravity(player->mTargetYaw, 1.0f);
  player->UpdateGlide();
}

bool EnemySetsIdle() {
  const CGameMediator* mediator = GetGameMediator();
  // With no mediator or set controller, nothing can be busy, so the answer is true.
  return mediator == nullptr || mediator->mpEnemySetCtrl == nullptr || !mediator->mpEnemySetCtrl->IsBusy();
}

bool EnemyWithin(const FVECTOR& position, float radius) {
  constexpr float kSearch = 10000.0f;
  const CGameMediator* mediator = GetGameMediator();
  CEnemySetCtrl* sets = mediator != nullptr ? mediator->mpEnemySetCtrl : nullptr;
  IActor* enemy = sets != nullptr ? sets->GetNearEnemy(&position, kSearch) : nullptr;
  if (enemy == nullptr) return false;
  FVECTOR at;
  enemy->GetPos(&at);
  // Strictly less: an enemy exactly at the radius does not count.
  return Vu0Distance(&position, &at) < radius;
}

// The int arguments are StatusParam indices, not amounts. A stale key or no enemy in range leaves
// timer, points and gauge untouched.
void StyleBonus(CPlayer* player, uint64_t key, int distanceParam, int bonusParam, int memoryParam, int pointsParam,
                int gaugeParam) {
  CStylishCount* style = player->GetStylishCount();
  if (!style->IsFreshAction(key) || !EnemyWithin(player->mPos, player->StatusParam(distanceParam))) return;
  player->mStyleBonusTimer = player->StatusParam(bonusParam);
  style->AddHitPoint(key, player->StatusParam(memoryParam), player->StatusParam(pointsParam));
  player->ChargeDreadfireGauge(player->StatusParam(gaugeParam));
}

CEffectBase* BoneEffect(CPlayer* player, int number, int bone, uint32_t rateBits, bool linked) {
  const FMATRIX* matrix = player->GetBoneMatrix(bone);
  // Callers must accept null when the bone has no matrix.
  if (matrix == nullptr) return nullptr;
  return linked ? CEffectBase::CreateLink(3, number, matrix, 1, rateBits) : CEffectBase::Create(3, number, matrix, rateBits);
}

}  // namespace plact
