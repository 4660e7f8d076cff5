/*
 * Plays hand-built colour sequences through CColorSeq and checks the four vertex colours it puts
 * out. Sequence holds readable values, Bytes() packs them into the layout that Start() takes, and
 * Update() then writes the colours for the current time before it moves the timer on. That order
 * is why a first update shows the first point unblended, however large its step. Outputs() reduces
 * the result to one number a vertex.
 */
#include "high/effect/CColorSeq.h"

#include <gtest/gtest.h>

#include <array>

#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"

namespace {

// Sequence data: four points of a duration and four vertex colours each (one grey value a
// vertex, alpha included), then valid, loop and the reference-vertex mode.
struct Sequence {
  std::array<int16_t, 4> durations{10, 10, 10, 10};
  std::array<std::array<uint8_t, 4>, 4> greys{};  // [point][vertex]
  uint8_t valid = 1;
  uint8_t loop = 0;
  int8_t mode = CSRV_FOUR;

  // Each point takes 20 bytes: the duration in the first two, two left at 0, then four colours of
  // four bytes. Point 2, vertex 1, alpha is byte 40 + 4 + 4 + 3 = 51.
  std::array<uint8_t, COLSEQ_DATA_SIZE> Bytes() const {
    std::array<uint8_t, COLSEQ_DATA_SIZE> b{};
    for (int k = 0; k < 4; ++k) {
      WriteU16LE(&b[20 * k], static_cast<uint16_t>(durations[k]));
      for (int v = 0; v < 4; ++v) {
        for (int c = 0; c < 4; ++c) b[20 * k + 4 + 4 * v + c] = greys[k][v];
      }
    }
    b[80] = valid;
    b[81] = loop;
    b[82] = static_cast<uint8_t>(mode);
    return b;
  }
};

// One channel is enough, since Bytes() gives all four channels of a vertex the same grey.
std::array<int, 4> Outputs(const CColorSeq& s) {
  return {s.mColor[0][0], s.mColor[1][0], s.mColor[2][0], s.mColor[3][0]};
}

TEST(CColorSeq, TwoColoursInterpolateTheFirstTwoOutputsAndMirrorThem) {
  Sequence seq;
  seq.mode = CSRV_TWO;
  seq.greys[0] = {0, 100, 7, 7};
  seq.greys[1] = {200, 50, 9, 9};
  const auto data = seq.Bytes();
  CColorSeq s;
  s.Start(data.data());
  s.Update(4, 5.0f);
  EXPECT_EQ(Outputs(s), (std::array<int, 4>{0, 100, 100, 0})) << "rate 0 gives the from colour exactly";
  // The first update left the timer at 5 of 10, so output 0 is halfway from 0 to 200 and output 1
  // halfway from 100 to 50. The 7s and 9s of vertices 2 and 3 must not show.
  s.Update(4, 5.0f);
  EXPECT_EQ(Outputs(s), (std::array<int, 4>{100, 75, 75, 100})) << "half way, mirrored to 3 and 2";
  EXPECT_EQ(s.mColor[1][3], 75) << "alpha too";
}

TEST(CColorSeq, ColoursNeverOvershootTheNextPoint) {
  Sequence seq;
  seq.greys[0] = {255, 0, 10, 200};
  seq.greys[1] = {0, 255, 11, 100};
  const auto data = seq.Bytes();
  CColorSeq s;
  s.Start(data.data());
  // Ten steps of 1 sample the blend from 0 to 0.9 of the way to the second point. The pair 10 and
  // 11 leaves no room for a rounding error past either end.
  for (int frame = 0; frame < 10; ++frame) {
    s.Update(4, 1.0f);
    const std::array<int, 4> out = Outputs(s);
    EXPECT_LE(out[0], 255);
    EXPECT_LE(out[1], 255);
    EXPECT_GE(out[2], 10);
    EXPECT_LE(out[2], 11);
    EXPECT_GE(out[3], 100);
  }
}

TEST(CColorSeq, ALargeStepCrossesSeveralPointsAndANonLoopingSequenceThenStops) {
  Sequence seq;
  seq.mode = CSRV_ONE;
  seq.greys[0] = {10, 0, 0, 0};
  seq.greys[3] = {90, 0, 0, 0};
  const auto data = seq.Bytes();
  CColorSeq s;
  s.Start(data.data());
  // The step of 35 runs past three durations of 10, and the index is back at 0 afterwards. The
  // colours are still those of point 0, written before the step.
  EXPECT_EQ(s.Update(1, 35.0f), 1);
  EXPECT_EQ(s.mVtxColSeqIdx, 0);
  EXPECT_EQ(Outputs(s), (std::array<int, 4>{10, 10, 10, 10})) << "one colour copied to all four";
  const float timer = s.mTimer;
  EXPECT_EQ(s.Update(1, 3.0f), 1);
  EXPECT_EQ(s.mTimer, timer) << "finished for good";

  seq.loop = 1;
  const auto looping = seq.Bytes();
  s.Start(looping.data());
  EXPECT_EQ(s.Update(1, 35.0f), 1);
  s.Update(1, 3.0f);
  // The timer is compared with the value at which the finished run stood still.
  EXPECT_NE(s.mTimer, timer) << "a looping sequence goes on";
}

TEST(CColorSeq, APointWithoutDurationHaltsTheSequenceThere) {
  Sequence seq;
  seq.durations = {10, 0, 10, 10};
  seq.greys[0] = {10, 10, 10, 10};
  seq.greys[1] = {30, 30, 30, 30};
  const auto data = seq.Bytes();
  CColorSeq s;
  s.Start(data.data());
  // This step uses up point 0's duration exactly and lands on point 1, whose duration is 0. The
  // colours written are still point 0's, and the halted updates never replace them with the 30s.
  s.Update(4, 10.0f);
  EXPECT_EQ(s.mVtxColSeqIdx, 1);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(s.Update(4, 10.0f), 0);
    EXPECT_EQ(s.mVtxColSeqIdx, 1);
  }
  EXPECT_EQ(Outputs(s), (std::array<int, 4>{10, 10, 10, 10})) << "the last colours stay";
}

TEST(CColorSeq, AModeOutsideTheThreeOrAnInvalidSequencePlaysNothing) {
  struct Case {
    const char* name;
    int8_t mode;
    uint8_t valid;
    size_t reports;
  };
  // A bad mode is reported exactly once over Start and Update together, while a cleared valid byte
  // is a silent refusal.
  const Case cases[] = {{"mode 3", 3, 1, 1}, {"mode -1", -1, 1, 1}, {"not valid", CSRV_FOUR, 0, 0}};
  for (const Case& c : cases) {
    Sequence seq;
    seq.mode = c.mode;
    seq.valid = c.valid;
    // Non-zero colours, so that outputs of 0 prove nothing was played.
    seq.greys[0] = {40, 40, 40, 40};
    const auto data = seq.Bytes();
    AssertRecorder reports;
    CColorSeq s;
    s.Start(data.data());
    s.Update(4, 1.0f);
    EXPECT_EQ(Outputs(s), (std::array<int, 4>{0, 0, 0, 0})) << c.name;
    EXPECT_EQ(reports.Count(), c.reports) << c.name;
  }
}

TEST(CColorSeq, InterpolationWithAnotherColourCountIsReported) {
  Sequence seq;
  const auto data = seq.Bytes();
  AssertRecorder reports;
  CColorSeq s;
  s.Start(data.data());
  s.Interpolate(0, 1, 0.5f, 4, 3);
  // Stops the test here if nothing was recorded, as reports[0] would then not exist.
  ASSERT_EQ(reports.Count(), 1u);
  EXPECT_EQ(reports.reports[0].line, 200);
}

}  // namespace
