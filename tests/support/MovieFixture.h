#pragma once
// A movie folder for playback tests, with the main window at 640 x 480, the game's device on it,
// and the game set up afresh for each test so that the presenter's game frames run: a temporary
// folder set as the registry's movie folder, clips written into its "mov" folder, a fake clock,
// and helpers that drive the movie service the way the frame step does (waiting in real time for
// the decoder's thread).
#include "rigs/FakeClock.h"
#include "tests/support/MovieClipWriter.h"
#include "rigs/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace test {

class MovieFixture : public ::testing::Test {
 public:
  // The back buffer's pixel at (x, y), 0xRRGGBB.
  static uint32_t BackBufferPixel(uint32_t x = 320, uint32_t y = 240);
  // True when every channel lies within `tolerance` of the expected 0xRRGGBB colour.
  static bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 8);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "<folder>/mov/<stem>.mpg"; the game names it "<stem>.sfd".
  void WriteClip(const std::string& stem, const MovieClip& clip);
  // Writes raw bytes as "<folder>/mov/<stem>.mpg".
  void WriteFile(const std::string& stem, const std::string& bytes);
  // Runs MovieService until the movie state is `state`; false after the tests' patience of real
  // time (the decoder has its own thread).
  bool ServeUntilState(int state);
  // Runs `serve` (the movie service, or the graph's part of it) until `done` holds; false after
  // `patience` of real time (a short one checks that `done` keeps failing).
  bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience,
                  void (*serve)() = nullptr);

  rigs::TempDir dir_;
  rigs::FakeClock clock_{10000};
};

}  // namespace test
