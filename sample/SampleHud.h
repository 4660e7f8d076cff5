#pragma once
// The sample installation's head-up display file: the vitality gauge in the top left corner, the
// red-orb count in the top right, drawn from one sheet of white cells and digits. The display's
// other pieces (transformation gauge, style icon, timer, counter, lock-on cursors, weapon icons)
// are in the file with empty quads: the sample draws nothing for them.
#include <cstdint>
#include <vector>

namespace sample {

// The display's places in layout units (the 512 x 448 drawing area about its centre, y up).
constexpr float SAMPLE_HUD_GAUGE_X = -230.0f;   // the left end of the gauge's first segment
constexpr float SAMPLE_HUD_GAUGE_Y = 180.0f;    // the gauge's middle line
constexpr float SAMPLE_HUD_SEGMENT = 23.0852f;  // a segment's width (1000 of vitality)
constexpr float SAMPLE_HUD_ORB_X = 200.0f;      // the middle of the orb count's last digit
constexpr float SAMPLE_HUD_ORB_Y = 180.0f;
constexpr float SAMPLE_HUD_DIGIT_WIDTH = 13.3f;
constexpr float SAMPLE_HUD_DIGIT_HEIGHT = 22.0f;

std::vector<uint8_t> SampleHudFile();

}  // namespace sample
