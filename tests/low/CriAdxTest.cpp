#include "low/CriAdx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "host/ProgramPath.h"
#include "rigs/FakeClock.h"
#include "formats/SoundWriter.h"
#include "rigs/TempDir.h"
#include "win32/WinStream.h"

namespace {

class CriAdxTest : public testing::Test {
 protected:
  void SetUp() override {
    AdxtResetHandles();
    adx_ = new CCriAdx;
    adx_->Init();
  }
  void TearDown() override {
    delete adx_;
    WinStreamDriverRelease();
    AdxtResetHandles();
    host::SetProgramPathForTest(nullptr);
  }
  // A one-second "dummy" stream (number 28) in a program folder, and the driver loaded.
  void LoadDriverWithDummyStream() {
    const std::string folder = dir_.path() + "/";
    std::filesystem::create_directories(folder + "sound");
    formats::sound::WriteRaw(folder + "sound/dummy.bin", std::vector<int16_t>(48000 * 2, 100));
    host::SetProgramPathForTest((folder + "grm3se").c_str());
    WinStreamDriverLoad();
  }
  rigs::FakeClock clock_;   // the voice layer's waits pass at once
  rigs::TempDir dir_;
  CCriAdx* adx_ = nullptr;
};

TEST_F(CriAdxTest, TwoHandlesOnlyAndAHeldChannelWaitsForRelease) {
  ASSERT_NE(adx_->GetStream(0).GetHandle(), nullptr);
  EXPECT_EQ(adx_->GetStream(1).GetHandle()->number, 2);
  EXPECT_EQ(AdxtCreate(0, nullptr, 0), nullptr);

  CCriAdxStream& s = adx_->GetStream(0);
  s.Play(28, 2);   // flags bit 1: hold
  EXPECT_EQ(AdxtGetState(s.GetHandle()), ADXT_STATE_HELD);
  EXPECT_TRUE(s.IsBusy());
  EXPECT_EQ(s.GetPlayState(), 0);
  s.SetHold(0);
  EXPECT_EQ(AdxtGetState(s.GetHandle()), ADXT_STATE_PLAYING);
  // No file could open: the handle still says playing, and the voice has ended.
  EXPECT_EQ(s.GetPlayState(), 2);
  s.Stop();
  EXPECT_FALSE(s.IsBusy());
}

TEST_F(CriAdxTest, FadersStepToTheirTargets) {
  struct Case {
    const char* name;
    int mode;   // 1 fade in from zero, 2 fade to
    int frames;
    int target;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {"0 frames does nothing", 2, 0, 30, {100, 100}},
      {"1 frame lands at once", 2, 1, 40, {40, 40}},
      {"fade in from zero", 1, 4, 100, {25, 50, 75, 100, 100}},
      {"fade to 0 over 3", 2, 3, 0, {66, 33, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCriAdxFader f;
    if (c.mode == 1) {
      f.FadeIn(c.frames, true);
    } else {
      f.FadeTo(c.frames, c.target);
    }
    for (int expected : c.steps) {
      f.Step();
      EXPECT_EQ(f.GetCurrent(), expected);
    }
  }
}

TEST_F(CriAdxTest, FadersMultiplyIntoTheChannelAndDriverVolume) {
  CCriAdxStream& s = adx_->GetStream(1);
  s.GetFader(1).SetCurrent(50);
  s.Update();
  EXPECT_EQ(s.GetStatus(4), 63);
  EXPECT_FLOAT_EQ(WinVoiceGetRecord(1)->volume, 0.497f);   // -503 to the driver
}

// A channel set silent before its first update (a saved volume of 0 at start-up) sends that 0:
// the voice itself starts at full volume. After a reset the volume goes out again.
TEST_F(CriAdxTest, TheFirstVolumeIsAlwaysSentEvenWhenItIsZero) {
  for (int channel = 0; channel < CCriAdx::STREAM_COUNT; ++channel) {
    SCOPED_TRACE(channel);
    CCriAdxStream& s = adx_->GetStream(channel);
    WinVoiceSetVolume(channel, 1.0f);
    s.GetFader(0).SetCurrent(0);
    s.Update();
    EXPECT_EQ(s.GetStatus(4), 0);
    EXPECT_FLOAT_EQ(WinVoiceGetRecord(channel)->volume, 0.001f);  // -999 to the driver
    WinVoiceSetVolume(channel, 1.0f);
    s.Reset();
    s.Update();
    EXPECT_FLOAT_EQ(WinVoiceGetRecord(channel)->volume, 0.001f);
    WinVoiceSetVolume(channel, 1.0f);
  }
}

TEST_F(CriAdxTest, FadeOutOnFaderTwoPausesAPlayingChannel) {
  LoadDriverWithDummyStream();

  CCriAdxStream& s = adx_->GetStream(0);
  s.Play(28, 0);
  EXPECT_EQ(s.GetPlayState(), 1);
  s.GetFader(1).FadeTo(2, 0);   // other faders never pause
  s.Update();
  s.Update();
  EXPECT_EQ(s.GetPlayState(), 1);
  EXPECT_EQ(s.GetStatus(4), 0);
  s.GetFader(1).Reset();
  s.GetFader(2).FadeTo(2, 0);
  s.Update();
  EXPECT_EQ(s.GetPlayState(), 1);
  s.Update();
  EXPECT_EQ(s.GetPlayState(), 2);   // paused counts as ended
  EXPECT_EQ(s.GetStatus(3), 1);
  s.SetPauseMode(0);
  EXPECT_EQ(s.GetPlayState(), 1);
  adx_->StopAll();
}

// After a fade-out to 0 the channel is asked to pause every frame: a paused channel and a
// stopped voice must not wait for the driver again.
TEST_F(CriAdxTest, PausingAPausedChannelAndStoppingAStoppedVoiceReturnAtOnce) {
  LoadDriverWithDummyStream();
  CCriAdxStream& s = adx_->GetStream(0);
  s.Play(28, 0);
  s.GetFader(2).FadeTo(1, 0);
  s.Update();
  ASSERT_EQ(s.GetPlayState(), 2) << "paused";
  clock_.ClearSleeps();
  for (int frame = 0; frame < 5; ++frame) {
    adx_->Update();
  }
  EXPECT_TRUE(clock_.sleeps().empty());
  EXPECT_EQ(s.GetPlayState(), 2);

  WinVoiceStop(1);  // never played
  EXPECT_TRUE(clock_.sleeps().empty());
  s.SetPauseMode(0);
  WinVoiceStop(0);
  EXPECT_EQ(clock_.sleeps(), (std::vector<uint32_t>{10})) << "a playing voice is stopped and waited for";
  WinVoiceStop(0);
  EXPECT_EQ(clock_.sleeps().size(), 1u);
  adx_->StopAll();
}

TEST_F(CriAdxTest, OutputModeIsStored) {
  adx_->SetOutputMode(1);
  EXPECT_EQ(adx_->GetOutputMode(), 1);
  EXPECT_EQ(AdxtGetOutputMode(), 1);
  adx_->SetOutputMode(0);
  EXPECT_EQ(AdxtGetOutputMode(), 0);
}

}  // namespace
