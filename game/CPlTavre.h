#pragma once
// Player character type 0.

class CPlayer;

class CPlTavre {
 public:
  // Creates the split double of the main player as the second player of the game context.
  static void CreateSplitPlayer(CPlayer* mainPlayer);
};
