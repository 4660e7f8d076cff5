#pragma once
// The gamepad configuration tool: checks the controller, then runs the configuration window.
#include "padtool/CPadDevice.h"

class CPadConfigApp {
 public:
  // The string table: the same entries in the neutral and the Japanese language.
  enum StringId { IDS_NOT_SUPPORTED = 1, IDS_NO_CONTROLLER = 2 };
  static constexpr const char* ERROR_CAPTION = "padbind Error";
  // Without a display the window could never be clicked: the tool says so and ends.
  static constexpr const char* NO_DISPLAY = "there is no display to show the window on.";

  // The text of a string entry in the user's language (Japanese for "ja").
  static const char* LoadString(StringId id);

  // Opens the controller; refuses a missing one, or one with fewer than 4 axes or 12 buttons,
  // with an error box, and ends without a display; otherwise runs the window. False when it refused (or the window could
  // not open): the program ends either way.
  bool InitInstance();
  // Steps of InitInstance after opening: false, with the error box shown, when no controller
  // was chosen or it has too few axes or buttons.
  bool CheckDevice();

  CPadDevice& Device() { return device_; }

 private:
  CPadDevice device_;
};
