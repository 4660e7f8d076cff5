#include "game/stage/organ/CStageSetStomach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/stage/scenery/CStageSetStay.h"
#include "high/work/CWorkMove.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

// A set of list 3 with joints 0 to 5 (joint j placed at (100 j, 0, 0)) that writes down the
// motions and stops it is given.
class JointSet : public CWork, public CStageSet {
 public:
  explicit JointSet(int number, bool joints = true) : mJoints(joints) {
    mNo = number;
    mType = SSTYPE_STAY;
    for (int j = 0; j < 6; ++j) {
      Vu0UnitMatrix(&joint[j]);
      joint[j].m[3][0] = 100.0f * static_cast<float>(j);
    }
    CWork::LinkCreated(this, STAGE_SET_WORK_LIST);
    Register();
  }
  ~JointSet() override {
    if (GetListIndex() != -1) gWorkMove.Unlink(this);
  }
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  const FMATRIX* GetMatrix(int j) override { return mJoints && j >= 0 && j < 6 ? &joint[j] : nullptr; }
  void Stop(int value) override { stops.push_back(value); }
  void PlayMotion(int motion, int mode) override { motions.emplace_back(motion, mode); }

  FMATRIX joint[6];
  std::vector<int> stops;
  std::vector<std::pair<int, int>> motions;  // (motion, mode)

 private:
  bool mJoints;
};

CStageSetStomach* Stomach() { return StageSetRig::First<CStageSetStomach>(); }

// The yaw (Y) or roll (Z) in degrees of a joint turned about its own origin.
float Degrees(const FMATRIX& m, char axis) {
  const float a = axis == 'Y' ? std::atan2(-m.m[0][2], m.m[0][0]) : std::atan2(m.m[0][1], m.m[0][0]);
  return a * 180.0f / VU0_PI;
}

class CStageSetStomachTest : public ::testing::Test {
 protected:
  CStageSetStomachTest() : rig(100, false) {}
  // The door, the five valves with their partners and set 101, then the controller.
  CStageSetStomach* Make(int flag = -1) {
    Clear();
    rig.Reset();
    door = std::make_unique<JointSet>(STOMACH_DOOR_SET);
    for (int i = 0; i < STOMACH_VALVES; ++i) {
      valves[i] = std::make_unique<JointSet>(CStageSetStomach::ValveSet(i));
      partners[i] = std::make_unique<JointSet>(CStageSetStomach::PartnerSet(i));
    }
    end = std::make_unique<JointSet>(STOMACH_END_SET);
    EXPECT_TRUE(rig.Read("# GAME # SET 5 STOMACH anything at all #"));
    stomach = Stomach();
    if (stomach != nullptr && flag != -1) stomach->SetFlagNo(flag);
    return stomach;
  }
  // The fake sets go before the room's works end.
  void Clear() {
    door.reset();
    end.reset();
    for (int i = 0; i < STOMACH_VALVES; ++i) {
      valves[i].reset();
      partners[i].reset();
    }
  }
  // A player's attack met valve i's sphere in the last collision frame.
  void HitValve(int i) { stomach->GetValveVolume(i)->mResult |= 1; }

  rigs::SoundCapture sounds;
  StageSetRig rig;
  std::unique_ptr<JointSet> door, valves[STOMACH_VALVES], partners[STOMACH_VALVES], end;
  CStageSetStomach* stomach = nullptr;
};

TEST_F(CStageSetStomachTest, TheBlockHasNoKeysAndATextWithoutItsEndMakesNothing) {
  ASSERT_NE(Make(), nullptr);
  Clear();
  rig.Reset();
  AssertRecorder asserts;
  EXPECT_TRUE(rig.Read("# GAME # SET 5 STOMACH"));
  EXPECT_EQ(Stomach(), nullptr);
  EXPECT_TRUE(asserts.From("game/CStageSetStomach"));
}

TEST_F(CStageSetStomachTest, TheFirstValveHitDrivesJointOneWhicheverValveItIsAndCountsOnce) {
  ASSERT_NE(Make(), nullptr);
  rig.Frame();
  HitValve(4);
  rig.Frame();
  EXPECT_TRUE(stomach->IsTriggered(4));
  EXPECT_EQ(stomach->GetHitCount(), 1);
  ASSERT_EQ(valves[4]->motions.size(), 1u);
  EXPECT_EQ(valves[4]->motions[0], std::make_pair(1, 0));
  EXPECT_EQ(partners[4]->stops, std::vector<int>{0});
  bool sound = false;
  for (const rigs::PlayedSound& p : sounds.played) sound = sound || (p.bank == 8 && p.entry == 10);
  EXPECT_TRUE(sound);
  // Hit again: nothing more.
  HitValve(4);
  rig.Frame();
  EXPECT_EQ(stomach->GetHitCount(), 1);
  EXPECT_EQ(valves[4]->motions.size(), 1u);

  // 60 frames later joint 1 swings; joint 5 stays.
  const FMATRIX rest5 = door->joint[5];
  rig.Frames(58);
  EXPECT_EQ(stomach->GetAngle(0), 0.0f);
  rig.Frames(3);
  EXPECT_LT(stomach->GetAngle(0), 0.0f);
  EXPECT_LT(Degrees(door->joint[1], 'Y'), -0.5f);
  EXPECT_FLOAT_EQ(door->joint[1].m[3][0], 100.0f);  // turned about its own place
  EXPECT_EQ(std::memcmp(&rest5, &door->joint[5], sizeof rest5), 0);
}

TEST_F(CStageSetStomachTest, APlayersAttackVolumeMeetingAValveSphereOfRadius100TriggersThatValveOnce) {
  ASSERT_NE(Make(), nullptr);
  // The valves 1000 apart along Z; the spheres follow their joint-0 matrices.
  for (int i = 0; i < STOMACH_VALVES; ++i) valves[i]->joint[0].m[3][2] = 1000.0f * static_cast<float>(i);
  test::CollisionActor blade{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
  blade.status.damage = 100.0f;
  const auto swing = [&](float z) {
    blade.manager.NewAttackNo();
    blade.Place(0, 0.0f, 0.0f, z);
    blade.Activate(0, 0);
    for (int f = 0; f < 2; ++f) {  // the hit lands in this collision frame, the controller sees it in the next
      rig.room->collisionGame.BeginFrame();
      gWorkMove.MoveList(STAGE_SET_WORK_LIST);
      blade.manager.Update(0, 1.0f);
      rig.room->collisionGame.EndFrame();
      gWorkMove.PostMoveList(STAGE_SET_WORK_LIST);
    }
  };
  rig.Frame();
  // 150 from valve 3: the spheres (100 and 40) do not meet.
  swing(3000.0f - 150.0f);
  EXPECT_EQ(stomach->GetHitCount(), 0);
  // 130 from valve 2 they do: valve 2 alone, once, however often it is struck.
  swing(2000.0f + 130.0f);
  EXPECT_EQ(stomach->GetHitCount(), 1);
  for (int i = 0; i < STOMACH_VALVES; ++i) EXPECT_EQ(stomach->IsTriggered(i), i == 2) << i;
  EXPECT_EQ(valves[2]->motions, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(partners[2]->stops, std::vector<int>{0});
  swing(2000.0f);
  swing(2000.0f - 50.0f);
  EXPECT_EQ(stomach->GetHitCount(), 1);
  EXPECT_EQ(valves[2]->motions.size(), 1u);
  // The next valve struck drives the next joint.
  swing(0.0f);
  EXPECT_EQ(stomach->GetHitCount(), 2);
  EXPECT_TRUE(stomach->IsTriggered(0));
}

TEST_F(CStageSetStomachTest, SwingsStopOneDegreeShortAndTheFifthSolvesThePuzzle) {
  ASSERT_NE(Make(7), nullptr);
  rig.room->event.ClearFlag(7);
  rig.Frame();
  const int order[STOMACH_VALVES] = {2, 0, 4, 1, 3};
  for (int i : order) {
    HitValve(i);
    rig.Frame();
  }
  EXPECT_EQ(stomach->GetHitCount(), 5);
  rig.Frames(60 + 90);
  const float expected[STOMACH_VALVES] = {-50.0f, 76.0f, 76.0f, -76.0f, -76.0f};
  const char axes[STOMACH_VALVES] = {'Y', 'Y', 'Y', 'Y', 'Z'};
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    EXPECT_TRUE(stomach->IsFinished(k)) << k;
    EXPECT_EQ(stomach->GetAngle(k), expected[k]) << k;
    EXPECT_NEAR(Degrees(door->joint[k + 1], axes[k]), expected[k], 0.01f) << k;
  }
  EXPECT_TRUE(stomach->IsSolved());
  EXPECT_TRUE(rig.room->event.IsFlag(7));
  ASSERT_FALSE(end->motions.empty());
  EXPECT_EQ(end->motions.back(), std::make_pair(1, 0));
  rig.room->event.ClearFlag(7);
}

TEST_F(CStageSetStomachTest, SmokeRisesInTenPuffsTenFramesApart) {
  ASSERT_NE(Make(), nullptr);
  rig.Frame();
  HitValve(0);
  rig.Frame();
  EXPECT_TRUE(stomach->IsSmokeOn());
  EXPECT_EQ(stomach->GetPuffCount(), 1);
  rig.Frames(10);
  EXPECT_EQ(stomach->GetPuffCount(), 1);
  rig.Frame();
  EXPECT_EQ(stomach->GetPuffCount(), 2);
  rig.Frames(100);
  EXPECT_EQ(stomach->GetPuffCount(), 10);
  EXPECT_FALSE(stomach->IsSmokeOn());
}

TEST_F(CStageSetStomachTest, AFlagSetAtEntryShowsTheEndStateWithoutSmoke) {
  rig.room->event.SetFlag(7);
  ASSERT_NE(Make(7), nullptr);
  EXPECT_TRUE(stomach->IsSolved());
  for (int i = 0; i < STOMACH_VALVES; ++i) {
    ASSERT_EQ(valves[i]->motions.size(), 1u) << i;
    EXPECT_EQ(valves[i]->motions[0], std::make_pair(1, 1)) << i;
    EXPECT_EQ(partners[i]->stops, std::vector<int>{0}) << i;
  }
  EXPECT_EQ(end->motions.back(), std::make_pair(1, 1));
  const float targets[STOMACH_VALVES] = {-51.0f, 77.0f, 77.0f, -77.0f, -77.0f};
  const char axes[STOMACH_VALVES] = {'Y', 'Y', 'Y', 'Y', 'Z'};
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    EXPECT_NEAR(Degrees(door->joint[k + 1], axes[k]), targets[k], 0.01f) << k;
  }
  rig.Frames(20);
  EXPECT_FALSE(stomach->IsSmokeOn());
  EXPECT_EQ(stomach->GetPuffCount(), 0);
  rig.room->event.ClearFlag(7);
}

TEST_F(CStageSetStomachTest, ADoorWithoutJointMatricesIsNeverWrittenThrough) {
  Clear();
  rig.Reset();
  door = std::make_unique<JointSet>(STOMACH_DOOR_SET, false);
  valves[0] = std::make_unique<JointSet>(CStageSetStomach::ValveSet(0));
  ASSERT_TRUE(rig.Read("# GAME # SET 5 STOMACH #"));
  stomach = Stomach();
  ASSERT_NE(stomach, nullptr);
  rig.Frame();
  HitValve(0);
  rig.Frames(80);
  EXPECT_LT(stomach->GetAngle(0), -10.0f);  // the swing runs, with nothing to turn

  // Without the door the set-up is reported and no joint is driven.
  Clear();
  rig.Reset();
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read("# GAME # SET 5 STOMACH #"));
  ASSERT_NE(Stomach(), nullptr);
  EXPECT_TRUE(asserts.From("game/CStageSetStomach"));
}

// The door as a room has it: a STAY of set number 90 whose model has six joints, drawn every
// frame, with or without a motion of its own (a motion poses the joints anew each frame). Entered
// with the puzzle solved, the door's joints stand open, and moving and drawing the door keeps
// them so.
TEST(StomachDoorTest, TheDoorOfASolvedPuzzleIsDrawnOpen) {
  for (const bool motion : {false, true}) {
    SCOPED_TRACE(motion ? "a door with a motion" : "a door without a motion");
    rigs::SoundCapture sounds;
    rigs::EnemyWorld world;
    StageSetRig rig{100, false};
    rig.room->event.SetFlag(7);
    const std::vector<uint8_t> motions = motion ? rigs::SetMotions({60.0f}, 6) : std::vector<uint8_t>{};
    ASSERT_TRUE(rig.Read("# GAME # SET 90 STAY model 0 # SET 5 STOMACH #",
                         rigs::SetModelPackage({{0, rigs::SetModel(6), motions}})));
    auto* door = dynamic_cast<CStageSetStay*>(CStageSet::SearchStageSet(STOMACH_DOOR_SET, SSTYPE_ANY));
    ASSERT_NE(door, nullptr);
    CStageSetStomach* stomach = Stomach();
    ASSERT_NE(stomach, nullptr);
    stomach->SetFlagNo(7);
    ASSERT_TRUE(stomach->IsSolved());
    const float targets[STOMACH_VALVES] = {-51.0f, 77.0f, 77.0f, -77.0f, -77.0f};
    const char axes[STOMACH_VALVES] = {'Y', 'Y', 'Y', 'Y', 'Z'};
    for (int frame = 0; frame < 3; ++frame) {
      rig.Frame();
      world.PostMoveAndDraw();
      for (int k = 0; k < STOMACH_VALVES; ++k) {
        const FMATRIX* joint = door->GetMatrix(k + 1);
        ASSERT_NE(joint, nullptr) << k;
        EXPECT_NEAR(Degrees(*joint, axes[k]), targets[k], 0.01f) << "joint " << k + 1 << ", frame " << frame;
      }
    }
    rig.room->event.ClearFlag(7);
  }
}

}  // namespace
