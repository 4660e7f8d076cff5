#pragma once
// What the sound engine and the screen effects read of the game context (the mission's record;
// none outside a mission) and of its player.
#include <cstdint>

struct GameSoundContext {
  bool exists;          // a mission is running
  bool hasPlayer;       // its player actor exists
  uint8_t playerForm;   // non-zero: the alternate form
  uint8_t playerFlag;   // 1 lowers kinds 7 and 8 by an octave while `playByte` is 0
  uint8_t playByte;     // 0 in normal play
  uint8_t flag;         // selects the later enemy sound numbers
};

GameSoundContext GameGetSoundContext();

struct FVECTOR;

// The position (x, y, z) of the game context's player; false without a game context or player.
bool GameGetPlayerPosition(FVECTOR* position);
