/*
 * Lets code refer to a player without holding a bare pointer. A handle stores a slot and its
 * generation, and both registering and removing change the generation, so Get returns null for a
 * handle made before either.
 */
#include "game/player/CPlayerHandle.h"

#include "low/KernelAssert.h"

namespace {

CPlayer* sPlayers[PL_HANDLE_SLOTS] = {};
// Never 0 for a registered slot; counts every registration and removal.
uint32_t sGenerations[PL_HANDLE_SLOTS] = {};

// The highest value would add up to 0, which Get takes as no player, so it goes to 1.
uint32_t NextGeneration(uint32_t generation) { return generation + 1 == 0 ? 1 : generation + 1; }

}  // namespace

CPlayerHandle CPlayerHandle::Of(const CPlayer* player) {
  CPlayerHandle handle;
  // A null or unregistered player yields the default handle.
  if (player == nullptr) return handle;
  for (int slot = 0; slot < PL_HANDLE_SLOTS; ++slot) {
    if (sPlayers[slot] == player) {
      handle.mSlot = static_cast<uint16_t>(slot);
      handle.mGeneration = sGenerations[slot];
      break;
    }
  }
  return handle;
}

CPlayer* CPlayerHandle::Get() const {
  if (mGeneration == 0 || mSlot >= PL_HANDLE_SLOTS || sGenerations[mSlot] != mGeneration) return nullptr;
  return sPlayers[mSlot];
}

bool CPlayerHandle::Register(CPlayer* player) {
  for (int slot = 0; slot < PL_HANDLE_SLOTS; ++slot) {
    if (sPlayers[slot] == nullptr) {
      sPlayers[slot] = player;
      sGenerations[slot] = NextGeneration(sGenerations[slot]);
      return true;
    }
  }
  return KernelAssert(false, "player handle table full", "game/CPlayerHandle", __LINE__);
}

void CPlayerHandle::Unregister(const CPlayer* player) {
  for (int slot = 0; slot < PL_HANDLE_SLOTS; ++slot) {
    if (sPlayers[slot] == player) {
      sPlayers[slot] = nullptr;
      sGenerations[slot] = NextGeneration(sGenerations[slot]);
      return;
    }
  }
}
