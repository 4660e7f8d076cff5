#pragma once
// Stand-ins for the result scene's screens (the story and palace results, the save background and
// the unlock announcement) and a look at the mission-select pages it runs. This file's
// definitions replace the screens' placeholders in this test program. While off (the default)
// no screen can be made, as with the placeholders, and the mission-select menu runs as linked;
// while on, each screen is a work of list 44 that plays a short script, every screen made and
// every page started is logged in order, and a started page answers `promptAnswer` at once.
#include <cstdint>
#include <string>
#include <vector>

#include "game/CUIDExtraInfo.h"
#include "game/CUIDResult.h"
#include "game/CUIDSaveBg.h"
#include "game/SFileDesc.h"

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
  int32_t promptAnswer = 1;
  std::vector<std::string> log;              // "result", "result final", "palace", "prompt 3", "extra", "save bg"
  std::vector<SFileDesc> files;              // the file of each screen made, in the log's order
  std::vector<int32_t> messagesShown;        // the announcement screens' messages, in order
  CUIDResultScreen* screen = nullptr;
};
ResultScreens& Result();

}  // namespace fake
