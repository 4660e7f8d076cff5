#pragma once
// Player character type 0.

class CPlayer;

class CPlTavre {
 public:
  // Creates the split double of the main player as the second player of the game context.
  static void CreateSplitPlayer(CPlayer* mainPlayer);
  // Fires the gun shot that the kind selects (the ride's spinning shot passes its trigger value).
  static void FireShot(CPlayer* player, int kind, int a, int b, int c);
};
