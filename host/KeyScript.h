#pragma once
// A test aid for driving the program from outside: with GRM3SE_KEY_SCRIPT naming a file, every
// keyboard read takes the next whole line written to that file, if there is one, and holds the
// keys it names for that read alone. A line names keys by their letter or digit ("K", "7") or by
// name ("Return", "Escape", "Space", "Up", "Down", "Left", "Right", "Tab", "Back"), separated by
// spaces; an empty line holds none. The word "Close" presses the main window's close box. The file
// may be appended to while the program runs (a fifo works too). Without the variable nothing is
// read.
#include <cstdint>
#include <string_view>

#include "host/Keyboard.h"

namespace host {

// Marks the keys that one script line names in down and sets *close when it names the close box;
// false when a name is unknown (the known ones still count).
bool AddKeyScriptLine(std::string_view line, uint8_t down[KEY_CODE_COUNT], bool* close);

// Marks the keys of the script's next line, when a whole one is waiting; the file is opened at
// the first call. An unknown key or a file that cannot be opened is reported once on standard
// error.
void AddKeyScript(uint8_t down[KEY_CODE_COUNT]);

}  // namespace host
