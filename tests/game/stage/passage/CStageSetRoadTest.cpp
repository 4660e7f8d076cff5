/*
 * Checks a road whose blocks wait away from their places and fly in when the player comes near.
 * Each test puts the player somewhere, builds the road from a text block, steps frames and reads
 * block states, positions and sounds. Block 0 stands for the rest wherever exact coordinates
 * matter. The event flag works both ways: it is set once the road is completed by Start, and if
 * already set it makes the road complete from its first frame.
 */
#include "game/stage/passage/CStageSetRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/event/CEventMission.h"
#include "game/player/CPlayer.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFlag = 12;
// Block 0 starts at (2511, 538, 1802) turned (69, 0, -28) and belongs at (2386, -182, 2835).
const FVECTOR kStart0{2511.0f, 538.0f, 1802.0f, 1.0f};
const FVECTOR kPlace0{2386.0f, -182.0f, 2835.0f, 1.0f};

std::vector<uint8_t> Models(int joints = 16) { return rigs::SetModelPackage({{0, rigs::SetModel(joints), {}}}); }

class CStageSetRoadTest : public ::testing::Test {
 protected:
  CStageSetRoad* Make(bool flagNo = true) {
    EXPECT_TRUE(rig.Read("# GAME # SET 9 ROAD model 0 #", Models()));
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    // Null unless the room holds exactly one set and it is a road.
    auto* road = sets.size() == 1 ? dynamic_cast<CStageSetRoad*>(sets[0]) : nullptr;
    if (road != nullptr && flagNo) road->SetFlagNo(kFlag);
    return road;
  }
  void PlayerAt(float x, float y, float z) { rig.room->player->mPos = FVECTOR{x, y, z, 1.0f}; }
  std::vector<int> Entries() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  int Placed(const CStageSetRoad* road) const {
    int n = 0;
    for (int i = 0; i < SSROAD_BLOCKS; ++i) n += road->GetBlockState(i) == SSROAD_PLACED;
    return n;
  }

  // Declared before the rig, so the capture is built first and outlives it.
  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
};

TEST_F(CStageSetRoadTest, FarFromEveryPlaceTheBlocksOnlyTurn) {
  PlayerAt(20000.0f, 0.0f, 20000.0f);
  CStageSetRoad* road = Make();
  ASSERT_NE(road, nullptr);
  rig.Frames(100);
  for (int i = 0; i < SSROAD_BLOCKS; ++i) EXPECT_EQ(road->GetBlockState(i), SSROAD_WAITING) << i;
  // 100 frames turn the block from -28 to -18 about z, which is 0.1 a frame, while its position
  // stays put.
  EXPECT_NEAR(road->GetBlockRot(0).z, -28.0f + 10.0f, 1e-3f);
  EXPECT_EQ(road->GetBlockPos(0).x, kStart0.x);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(CStageSetRoadTest, ANearBlockFliesInThirtyFramesToItsPlace) {
  PlayerAt(20000.0f, 0.0f, 20000.0f);
  CStageSetRoad* road = Make();
  rig.Frame();
  Entries();
  // 999 straight above the block's place, though about 1077 from where the block starts.
  PlayerAt(kPlace0.x, kPlace0.y + 999.0f, kPlace0.z);
  rig.Frame();
  EXPECT_EQ(road->GetBlockState(0), SSROAD_FLYING);
  std::vector<int> started = Entries();
  // Other blocks may have places near the player too and start in the same frame, hence at least
  // one.
  EXPECT_GE(std::count(started.begin(), started.end(), 142), 1);
  rig.Frames(30);
  // After 30 frames of flight the block is at its place within rounding but still counts as
  // flying. The next frame sets the exact position and plays 143, so the checks go from NEAR to
  // EQ.
  EXPECT_EQ(road->GetBlockState(0), SSROAD_FLYING);
  EXPECT_NEAR(road->GetBlockPos(0).x, kPlace0.x, 0.05f);
  EXPECT_NEAR(road->GetBlockPos(0).y, kPlace0.y, 0.05f);
  EXPECT_NEAR(road->GetBlockRot(0).x, 0.0f, 0.01f);
  Entries();
  rig.Frame();
  EXPECT_EQ(road->GetBlockState(0), SSROAD_PLACED);
  EXPECT_EQ(road->GetBlockPos(0).z, kPlace0.z);
  std::vector<int> landed = Entries();
  EXPECT_GE(std::count(landed.begin(), landed.end(), 143), 1);
  // The block's joint is written where the block is.
  const FMATRIX& joint = road->GetDraw()->GetModel()->GetWorldMatrices()[1];
  EXPECT_EQ(joint.m[3][0], kPlace0.x);
  // One placed block does not complete the road, so the flag stays clear.
  EXPECT_FALSE(rig.room->event.IsFlag(kFlag));
}

TEST_F(CStageSetRoadTest, StartOnePlacesEveryBlockAndSetsTheFlag) {
  PlayerAt(20000.0f, 0.0f, 20000.0f);
  CStageSetRoad* road = Make();
  rig.Frame();
  Entries();
  road->Start(1);
  rig.Frame();
  EXPECT_EQ(Placed(road), SSROAD_BLOCKS);
  EXPECT_TRUE(rig.room->event.IsFlag(kFlag));
  EXPECT_TRUE(Entries().empty());
  AssertRecorder asserts;
  // 2 is not a command the road takes; it answers with a single assertion.
  road->Start(2);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CStageSetRoadTest, AFlagSetAtEntryMakesTheRoadCompleteAndSilent) {
  // Set before the road exists, but Make gives the flag number only after reading the block, so
  // the road has to look at the flag in its first frame. The player stands at block 0's place,
  // where a flight would otherwise be heard.
  rig.room->event.SetFlag(kFlag);
  PlayerAt(kPlace0.x, kPlace0.y, kPlace0.z);
  CStageSetRoad* road = Make();
  rig.Frame();
  EXPECT_EQ(Placed(road), SSROAD_BLOCKS);
  EXPECT_EQ(road->IsAllPlaced(), 1);
  rig.Frames(40);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(CStageSetRoadTest, WithoutAFlagNumberTheBlocksStillFly) {
  PlayerAt(kPlace0.x, kPlace0.y, kPlace0.z);
  CStageSetRoad* road = Make(false);
  // One frame to start, 30 to fly and one to land fit within 40.
  rig.Frames(40);
  EXPECT_EQ(road->GetBlockState(0), SSROAD_PLACED);
  EXPECT_EQ(road->IsAllPlaced(), 0);
}

TEST_F(CStageSetRoadTest, DamagedBlocksMakeNoRoad) {
  AssertRecorder asserts;
  // 16 joints are needed; Read still succeeds with 15, but no road is left in the room.
  ASSERT_TRUE(rig.Read("# GAME # SET 9 ROAD model 0 #", Models(15)));
  EXPECT_TRUE(StageSetRig::Sets().empty());
  EXPECT_TRUE(asserts.Said("road model needs 16 joints."));
  asserts.Clear();
  ASSERT_TRUE(rig.Read("# GAME # SET 9 ROAD model 0 pos 1 2 3 #", Models()));
  EXPECT_TRUE(asserts.Said("syntax error."));
}

}  // namespace
