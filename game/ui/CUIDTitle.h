#pragma once
// The title screen (a work of list 44), made from the title-screen file. The start menu reads
// its choice once a frame and writes its input and leaving bytes.
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

// The title screen's choices.
enum : int32_t {
  TITLE_NEW_GAME = 0,
  TITLE_LOAD = 1,
  TITLE_OPTIONS = 2,
  TITLE_QUIT = 3,
  TITLE_NONE = -1,
  TITLE_IDLE_RESET = -2,  // the player did something: the idle timer starts again
  TITLE_RESET = 255,      // written by the start menu when it takes the screen back
};

class CUIDTitle : public CWork {
 public:
  // Null when the screen cannot be made.
  static CUIDTitle* Create(SLoadOne* file);

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  int32_t mChoice = TITLE_NONE;
  int32_t mCharacter = 0;  // the character type chosen with a new game
  uint8_t mInputOn = 1;
  uint8_t mLeaving = 0;
};
