#pragma once
// A record of the option screens. The screens are the real ones: ScanOptions() notes those that
// appeared in list 44 since its last call, and the test scripts what they report.
#include <set>
#include <string>
#include <vector>

#include "game/ui/front/CUIDOption.h"

namespace fake {

struct MenuScreens {
  std::vector<std::string> options;  // option screens in creation order
  std::vector<int> optionFiles;      // the data file each was made from, -1 without one
  CUIDOptionScreen* lastOption = nullptr;
  std::set<const CWork*> seen;       // the screens of list 44 at the last scan
};
MenuScreens& Menus();
void ScanOptions();

}  // namespace fake
