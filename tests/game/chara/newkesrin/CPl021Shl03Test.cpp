/*
 * Launches the wave shell from a placed bone and checks its direction, its speed and the ways it
 * ends. The launch helper also runs the first frame, so lock-on data and parameters are set before
 * it. Hits are injected later, between frames.
 */
#include "game/chara/newkesrin/CPl021Shl03.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/chara/newkesrin/Pl021ShellFixture.h"

namespace {

class WaveTest : public test::Pl021ShellTest {
 protected:
  void SetUp() override {
    Pl021ShellTest::SetUp();
    // Start speed 2, growth 1 a frame up to 4, range 2000.
    kesrin->params = {{0x218, 2000.0f}, {0x21C, 2.0f}, {0x220, 1.0f}, {0x224, 4.0f}};
    PlaceBone(kHere.x, kHere.y + 100.0f, kHere.z);
  }
  CPl021Shl03* Launch(int16_t yaw = 0) {
    auto* wave = dynamic_cast<CPl021Shl03*>(CPl021Shl03::Create(kesrin.get(), &bone, yaw));
    EXPECT_NE(wave, nullptr);
    Frame();
    return wave;
  }
  // The lock-on target 600 from the start, `degrees` off the line of flight (yaw 0: +z).
  void LockOnAt(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    kesrin->mLockFlag = 1;
    // Sine goes to x and cosine to z, so 0 degrees lies straight ahead; the extra 50 matches the
    // start point ahead of the bone.
    kesrin->mLockOnPos = FVECTOR{kHere.x + 600.0f * std::sin(r), kHere.y + 100.0f, kHere.z + 50.0f + 600.0f * std::cos(r),
                                 1.0f};
  }
};

TEST_F(WaveTest, ItSnapsToALockOnWithinThirtyDegreesOfItsLineOnly) {
  struct Case {
    float degrees;
    bool snaps;
  } cases[] = {{0.0f, true}, {20.0f, true}, {29.0f, true}, {31.0f, false}, {90.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    LockOnAt(c.degrees);
    CPl021Shl03* wave = Launch();
    // Without a snap the wave keeps yaw 0, so x is 0 and z is 1; a snap at 20 degrees gives about
    // 0.342 and 0.940.
    const float r = c.snaps ? c.degrees * 3.14159265f / 180.0f : 0.0f;
    EXPECT_NEAR(wave->mDir.x, std::sin(r), 1e-3f);
    EXPECT_NEAR(wave->mDir.z, std::cos(r), 1e-3f);
    EXPECT_NEAR(wave->mStartPos.z, kHere.z + 50.0f, 1e-3f) << "50 ahead of the bone";
    wave->Kill();
    Frame();
  }
}

TEST_F(WaveTest, TheSpeedValueGrowsToItsCapAndIsSquaredIntoTheFramesDistance) {
  CPl021Shl03* wave = Launch();
  std::vector<float> steps;
  for (int i = 0; i < 4; ++i) {
    // The launch frame has passed with the speed value at 2, so the first step measured is (2 + 1)
    // squared = 9.
    const float z = wave->mPos.z;
    Frame();
    steps.push_back(wave->mPos.z - z);
  }
  // 3, 4, 4, 4 squared.
  EXPECT_EQ(steps, (std::vector<float>{9.0f, 16.0f, 16.0f, 16.0f}));
}

TEST_F(WaveTest, ItBurstsOnAHitOnTheSceneryOrOutOfRangeAndShowsTheSceneryEffectTwice) {
  struct Case {
    const char* name;
    int entry;
    uint32_t result;
    float range;
    int bursts;  // effect 984
  } cases[] = {{"hit", 1, 0x100, 2000.0f, 1}, {"scenery", 0, 0x10000, 2000.0f, 2}, {"range", -1, 0, 5.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kesrin->params[0x218] = c.range;
    CPl021Shl03* wave = Launch();
    Frame();
    // Entry -1 injects nothing: the 9 flown in the frame after launch already exceeds the range of
    // 5.
    if (c.entry >= 0) Inject(wave, c.entry, c.result);
    Frame();
    EXPECT_EQ(wave->mStep[0], CPl021Shl03::STEP_BURST);
    Frame();
    EXPECT_EQ(Effects(984), c.bursts);
    Frames(5);
    EXPECT_TRUE(Live<CPl021Shl03>().empty());
    // Leftover effects must go, since the next case expects its own count of effect 984.
    rigs::EffectEnv::EndAllWorks();
    injections.clear();
  }
}

}  // namespace
