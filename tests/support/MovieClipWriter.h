#pragma once
// Writes a tiny MPEG-1 system stream for movie tests: pictures of flat known colours, every one
// a key picture, at 25 frames per second, and (when asked) a stereo sine tone in MPEG audio
// layer II at 44,100 Hz lasting as long as the pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct MovieClip {
  int width = 64;
  int height = 48;
  std::vector<uint32_t> colors;  // one 0xRRGGBB per picture
  bool tone = true;
  int toneHz = 440;
};

// Writes the clip to `path`; false when it could not be written.
bool WriteMovieClip(const std::string& path, const MovieClip& clip);

// The clip's frame period in milliseconds.
inline constexpr uint32_t kMovieClipFrameMs = 40;

}  // namespace test
