#include "game/stage/passage/CStageSetTruck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/event/CEventMission.h"
#include "game/event/EventScript.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/EventScriptWriter.h"
#include "rigs/TestEnemy.h"

namespace {

using rigs::StageSetRig;

constexpr float kDeg = 3.14159265f / 180.0f;

// Model 0: a track piece; 1: the cart body; 2: wheels (7 joints); 3: the fence (3 joints).
std::vector<uint8_t> Models(int wheelJoints = 7, int fenceJoints = 3) {
  return rigs::SetModelPackage({{0, rigs::SetModel(1), {}},
                                {1, rigs::SetModel(1), {}},
                                {2, rigs::SetModel(wheelJoints), rigs::SetMotions({20.0f})},
                                {3, rigs::SetModel(fenceJoints), rigs::SetMotions({20.0f, 20.0f})}});
}

// Spawns test enemies, live works of the enemies' list, and keeps their create records.
class CartSource : public CEnemySource {
 public:
  explicit CartSource(CEnemySetCtrl* sets) : mSets(sets) {}
  ~CartSource() override {
    for (auto& e : enemies) {
      mSets->RemoveEnemy(e.get());
      if (e->GetListIndex() != -1) gWorkMove.Unlink(e.get());
    }
  }
  int GetLoadGroup(int) override { return 0; }
  void* FindPackage(CGameLoader*, int) override { return this; }
  CNonPlayer* Create(SEnemyCreateData* record, void*) override {
    records.push_back(*record);
    enemies.push_back(std::make_unique<rigs::TestEnemy>(static_cast<uint8_t>(record->EnemyID)));
    CWork::LinkCreated(enemies.back().get(), 6);
    mSets->AddEnemy(enemies.back().get());
    return enemies.back().get();
  }
  std::vector<SEnemyCreateData> records;
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;

 private:
  CEnemySetCtrl* mSets;
};

class CStageSetTruckTest : public ::testing::Test {
 protected:
  ~CStageSetTruckTest() override { rig.room->enemySets.mpSource = CEnemySource::Game(); }
  CStageSetTruck* Make(const std::string& keys, const std::vector<uint8_t>& models = Models()) {
    EXPECT_TRUE(rig.Read("# GAME # SET 100 TRUCK " + keys + " #", models));
    return dynamic_cast<CStageSetTruck*>(CStageSet::SearchStageSet(100, SSTYPE_TRUCK));
  }
  static std::string Track(const std::string& speed, const std::string& connect) {
    return "base 0 0 0 1000 parts_p 0 0 40 parts_p 0 0 50 parts_p 0 0 60 speed " + speed + " connect " + connect +
           " em_model 1 2 3 em_base 0 0 0 1000 em_hit 0 0 0 100 10 100";
  }
  // A track of speed 10 whose carts take their riders from `source`, one frame on.
  CStageSetTruck* RunningTrack() {
    rig.room->enemySets.mpSource = &source;
    CStageSetTruck* truck = Make(Track("10", "1 0"));
    rig.Frame();
    return truck;
  }
  // The current piece's part each time it changes, over n frames.
  std::vector<int> Sequence(CStageSetTruck* truck, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      rig.Frame();
      const int cur = truck->GetPiece(0);
      EXPECT_NE(cur, -1) << "frame " << i;
      if (out.empty() || out.back() != cur) out.push_back(cur);
    }
    return out;
  }

  StageSetRig rig;
  CartSource source{&rig.room->enemySets};
};

TEST_F(CStageSetTruckTest, TheConnectListOrdersThePieces) {
  // 10 a frame on a radius of 1000: 0.573 degrees a frame.
  CStageSetTruck* truck = Make(Track("10", "3 0 1 2"));
  ASSERT_NE(truck, nullptr);
  // 600 frames turn 344 degrees past the first 30: the changes come at 10, 60, 120, 160, 210, 270
  // and 310 degrees.
  EXPECT_EQ(Sequence(truck, 600), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
  rig.Reset();
  truck = Make(Track("10", "1 0"));
  EXPECT_EQ(Sequence(truck, 300), std::vector<int>{0});
  EXPECT_EQ(truck->GetPiece(1) == 0 || truck->GetPiece(2) == 0, true);
}

TEST_F(CStageSetTruckTest, NegativeSpeedMirrorsAndSpeedZeroStandsStill) {
  CStageSetTruck* truck = Make(Track("-10", "3 0 1 2"));
  rig.Frame();
  EXPECT_EQ(truck->GetDirection(), -1);
  rig.Reset();
  truck = Make(Track("0", "3 0 1 2"));
  rig.Frames(100);
  EXPECT_EQ(truck->GetTurned(), 30.0f * kDeg);
  EXPECT_EQ(truck->GetPiece(0), 0);
  EXPECT_EQ(truck->GetPiece(1), 1);
}

TEST_F(CStageSetTruckTest, ShortPiecesAndBigTurnsAlwaysLeaveACurrentPiece) {
  AssertRecorder asserts;
  // Pieces of 20 degrees, shorter than the 30 the one behind waits.
  CStageSetTruck* truck = Make("base 0 0 0 100 parts_p 0 0 20 parts_p 0 0 25 speed 20 connect 2 0 1");
  ASSERT_NE(truck, nullptr);
  const std::vector<int> seq = Sequence(truck, 300);
  EXPECT_GE(seq.size(), 10u);
  // Half a turn a frame over pieces of 40 degrees.
  rig.Reset();
  truck = Make("base 0 0 0 100 parts_p 0 0 40 speed 314 connect 1 0");
  Sequence(truck, 50);
  // The truck's own reports (the texture transfers of this rig, which no frame completes, are not
  // the truck's).
  for (const AssertReport& r : asserts.reports) {
    if (r.file.rfind("low/", 0) == 0) continue;
    ADD_FAILURE() << r.expr << " " << r.message << " " << r.file << ":" << r.line;
  }
}

TEST_F(CStageSetTruckTest, DamagedBlocksAreCutOrMakeNoTruck) {
  AssertRecorder asserts;
  std::string parts;
  for (int i = 0; i < 18; ++i) parts += " parts_m 0";
  std::string connect = " connect 40";
  for (int i = 0; i < 40; ++i) connect += " " + std::to_string(i % 16);
  CStageSetTruck* truck = Make("base 0 0 0 1000 speed 5" + parts + connect);
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->GetData().PartsNum, 16);
  EXPECT_EQ(truck->GetData().ConnectNum, 32);
  EXPECT_TRUE(asserts.Saw("param.PartsNum <= SSSTRUCK_PARTS_NUM"));
  EXPECT_TRUE(asserts.Saw("param.ConnectNum <= SSSTRUCK_CONNECT_NUM"));
  rig.Frames(3);
  for (const char* keys : {"base 0 0 0 1000 parts_m 0 speed 5", "base 0 0 0 0 parts_m 0 speed 5 connect 1 0",
                           "base 0 0 0 1000 parts_m 0 speed 5 connect 2 0 1"}) {
    rig.Reset();
    EXPECT_EQ(Make(keys), nullptr) << keys;
  }
}

TEST_F(CStageSetTruckTest, AConnectCountPastThirtyTwoStopsReadingThereOrAtTheTextsEnd) {
  AssertRecorder asserts;
  // A count of 33 over 32 entries: the thirty-third word is the next key again.
  std::string connect = " connect 33";
  for (int i = 0; i < 32; ++i) connect += " " + std::to_string(i % 2);
  CStageSetTruck* truck = Make("base 0 0 0 1000 parts_m 0 parts_m 0" + connect + " speed 5");
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->GetData().ConnectNum, 32);
  EXPECT_EQ(truck->GetData().speed, 5.0f);
  EXPECT_TRUE(asserts.Saw("param.ConnectNum <= SSSTRUCK_CONNECT_NUM"));
  EXPECT_FALSE(asserts.Said("syntax error."));
  // The count runs past the block's "#" and the text's end: the block is cut short.
  rig.Reset();
  EXPECT_EQ(Make("base 0 0 0 1000 parts_m 0 speed 5 connect 2000000000 0"), nullptr);
  EXPECT_TRUE(StageSetRig::Sets().empty());
}

TEST_F(CStageSetTruckTest, AFencelessCartWithValueZeroStopsAndLeavesAndItsRidersEscape) {
  CStageSetTruck* truck = RunningTrack();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(0.0f, 20.0f, 20.0f, 0);
  ASSERT_NE(cart, nullptr);
  EXPECT_EQ(cart->HasFence(), 0);
  EXPECT_NEAR(cart->GetAngle(), -45.0f * kDeg, 1e-5f);
  cart->RequestEnemy(5, 1);
  cart->RequestEnemy(6, 2);
  ASSERT_EQ(source.records.size(), 2u);
  // Place 0 in the middle, place 1 200 to the side; the set words of a fenceless cart.
  EXPECT_EQ(source.records[0].AppearType, 0);
  EXPECT_EQ(source.records[0].DropCode, 2);
  EXPECT_EQ(source.records[1].DropCode, 3);
  const FVECTOR& a = source.records[0].Pos;
  const FVECTOR& b = source.records[1].Pos;
  EXPECT_NEAR(std::hypot(b.x - a.x, b.z - a.z), 200.0f, 1e-2f);
  EXPECT_EQ(a.y, cart->GetCartMatrix().m[3][1] + 100.0f);
  EXPECT_EQ(source.enemies[0]->Count("SetAppearMode1"), 1);
  int stopped = -1;
  for (int f = 0; f < 200 && !cart->IsGone(); ++f) {
    rig.Frame();
    if (stopped < 0 && cart->GetState() == 2) stopped = f;
  }
  EXPECT_GE(stopped, 0);
  EXPECT_EQ(cart->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(source.enemies[0]->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(source.enemies[1]->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(truck->mEndFlag, 1);
}

// The track may end while its cart still runs: the riders escape as before, and the ended track is
// not written.
TEST_F(CStageSetTruckTest, ACartWhoseTrackEndedLetsItsRidersEscapeWithoutIt) {
  CStageSetTruck* truck = RunningTrack();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(0.0f, 20.0f, 20.0f, 0);
  ASSERT_NE(cart, nullptr);
  cart->RequestEnemy(5, 1);
  ASSERT_EQ(source.enemies.size(), 1u);
  truck->RequestKill();
  for (int f = 0; f < 200 && !cart->IsGone(); ++f) rig.Frame();
  EXPECT_EQ(CStageSet::SearchStageSet(100, SSTYPE_TRUCK), nullptr) << "the track has ended";
  EXPECT_EQ(cart->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(source.enemies[0]->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CStageSetTruckTest, RidersAllGoneTakeTheCollisionAndAFourthIsRefused) {
  CStageSetTruck* truck = RunningTrack();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(30.0f, 10.0f, 10.0f, -1);
  ASSERT_NE(cart, nullptr);
  EXPECT_EQ(cart->HasFence(), 1);
  AssertRecorder asserts;
  for (int i = 0; i < 4; ++i) cart->RequestEnemy(3, 0);
  EXPECT_EQ(source.records.size(), 3u);
  EXPECT_TRUE(asserts.Said("truck enemy over."));
  EXPECT_EQ(source.records[0].AppearType, 14);
  EXPECT_EQ(source.enemies[0]->Count("SetAppearMode1"), 0);  // waits for the fence
  rig.Frame();
  EXPECT_EQ(cart->GetCollisionMgr().GetActiveCount(), 5);
  for (auto& e : source.enemies) e->RequestKill();
  rig.Frame();
  EXPECT_EQ(cart->GetCollisionMgr().GetActiveCount(), 0);
}

TEST_F(CStageSetTruckTest, AFencedCartLetsItsRidersOffOneByOne) {
  CStageSetTruck* truck = RunningTrack();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(-40.0f, 20.0f, 20.0f, -1);
  cart->RequestEnemy(3, 0);
  cart->RequestEnemy(3, 0);
  for (int f = 0; f < 200 && cart->GetState() < 2; ++f) rig.Frame();
  EXPECT_EQ(cart->GetState(), 2);
  for (auto& e : source.enemies) EXPECT_EQ(e->Count("SetAppearMode1"), 1);
}

// The cart only moves its matrix; a body standing on its floor rides round with it through the
// collision frame. (The body pushes nothing, so only the carry moves it.)
TEST_F(CStageSetTruckTest, ABodyStandingOnTheCartFloorRidesRoundWithIt) {
  CStageSetTruck* truck = RunningTrack();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(40.0f, 20.0f, 20.0f, -1);
  ASSERT_NE(cart, nullptr);
  cart->RequestEnemy(3, 0);  // a rider aboard keeps the floor
  rig.Frame();
  ASSERT_EQ(cart->GetState(), 0);
  test::CollisionActor body{2, {{COLLISION_ENTRY_PUSH, test::Sphere(50.0f)}}};
  body.manager.mPushWeight = 0;
  body.Activate(0);
  for (int f = 0; f < 5; ++f) {
    // Sunk 10 into the floor's top face (10 above the cart) where the cart stood before the frame.
    const FMATRIX& at = cart->GetCartMatrix();
    const FVECTOR stood{at.m[3][0], at.m[3][1] + 10.0f + 40.0f, at.m[3][2], 1.0f};
    body.Place(0, stood.x, stood.y, stood.z);
    rig.room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    body.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    ASSERT_EQ(cart->GetState(), 0);
    const FMATRIX& now = cart->GetCartMatrix();
    ASSERT_GT(std::hypot(now.m[3][0] - stood.x, now.m[3][2] - stood.z), 15.0f) << "the cart drives on";
    FVECTOR rode;
    Vu0ApplyMatrix(&rode, &body.manager.mCorrection[0], &stood);
    EXPECT_NEAR(rode.x, now.m[3][0], 1e-2f) << "frame " << f;
    EXPECT_NEAR(rode.y, stood.y, 1e-2f) << "frame " << f;
    EXPECT_NEAR(rode.z, now.m[3][2], 1e-2f) << "frame " << f;
  }
}

TEST_F(CStageSetTruckTest, ATruckTurningTheOtherWayMirrorsTheCart) {
  CStageSetTruck* truck = Make(Track("-10", "1 0"));
  rig.Frame();
  CStageSetTruckEnemy* cart = truck->CreateTruckEnemy(20.0f, 10.0f, 10.0f, 5);
  ASSERT_NE(cart, nullptr);
  EXPECT_NEAR(cart->GetAngle(), 45.0f * kDeg, 1e-5f);  // arriving backwards from the larger end
  for (int f = 0; f < 300 && cart->GetState() == 0; ++f) rig.Frame();
  rig.Frame();  // stopped: at its target
  EXPECT_EQ(cart->GetState(), 1);
  EXPECT_NEAR(cart->GetAngle(), -20.0f * kDeg, 1e-5f);
}

TEST_F(CStageSetTruckTest, WrongWheelOrFenceJointsMakeNoCart) {
  AssertRecorder asserts;
  for (const auto& [wheels, fence] : {std::pair{6, 3}, std::pair{7, 4}}) {
    rig.Reset();
    CStageSetTruck* truck = Make(Track("10", "1 0"), Models(wheels, fence));
    rig.Frame();
    EXPECT_EQ(truck->CreateTruckEnemy(0.0f, 10.0f, 10.0f, 0), nullptr) << wheels << " " << fence;
  }
  EXPECT_TRUE(asserts.Saw("((MDL_HEAD *)pData[2])->JntNum == TRUCKENEMY_BONENUM_WHEEL"));
  EXPECT_TRUE(asserts.Saw("((MDL_HEAD *)pData[3])->JntNum == TRUCKENEMY_BONENUM_SAKU"));
}

TEST_F(CStageSetTruckTest, BoardingAfterTheCartRemovedItselfDoesNothing) {
  RunningTrack();
  formats::EventScriptWriter script;
  script.Line(124, {0, 50, 50, 0}).Line(125, {3, 0});
  std::vector<uint8_t> lines = script.Bytes();
  CEventMission& event = rig.room->event;
  event.ExecCommand(lines.data());
  rig.Frames(200);  // the cart drives off and goes
  rig.Frames(2);
  event.ExecCommand(CEventLine(lines.data()).Next());
  EXPECT_TRUE(source.records.empty());
}

}  // namespace
