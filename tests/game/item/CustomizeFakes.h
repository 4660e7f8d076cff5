#pragma once
// Stand-ins for the customize shop's page screens that are not built yet. This file's
// definitions replace the placeholders in this test program. While off (the default) each such
// screen fails to open, as the placeholders do; while on, each is a plain page work opened at
// once, and the test scripts its result.
#include "game/ui/CUIDCustom.h"

namespace fake {

struct CustomizeScreens {
  bool on = false;
};
CustomizeScreens& Customize();

}  // namespace fake
