#pragma once
// The player actor.

class CGameW;

class CPlayer {
 public:
  // Stores the player's state into the mission data.
  void StoreMissionData(CGameW* gameW);
};

// The current player actor of the game context; may be null.
CPlayer* GameGetPlayer();
