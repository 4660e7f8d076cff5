#pragma once
// The sample installation's mission select: its heading, one row a menu entry (the entry's name,
// and for a difficulty the mission number between its arrows), the costume's panel and arrows,
// the assist question and the guide marks.
#include <array>
#include <cstdint>
#include <vector>

namespace sample {

// Boxes in layout units (the drawing area's 512 units across, about its middle, y up): left,
// bottom, right, top. Entry e's row: its name, and (entries 0 to 5) its mission number.
constexpr float SAMPLE_MIS_SELECT_ROW_TOP = 136.0f;
constexpr float SAMPLE_MIS_SELECT_ROW_PITCH = 22.0f;
constexpr float SAMPLE_MIS_SELECT_ROW_HEIGHT = 18.0f;
constexpr float SAMPLE_MIS_SELECT_NAME_LEFT = -230.0f;
constexpr float SAMPLE_MIS_SELECT_NAME_RIGHT = -90.0f;
constexpr float SAMPLE_MIS_SELECT_NUMBER_LEFT = -40.0f;
constexpr float SAMPLE_MIS_SELECT_NUMBER_RIGHT = 80.0f;
// The box of a row's piece from `left` to `right`.
inline std::array<float, 4> SampleMisSelectBox(int entry, float left, float right) {
  const float bottom = SAMPLE_MIS_SELECT_ROW_TOP - SAMPLE_MIS_SELECT_ROW_PITCH * static_cast<float>(entry) - SAMPLE_MIS_SELECT_ROW_HEIGHT;
  return {left, bottom, right, bottom + SAMPLE_MIS_SELECT_ROW_HEIGHT};
}
// The heading on the backdrop, "MISSION SELECT".
constexpr float SAMPLE_MIS_SELECT_HEADING_BOX[4] = {-130.0f, 152.0f, 130.0f, 176.0f};
// The names of entries 0 to 11 (12 and above are never offered).
constexpr const char* SAMPLE_MIS_SELECT_NAMES[12] = {"EASY",    "NORMAL",  "HARD",    "VERY HARD", "HARDEST", "ONE HIT",
                                                     "MISSION 21", "THEATRE", "RANKING", "GALLERY",   "SAVE",    "LOAD"};

// The mission select's layouts as the screen reads them (layout k's model in chunk 2k, its
// textures in chunk 2k + 1); the file adds its own items after them.
std::vector<std::vector<uint8_t>> SampleMisSelectChunks();
// A costume's preview: the model in chunk 0, textures in chunk 1.
std::vector<std::vector<uint8_t>> SampleCostumeChunks();

}  // namespace sample
