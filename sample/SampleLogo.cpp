/*
 * Makes movies of one centred line of letters on black, fading in and out. The two public writers
 * differ only in words, scale and colour. WriteWords lays the line out once, then hands
 * host::WriteMovieFile a painter that draws each picture from its index alone, and returns that
 * call's result.
 */
#include "sample/SampleLogo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/MovieEncoder.h"
#include "sample/SampleFont.h"

namespace sample {

namespace {

constexpr int kFade = 12;
constexpr int kLetterColumns = 5;
constexpr int kLetterRows = 7;  // the rows above the line: the name has no descenders
constexpr int kAdvance = 6;     // a letter and one column of space

// strength must lie in 0 to 1, or a channel could spill into the next. 0xE0 at one half gives
// 0x70; bits above the low 24 are dropped.
uint32_t Scaled(uint32_t color, double strength) {
  const auto channel = [&](int shift) {
    return static_cast<uint32_t>(std::lround(((color >> shift) & 0xFF) * strength)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

}  // namespace

// Picture 0 has 1/12, pictures 11 to 38 full strength and picture 49 has 1/12 again; an index
// outside the movie gives 0.
double SampleLogoStrength(int index) {
  const double in = static_cast<double>(index + 1) / kFade;
  const double out = static_cast<double>(SAMPLE_LOGO_FRAMES - index) / kFade;
  return std::clamp(std::min(in, out), 0.0, 1.0);
}

namespace {

// A movie of one line of letters in the middle of the picture, in a colour fading in and out.
bool WriteWords(const std::string& path, const char* text, int scale, uint32_t colour, std::string* error) {
  const int letters = static_cast<int>(std::strlen(text));
  // The last letter's blank column is left out: six letters at scale 12 are 420 wide, so left is
  // 46.
  const int textWidth = (letters * kAdvance - 1) * scale;
  const int textHeight = kLetterRows * scale;
  const int left = (SAMPLE_LOGO_WIDTH - textWidth) / 2;
  const int top = (SAMPLE_LOGO_HEIGHT - textHeight) / 2;

  host::MovieEncoding encoding;
  encoding.width = SAMPLE_LOGO_WIDTH;
  encoding.height = SAMPLE_LOGO_HEIGHT;
  encoding.frameCount = SAMPLE_LOGO_FRAMES;
  encoding.framesPerSecond = SAMPLE_LOGO_FPS;
  // Silent: a picture alone.
  encoding.toneHz = 0;
  const auto paint = [&](int index, uint32_t* pixels) {
    std::fill_n(pixels, SAMPLE_LOGO_WIDTH * SAMPLE_LOGO_HEIGHT, 0u);
    const uint32_t shown = Scaled(colour, SampleLogoStrength(index));
    for (int i = 0; i < letters; ++i) {
      const uint8_t* rows = SampleLetterRows(static_cast<uint8_t>(text[i]));
      if (rows == nullptr) continue;
      for (int row = 0; row < kLetterRows; ++row) {
        for (int column = 0; column < kLetterColumns; ++column) {
          if ((rows[row] & (0x10 >> column)) == 0) continue;
          const int x0 = left + (i * kAdvance + column) * scale;
          const int y0 = top + row * scale;
          for (int y = y0; y < y0 + scale; ++y) {
            // Nothing is clipped here, unlike in SamplePicture::Fill, so the line has to fit the
            // picture: at scale 5 that is 17 letters at most.
            std::fill_n(pixels + static_cast<size_t>(y) * SAMPLE_LOGO_WIDTH + x0, scale, shown);
          }
        }
      }
    }
  };
  return host::WriteMovieFile(path, encoding, paint, error);
}

}  // namespace

bool WriteSampleLogo(const std::string& path, std::string* error) {
  return WriteWords(path, SAMPLE_LOGO_TEXT, SAMPLE_LOGO_SCALE, SAMPLE_LOGO_COLOR, error);
}

bool WriteSampleOpening(const std::string& path, std::string* error) {
  return WriteWords(path, SAMPLE_OPENING_TEXT, SAMPLE_OPENING_SCALE, SAMPLE_OPENING_COLOR, error);
}

}  // namespace sample
