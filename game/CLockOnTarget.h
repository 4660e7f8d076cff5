#pragma once
// The lock-on lists of the two players.

class IActor;

class CLockOnTarget {
 public:
  // The entries of a player's lock-on list this frame, and the actor of one of them (actors of
  // kind 6 are skipped: null).
  static int GetNum(int playerNo);
  static IActor* GetEntryActor(int playerNo, int index);
  // The actor a player has locked on to; null without one.
  static IActor* GetLockOnActor(int playerNo);
};
