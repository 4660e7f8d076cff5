#pragma once
// The sample installation's movies: the logo, the project's name in the sample's letters, fading
// in from black and out again, on a black 512 x 448 picture, without sound; and the opening.
#include <cstdint>
#include <string>

namespace sample {

constexpr const char* SAMPLE_LOGO_TEXT = "GRM3SE";
constexpr int SAMPLE_LOGO_WIDTH = 512;
constexpr int SAMPLE_LOGO_HEIGHT = 448;
constexpr int SAMPLE_LOGO_FRAMES = 50;  // at 25 a second: two seconds
constexpr int SAMPLE_LOGO_FPS = 25;
constexpr int SAMPLE_LOGO_SCALE = 12;   // screen pixels per letter pixel
constexpr uint32_t SAMPLE_LOGO_COLOR = 0xE0B040;  // the letters at full strength
// The movie's file, in the installation's folder, and the "[movies]" line that names it.
constexpr const char* SAMPLE_LOGO_FILE = "logo.mpg";
constexpr const char* SAMPLE_LOGO_MOVIE_LINE = "2 logo.sfd 512 448\n";

// The opening movie, which plays after the logo and whenever the title is left alone: the
// sample's name in pale blue letters, fading in and out like the logo.
constexpr const char* SAMPLE_OPENING_TEXT = "THE SAMPLE ROOMS";
constexpr int SAMPLE_OPENING_SCALE = 5;
constexpr uint32_t SAMPLE_OPENING_COLOR = 0x80A0E0;
constexpr const char* SAMPLE_OPENING_FILE = "opening.mpg";
constexpr const char* SAMPLE_OPENING_MOVIE_LINE = "8 opening.sfd 512 448\n";

// The letters' strength in picture `index` (0 .. 1): up over the first 12 pictures, down over the
// last 12.
double SampleLogoStrength(int index);

// Writes the logo movie, or the opening, to `path`; false with a one-line reason.
bool WriteSampleLogo(const std::string& path, std::string* error);
bool WriteSampleOpening(const std::string& path, std::string* error);

}  // namespace sample
