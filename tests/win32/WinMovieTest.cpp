/*
 * Plays small generated clips through the movie calls and checks the state, the picture on the
 * back buffer and the count of game frames. A start leaves the state at 2 when a picture is ready
 * and at 3 when the file cannot be played; 3 also follows the last picture, and a stop brings back
 * 0. Decoding runs in real time on its own thread while presentation follows the fixture's clock,
 * so tests serve the movie until a condition holds and move that clock by hand.
 */
#include "win32/WinMovie.h"

#include "gs/GsDevice.h"
#include "gs/GsLayer.h"
#include "host/MovieAudio.h"
#include "tests/support/MovieFixture.h"
#include "win32/MovieAllocator.h"
#include "win32/WinFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class WinMovieTest : public test::MovieFixture {};

// The screen's centre, where every clip's picture shows.
uint32_t Shown() { return test::MovieFixture::BackBufferPixel(); }

TEST_F(WinMovieTest, AMovieIsPlayingWhenStartReturnsThenPendingThenNoneWithOneGameFramePerVideoFrame) {
  test::MovieClip clip;
  clip.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};  // none black like the bare texture
  WriteClip("opening", clip);
  const uint32_t firstCounter = WinGameFrame();

  EXPECT_EQ(MovieGetState(), 0);
  MovieStart("opening.sfd");
  EXPECT_EQ(MovieGetState(), 2) << "the start returns with the first picture decoded";
  EXPECT_EQ(MovieIsActive(), 1);

  // The frame loop's steps: a game frame on the game thread unless a movie plays; while it plays
  // the movie service presents each video frame after running its game frame.
  std::vector<int> states;
  uint32_t gameThreadFrames = 0;
  uint32_t presented = 0;
  uint32_t shown = Shown();
  // The decoder works on its own thread: the steps go on in real time until the movie is over.
  for (const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
       std::chrono::steady_clock::now() < deadline;) {
    // Read before the step, because the step can change it and the count below needs the state the
    // step began with.
    const int state = MovieGetState();
    if (states.empty() || states.back() != state) {
      states.push_back(state);
    }
    // State 3 alone is not enough: until all pictures have been seen the loop goes on to its
    // deadline, and the checks below then fail.
    if (state == 3 && presented == clip.colors.size()) {
      break;
    }
    if (state != 2) {
      ++gameThreadFrames;
    }
    WinFrameStep();
    // A step without a new picture leaves the pixel alone, so only a change of colour counts, and
    // neighbouring colours in the clip must differ. The clock moves one clip frame after each
    // picture seen, which keeps slow decoding from making later pictures overdue.
    if (!Near(Shown(), shown)) {
      shown = Shown();
      ++presented;
      clock_.Advance(test::kMovieClipFrameMs);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(states, (std::vector<int>{2, 3}));
  EXPECT_EQ(presented, clip.colors.size());
  const uint32_t lastCounter = WinGameFrame();
  // The closing WinGameFrame call counts itself: with n frames between two calls their counters
  // lie n + 1 apart, and taking 1 away leaves n.
  EXPECT_EQ(lastCounter - firstCounter - 1, gameThreadFrames + static_cast<uint32_t>(clip.colors.size()))
      << "one game frame per presented video frame, none on the game thread while playing";

  MovieStop();
  EXPECT_EQ(MovieGetState(), 0);
  EXPECT_EQ(MovieIsActive(), 0);
}

TEST_F(WinMovieTest, AMissingFileStaysPendingUntilStopped) {
  MovieStart("nothing.sfd");
  EXPECT_EQ(MovieGetState(), 3);
  for (int step = 0; step < 50; ++step) {
    MovieService();
    clock_.Advance(16);
  }
  EXPECT_EQ(MovieGetState(), 3);
  MovieStop();
  EXPECT_EQ(MovieGetState(), 0);
}

// Game frames that a movie keeps from rendering still end their drawing: the first frame drawn
// after the movie draws only what it queued itself.
TEST_F(WinMovieTest, FramesNotRenderedWhileAMovieIsActiveDropWhatTheyQueued) {
  // Static, because a lambda without captures cannot reach an ordinary local. The initializer runs
  // once per process, so the next line clears the count when the test is repeated.
  static int stale = 0;
  stale = 0;
  WinGameFrame();
  // A missing file is enough here: the movie counts as active in state 3 too, and no clip has to
  // be decoded.
  MovieStart("nothing.sfd");
  ASSERT_EQ(MovieIsActive(), 1);
  host::GfxDevice* device = Gs_GetDevice();
  ASSERT_NE(device, nullptr);
  const uint64_t presents = device->PresentCount();
  std::vector<void*> frameMemory;
  for (int frame = 0; frame < 4; ++frame) {
    // A screen pass queued during the frame, as the screen effects queue theirs.
    Gs_AddLayerCallback(17, [](void*) { ++stale; }, nullptr);
    WinGameFrame();
    frameMemory.push_back(Gs_FrameAlloc(16));
  }
  EXPECT_EQ(device->PresentCount(), presents) << "nothing is rendered while the movie is active";
  // An allocation made right after each frame can return the same address only if the frame before
  // it gave its memory back.
  for (void* memory : frameMemory) EXPECT_EQ(memory, frameMemory[0]) << "the frame's memory starts afresh";
  MovieStop();
  WinGameFrame();
  EXPECT_GT(Gs_GetDevice()->PresentCount(), presents);
  EXPECT_EQ(stale, 0) << "passes of the frames the movie showed are not run after it";
}

// Damaged files never hang the game: one that cannot be opened stays pending from the start (a
// scene sees it as ended), one that opens plays the pictures it holds and then ends.
TEST_F(WinMovieTest, DamagedClipsEndAsAFailedOpenOrPlayWhatTheyHold) {
  test::MovieClip clip;
  // The pictures share one colour, so the check below holds whichever of them is on screen when it
  // runs.
  clip.colors.assign(8, 0x4080C0);
  WriteClip("whole", clip);
  const std::string bytes = dir_.Read("mov/whole.mpg");
  std::string scrambled = bytes;
  for (size_t i = 64; i < scrambled.size(); ++i) {
    scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  }
  std::string secondHalfScrambled = bytes;
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) {
    secondHalfScrambled[i] = static_cast<char>(secondHalfScrambled[i] ^ 0x5A);
  }
  WriteFile("cut", bytes.substr(0, bytes.size() / 2));
  WriteFile("head", bytes.substr(0, 40));
  WriteFile("scrambled", scrambled);
  WriteFile("damaged", secondHalfScrambled);
  const struct Case {
    const char* name;
    const char* movie;
    bool plays;
  } cases[] = {
      {"cut in half", "cut.sfd", true},
      {"its second half scrambled", "damaged.sfd", true},
      {"all but the first bytes scrambled", "scrambled.sfd", false},
      {"only the first 40 bytes", "head.sfd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovieStart(c.movie);
    if (c.plays) {
      EXPECT_EQ(MovieGetState(), 2);
      EXPECT_TRUE(ServeUntil([] { return Near(Shown(), 0x4080C0); })) << "its first picture shows";
      // The condition also moves the clock one clip frame at each check, so the pictures still
      // waiting fall due and the movie can reach its end.
      EXPECT_TRUE(ServeUntil([this] {
        clock_.Advance(test::kMovieClipFrameMs);
        return MovieGetState() == 3;
      })) << "it ends";
    } else {
      for (int step = 0; step < 50; ++step) {
        EXPECT_EQ(MovieGetState(), 3) << "step " << step;
        MovieService();
        clock_.Advance(test::kMovieClipFrameMs);
      }
    }
    MovieStop();
    EXPECT_EQ(MovieGetState(), 0);
  }
}

TEST_F(WinMovieTest, TheServiceStopsOnlyWhenAskedAndOnce) {
  test::MovieClip clip;
  clip.colors.assign(8, 0x336699);
  WriteClip("logo", clip);
  MovieStart("Dolby.sfd");  // played as logo.mpg
  ASSERT_TRUE(ServeUntilState(2));
  // The clock stands still in this loop, so the clip cannot run out and a change of state could
  // only come from a stop.
  for (int step = 0; step < 5; ++step) {
    MovieService();
    EXPECT_EQ(MovieGetState(), 2) << "no request: nothing stops";
  }
  MovieRequestStop();
  EXPECT_EQ(MovieGetState(), 2) << "the stop waits for the service";
  MovieService();
  EXPECT_EQ(MovieGetState(), 0);
  EXPECT_EQ(MovieIsActive(), 0);

  MovieStart("logo.sfd");
  EXPECT_TRUE(ServeUntilState(2)) << "the request was served once and cleared";
}

TEST_F(WinMovieTest, AStopAskedBeforeANewStartDoesNotEndTheNewMovie) {
  test::MovieClip clip;
  clip.colors.assign(8, 0x996633);
  WriteClip("first", clip);
  WriteClip("second", clip);
  MovieStart("first.sfd");
  MovieRequestStop();
  // Starts over the first movie with the request still pending. The start has to drop it, or the
  // service call below would end this movie.
  MovieStart("second.sfd");
  MovieService();
  EXPECT_NE(MovieGetState(), 0);
  EXPECT_TRUE(ServeUntilState(2));
}

TEST_F(WinMovieTest, TheStoredVolumeIsAppliedOnResume) {
  test::MovieClip clip;
  clip.colors.assign(3, 0x000000);
  WriteClip("clip", clip);
  // No movie plays yet, so the value is only kept. Resume hands it to the audio, and a later call
  // during play takes effect at once.
  MovieSetVolume(-1200);
  EXPECT_EQ(MovieGetVolume(), -1200);
  MovieStart("clip.sfd");
  EXPECT_EQ(host::MovieAudioVolume(), 0) << "a new graph plays at full level";
  MovieResume();
  EXPECT_EQ(host::MovieAudioVolume(), -1200);
  EXPECT_EQ(MovieGetState(), 2);
  MovieSetVolume(-300);
  EXPECT_EQ(host::MovieAudioVolume(), -300);
}

TEST_F(WinMovieTest, TheQuitPromptHoldsAnActiveMovieAndRunsItAgainOnNo) {
  test::MovieClip clip;
  clip.colors = {0x111111, 0x999999, 0xEEEEEE};
  WriteClip("clip", clip);
  MovieStart("clip.sfd");
  ASSERT_TRUE(ServeUntil([] { return Near(Shown(), 0x111111); }));
  WinRequestQuit();
  WinQuitPromptStep(WinPromptInput{false, false, false});
  EXPECT_TRUE(WinQuitPausedMovie());
  // Five frame times reach past the end of this three-picture clip, so a running clock would have
  // left the first picture behind.
  clock_.Advance(5 * test::kMovieClipFrameMs);
  MovieService();
  EXPECT_TRUE(Near(Shown(), 0x111111)) << "held by the prompt: the clock did not move";
  WinQuitPromptStep(WinPromptInput{false, true, false});  // cancel: No
  WinQuitPromptStep(WinPromptInput{false, false, false});
  EXPECT_FALSE(WinQuitPausedMovie());
  // One frame time after the release makes the second picture due. Had the five held ones counted,
  // it would already be past.
  clock_.Advance(test::kMovieClipFrameMs);
  EXPECT_TRUE(ServeUntil([] { return Near(Shown(), 0x999999); })) << "the next picture, not a later one";
}

}  // namespace
