#pragma once
// A record of the screens of the mission-select menu and the mission-start scene. The real
// screens are made; each frame Scan() notes the new ones in work list 44 by name, with what they
// were made with, and the test scripts their answer by writing it (a screen made from the tests'
// small files cannot set itself up and leaves its answer alone after its first frame).
#include <cstdint>
#include <set>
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
  std::vector<MisSelectScreen> created;
  std::set<const CWork*> seen;  // the screens of list 44 at the last scan
  // The last screen made, and the names in creation order.
  CUIDMenuScreen* Last() const { return created.empty() ? nullptr : created.back().screen; }
  std::vector<std::string> Names() const;
  // Notes the screens that appeared in list 44 since the last scan.
  void Scan();
};
// The data number of a load record's file, -1 none.
int FileNo(const SLoadOne* record);
MisSelectScreens& MisSelectMenus();

}  // namespace fake
