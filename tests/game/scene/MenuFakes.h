#pragma once
// Stand-ins for the option screens. This file's definitions replace
// the placeholders in this test program. While off (the default) no screen can be made, as with
// the placeholders; while on, each screen is a plain work of list 44, recorded, and the test
// scripts what it reports. A screen named in `failing` cannot be made even while on.
#include <set>
#include <string>
#include <vector>

#include "game/ui/CUIDOption.h"

namespace fake {

struct MenuScreens {
  bool on = false;
  std::set<std::string> failing;
  std::vector<std::string> options;  // option screens in creation order
  std::vector<int> optionFiles;      // the data file each was made from, -1 without one
  CUIDOptionScreen* lastOption = nullptr;
};
MenuScreens& Menus();

}  // namespace fake
