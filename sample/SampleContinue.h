#pragma once
// The sample installation's continue dialog after a death: a half-clear panel over the room, the
// orb panel with the count of orbs held, the question whether to use a gold orb, the menu's rows
// (CONTINUE with an orb, RETRY MISSION, QUIT MISSION) and a YES and NO beside the row chosen.
#include <cstdint>
#include <vector>

namespace sample {

// Boxes in layout units (the drawing area's 512 units across, about its middle, y up): left,
// bottom, right, top. The menu's rows: the three-row menu shows all three, the two-row menu (no
// orb to continue with) the last two. They stand on the left, clear of the fallen player in the
// middle of the screen, each word on a plate of its own.
constexpr const char* SAMPLE_CONTINUE_ROWS[3] = {"CONTINUE", "RETRY MISSION", "QUIT MISSION"};
constexpr float SAMPLE_CONTINUE_ROW_LEFT = -230.0f;
constexpr float SAMPLE_CONTINUE_ROW_RIGHT = -40.0f;
constexpr float SAMPLE_CONTINUE_ROW_TOP = 21.0f;
constexpr float SAMPLE_CONTINUE_ROW_PITCH = 36.0f;
constexpr float SAMPLE_CONTINUE_ROW_HEIGHT = 22.0f;
// The YES and NO that confirm a row stand on its line, to the right of its words.
constexpr float SAMPLE_CONTINUE_YES_LEFT = 60.0f;
constexpr float SAMPLE_CONTINUE_YES_RIGHT = 110.0f;
constexpr float SAMPLE_CONTINUE_NO_LEFT = 130.0f;
constexpr float SAMPLE_CONTINUE_NO_RIGHT = 170.0f;
// The orbs held, tens and ones, beside the orb panel's orb and left of its ORBS caption.
constexpr float SAMPLE_CONTINUE_TENS_BOX[4] = {-6.0f, 45.0f, 12.0f, 75.0f};
constexpr float SAMPLE_CONTINUE_ONES_BOX[4] = {14.0f, 45.0f, 32.0f, 75.0f};
// The keys' line below the rows: W and S choose a row, K (decide) asks and answers, A and D choose
// between YES and NO.
constexpr float SAMPLE_CONTINUE_KEYS_BOX[4] = {-200.0f, -150.0f, 200.0f, -136.0f};
constexpr const char* SAMPLE_CONTINUE_KEYS_WORDS = "W S CHOOSE  K DECIDE  A D YES NO";
constexpr float SAMPLE_CONTINUE_ORBS_CAPTION_BOX[4] = {40.0f, 48.0f, 96.0f, 72.0f};
// Row r's piece from `left` to `right`.
struct SampleContinueBox {
  float box[4];
};
inline SampleContinueBox SampleContinueRowBox(int row, float left, float right) {
  const float top = SAMPLE_CONTINUE_ROW_TOP - SAMPLE_CONTINUE_ROW_PITCH * static_cast<float>(row);
  return {{left, top - SAMPLE_CONTINUE_ROW_HEIGHT, right, top}};
}

// The hint the dialog shows once a game, from the third death on, before its first question; K
// (decide) goes on.
constexpr int SAMPLE_CONTINUE_HINT = 12601;
constexpr const char* SAMPLE_CONTINUE_HINT_TEXT = "Tonics from the shop restore vitality.  K: go on";

// The smoke drifting behind the dialog (logical 820): a grey veil over the whole screen, chunk 0
// its model and chunk 1 its textures.
std::vector<uint8_t> SampleContinueSmokeFile();

// The dialog's file (logical 293): chunk 2i the model and 2i + 1 the textures of layout i, chunk 6
// the orb panel's motion.
std::vector<uint8_t> SampleContinueFile();

}  // namespace sample
