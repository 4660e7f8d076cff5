#pragma once
// Slows every movie decoder thread before each picture it queues, as a starved thread would be,
// for the life of this object.
#include <cstdint>

#include "host/MovieDecoder.h"

namespace test {

class SlowMovieDecoder {
 public:
  explicit SlowMovieDecoder(uint32_t milliseconds) { host::MovieDecoderSetPictureDelayForTest(milliseconds); }
  ~SlowMovieDecoder() { host::MovieDecoderSetPictureDelayForTest(0); }
  SlowMovieDecoder(const SlowMovieDecoder&) = delete;
  SlowMovieDecoder& operator=(const SlowMovieDecoder&) = delete;
};

}  // namespace test
