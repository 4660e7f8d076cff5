#pragma once
// A stand-in for the title screen. This file's definition replaces the placeholder in this test
// program. While off (the default) the screen cannot be made, as with the placeholder; while on,
// Create makes a plain title work whose fields the test scripts.
#include "game/ui/CUIDTitle.h"

namespace fake {

struct TitleScreen {
  bool on = false;
  CUIDTitle* last = nullptr;
  const SLoadOne* file = nullptr;  // what the last screen was made from
  int made = 0;
};
TitleScreen& Title();

}  // namespace fake
