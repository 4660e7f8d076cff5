#pragma once
// Stand-ins for the screens of the mission-select menu and the mission-start scene (the total
// ranking is the real screen). This file's
// definitions replace the placeholders in this test program. While off (the default) every
// screen fails to open, as the placeholders do; while on, each created screen is a plain screen
// work opened at once, recorded by name with what it was made with, and the test scripts its
// answer.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

namespace fake {

struct MisSelectScreen {
  std::string name;
  std::vector<int32_t> args;  // the values it was made with, after the file
  int file = -1;    // the data number of the file it was made from, -1 none
  int second = -1;  // the mission-start screen's second page
  CUIDMenuScreen* screen = nullptr;
};

struct MisSelectScreens {
  bool on = false;
  std::vector<MisSelectScreen> created;
  // The last screen made, and the names in creation order.
  CUIDMenuScreen* Last() const { return created.empty() ? nullptr : created.back().screen; }
  std::vector<std::string> Names() const;
};
// The data number of a load record's file, -1 none.
int FileNo(const SLoadOne* record);
MisSelectScreens& MisSelectMenus();

}  // namespace fake
