#pragma once
// Stand-ins for the status menu's pages that are not built yet (the map page). This file's definitions replace the placeholders in this test program.
// While off (the default) every page fails to open, as the placeholders do; while on, each
// created page is a plain work opened at once, recorded by name, and the test scripts its result.
#include <cstdint>
#include <string>
#include <vector>

class CUIDMenuScreen;

namespace fake {

struct StatusPages {
  bool on = false;
  std::vector<std::string> created;  // page names in creation order
  CUIDMenuScreen* last = nullptr;
};
StatusPages& Status();

}  // namespace fake
