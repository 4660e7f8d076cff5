#pragma once
// Stand-ins for the customize shop's page screens and its picture file. This file's definitions
// replace the placeholders in this test program. While off (the default) every screen fails to
// open, as the placeholders do; while on, each created screen is a plain page work opened at
// once, recorded by name, and the test scripts its result.
#include <string>
#include <vector>

#include "game/ui/CUIDCustom.h"
#include "game/core/SFileDesc.h"

namespace fake {

struct CustomizeScreens {
  bool on = false;
  SFileDesc picture{0, -1};          // fileNo -1: no picture file
  std::vector<std::string> created;  // screen names in creation order
  CUIDCustomPage* last = nullptr;
  int cursorPage = -1;               // what the index was opened on
};
CustomizeScreens& Customize();

}  // namespace fake
