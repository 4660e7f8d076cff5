#pragma once
// Movie encoding: writes an MPEG-1 system stream (".mpg", what host/MovieDecoder.h plays) from
// pictures the caller draws, every picture a key picture, with an optional stereo sine tone in
// MPEG audio layer II at 44,100 Hz lasting as long as the pictures. The project's own movies
// (the sample installation's, the tests') are made with it.
#include <cstdint>
#include <functional>
#include <string>

namespace host {

struct MovieEncoding {
  int width = 64;        // even, at most 4095
  int height = 48;       // even, at most 4095
  int frameCount = 0;
  int framesPerSecond = 25;  // 24, 25, 30, 50 or 60
  int toneHz = 0;            // 0: no sound stream
  int toneAmplitude = 8000;  // of 32,767
};

// Draws picture `index` into `pixels` (width x height of 0xRRGGBB, rows top to bottom; the
// buffer holds the previous picture).
using MovieFramePainter = std::function<void(int index, uint32_t* pixels)>;

// Writes the movie to `path`; false with a one-line reason in `error` (when not null) when the
// settings are out of range or the file could not be written.
bool WriteMovieFile(const std::string& path, const MovieEncoding& encoding, const MovieFramePainter& paint,
                    std::string* error);

}  // namespace host
