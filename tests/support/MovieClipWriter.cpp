/*
 * Turns a clip description into encoder settings and has the encoder write the file, painting each
 * picture on request.
 */
#include "tests/support/MovieClipWriter.h"

#include <algorithm>

#include "host/MovieEncoder.h"

namespace test {

bool WriteMovieClip(const std::string& path, const MovieClip& clip) {
  host::MovieEncoding encoding;
  encoding.width = clip.width;
  encoding.height = clip.height;
  encoding.frameCount = static_cast<int>(clip.colors.size());
  encoding.framesPerSecond = 25;
  // A rate of 0 stands for a clip without tone.
  encoding.toneHz = clip.tone ? clip.toneHz : 0;
  const size_t area = static_cast<size_t>(clip.width) * clip.height;
  // The picture's index picks its colour, which fills all width times height pixels.
  return host::WriteMovieFile(
      path, encoding, [&](int index, uint32_t* pixels) { std::fill_n(pixels, area, clip.colors[index]); }, nullptr);
}

}  // namespace test
