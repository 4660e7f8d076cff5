#pragma once
// The sample installation's mission result: the rows' labels with their digits and rank letters,
// the overall rank and its stamp, the bonuses, and the menu of three items.
#include <cstdint>
#include <vector>

namespace sample {

// Boxes in layout units (the drawing area's 512 units across, about its middle, y up): left,
// bottom, right, top.
// The labels of the five rows (time, orbs gained, style, damage taken, items used).
constexpr const char* SAMPLE_RESULT_LABELS[5] = {"TIME", "ORBS", "STYLE", "DAMAGE", "ITEMS"};
constexpr float SAMPLE_RESULT_LABEL_BOXES[5][4] = {
    {-230.0f, 118.0f, -110.0f, 140.0f}, {-230.0f, 90.0f, -110.0f, 112.0f}, {-230.0f, 62.0f, -110.0f, 84.0f},
    {-230.0f, 34.0f, -110.0f, 56.0f},   {-230.0f, 6.0f, -110.0f, 28.0f},
};
// The menu's items: the save, the mission select, the next mission, in one row, far enough apart
// that the row reads as three items.
constexpr const char* SAMPLE_RESULT_MENU_WORDS[3] = {"SAVE", "MISSION SELECT", "NEXT MISSION"};
constexpr float SAMPLE_RESULT_MENU_BOXES[3][4] = {
    {-240.0f, -130.0f, -190.0f, -112.0f},
    {-131.0f, -130.0f, 39.0f, -112.0f},
    {98.0f, -130.0f, 244.0f, -112.0f},
};
// The bonuses' captions after their digits: the rank bonus's and the mission bonus's unit.
constexpr const char* SAMPLE_RESULT_BONUS_UNIT = "ORBS";
constexpr float SAMPLE_RESULT_BONUS_UNIT_BOXES[2][4] = {
    {10.0f, -40.0f, 70.0f, -18.0f},
    {10.0f, -70.0f, 70.0f, -48.0f},
};

// The time's digits and colons on the first row: "00:00:00", each colon in the middle of the
// gap between two pairs of digits.
constexpr float SAMPLE_RESULT_TIME_BOX[4] = {-80.0f, 118.0f, 30.0f, 140.0f};
constexpr float SAMPLE_RESULT_TIME_COLONS[2] = {-45.0f, -5.0f};
// The result picture of a clear, on the right below the overall rank: a panel that reads
// "MISSION CLEAR".
constexpr float SAMPLE_RESULT_PICTURE_BOX[4] = {120.0f, -84.0f, 232.0f, -28.0f};

// The result's layouts as the screen reads them (layout k's textures in chunk 2k, its model in
// chunk 2k + 1).
std::vector<std::vector<uint8_t>> SampleResultChunks();
// The result picture's file: its textures in chunk 0, its model in chunk 1.
std::vector<std::vector<uint8_t>> SampleResultPictureChunks();

}  // namespace sample
