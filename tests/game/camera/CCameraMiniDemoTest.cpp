// The mini-demo camera: flights spread over their frames, the still flight, the end, and the
// numbers and flights it refuses.
#include "game/camera/CCameraMiniDemo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/camera/CameraWorld.h"
#include "high/work/CWorkRate.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraAreaWriter.h"

namespace {

class CCameraMiniDemoTest : public test::CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();
    // Flight time advances by the work rate, so the frame counts below hold only from a default
    // rate.
    gWorkRate = CWorkRate();
    // Flight 0: three points along x over 9 frames (8 steps), the fov widening from 0.5 to 1.5.
    formats::MiniDemoFlight straight;
    straight.eye = {{0, 100, -500}, {100, 100, -500}, {200, 100, -500}};
    straight.target = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    straight.fov = {0.5f, 1.0f, 1.5f};
    straight.frames = 9;
    // Flight 1: too short to run. Flight 2: too many points.
    formats::MiniDemoFlight brief = straight;
    brief.frames = 1;
    formats::MiniDemoFlight crowded = straight;
    // Only the count field says 33; the flight still carries its three points.
    crowded.countField = 33;
    data = formats::WriteMiniDemo({straight, brief, crowded});
    demo.SetData(data.data(), static_cast<uint32_t>(data.size()));
  }
  void TearDown() override {
    // The rate is process-wide, and one test halves it.
    gWorkRate = CWorkRate();
    CameraWorld::TearDown();
  }

  CCameraMiniDemo demo;
  // A member, so the bytes handed to SetData outlive SetUp.
  std::vector<uint8_t> data;
};

TEST_F(CCameraMiniDemoTest, AFlightSpreadsItsSegmentsEvenlyAndKeepsItsLastPoint) {
  EXPECT_TRUE(demo.IsFinished());
  demo.Play(0);
  EXPECT_FALSE(demo.IsFinished());
  std::vector<float> xs;
  std::vector<float> fovs;
  // Nine updates cover times 0 to 8; the last two run past the end to show that the view holds
  // there.
  for (int i = 0; i < 11; ++i) {
    demo.Update();
    xs.push_back(demo.mEye.x);
    fovs.push_back(demo.mFov);
  }
  EXPECT_NEAR(xs[0], 0.0f, 1e-3f);
  EXPECT_NEAR(xs[4], 100.0f, 1e-2f);  // half the time: the middle point
  // Two segments share 8 steps, 4 each. The third update shows time 2, halfway through the first
  // segment: 0.5 + 0.5 x 2/4 = 0.75.
  EXPECT_NEAR(fovs[2], 0.75f, 1e-5f);
  EXPECT_NEAR(xs[8], 200.0f, 1e-2f);
  EXPECT_TRUE(demo.IsFinished());
  EXPECT_NEAR(xs[10], 200.0f, 1e-2f);
  EXPECT_NEAR(fovs[10], 1.5f, 1e-5f);
}

TEST_F(CCameraMiniDemoTest, AStillFlightStaysAtItsFirstPointAndNeverFinishes) {
  demo.PlayStill(0);
  // 30 updates go well past the 9 frames of the flight, so a running clock would have ended it.
  for (int i = 0; i < 30; ++i) demo.Update();
  EXPECT_NEAR(demo.mEye.x, 0.0f, 1e-3f);
  EXPECT_FALSE(demo.IsFinished());
}

TEST_F(CCameraMiniDemoTest, TheFlightTimeRunsAtTheWorkRate) {
  gWorkRate.mRate[1] = 0.5f;
  demo.Play(0);
  demo.Update();
  demo.Update();
  demo.Update();
  // Three updates at rate 0.5 add 3 x 0.5 = 1.5 frames.
  EXPECT_NEAR(demo.mTime, 1.5f, 1e-5f);
}

TEST_F(CCameraMiniDemoTest, NumbersOutsideTheDataAndUnusableFlightsChangeNothing) {
  AssertRecorder asserts;
  demo.Play(0);
  for (int i = 0; i < 3; ++i) demo.Update();
  demo.Play(3);
  demo.Play(-1);
  // Numbers 3 and -1 lie just outside the three flights 0 to 2, and flight 0 stays current.
  EXPECT_EQ(demo.mNumber, 0);
  demo.Play(1);
  demo.Play(2);
  // The four refused calls give two reports in all.
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.Saw("mTotalTime >= 1.0f"));
  EXPECT_EQ(demo.mNumber, 0);
  // Still the time of the three updates above: a refused Play neither restarts nor moves the
  // running flight.
  EXPECT_NEAR(demo.mTime, 3.0f, 1e-5f);
  // A header whose count claims more flights than the data holds keeps to what is there.
  formats::PutU16(data, 6, 50);
  demo.SetData(data.data(), static_cast<uint32_t>(data.size()));
  // The header now claims 50 flights, but the size passed in has room for three, which bounds the
  // count.
  EXPECT_EQ(demo.GetFlightCount(), 3);
}

TEST_F(CCameraMiniDemoTest, FlightsOfFewerThanTwoFramesAreRefused) {
  formats::MiniDemoFlight flight;
  flight.eye = {{0, 100, -500}, {100, 100, -500}};
  flight.target = {{0, 0, 0}, {100, 0, 0}};
  flight.fov = {0.5f, 1.0f};
  // One frame is the nearest refused value, as its total time is 1 - 1 = 0. INT32_MIN is the
  // extreme: subtracting one from it does not fit in 32 bits.
  for (const int32_t frames : {1, 0, -7, INT32_MIN}) {
    flight.frames = frames;
    const std::vector<uint8_t> bytes = formats::WriteMiniDemo({flight});
    CCameraMiniDemo refused;
    refused.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Made anew on each pass, so a report from an earlier frame count cannot satisfy this one.
    AssertRecorder asserts;
    refused.Play(0);
    EXPECT_TRUE(refused.IsFinished()) << frames;
    EXPECT_TRUE(asserts.Saw("mTotalTime >= 1.0f")) << frames;
  }
}

}  // namespace
