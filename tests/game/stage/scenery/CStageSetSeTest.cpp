/*
 * Runs SE blocks and records which sounds are played in which frame. Run steps the rig and sorts
 * the captured sounds by frame, and SoundingFrames turns that into the numbers of the frames with
 * sound, counted from 1. From these the tests read the first play, the gaps between plays, the
 * order of the sound list and the effect of a stop. A timer reloaded with n gives a gap of n + 1
 * updates.
 */
#include "game/stage/scenery/CStageSetSe.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "high/work/CMtRandom.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

// Null unless the one set in the list is a sound emitter.
CStageSetSe* Emitter() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetSe*>(sets[0]) : nullptr;
}

std::string Block(const std::string& keys) { return "# GAME # SET 2 SE " + keys + " #"; }

class CStageSetSeTest : public ::testing::Test {
 protected:
  // The (bank, entry) played in each of n frames.
  std::vector<std::vector<std::pair<int, int>>> Run(int n) {
    std::vector<std::vector<std::pair<int, int>>> out;
    for (int i = 0; i < n; ++i) {
      rig.Frame();
      out.emplace_back();
      for (const rigs::PlayedSound& p : sounds.played) out.back().emplace_back(p.bank, p.entry);
      // Cleared after every frame, so a sound is counted in one frame only.
      sounds.played.clear();
    }
    return out;
  }
  static std::vector<int> SoundingFrames(const std::vector<std::vector<std::pair<int, int>>>& frames) {
    std::vector<int> out;
    for (size_t f = 0; f < frames.size(); ++f) {
      // Counts from the start of the given run, not from the reading of the block, so a second Run
      // starts again at 1.
      if (!frames[f].empty()) out.push_back(static_cast<int>(f) + 1);
    }
    return out;
  }

  // Declared before the rig, so the capture exists before the rig is built and outlives it.
  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
};

TEST_F(CStageSetSeTest, AOnceEmitterPlaysOnItsSecondUpdateAndGoes) {
  ASSERT_TRUE(rig.Read(Block("move once num 1 bank room code 7")));
  CStageSetSe* set = Emitter();
  ASSERT_NE(set, nullptr);
  const auto frames = Run(2);
  EXPECT_TRUE(frames[0].empty());
  // The bank word room comes out as bank 8, and code 7 is the entry in it.
  EXPECT_EQ(frames[1], (std::vector<std::pair<int, int>>{{8, 7}}));
  EXPECT_EQ(set->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CStageSetSeTest, ALoopOf120Width40ComesEvery101To140UpdatesInTurn) {
  // A fixed seed makes the random gaps the same in every run.
  gMtRandom.SetSeed(1234);
  // Banks and codes pair up by position: room with 3 gives (8, 3), and common with 4 gives (1, 4).
  // Gaps of at most 140 from update 2 on leave room for at least 11 sounds in 1500 frames.
  ASSERT_TRUE(rig.Read(Block("move loop num 2 bank room common code 3 4 interval 120 width 40")));
  const auto frames = Run(1500);
  const std::vector<int> at = SoundingFrames(frames);
  ASSERT_GE(at.size(), 10u);
  EXPECT_EQ(at[0], 2);
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 101);
    EXPECT_LE(at[i] - at[i - 1], 140);
    const std::pair<int, int> want = i % 2 == 0 ? std::pair<int, int>{8, 3} : std::pair<int, int>{1, 4};
    // The frame numbers count from 1, the vector from 0.
    EXPECT_EQ(frames[at[i] - 1], (std::vector<std::pair<int, int>>{want})) << i;
  }
}

TEST_F(CStageSetSeTest, APlainSoundPansByTheTruncatedX) {
  ASSERT_TRUE(rig.Read(Block("valid 2D num 1 bank room code 5 type 2 pos -15.9 999 999")));
  rig.Frame();
  rig.Frame();
  ASSERT_EQ(sounds.played.size(), 1u);
  // Kept before the list is cleared for the two comparison sounds.
  const int16_t pan = sounds.played[0].request.pan;
  sounds.played.clear();
  // The requests of pans -15 (truncated) and -16 (a floor) differ; the emitter's is the first.
  gMseGrm.PlaySe(8, 5, -15, 2);
  gMseGrm.PlaySe(8, 5, -16, 2);
  ASSERT_EQ(sounds.played.size(), 2u);
  EXPECT_NE(sounds.played[0].request.pan, sounds.played[1].request.pan);
  EXPECT_EQ(pan, sounds.played[0].request.pan);
}

TEST_F(CStageSetSeTest, TooManyOrNoSoundsAndNegativeReloads) {
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read(Block("num 6 bank room room room room code 1 2 3 4")));
  EXPECT_TRUE(asserts.Said("se num over!!"));
  ASSERT_NE(Emitter(), nullptr);
  // Four banks and codes are listed, and the count of 6 comes down to 4.
  EXPECT_EQ(Emitter()->GetParam().num, 4);
  // Random with an empty list: nothing plays, nothing divides by 0.
  rig.Reset();
  ASSERT_TRUE(rig.Read(Block("move loop settype random num 0 interval 3")));
  const auto frames = Run(20);
  EXPECT_TRUE(SoundingFrames(frames).empty());
  // A negative width or reload: the timer comes back at 0, so it plays every other update.
  for (const char* keys : {"move loop num 1 bank room code 2 interval 4 width -10",
                           "move loop num 1 bank room code 2 interval -50"}) {
    rig.Reset();
    ASSERT_TRUE(rig.Read(Block(keys)));
    const std::vector<int> at = SoundingFrames(Run(7));
    EXPECT_EQ(at.front(), 2) << keys;
    if (std::string(keys).find("width") != std::string::npos) {
      EXPECT_EQ(at, (std::vector<int>{2, 7})) << keys;
    } else {
      EXPECT_EQ(at, (std::vector<int>{2, 3, 4, 5, 6, 7})) << keys;
    }
    EXPECT_GE(Emitter()->GetTimer(), -1.0f) << keys;
  }
}

TEST_F(CStageSetSeTest, StopHoldsTheTimer) {
  ASSERT_TRUE(rig.Read(Block("move loop num 1 bank room code 2 interval 10")));
  CStageSetSe* set = Emitter();
  // The second update plays and reloads the timer to 10. The stop then holds it there for 30
  // frames, and after Start it takes 11 updates to fall below 0 and play again.
  Run(2);
  set->Stop(0);
  EXPECT_TRUE(SoundingFrames(Run(30)).empty());
  EXPECT_EQ(set->GetTimer(), 10.0f);
  set->Start(0);
  EXPECT_EQ(SoundingFrames(Run(11)), std::vector<int>{11});
}

}  // namespace
