/*
 * Runs the sliding ice wave and the spikes it leaves, first together and then with one spike
 * alone. The wave creates spikes as it moves and counts them; a spike takes its lean from the
 * matrix it is spawned with and strikes on its own timer. Spikes can outlive the wave, so the
 * first test reads their lean after the wave has gone.
 */
#include "game/chara/shell/CPl000Shl0c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

// The ice wave slides 9 a frame and drops a spike every 8 frames: four in its 30 frames, each
// leaning 20 degrees more about its x axis.
TEST_F(ShellTest, TheIceWaveLeavesFourLeaningSpikes) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPl000Shl0c* wave = CPl000Shl0c::Create(owner.get(), &bone, 0);
  Frame();
  ASSERT_TRUE(Running(wave));
  EXPECT_FLOAT_EQ(wave->mPos.z, 200.0f) << "100 ahead of the bone";
  std::vector<int> spikeFrames;
  uint8_t count = 0;
  for (int frame = 1; frame <= 31 && Running(wave); ++frame) {
    Frame();
    if (wave->mSpikeCount != count) {
      count = wave->mSpikeCount;
      spikeFrames.push_back(frame);
    }
    if (frame == 1) {
      EXPECT_FLOAT_EQ(wave->mPos.z, 209.0f) << "9 a frame";
    }
  }
  // A spike comes in the first frame and then every eighth; the fifth would fall in frame 33,
  // after the wave's end.
  EXPECT_EQ(spikeFrames, (std::vector<int>{1, 9, 17, 25}));
  Frame();
  EXPECT_FALSE(Running(wave)) << "after its 30 frames";
  std::vector<float> leans;
  for (const CPl000Shl0cICE* spike : Live<CPl000Shl0cICE>()) {
    // For a turn about x this matrix element is the cosine of the lean, so index 2 should give 40
    // degrees. The clamp keeps a value rounded to just above 1 from making acos return NaN.
    leans.push_back(std::acos(std::fmin(1.0f, std::fabs(spike->mSpawn[1][1]))) * 180.0f / VU0_PI);
    EXPECT_FLOAT_EQ(spike->mIndex * 20.0f, std::round(leans.back())) << "index " << int(spike->mIndex);
  }
  // Without a live spike the loop above would check nothing and still pass.
  EXPECT_FALSE(leans.empty());
}

// A spike shows its two effects, waits 3 frames, then strikes with its capsule for 10.
TEST_F(ShellTest, ASpikeStrikesAfterItsWaitForTenFrames) {
  FMATRIX at;
  Vu0UnitMatrix(&at);
  at[3][0] = 500.0f;
  at[3][2] = 300.0f;
  CPl000Shl0cICE* spike = CPl000Shl0cICE::Create(&at, 0, 1, owner.get());
  Frame();
  EXPECT_EQ(Effects(593), 1);
  EXPECT_EQ(Effects(913), 1);
  std::vector<int> striking;
  for (int frame = 1; frame <= 20 && Running(spike); ++frame) {
    Frame();
    const std::vector<CCollision*> volumes = Volumes(spike);
    if (!volumes.empty() && volumes[0]->mState == COLLISION_STATE_REGISTERED) {
      striking.push_back(frame);
      EXPECT_EQ(volumes[0]->mpShape[0], COLLISION_KIND_CAPSULE);
      EXPECT_EQ(volumes[0]->mpAttackStatus, &rows[28]);
    }
  }
  // Frames 1 to 3 are the wait; the capsule is then registered in frame 4 and in the ten frames
  // after it.
  EXPECT_EQ(striking, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_FALSE(Running(spike));
}

}  // namespace
