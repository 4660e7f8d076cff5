/*
 * Answers questions about the room's players, enemies and camera through the mediator's pointers.
 * Those used here may be null, and the caller then gets a neutral result: a null player, 255, no
 * area, or a signal sent to nobody.
 */
#include "game/core/CGameMediator.h"

#include "game/core/CAppli.h"
#include "game/camera/CCameraCtrl.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/world/IActor.h"
#include "high/work/CWork.h"
#include "low/KernelAssert.h"

namespace {
constexpr const char* kSource = "game/CGameMediator";
constexpr uint8_t kNoPlayer = 255;
}  // namespace

CPlayer* CGameMediator::FindPlayer(int characterType) {
  for (CPlayer* player : mpPlayer) {
    if (player != nullptr && player->GetCharType() == characterType) return player;
  }
  return nullptr;
}

uint8_t CGameMediator::GetPlayerNo(const IActor* actor) {
  if (actor == nullptr || actor->mKind > ACTOR_KIND_PLAYER_SHELL) return kNoPlayer;
  if (!KernelAssert(actor->mId <= 3, "false", kSource, __LINE__)) return kNoPlayer;
  // An id in range that matches no player slot is reported, then answered with the first player's
  // number.
  if (CPlayer* player = FindPlayer(actor->mId)) return static_cast<uint8_t>(player->GetPlayerNo());
  KernelAssert(false, "pPlayer", kSource, __LINE__);
  // Without a first player there is no number to give.
  return mpPlayer[PL_MAIN] != nullptr ? static_cast<uint8_t>(mpPlayer[PL_MAIN]->GetPlayerNo()) : kNoPlayer;
}

void CGameMediator::BroadcastSignal(uint8_t code) {
  if (mpEnemySetCtrl == nullptr) return;
  for (IActor* enemy = mpEnemySetCtrl->IterateStart(); enemy != nullptr; enemy = mpEnemySetCtrl->IterateNext()) {
    const CWork* work = dynamic_cast<const CWork*>(enemy);
    // Enemies that are CWork objects get the signal only in the running state; one that is not a
    // CWork has no life state to test and always gets it.
    if (work == nullptr || work->GetLifeState() == WORK_STATE_RUNNING) enemy->OnSignal(code, nullptr);
  }
}

uint8_t CGameMediator::GetCameraFlag() const {
  return mpCameraCtrl != nullptr ? mpCameraCtrl->GetChosenArea() : CAM_AREA_NONE;
}

CGameMediator* GetGameMediator() { return GetGameContext(); }
