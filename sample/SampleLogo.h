#pragma once
// The sample installation's logo movie: the project's name in the sample's letters, fading in
// from black and out again, on a black 512 x 448 picture, without sound.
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

// The letters' strength in picture `index` (0 .. 1): up over the first 12 pictures, down over the
// last 12.
double SampleLogoStrength(int index);

// Writes the movie to `path`; false with a one-line reason.
bool WriteSampleLogo(const std::string& path, std::string* error);

}  // namespace sample
