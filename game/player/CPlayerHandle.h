#pragma once
// A weak reference to a player that knows when the player is gone. Players enter a small table
// when they are built and leave it when they are destroyed; each change bumps the slot's
// generation, so a handle taken earlier answers null afterwards, even when a new player takes
// the same memory. The shells of a player hold it this way and never touch a destroyed owner.
#include <cstdint>

class CPlayer;

constexpr int PL_HANDLE_SLOTS = 16;

class CPlayerHandle {
 public:
  CPlayerHandle() = default;
  // The handle of a registered player; an empty handle for null or an unregistered player.
  static CPlayerHandle Of(const CPlayer* player);
  // The player while it exists; null once it was destroyed, and for an empty handle.
  CPlayer* Get() const;
  bool IsEmpty() const { return mGeneration == 0; }

  // The player's construction and destruction. Register is false (reported) when the table is full.
  static bool Register(CPlayer* player);
  static void Unregister(const CPlayer* player);

 private:
  uint16_t mSlot = 0;
  uint32_t mGeneration = 0;  // 0 for an empty handle
};
