#pragma once
// The sample installation's title screen: the program's name on a backdrop, the main menu's words
// in a row, the questions before a new game, the two character pictures with their captions and
// marks, and a line that tells which keys choose and decide.
#include <cstdint>
#include <vector>

namespace sample {

// Boxes in layout units (the drawing area's 512 units across, about its middle, y up): left,
// bottom, right, top.
// The name, "GRAVEMOURN 3", on the backdrop.
constexpr float SAMPLE_TITLE_NAME_BOX[4] = {-210.0f, 90.0f, 210.0f, 150.0f};
// The main menu's entries, from "NEW GAME" to "QUIT", in a row.
constexpr float SAMPLE_TITLE_MENU_BOXES[4][4] = {
    {-236.0f, -80.0f, -112.0f, -56.0f},
    {-100.0f, -80.0f, 24.0f, -56.0f},
    {36.0f, -80.0f, 144.0f, -56.0f},
    {156.0f, -80.0f, 220.0f, -56.0f},
};
// The words of the main menu's entries, in the menu's order.
constexpr const char* SAMPLE_TITLE_MENU_WORDS[4] = {"NEW GAME", "CONTINUE", "OPTIONS", "QUIT"};
// The line under the menu, in the keyboard's keys: A and D move, K (cross) or Escape (START)
// decide; Enter is circle's key, which does not decide in English.
constexpr float SAMPLE_TITLE_GUIDE_BOX[4] = {-150.0f, -152.0f, 150.0f, -136.0f};
constexpr const char* SAMPLE_TITLE_GUIDE_WORDS = "A D CHOOSE  K ESC DECIDE";

// The title screen's file (SAMPLE_TITLE_FILE, the game's logical number 900).
std::vector<uint8_t> SampleTitleFile();

}  // namespace sample
