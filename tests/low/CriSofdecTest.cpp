/*
 * Runs the movie player against the platform's movie layer with short generated clips. The player
 * and the platform each keep a state: Open, Start, Stop and Close act on the player, while
 * MovieService or the fixture's ServeUntil helpers move the platform on, and Tick refreshes the
 * player. A test therefore has to serve the platform before it can expect a change there. The
 * player may already be closed while the platform is still stopping.
 */
#include "low/CriSofdec.h"

#include "host/MovieAudio.h"
#include "tests/support/MovieFixture.h"
#include "win32/WinMovie.h"

#include <gtest/gtest.h>

namespace {

// The third row names a clip that SetUp doesn't write, which gives the tests a movie that can't be
// opened.
const MovieTableEntry kTable[] = {
    {0, "first.sfd", 0, 64, 48, 0, 0, 0},
    {1, "second.sfd", 0, 64, 48, 0, 0, 0},
    {2, "missing.sfd", 0, 512, 448, 0, 0, 0},
};

class CriSofdecTest : public test::MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    player_.Init(0);
    test::MovieClip first;
    // One clip is all red and the other all blue, so a pixel of the back buffer tells which movie
    // is on screen.
    first.colors.assign(10, 0xFF0000);
    WriteClip("first", first);
    test::MovieClip second;
    second.colors.assign(10, 0x0000FF);
    WriteClip("second", second);
  }
  CCriSofdec player_;
};

TEST_F(CriSofdecTest, VolumeIndicesAreCappedByTheMaximumAndSentAsHundredthsOfADecibel) {
  player_.SetVolume(50);
  EXPECT_EQ(player_.GetVolume(), 0) << "a closed player keeps its volume";
  ASSERT_TRUE(player_.Open(kTable, 0));
  const struct Case {
    const char* name;
    int32_t maximum;
    int32_t index;
    int32_t stored;
    // What the platform receives, in hundredths of a decibel: index 64 sends -580, which is -5.8
    // dB, and index 0 sends -9990, which is -99.9 dB.
    int32_t sent;
  } cases[] = {
      {"above the maximum", 127, 200, 127, 0},
      {"silence step", 127, 0, 0, -9990},
      {"middle", 127, 64, 64, -580},
      {"below zero", 127, -5, 0, -9990},
      {"lowered maximum", 64, 100, 64, -580},
      {"maximum beyond the table", 400, 300, 127, 0},
  };
  for (const Case& c : cases) {
    // The index is held between 0 and the maximum, and the maximum itself can't go above 127. So
    // 100 under a maximum of 64 is stored as 64, and 300 under 400 as 127.
    player_.SetMaxVolume(c.maximum);
    player_.SetVolume(c.index);
    EXPECT_EQ(player_.GetVolume(), c.stored) << c.name;
    EXPECT_EQ(MovieGetVolume(), c.sent) << c.name;
  }
  player_.SetMaxVolume(127);
  player_.SetVolume(10);
  player_.SetMaxVolume(5);
  EXPECT_EQ(player_.GetVolume(), 5) << "a new maximum applies the current index again";
  EXPECT_EQ(MovieGetVolume(), -2650) << "index 5: -26.5 dB";
}

TEST_F(CriSofdecTest, AScenePlaysAMovieToItsEndAndClosesIt) {
  ASSERT_TRUE(player_.Open(kTable, 0));
  EXPECT_EQ(player_.GetIndex(), 0);
  EXPECT_EQ(player_.GetState(), 2);
  EXPECT_FALSE(player_.IsEnd()) << "a playable movie plays as soon as it is open";
  player_.SetFrameCount(7);
  player_.Start(0);
  EXPECT_EQ(player_.IsPlaying(), 1);
  EXPECT_EQ(player_.GetVolume(), 127);
  EXPECT_EQ(MovieGetVolume(), 0);
  EXPECT_EQ(host::MovieAudioVolume(), 0);
  ASSERT_TRUE(ServeUntilState(2));
  player_.Tick();
  EXPECT_EQ(player_.GetState(), 2);
  EXPECT_EQ(player_.IsUpdated(), 1);
  EXPECT_FALSE(player_.IsEnd());
  ASSERT_TRUE(ServeUntil([this] {
    // The clip runs on the test's clock, so each check moves it on by one clip frame; without this
    // the end would not come.
    clock_.Advance(test::kMovieClipFrameMs);
    return player_.IsEnd();
  }));
  player_.Stop();
  EXPECT_EQ(player_.IsPlaying(), 0);
  EXPECT_EQ(player_.IsUpdated(), 0);
  player_.Close();
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_EQ(player_.GetState(), 0);
  EXPECT_EQ(MovieGetState(), 3) << "the platform stops at the end of the frame step";
  // Close frees the player at once but only asks the platform to stop; this step carries the stop
  // out and takes the state from 3 to 0.
  MovieService();
  EXPECT_EQ(MovieGetState(), 0);
  player_.Close();  // closing again is harmless
  EXPECT_EQ(MovieGetState(), 0);
}

TEST_F(CriSofdecTest, OpeningWhileAnotherMovieIsOpenClosesItAndTheNewOneKeepsPlaying) {
  ASSERT_TRUE(player_.Open(kTable, 0));
  player_.Start(0);
  ASSERT_TRUE(ServeUntilState(2));
  // Opening closes the first movie, which leaves a stop request behind. That request must not
  // reach the second movie, so the test waits for blue and then checks that the platform is still
  // running.
  ASSERT_TRUE(player_.Open(kTable, 1));
  EXPECT_EQ(player_.GetIndex(), 1);
  EXPECT_EQ(player_.IsPlaying(), 0) << "reset by the close";
  player_.Start(0);
  ASSERT_TRUE(ServeUntil([] { return Near(BackBufferPixel(), 0x0000FF); })) << "blue: the second movie";
  EXPECT_NE(MovieGetState(), 0) << "the first movie's stop request did not end the second";
}

TEST_F(CriSofdecTest, StartWithFlagTwoLeavesThePlayerFlagClearButThePlatformMovieRuns) {
  ASSERT_TRUE(player_.Open(kTable, 0));
  player_.Start(2);
  // With this flag IsPlaying stays 0 during playback, so it can't tell whether a movie is running;
  // IsEnd and the platform state can.
  EXPECT_EQ(player_.IsPlaying(), 0);
  EXPECT_TRUE(ServeUntilState(2));
  EXPECT_FALSE(player_.IsEnd());
}

TEST_F(CriSofdecTest, AMovieThatCannotBeOpenedHasEndedAtOnce) {
  // Open succeeds even though there is no file. The failure shows as IsEnd being true straight
  // away, so a scene that waits for the end isn't held up.
  ASSERT_TRUE(player_.Open(kTable, 2));
  player_.Start(0);
  EXPECT_TRUE(player_.IsEnd());
  for (int step = 0; step < 20; ++step) {
    MovieService();
    player_.Tick();
  }
  EXPECT_TRUE(player_.IsEnd());
  EXPECT_EQ(player_.GetState(), 3);
  // A null table makes Open fail, and the player that was open before the call is closed as well.
  EXPECT_FALSE(player_.Open(nullptr, 0));
  EXPECT_FALSE(player_.IsOpen());
}

TEST_F(CriSofdecTest, TheFrameServiceCountsAlwaysAndRefreshesOnlyAnOpenPlayer) {
  player_.Tick();
  player_.Tick();
  EXPECT_EQ(player_.GetFramesSinceStart(), 2u);
  EXPECT_EQ(player_.IsUpdated(), 0);
  EXPECT_EQ(player_.GetState(), 0);
  ASSERT_TRUE(player_.Open(kTable, 0));
  player_.Tick();
  EXPECT_EQ(player_.IsUpdated(), 1);
  // The two ticks before the open are dropped and the one after it counts, giving 1. Start then
  // clears the count and the updated flag again.
  EXPECT_EQ(player_.GetFramesSinceStart(), 1u) << "cleared by the open";
  player_.Start(0);
  EXPECT_EQ(player_.GetFramesSinceStart(), 0u);
  EXPECT_EQ(player_.IsUpdated(), 0);
}

TEST_F(CriSofdecTest, InitResetsThePlayerWhateverTheVideoMode) {
  for (int mode : {0, 2, 3}) {
    // No Close is needed between the passes, since Init has closed the player. Opening row 1 makes
    // the index differ from the 0 that Init must restore.
    ASSERT_TRUE(player_.Open(kTable, 1));
    player_.Start(0);
    player_.Init(mode);
    EXPECT_FALSE(player_.IsOpen()) << mode;
    EXPECT_EQ(player_.IsPlaying(), 0) << mode;
    EXPECT_EQ(player_.GetIndex(), 0) << mode;
    EXPECT_EQ(player_.GetVolume(), 127) << "the volume is kept";
  }
}

}  // namespace
