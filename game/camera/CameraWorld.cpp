/*
 * Answers the cameras' questions by walking from the game mediator to the player, enemy sets or
 * stage, testing each pointer on the way, so a missing link gives null or false. The position
 * lookup goes through the actor lookup, which goes through the player lookup. Nothing is cached
 * here, so each call sees the current state.
 */
#include "game/camera/CameraWorld.h"

#include "game/enemy/CEnemySetCtrl.h"
#include "game/core/CGameMediator.h"
#include "game/player/CPlayer.h"
#include "game/world/CStage.h"
#include "game/world/IActor.h"
#include "low/CPad.h"
#include "low/KernelCConfigData.h"
#include "win32/WinKeyboard.h"

namespace {

constexpr uint16_t kCentreControl = 0x400;
constexpr uint16_t kStickLeft = 0x8000;
constexpr uint16_t kStickRight = 0x2000;

}  // namespace

CPlayer* CameraPlayer(bool second) {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[second ? 1 : PL_MAIN] : nullptr;
}

IActor* CameraPlayerActor(bool second) {
  CPlayer* player = CameraPlayer(second);
  return player != nullptr ? player->GetActor() : nullptr;
}

bool CameraPlayerPos(FVECTOR* out, bool second) {
  const IActor* actor = CameraPlayerActor(second);
  if (actor == nullptr) return false;
  *out = actor->mPos;
  // Whatever w the actor holds, the caller gets a point, so a matrix's translation applies to it.
  out->w = 1.0f;
  return true;
}

bool CameraBattle(int flags) {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr && mediator->mpEnemySetCtrl->IsBattleActive(flags);
}

CCollisionScr* CameraScenery() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpStage != nullptr ? mediator->mpStage->GetCollisionScr() : nullptr;
}

bool CameraCentrePressed() {
  // The configured entry is itself the button mask, so a remapped control is followed; pad and
  // keyboard are tested with the same mask.
  const uint16_t mask = gConfigData.keys[gConfigData.GetKeyIndex(kCentreControl)];
  return (CPad::GetTrg(0) & mask) != 0 || WinKeyIsPressed(mask);
}

bool CameraStickLeft() { return (CPad::GetStickOn(0, PAD_STICK_RIGHT) & kStickLeft) != 0; }

bool CameraStickRight() { return (CPad::GetStickOn(0, PAD_STICK_RIGHT) & kStickRight) != 0; }
