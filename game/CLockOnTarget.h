#pragma once
// The lock-on lists of the two players, and the lock-on target record that everything the player
// can lock on to carries.
#include "low/Vu0.h"

class IActor;

class CLockOnTarget {
 public:
  // The current target of a player's lock-on list; null when there is none or while an event
  // freezes the game.
  static CLockOnTarget* GetCurrentTarget(int playerNo);

  // The entries of a player's lock-on list this frame, and the actor of one of them (actors of
  // kind 6 are skipped: null).
  static int GetNum(int playerNo);
  static IActor* GetEntryActor(int playerNo, int index);
  // Empties both lists of a player; BeginFrame empties its registered list for the next frame.
  static void ResetList(int playerNo);
  static void BeginFrame(int playerNo);
  // The per-frame candidate update of a player; true with a current target.
  static bool Select(int keep, int playerNo);
  // The current target of a player with its position (when out is given); null when none.
  static CLockOnTarget* GetCurrent(int playerNo, FVECTOR* out);
  // The filled multi-lock slots of a player, and the target holding a slot with its position.
  static int CountMultiLock(int playerNo);
  static CLockOnTarget* GetMultiTarget(int playerNo, int slot, FVECTOR* out);
  // The actor the main player has locked on to; null without one.
  static IActor* GetLockOnActor();

  IActor* mpOwner = nullptr;  // the actor the record belongs to
  FVECTOR mPos{0.0f, 0.0f, 0.0f, 1.0f};
};
