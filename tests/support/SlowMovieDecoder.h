#pragma once
// Slows every movie decoder thread before each picture it queues, as a starved thread would be,
// for the life of this object. A picture due before it is made is waited for until it comes (or
// the tests' patience runs out), however busy the machine, so that the frames a late decoder
// drives depend on the movie alone; with keepLateWait the game's own bound of that wait stays.
#include <chrono>
#include <cstdint>

#include "host/MovieDecoder.h"
#include "tests/support/WaitUntil.h"

namespace test {

class SlowMovieDecoder {
 public:
  explicit SlowMovieDecoder(uint32_t milliseconds, bool keepLateWait = false) {
    host::MovieDecoderSetPictureDelayForTest(milliseconds);
    if (!keepLateWait) {
      host::MovieDecoderSetLatePictureWaitForTest(
          static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count()));
    }
  }
  ~SlowMovieDecoder() {
    host::MovieDecoderSetPictureDelayForTest(0);
    host::MovieDecoderSetLatePictureWaitForTest(0);
  }
  SlowMovieDecoder(const SlowMovieDecoder&) = delete;
  SlowMovieDecoder& operator=(const SlowMovieDecoder&) = delete;
};

}  // namespace test
