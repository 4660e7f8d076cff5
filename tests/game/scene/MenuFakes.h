#pragma once
// Stand-ins for the credit page screens, and a record of the option screens. This file's
// definitions replace the credit pages' placeholders in this test program: while off (the
// default) no page can be made; while on, each is a plain work of list 44, recorded. The option
// screens are the real ones: ScanOptions() notes those that appeared in list 44 since its last
// call, and the test scripts what they report.
#include <set>
#include <string>
#include <vector>

#include "game/ui/CUIDOption.h"
#include "game/ui/CUIDStaffRoll.h"

namespace fake {

struct CreditPage {
  int fileNo;  // the page file's number, -1 without a file
  float displayTime;
  int position;
  CUIDStaffRoll* screen;
};

struct MenuScreens {
  bool on = false;
  std::vector<CreditPage> pages;
  std::vector<std::string> options;  // option screens in creation order
  std::vector<int> optionFiles;      // the data file each was made from, -1 without one
  CUIDOptionScreen* lastOption = nullptr;
  std::set<const CWork*> seen;       // the screens of list 44 at the last scan
};
MenuScreens& Menus();
void ScanOptions();

}  // namespace fake
