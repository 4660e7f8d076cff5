/*
 * Runs floor waves from a fixed start matrix and checks when they turn harmful, how far they
 * travel, which of them hums and what ends them. Each wave passes through set-up and two sub-steps
 * before it runs, so the frame counts include or skip those three frames. A wave ends by its own
 * lifetime or by its owner's death.
 */
#include "game/enemy/em023/CEm023Shl04.h"

#include <gtest/gtest.h>

#include <vector>

#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"

namespace {

using namespace test;

struct Em023Wave : ::testing::Test, Em023ShellRig {};

TEST_F(Em023Wave, HarmlessFor10FramesThenRunsOnTheFloorAndOnlyTheMiddleWaveHums) {
  ASSERT_NE(boss, nullptr);
  FMATRIX start;
  Vu0UnitMatrix(&start);
  const FVECTOR at{0.0f, 50.0f, 0.0f, 1.0f};
  Vu0SetMatrixTrans(&start, &at);
  CEm023Shl04* side = CEm023Shl04::Create(1, boss, &start, 0, 0);
  CEm023Shl04* middle = CEm023Shl04::Create(0, boss, &start, 0, 0);
  ASSERT_NE(middle, nullptr);
  ASSERT_NE(side, nullptr);
  const int hum = SoundEntry(41);
  Frames(3);  // set-up, then sub-steps 0 and 1
  // Forgets sounds from the set-up frames, so that index 0 is the first running frame.
  sounds.played.clear();
  int armedAt = -1;
  std::vector<int> hums;
  for (int frame = 0; frame < 40; ++frame) {
    const int before = Played(hum);
    Frame();
    if (Played(hum) > before) hums.push_back(frame);
    if (frame == 0) {
      EXPECT_FLOAT_EQ(middle->mMatrix.m[3][1], 0.0f) << "it sinks to the floor at once";
    }
    if (armedAt < 0 && middle->mCollision.GetActiveCount() > 0) armedAt = frame;
  }
  EXPECT_EQ(armedAt, 10) << "10 harmless running frames";
  // The unit start matrix faces along z, so 40 running frames at 50 each give 2000.
  EXPECT_FLOAT_EQ(middle->mMatrix.m[3][2], 40.0f * 50.0f);
  // The hum timer starts at 0 and, each time it drops below 0, starts again at 10.
  EXPECT_EQ(hums, (std::vector<int>{0, 11, 22, 33}));
  // A side wave humming in the same frames would leave the list above unchanged but raise this
  // count.
  EXPECT_EQ(Played(hum), 4) << "only the middle wave hums";
}

TEST_F(Em023Wave, ItBurstsAfter300FramesAndGoesWithItsOwner) {
  ASSERT_NE(boss, nullptr);
  FMATRIX start;
  Vu0UnitMatrix(&start);
  CWorkRef wave = CWorkRef::Of(CEm023Shl04::Create(-2, boss, &start, 0, 6));
  CWorkRef other = CWorkRef::Of(CEm023Shl04::Create(2, boss, &start, 0, 6));
  ASSERT_NE(wave.Get(), nullptr);
  int frames = 0;
  // The wave should be gone after 305 frames; the cap of 400 only stops an endless loop.
  while (wave.Get() != nullptr && frames < 400) {
    Frame();
    ++frames;
  }
  // Set-up, two sub-steps, 301 running frames (the lifetime ends below 0), the end step.
  EXPECT_EQ(frames, 3 + 301 + 1);
  // At least one, because the second wave has the same lifetime and may add bursts of its own.
  EXPECT_GE(CountEffects(3, 828), 1);
  CWorkRef late = CWorkRef::Of(CEm023Shl04::Create(0, boss, &start, 0, 0));
  Frames(2);
  boss->mDead = 1;
  Frame();
  EXPECT_EQ(late.Get(), nullptr) << "the owner's death ends it";
  (void)other;
}

}  // namespace
