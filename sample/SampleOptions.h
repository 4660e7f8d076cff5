#pragma once
// The sample installation's option screens: the option list, the game options and the keyboard's
// key assignment, each a file of layouts whose parts show the screens' words, and their help texts.
// The controller's assignment has no screen in the sample (its icons are pictures of pad buttons).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/MessageWriter.h"

namespace sample {

// Pack file numbers of the option list (the game's logical number 430), the game options (435) and
// the keyboard's assignment (445).
constexpr int SAMPLE_OPTION_LIST_FILE = 3930;
constexpr int SAMPLE_GAME_OPTIONS_FILE = 3931;
constexpr int SAMPLE_KEYBOARD_FILE = 3932;

// Boxes in layout units (left, bottom, right, top): the list's heading, its rows' labels by item
// (items 1 and 6 are never offered and have none) and the keys' line under it.
constexpr float SAMPLE_OPTION_HEADING_BOX[4] = {-80.0f, 158.0f, 80.0f, 182.0f};
constexpr const char* SAMPLE_OPTION_WORDS[11] = {"GAME OPTIONS", "",         "SUBTITLES", "SOUND",    "VOLUME", "RESOLUTION",
                                                "",             "KEYBOARD", "CONTROLLER", "DEFAULTS", "EXIT"};
// The bottom edge of each item's row: the list holds its rows at these heights.
constexpr float SAMPLE_OPTION_ROW_BOTTOM[11] = {131.0f,   0.0f,      103.039f,  75.2321f, 47.4253f, 19.6185f,
                                                0.0f,     -8.18831f, -35.4683f, -63.2989f, -91.1057f};
constexpr float SAMPLE_OPTION_ROW_HEIGHT = 20.0f;
constexpr float SAMPLE_OPTION_LABEL_LEFT = -220.0f;
constexpr float SAMPLE_OPTION_LABEL_RIGHT = -40.0f;
inline void SampleOptionLabelBox(int item, float box[4]) {
  box[0] = SAMPLE_OPTION_LABEL_LEFT;
  box[1] = SAMPLE_OPTION_ROW_BOTTOM[item];
  box[2] = SAMPLE_OPTION_LABEL_RIGHT;
  box[3] = SAMPLE_OPTION_ROW_BOTTOM[item] + SAMPLE_OPTION_ROW_HEIGHT;
}
constexpr float SAMPLE_OPTION_KEYS_BOX[4] = {-200.0f, -152.0f, 200.0f, -138.0f};
constexpr const char* SAMPLE_OPTION_KEYS_WORDS = "W S CHOOSE  A D CHANGE  K DECIDE  J EXIT";

// The keyboard's screen: its heading, each row's pad button (rows 0 to 7 on the left, 8 to 14 on
// the right, the key's name drawn after it), the two rows below and the keys' line.
constexpr float SAMPLE_KEYBOARD_HEADING_BOX[4] = {-60.0f, 150.0f, 60.0f, 174.0f};
constexpr const char* SAMPLE_KEYBOARD_ROW_WORDS[17] = {
    "L2", "L1", "UP", "RIGHT", "DOWN", "LEFT", "L3", "SELECT", "R2", "R1", "TRIANGLE", "SQUARE", "CIRCLE", "CROSS", "R3",
    "DONE", "DEFAULTS"};
void SampleKeyboardRowBox(int row, float box[4]);
constexpr const char* SAMPLE_KEYBOARD_KEYS_WORDS = "W S A D CHOOSE  K SET  J DONE";

// The pack's files, the [file-ids] lines that name them, and the help texts (messages 12000 on).
std::vector<std::pair<int, std::vector<uint8_t>>> SampleOptionFiles();
std::string SampleOptionFileIds();
std::vector<formats::MessageItem> SampleOptionTexts();

}  // namespace sample
