#pragma once
// The sample installation's head-up display file, drawn from generated pictures: the vitality
// gauge in the top left corner with the transformation gauge's orbs (and their aura and charge
// overlay) below it and the style icon below those; the red-orb count in the top right corner
// with the style-rank emblem below it, above the points bar the rank display draws itself at
// (520, 47) of a 640-wide screen; the event timer and counter at the top in the middle; the
// lock-on cursors over the scene. The enemy gauge and the weapon-switch display are in the file
// with empty quads: the sample draws nothing for them.
#include <cstdint>
#include <vector>

namespace sample {

// The display's places in layout units (the 512 x 448 drawing area about its centre, y up).
constexpr float SAMPLE_HUD_GAUGE_X = -230.0f;   // the left end of the gauge's first segment
constexpr float SAMPLE_HUD_GAUGE_Y = 180.0f;    // the gauge's middle line
constexpr float SAMPLE_HUD_SEGMENT = 23.0852f;  // a segment's width (1000 of vitality)
constexpr float SAMPLE_HUD_ORB_X = 230.0f;      // the middle of the orb count's last digit
constexpr float SAMPLE_HUD_ORB_Y = 176.0f;
constexpr float SAMPLE_HUD_DIGIT_WIDTH = 13.3f;
constexpr float SAMPLE_HUD_DIGIT_HEIGHT = 22.0f;

// The transformation gauge: ten orbs in a row from the middle of the first, each a ring (its
// frame) round a disc (its fill); the decoration a short upright rule left of the first.
constexpr float SAMPLE_HUD_DF_X = -220.0f;
constexpr float SAMPLE_HUD_DF_Y = 150.0f;
constexpr float SAMPLE_HUD_DF_PITCH = 20.0f;
constexpr float SAMPLE_HUD_DF_SIZE = 16.0f;  // a ring's outer diameter
constexpr float SAMPLE_HUD_DF_FILL = 11.0f;  // a disc's diameter
constexpr float SAMPLE_HUD_DF_RULE_X = -234.0f;

// The style icon: a framed digit (icon + 1) in a square; right of it the three level pips in a
// row above the ten experience segments.
constexpr float SAMPLE_HUD_STYLE_X = -216.0f;
constexpr float SAMPLE_HUD_STYLE_Y = 112.0f;
constexpr float SAMPLE_HUD_STYLE_SIZE = 32.0f;
constexpr float SAMPLE_HUD_PIP_X = -193.0f;  // the middle of the first pip
constexpr float SAMPLE_HUD_PIP_Y = 118.0f;
constexpr float SAMPLE_HUD_PIP_PITCH = 10.0f;
constexpr float SAMPLE_HUD_PIP_SIZE = 6.0f;
constexpr float SAMPLE_HUD_EXP_X = -196.0f;  // the left end of the first segment
constexpr float SAMPLE_HUD_EXP_Y = 104.0f;   // the segments' middle line
constexpr float SAMPLE_HUD_EXP_PITCH = 7.0f;

// The style-rank emblem: the rank's digit in a frame, centred over the points bar.
constexpr float SAMPLE_HUD_RANK_X = 185.0f;
constexpr float SAMPLE_HUD_RANK_Y = 136.0f;
constexpr float SAMPLE_HUD_RANK_WIDTH = 24.0f;
constexpr float SAMPLE_HUD_RANK_HEIGHT = 36.0f;

// The event timer "MM:SS:FF" and under it the event counter "value/target", three digits each
// (hidden leading digits), both centred on x = 0, a digit's width to each place.
constexpr float SAMPLE_HUD_TIMER_Y = 176.0f;
constexpr float SAMPLE_HUD_COUNTER_Y = 148.0f;

// The lock-on cursor: four magenta corner brackets about the target, a magenta dot in the middle
// and the three vitality pips in white below; a multi-lock cursor is a smaller set of brackets.
constexpr float SAMPLE_HUD_CURSOR_SIZE = 40.0f;
constexpr float SAMPLE_HUD_CURSOR_DOT = 6.0f;
constexpr float SAMPLE_HUD_CURSOR_PIP_Y = -28.0f;
constexpr float SAMPLE_HUD_CURSOR_PIP_PITCH = 10.0f;
constexpr float SAMPLE_HUD_MULTI_SIZE = 20.0f;
// The cursors' magenta (0xAABBGGRR), a colour no other piece of the display shows.
constexpr uint32_t SAMPLE_HUD_CURSOR_COLOUR = 0x80801080u;

// The x of the middle of timer part `part` (0 the last digit) and of counter part `part` (0-2
// the target from its last digit, 3-5 the value, 6 the slash).
float SampleHudTimerX(int part);
float SampleHudCounterX(int part);

std::vector<uint8_t> SampleHudFile();

}  // namespace sample
