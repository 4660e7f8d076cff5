/*
 * Plays short generated streams through the music manager and checks which streams it starts and
 * when. Command sets a track on a channel, Update carries its fades and battle states forward, and
 * the stream wrapper has to be updated after it for the faders to move. Starts are observed
 * through recorded steps and the rest through the channel states, so the tests count frames on a
 * fake clock.
 */
#include "game/core/CGameBgmMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/core/CSystemData.h"
#include "low/CriAdx.h"
#include "rigs/FakeClock.h"
#include "formats/SoundWriter.h"
#include "tests/support/StepRecorder.h"
#include "rigs/TempInstall.h"
#include "win32/WinStream.h"

namespace {

class CGameBgmMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData = CSystemData();
    AdxtResetHandles();
    gCriAdx = CCriAdx();
    gCriAdx.Init();
    // A few seconds of every stream the tests play.
    install_.MakeFolder("sound");
    // Tracks 29 and 81 are for the battle test and for character 3. A test that plays another
    // track has to add it here, or its stream has no data.
    for (int track : {0, 1, 2, 29, 81}) {
      std::string name = WinStreamGetEntry(BgmTrackStream(track))->name;
      // Drops everything up to the first backslash, and the next line drops the extension: a name
      // like dir\song.ext leaves song. Without a backslash find gives npos, and npos + 1 is 0, so
      // the whole name is kept.
      name = name.substr(name.find('\\') + 1);
      name = name.substr(0, name.rfind('.'));
      formats::sound::WriteRaw(install_.Path() + "sound/" + name + ".bin", std::vector<int16_t>(48000 * 2 * 4, 100));
    }
    WinStreamDriverLoad();
    bgm_.Init();
  }
  void TearDown() override {
    // The manager lets go of its streams before the driver beneath them is released.
    bgm_.Term();
    WinStreamDriverRelease();
    AdxtResetHandles();
    gSystemData = CSystemData();
  }
  // Frames of the manager and the stream wrapper's faders.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      bgm_.Update();
      gCriAdx.Update();
    }
  }
  // The streams started while the function ran.
  template <class F>
  static std::vector<std::string> Plays(F f) {
    // The recorder lives only as long as this call, so starts made before f are not counted.
    // Comparing at position 0 keeps just the steps that begin with the play call.
    StepRecorder recorder;
    f();
    std::vector<std::string> plays;
    for (const std::string& step : recorder.steps) {
      if (step.rfind("CCriAdxStream::Play", 0) == 0) plays.push_back(step);
    }
    return plays;
  }
  // The recorded step carries the stream number, not the track number, and the two can differ:
  // track 86 is stream 31.
  static std::string Play(int track) { return "CCriAdxStream::Play(" + std::to_string(BgmTrackStream(track)) + ")"; }
  static int PlayState(int channel) { return gCriAdx.GetStream(channel).GetPlayState(); }

  rigs::FakeClock clock_;
  rigs::TempInstall install_;
  CGameBgmMgr bgm_;
};

// Both commands name the track that is already playing. Command 9 leaves it running, while 7
// starts it from the beginning.
TEST_F(CGameBgmMgrTest, CommandNineKeepsAPlayingTrackWhereCommandSevenRestartsIt) {
  EXPECT_EQ(Plays([&] { bgm_.Command(1, 0, 7, 0); }), std::vector<std::string>{Play(1)});
  ASSERT_EQ(PlayState(0), 1);
  EXPECT_EQ(bgm_.GetChannels().state[0], BGM_STATE_PLAYING);
  EXPECT_EQ(Plays([&] { bgm_.Command(1, 0, 9, 0); }), std::vector<std::string>{}) << "no restart";
  EXPECT_EQ(bgm_.GetChannels().state[0], BGM_STATE_PLAYING);
  EXPECT_EQ(PlayState(0), 1);
  EXPECT_EQ(Plays([&] { bgm_.Command(1, 0, 7, 0); }), std::vector<std::string>{Play(1)}) << "always restarts";
}

TEST_F(CGameBgmMgrTest, SwitchingToAnotherTrackFadesTheFirstOutThenPlaysTheSecond) {
  rigs::Room room;
  bgm_.Command(1, 0, 7, 0);
  bgm_.Command(2, 0, 9, 0);
  EXPECT_EQ(bgm_.GetChannels().state[0], BGM_STATE_FADE_OUT);
  // The 44 frames end just before the fade does, and the next two span its end, so the second
  // track must start in them and not sooner.
  EXPECT_EQ(Plays([&] { Frames(44); }), std::vector<std::string>{}) << "the fade lasts 45 frames";
  EXPECT_EQ(Plays([&] { Frames(2); }), std::vector<std::string>{Play(2)});
  EXPECT_EQ(bgm_.GetChannels().state[0], BGM_STATE_PLAYING);
  EXPECT_EQ(bgm_.GetChannels().current[0], 2);
}

// For character 3 the request for track 65 is replaced by 81 before it is stored. A track without
// a stream, such as 87, stops the channel and leaves -1 as the current track.
TEST_F(CGameBgmMgrTest, CharacterThreeHearsItsOwnTracksAndUnknownTracksPlayNothing) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  EXPECT_EQ(Plays([&] { bgm_.Command(65, 0, 7, 0); }), std::vector<std::string>{Play(81)});
  EXPECT_EQ(bgm_.GetChannels().requested[0], 81);
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
  EXPECT_EQ(BgmTrackStream(86), 31);
  EXPECT_EQ(BgmTrackStream(87), -1);
  EXPECT_EQ(Plays([&] { bgm_.Command(87, 0, 7, 0); }), std::vector<std::string>{});
  EXPECT_EQ(bgm_.GetChannels().current[0], -1);
  EXPECT_EQ(PlayState(0), 0) << "the channel is stopped";
}

// The sub-state goes from 0, waiting, to 1 while the music fades in, 2 at full volume, 3 while it
// fades out and back to 0. It needs both a room and a fight to leave 0.
TEST_F(CGameBgmMgrTest, BattleMusicFollowsTheRoomsFight) {
  bgm_.Command(29, 0, 12, 0);
  EXPECT_EQ(bgm_.GetChannels().state[0], BGM_STATE_BATTLE_SLOW);
  Frames(3);
  EXPECT_EQ(bgm_.GetChannels().subState[0], 0) << "nothing outside a room";
  rigs::Room room;
  // Young of a nest alone are no battle.
  rigs::TestEnemy young(ENEMY_YOUNG_ID);
  rigs::SetEnemies({&young});
  Frames(3);
  EXPECT_EQ(bgm_.GetChannels().subState[0], 0);
  // The list is emptied again, so that the battle flag alone starts the music.
  rigs::SetEnemies({});
  rigs::SetBattle(true);
  EXPECT_EQ(Plays([&] { Frames(1); }), std::vector<std::string>{Play(29)});
  EXPECT_EQ(bgm_.GetChannels().subState[0], 1);
  CCriAdxFader& fader = gCriAdx.GetStream(0).GetFader(2);
  EXPECT_LT(fader.GetCurrent(), 5) << "the fade in starts from silence";
  Frames(90);
  EXPECT_NEAR(fader.GetCurrent(), 50, 2) << "half way after 90 of 180 frames";
  // With the 91 frames already run this makes 186, a few more than the 180 of the fade, so the
  // check does not hang on the exact last frame.
  Frames(95);
  EXPECT_EQ(bgm_.GetChannels().subState[0], 2);
  rigs::SetBattle(false);
  Frames(1);
  EXPECT_EQ(bgm_.GetChannels().subState[0], 3);
  Frames(185);
  EXPECT_EQ(fader.GetCurrent(), 0) << "faded out over 180 frames";
  EXPECT_EQ(bgm_.GetChannels().subState[0], 0);
}

// Restore looks at the command that started the saved music: 7 restarts it at once, while 9 waits
// until the jingle has faded out over 45 frames. With nothing saved the jingle only fades.
TEST_F(CGameBgmMgrTest, SavedMusicComesBackAfterAJingle) {
  rigs::Room room;
  struct Case {
    const char* name;
    int command;  // the saved music's command on channel 0 (0: none)
    std::vector<std::string> atOnce, afterTheFade;
    int32_t state;
  };
  const Case cases[] = {
      {"restarted at once", 7, {Play(1)}, {}, BGM_STATE_PLAYING},
      {"switched to once the jingle has faded out", 9, {}, {Play(1)}, BGM_STATE_PLAYING},
      {"nothing saved: the jingle fades out", 0, {}, {}, BGM_STATE_FADE_OUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bgm_.Init();
    if (c.command != 0) bgm_.Command(1, 0, c.command, 0);
    bgm_.PlayJingle(2);
    EXPECT_EQ(bgm_.GetChannels().current[0], 2);
    EXPECT_TRUE(bgm_.IsJinglePlaying());
    EXPECT_EQ(Plays([&] { bgm_.Restore(); }), c.atOnce);
    EXPECT_EQ(Plays([&] { Frames(44); }), std::vector<std::string>{});
    EXPECT_EQ(Plays([&] { Frames(2); }), c.afterTheFade);
    EXPECT_EQ(bgm_.GetChannels().state[0], c.state);
    if (c.command != 0) {
      EXPECT_EQ(bgm_.GetChannels().current[0], 1);
    } else {
      // After 46 frames the jingle is silent, although the channel state still says that it is
      // fading out.
      EXPECT_EQ(gCriAdx.GetStream(0).GetFader(BGM_MUSIC_FADER).GetCurrent(), 0);
    }
  }
}

}  // namespace
