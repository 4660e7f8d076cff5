#pragma once
// Stand-ins for the result scene's screens (the story and palace results, the save background and
// the unlock announcement). This file's definitions replace the screens' placeholders in this test
// program. While off (the default) no screen can be made, as with the placeholders; while on, each
// screen is a work of list 44 that plays a short script and every screen made is logged in order.
// The pages of the mission-select menu that the scene starts run as built, on the menu's own
// stand-in screens (MisSelectFakes.h); the rig logs those screens too.
#include <cstdint>
#include <string>
#include <vector>

#include "game/ui/CUIDExtraInfo.h"
#include "game/ui/CUIDResult.h"
#include "game/ui/CUIDSaveBg.h"
#include "game/core/SFileDesc.h"

namespace fake {

struct ResultScreens {
  bool on = false;
  // The result screen: its break type and bonus; its choice once its last page is left; with
  // `offerSave` it first waits on its save page (the story's 9, the palace's 7) until told to go on.
  int32_t breakType = 0;
  int32_t bonus = 0;
  int32_t choice = 3;
  bool offerSave = false;
  int32_t saveBgResult = 1;  // what the save background reports; -1: it cannot be made
  // "result", "result final", "palace", "extra", "save bg"; the rig adds "ranking 8", "memoryCard 5".
  std::vector<std::string> log;
  std::vector<SFileDesc> files;              // the file of each screen made, in the log's order
  std::vector<int32_t> messagesShown;        // the announcement screens' messages, in order
  CUIDResultScreen* screen = nullptr;
};
ResultScreens& Result();

}  // namespace fake
