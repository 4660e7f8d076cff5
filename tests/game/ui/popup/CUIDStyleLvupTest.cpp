#include "game/ui/popup/CUIDStyleLvup.h"

#include <gtest/gtest.h>

#include "game/ui/UIDCommon.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

// Per layout: model (four parts), motion of `end` frames, textures.
std::vector<formats::Bytes> LvupFile(float end, int joints = 5) {
  std::vector<formats::Bytes> chunks;
  for (int i = 0; i < 2; ++i) {
    chunks.push_back(formats::LayoutModel(joints, 4));
    chunks.push_back(formats::LayoutMotion(end));
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
  }
  return chunks;
}

// The frame (counting the popup's moves from 1) at which the phase is first seen.
struct PhaseFrames {
  int frame[4] = {-1, -1, -1, -1};
};
PhaseFrames RunToEnd(test::ScreenEnv& env, CUIDStyleLvup* screen, std::vector<int>* sound30 = nullptr) {
  PhaseFrames seen;
  for (int frame = 1; frame <= 300 && screen->GetPhase() != 3; ++frame) {
    env.Frame();
    for (int number : env.TakeSoundNumbers()) {
      if (number == 30 && sound30 != nullptr) sound30->push_back(frame);
    }
    const int phase = screen->GetPhase();
    if (phase >= 0 && seen.frame[phase] < 0) seen.frame[phase] = frame;
  }
  return seen;
}

TEST(CUIDStyleLvupTest, Mode0SoundsAfterFrame18AndShowsPhase1AtFrame71) {
  test::ScreenEnv env;
  test::LayoutRecord file(LvupFile(100.0f));
  CUIDStyleLvup* screen = CUIDStyleLvup::Create(file.get(), 0);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetPhase(), -1);
  env.Frame();
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{8});
  std::vector<int> sound30;
  const PhaseFrames seen = RunToEnd(env, screen, &sound30);
  // Move n sees motion frame n - 1 (one frame a move from 0; the first move was above).
  ASSERT_EQ(sound30.size(), 1u);
  EXPECT_EQ(sound30[0] + 1, 20) << "frame 19: the first after 18";
  EXPECT_EQ(seen.frame[0] + 1, 20);
  EXPECT_EQ(seen.frame[1] + 1, 72) << "frame 71";
  EXPECT_EQ(seen.frame[2] + 1, 82) << "frame 81";
  // The band, at 16 after eight steps of 2, falls by 1 a frame from frame 71: at 0, phase 3.
  EXPECT_EQ(seen.frame[3] + 1, 72 + 16);
  EXPECT_TRUE(test::ScreenEnv::Drawn(screen)) << "the ended popup stays drawn until removed";
}

TEST(CUIDStyleLvupTest, AMotionThatEndsEarlyGoesThroughThePhasesOnConsecutiveFrames) {
  test::ScreenEnv env;
  test::LayoutRecord file(LvupFile(10.0f));
  CUIDStyleLvup* screen = CUIDStyleLvup::Create(file.get(), 0);
  const PhaseFrames seen = RunToEnd(env, screen);
  EXPECT_EQ(seen.frame[1], seen.frame[0] + 1);
  EXPECT_EQ(seen.frame[2], seen.frame[1] + 1);
  EXPECT_EQ(seen.frame[3], seen.frame[2] + 1) << "the band had only risen to 2";
}

// The announcements too: an emblem whose motion ends before the band's turn (frame 70, 60) goes
// on at once, and the popup ends once the band and the part fades are down.
TEST(CUIDStyleLvupTest, AnAnnouncementWhoseMotionEndsEarlyStillEnds) {
  for (int mode : {1, 2}) {
    test::ScreenEnv env;
    test::LayoutRecord file(LvupFile(30.0f));
    CUIDStyleLvup* screen = CUIDStyleLvup::Create(file.get(), mode);
    ASSERT_NE(screen, nullptr);
    const PhaseFrames seen = RunToEnd(env, screen);
    ASSERT_EQ(screen->GetPhase(), 3) << "mode " << mode;
    EXPECT_EQ(seen.frame[2], seen.frame[1] + 1) << "mode " << mode;
    EXPECT_LT(seen.frame[1], 40) << "mode " << mode << ": from the motion's end";
    screen->RequestKill();
    env.Frames(2);
  }
}

TEST(CUIDStyleLvupTest, Mode1EndsOnlyAfterTheLastPartFadeHasReachedZero) {
  test::ScreenEnv env;
  test::LayoutRecord file(LvupFile(100.0f));
  CUIDStyleLvup* screen = CUIDStyleLvup::Create(file.get(), 1);
  env.Frame();
  const SMdlPart* last = screen->GetLayout(1).GetModel()->GetPart(1);
  EXPECT_EQ(screen->GetPhase(), 0);
  // The last fade (layout 1, part 1) waits for the motion's end, then falls from 64 by 2.
  std::vector<int> alphas;
  for (int frame = 2; frame <= 300 && screen->GetPhase() != 3; ++frame) {
    env.Frame();
    if ((last->flags & MDL_PART_SEMI) != 0) alphas.push_back(last->alpha);
  }
  ASSERT_EQ(screen->GetPhase(), 3);
  ASSERT_EQ(alphas.size(), 31u);
  for (size_t i = 0; i < alphas.size(); ++i) EXPECT_EQ(alphas[i], 62 - 2 * static_cast<int>(i));
  EXPECT_FALSE(screen->GetLayout(1).GetModel()->IsPartVisible(1)) << "hidden at 0";
}

TEST(CUIDStyleLvupTest, ASetUpThatFailsEndsAtPhase3WithoutDrawing) {
  test::ScreenEnv env;
  test::LayoutRecord file(LvupFile(100.0f, 6));
  CUIDStyleLvup* screen = CUIDStyleLvup::Create(file.get(), 2);
  AssertRecorder asserts;
  env.Frame();
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(screen->GetPhase(), 3);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  env.Frame();
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
}

}  // namespace
