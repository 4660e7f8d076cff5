/*
 * Checks how LIGHT blocks are read and how the resulting light moves through its waits and blends
 * over time. A test reads a block, then steps the rig frame by frame while Trace notes a letter
 * for the light's state. Runs folds that trace into states with lengths, which are compared with
 * the block's times. Other tests look directly at the stored parameters and at the light handed on
 * after an update.
 */
#include "game/stage/scenery/CStageSetLight.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/player/CPlayer.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;

// Null when there is no set, more than one, or one of another type.
CStageSetLight* Light() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetLight*>(sets[0]) : nullptr;
}

std::string Block(const std::string& keys) { return "# GAME # SET 6 LIGHT valid obj life 10 type 1 " + keys + " #"; }

// What the light does in an update: W waits before a blend, F and B blend forward and back, H
// holds after a blend, - is dark.
char State(const CStageSetLight* light) {
  // The order of the tests matters: dark wins over the rest, and a blend wins over a wait. H is
  // what remains, so a stopped light that is still shining reads as H too.
  if (light->IsShining() == 0) return '-';
  if (light->IsBlending() != 0) return light->IsBackward() != 0 ? 'B' : 'F';
  if (light->IsWaitingBefore() != 0) return 'W';
  return 'H';
}

// Runs of equal states: (state, length).
std::vector<std::pair<char, int>> Runs(const std::string& trace) {
  std::vector<std::pair<char, int>> out;
  for (char c : trace) {
    // The empty check must come first, as back() on an empty vector is undefined.
    if (out.empty() || out.back().first != c) {
      out.emplace_back(c, 1);
    } else {
      ++out.back().second;
    }
  }
  return out;
}

class CStageSetLightTest : public ::testing::Test {
 protected:
  std::string Trace(CStageSetLight* light, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      // The frame runs before the state is taken, so the first letter is the state after one
      // update.
      rig.Frame();
      out += State(light);
    }
    return out;
  }

  StageSetRig rig;
};

TEST_F(CStageSetLightTest, Loop1WaitsBeforeAndHoldsAfterWithTheWaitsSwappedBackward) {
  // Forward the light waits 30, blends 10 and holds 60; backward it waits 60, blends 10 and holds
  // 30. A round is 200 updates, so 420 are enough for the eight runs below to end, which add up to
  // 240.
  ASSERT_TRUE(rig.Read(Block("move loop1 bwait 30 await 60")));
  CStageSetLight* light = Light();
  ASSERT_NE(light, nullptr);
  const std::vector<std::pair<char, int>> runs = Runs(Trace(light, 420));
  ASSERT_GE(runs.size(), 8u);
  const std::pair<char, int> want[] = {{'W', 30}, {'F', 10}, {'H', 60}, {'W', 60},
                                       {'B', 10}, {'H', 30}, {'W', 30}, {'F', 10}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(runs[i].first, want[i].first) << i;
    // A wait ends once its timer falls below 0.
    EXPECT_NEAR(runs[i].second, want[i].second, 1) << i << " " << runs[i].first;
  }
}

TEST_F(CStageSetLightTest, OnceGoesDarkAfterItsBlendAndStopFreezes) {
  // With no waits given, the trace starts directly with the blend. The set itself stays running
  // after the light has gone dark.
  ASSERT_TRUE(rig.Read(Block("move once")));
  CStageSetLight* light = Light();
  const std::vector<std::pair<char, int>> runs = Runs(Trace(light, 30));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 'F');
  EXPECT_NEAR(runs[0].second, 10, 1);
  EXPECT_EQ(runs[1].first, '-');
  EXPECT_EQ(light->GetLifeState(), WORK_STATE_RUNNING);

  rig.Reset();
  ASSERT_TRUE(rig.Read(Block("move loop0")));
  light = Light();
  rig.Frames(3);
  // Stopped in the middle of a blend, the light takes up a forward blend again at the first update
  // after Start.
  light->Stop(0);
  EXPECT_EQ(Trace(light, 20), std::string(20, 'H'));  // not registered while stopped
  light->Start(0);
  EXPECT_EQ(Trace(light, 1), "F");
}

TEST_F(CStageSetLightTest, ForcesAndRangesAreStoredAsInverseSquaresAndZeroAsZero) {
  // A force of 100 is stored as 1 / (100 * 100) and a range of 4 as 1 / 16. Zero has no inverse
  // and is kept as 0.
  ASSERT_TRUE(rig.Read(Block("sforce 0 eforce 100 srange 4 erange 0 srgb 1 2 3 ergb 4 5 6 spos 1 2 3 epos 4 5 6")));
  CStageSetLight* light = Light();
  const SSLightParam& p = light->GetParam();
  EXPECT_EQ(p.force[0], 0.0f);
  EXPECT_FLOAT_EQ(p.force[1], 1.0f / 10000.0f);
  EXPECT_FLOAT_EQ(p.range[0], 1.0f / 16.0f);
  EXPECT_EQ(p.range[1], 0.0f);
  // The parameters above are ready after Read, whereas the light's own copy is checked after an
  // update.
  rig.Frame();
  const SLightParam& l = light->GetLight().mParam;
  EXPECT_EQ(l.type, 2);
  EXPECT_EQ(l.mode, 1);
  EXPECT_EQ(l.duration, 10.0f);
  EXPECT_EQ(l.startColor[2], 3);
  EXPECT_EQ(l.endColor[0], 4);
  EXPECT_EQ(l.endPosition[1], 5.0f);
}

TEST_F(CStageSetLightTest, WrongWordsAreReportedAndKeepTheValue) {
  AssertRecorder asserts;
  // The words sometimes, nowhere and perhaps give one report each. The move stays loop1, and the
  // kind stays the 2 set by valid obj in Block.
  ASSERT_TRUE(rig.Read(Block("move loop1 move sometimes valid nowhere pl perhaps")));
  EXPECT_EQ(asserts.reports.size(), 3u);
  ASSERT_NE(Light(), nullptr);
  EXPECT_EQ(Light()->GetParam().move, SSLIGHT_LOOP1);
  EXPECT_EQ(Light()->GetParam().kind, 2);
}

TEST_F(CStageSetLightTest, ALightOnThePlayerFollowsIt) {
  ASSERT_TRUE(rig.Read(Block("move loop0 pl true")));
  CStageSetLight* light = Light();
  CPlayer* player = rig.room->player.get();
  rig.Frames(4);
  // The player is moved after the light is already running, so the next frame must bring the new
  // position and not one taken at the start.
  player->mWorldMatrix.m[3][0] = 1234.0f;
  rig.Frame();
  ASSERT_NE(light->GetLight().mpMatrix, nullptr);
  EXPECT_EQ(light->GetLight().mpMatrix->m[3][0], 1234.0f);
}

}  // namespace
