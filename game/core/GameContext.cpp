/*
 * Copies the player actor's position out, or returns false with the target untouched when a
 * pointer is null.
 */
#include "game/core/GameContext.h"

#include "game/player/CPlayer.h"
#include "game/world/IActor.h"

bool GameGetPlayerPosition(FVECTOR* position) {
  CPlayer* player = GameGetPlayer();
  const IActor* actor = player != nullptr ? player->GetActor() : nullptr;
  if (actor == nullptr || position == nullptr) return false;
  *position = actor->mPos;
  return true;
}
