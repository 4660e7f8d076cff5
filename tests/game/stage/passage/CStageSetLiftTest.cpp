/*
 * Checks a lift built from a text block by driving it frame by frame and comparing its state
 * number, its height and its sounds. Make reads the block into the rig's room and gives the lift a
 * flag number. A test then sets that flag or calls Start, and RunTo steps frames until a state is
 * reached. The flag has to be set after the first frame, which clears it. Several tests raise the
 * global work rate to shorten long trips, so the fixture puts the rate back.
 */
#include "game/stage/passage/CStageSetLift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/event/CEventMission.h"
#include "high/work/CWorkRate.h"
#include "rigs/StageSetRig.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestEnemy.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFlag = 40;

std::vector<uint8_t> Models(int joints = 1) { return rigs::SetModelPackage({{0, rigs::SetModel(joints), {}}}); }

// The box's 10 is measured from the lift's origin, so its top face lies 10 above the height Y
// returns. Keys in more follow the type, as in "pos 0 200 0".
std::string Block(int type, const std::string& more = "") {
  return "# GAME # SET 5 LIFT model 0 hit box 0 0 0 100 10 100 type " + std::to_string(type) + " " + more + " #";
}

// Returns the first lift in the room, or null when none was made. A test that builds several lifts
// must therefore reset the rig between them, or it would go on checking the old one.
CStageSetLift* Lift() {
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* lift = dynamic_cast<CStageSetLift*>(set)) return lift;
  }
  return nullptr;
}

class CStageSetLiftTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the room is still there when the riders are taken
  // out of it. The work rate is global and would otherwise carry over into the next test.
  ~CStageSetLiftTest() override {
    Clear();
    gWorkRate.mRate[0] = rate0;
  }
  void Clear() {
    for (auto& e : enemies) {
      rig.room->enemySets.RemoveEnemy(e.get());
      // A rider that has already left its work list has index -1 and must not be unlinked again.
      // Both lists hold plain pointers, so a rider leaves them before the vector frees it.
      if (e->GetListIndex() != -1) gWorkMove.Unlink(e.get());
    }
    enemies.clear();
  }
  CStageSetLift* Make(int type, const std::string& more = "", bool flagNo = true) {
    // EXPECT is used because ASSERT can only return from a void function. A failed read therefore
    // carries on, and the caller may get null.
    EXPECT_TRUE(rig.Read(Block(type, more), Models()));
    CStageSetLift* lift = Lift();
    if (lift != nullptr && flagNo) lift->SetFlagNo(kFlag);
    return lift;
  }
  float Y(const CStageSetLift* lift) const { return lift->GetWorldMatrix().m[3][1]; }
  // Empties the whole capture, other banks included, so each sound is reported by one call only.
  std::vector<int> Entries() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  // Runs until the lift is in the state (at most n frames); the room-bank sounds on the way.
  std::vector<int> RunTo(CStageSetLift* lift, int state, int n, float* top = nullptr) {
    std::vector<int> out;
    // A lift already in the state runs no frame. Reaching the limit is not reported here, so
    // callers check the state, height or sounds afterwards.
    for (int i = 0; i < n && lift->GetState() != state; ++i) {
      rig.Frame();
      if (top != nullptr) *top = std::max(*top, Y(lift));
      for (int e : Entries()) out.push_back(e);
    }
    return out;
  }
  // n enemies standing on the lift.
  void Riders(const CStageSetLift* lift, int n) {
    Clear();
    for (int i = 0; i < n; ++i) {
      enemies.push_back(std::make_unique<rigs::TestEnemy>());
      CWork::LinkCreated(enemies.back().get(), 6);  // live: created in the enemies' list
      enemies.back()->mPos = FVECTOR{static_cast<float>(30 * i), Y(lift) + 50.0f, 0.0f, 1.0f};
      rig.room->enemySets.AddEnemy(enemies.back().get());
    }
  }
  static int Count(const std::vector<int>& v, int entry) { return static_cast<int>(std::count(v.begin(), v.end(), entry)); }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  std::vector<std::unique_ptr<rigs::TestEnemy>> enemies;
  // Taken when the fixture is built, before a test body can change the rate.
  float rate0 = gWorkRate.mRate[0];
};

TEST_F(CStageSetLiftTest, TypeTwoRisesTo3000AndComesBackToTheBottom) {
  CStageSetLift* lift = Make(2);
  rig.Frames(5);
  EXPECT_EQ(lift->GetState(), 1);
  rig.room->event.SetFlag(kFlag);
  gWorkRate.mRate[0] = 2.0f;
  float top = 0.0f;
  const std::vector<int> up = RunTo(lift, 4, 2000, &top);
  // Exact equality means the rise ends on 3000 without overshooting, even at double rate.
  EXPECT_EQ(top, 3000.0f);
  EXPECT_EQ(Count(up, 160), 1);
  EXPECT_EQ(Count(up, 161), 1);
  EXPECT_EQ(Count(up, 163), 1);
  // 162 repeats during the ride, while the other three entries are heard once each.
  EXPECT_GE(Count(up, 162), 10);
  const std::vector<int> down = RunTo(lift, 5, 2000);
  EXPECT_EQ(Y(lift), 0.0f);
  EXPECT_EQ(Count(down, 164), 1);
  EXPECT_FALSE(rig.room->event.IsFlag(kFlag));
  RunTo(lift, 1, 100);
  EXPECT_EQ(lift->GetState(), 1);
}

TEST_F(CStageSetLiftTest, WithSet200InTheRoomTypeTwoGoesStraightBackDown) {
  rigs::RecordingSet closed(200);
  CStageSetLift* lift = Make(2);
  rig.Frame();  // the first frame clears the flag
  rig.room->event.SetFlag(kFlag);
  gWorkRate.mRate[0] = 2.0f;
  float top = 0.0f;
  // This local hides the fixture's capture of the same name; Entries still reads the member, so
  // sounds can be appended here.
  std::vector<int> sounds = RunTo(lift, 2, 10);
  // Stops at state 0 or as soon as 164 is heard. The sounds of a frame are collected before the
  // test is made again, so the last frame's are not lost.
  for (int i = 0; i < 400 && !(lift->GetState() == 0 || Count(sounds, 164) > 0); ++i) {
    rig.Frame();
    top = std::max(top, Y(lift));
    for (int e : Entries()) sounds.push_back(e);
  }
  EXPECT_EQ(Count(sounds, 164), 1);
  EXPECT_EQ(Count(sounds, 163), 0);
  EXPECT_LE(top, 60.5f);  // only the rise of the shake
  EXPECT_EQ(Y(lift), 0.0f);
}

TEST_F(CStageSetLiftTest, TypesFourAndFiveClimbSlowerWithMoreRiders) {
  CStageSetLift* lift = Make(4, "pos 0 200 0");
  rig.room->player->mPos.y = 5000.0f;  // the player is not below
  rig.Frame();
  rig.room->event.SetFlag(kFlag);
  RunTo(lift, 3, 400);
  ASSERT_EQ(lift->GetState(), 3);
  // Climb per frame, indexed by rider count: each of the first three riders costs 0.2, the fourth
  // 0.4 and the fifth 0.5. A sixth has no entry because it sends the lift down instead.
  const float expected[6] = {2.5f, 2.3f, 2.1f, 1.9f, 1.5f, 1.0f};
  for (int n = 0; n <= 5; ++n) {
    // The riders are rebuilt for each count at the lift's present height, since the lift has
    // climbed in the meantime.
    Riders(lift, n);
    const float before = Y(lift);
    rig.Frame();
    EXPECT_NEAR(Y(lift) - before, expected[n], 1e-3f) << n << " riders";
    EXPECT_EQ(lift->CountRiders(), n);
  }
  // Out of reach sideways (400) or in height (135) they do not count.
  Riders(lift, 2);
  // Exactly 400 is already out of reach, so the sideways limit is exclusive.
  enemies[0]->mPos.x = 400.0f;
  enemies[1]->mPos.y = Y(lift) + 135.9f;
  EXPECT_EQ(lift->CountRiders(), 0);
  // The height limit works in both directions: 134.9 below still counts, 135.9 above does not.
  enemies[1]->mPos.y = Y(lift) - 134.9f;
  EXPECT_EQ(lift->CountRiders(), 1);
  // An enemy left more than 400 below is removed.
  enemies[0]->mPos = FVECTOR{0.0f, Y(lift) - 401.0f, 0.0f, 1.0f};
  rig.Frame();
  // The enemy is only asked to end; the fixture still owns it and frees it in Clear.
  EXPECT_EQ(enemies[0]->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  // Six riders: straight back down.
  Riders(lift, 6);
  rig.Frame();
  EXPECT_EQ(lift->GetState(), 4);
}

TEST_F(CStageSetLiftTest, AtTheTopFiveWaitsForTheLowPlayerAndFourHolds6000) {
  for (int type : {4, 5}) {
    rig.Reset();
    CStageSetLift* lift = Make(type, "pos 0 5990 0");
    rig.room->player->mPos.y = 5000.0f;
    rig.Frame();
    rig.room->event.SetFlag(kFlag);
    RunTo(lift, 3, 400);
    // Only 10 remain to 6000, which takes 4 frames at 2.5 a frame, so 20 leave time to settle at
    // the top.
    rig.Frames(20);
    EXPECT_EQ(Y(lift), 6000.0f) << type;
    EXPECT_EQ(lift->GetState(), type == 5 ? 6 : 3) << type;
    rig.room->player->mPos.y = 50.0f;
    rig.Frame();
    EXPECT_EQ(lift->GetState(), 4) << type;
    gWorkRate.mRate[0] = 4.0f;
    RunTo(lift, 5, 200);
    EXPECT_EQ(Y(lift), 5990.0f) << type << ": back at home";
    // Restored inside the loop too, so that type 5 does not climb at the rate type 4 came down
    // with.
    gWorkRate.mRate[0] = rate0;
  }
}

TEST_F(CStageSetLiftTest, WithoutAFlagNumberTheFlaggedTypesNeverLeaveWaiting) {
  for (int type : {2, 4, 5, 15}) {
    rig.Reset();
    CStageSetLift* lift = Make(type, "", false);
    rig.Frame();
    rig.room->event.SetFlag(kFlag);
    rig.Frames(400);
    EXPECT_EQ(lift->GetState(), 1) << type;
    // Type 15 is checked by its state alone; its height is not held to 0 while it waits.
    if (type != 15) {
      EXPECT_EQ(Y(lift), 0.0f) << type;
    }
  }
}

TEST_F(CStageSetLiftTest, CommandedShaftsArriveDepartAndRefuseADepartureFirst) {
  AssertRecorder asserts;
  CStageSetLift* lift = Make(10);
  lift->Start(2);
  // A departure before any arrival is refused with an assertion, and the lift stays in state 0.
  rig.Frames(3);
  EXPECT_EQ(lift->GetState(), 0);
  EXPECT_TRUE(asserts.Said("CStageSetLift::MoveType10"));
  lift->Start(3);
  rig.Frame();
  EXPECT_EQ(lift->GetState(), 4);
  EXPECT_EQ(Y(lift), 5800.0f);  // placed at its start height
  rig.Frame();
  EXPECT_EQ(Y(lift), 5800.0f - 8.0f);  // arriving down at 8 a frame
  // 5800 at 8 a frame takes 725 moves, one of them already made, so 800 frames are enough.
  RunTo(lift, 5, 800);
  EXPECT_EQ(Y(lift), 0.0f);
  rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  RunTo(lift, 6, 100);
  rig.Frames(5);
  EXPECT_EQ(lift->GetState(), 6) << "the player stands on it";
  // One past the 100 the hit box gives along x, so the player no longer counts as standing on it.
  rig.room->player->mPos.x = 101.0f;
  rig.Frame();
  EXPECT_EQ(lift->GetState(), 1);
  rig.Frame();
  // Here the flag is an output: the shaft raises it one frame after reaching state 1, whereas
  // types 2, 4, 5 and 15 wait for it.
  EXPECT_TRUE(rig.room->event.IsFlag(kFlag));
  lift->Start(2);
  RunTo(lift, 3, 100);
  const float before = Y(lift);
  rig.Frame();
  EXPECT_EQ(Y(lift) - before, 10.0f);  // departs up at 10 a frame
}

// The lift only moves its matrix; what stands on its volume rides with it through the collision
// frame. (The body pushes nothing, so only the carry moves it.)
TEST_F(CStageSetLiftTest, ABodyStandingOnTheArrivingLiftRidesDownWithIt) {
  CStageSetLift* lift = Make(10);
  lift->Start(3);
  rig.Frames(2);  // placed at 5800, arriving down at 8 a frame
  ASSERT_EQ(lift->GetState(), 4);
  test::CollisionActor body{0, {{COLLISION_ENTRY_PUSH, test::Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
  body.manager.mPushWeight = 0;
  body.Activate(0);
  for (int f = 0; f < 5; ++f) {
    // Sunk 10 into the top face (10 above the lift) as the lift stood before the frame, so that it
    // still touches the face after the 8 it sinks.
    body.Place(0, 0.0f, Y(lift) + 10.0f + 40.0f, 0.0f);
    const float before = Y(lift);
    // The frame is run by hand so that the body is updated after the lift has moved and before
    // EndFrame. The sphere's bottom starts level with the lift's origin, 10 inside the face; after
    // the lift sinks 8 they still overlap by 2.
    rig.room->collisionGame.BeginFrame();
    gWorkMove.MoveList(STAGE_SET_WORK_LIST);
    body.manager.Update(0, 1.0f);
    rig.room->collisionGame.EndFrame();
    ASSERT_EQ(Y(lift) - before, -8.0f);
    EXPECT_NEAR(body.Moved().y, -8.0f, 1e-3f) << "frame " << f;
  }
}

TEST_F(CStageSetLiftTest, TypeFifteenRisesTo7000WaitsAndComesBack) {
  CStageSetLift* lift = Make(15, "pos 0 100 0");
  rig.Frame();
  rig.room->event.SetFlag(kFlag);
  gWorkRate.mRate[0] = 4.0f;
  float top = 0.0f;
  const std::vector<int> up = RunTo(lift, 4, 400, &top);
  EXPECT_EQ(top, 7000.0f);
  EXPECT_EQ(Count(up, 144), 1);
  EXPECT_EQ(Count(up, 146), 1);
  const std::vector<int> down = RunTo(lift, 6, 800);
  EXPECT_EQ(Y(lift), 100.0f);
  // 146 is heard once on each way; RunTo has drained the one from the way up.
  EXPECT_EQ(Count(down, 146), 1);
  EXPECT_FALSE(rig.room->event.IsFlag(kFlag));
}

TEST_F(CStageSetLiftTest, TheDefaultBobAddsUpAndAStoppedLiftIsFrozen) {
  CStageSetLift* lift = Make(255, "pos 0 100 0");
  rig.Frames(3);
  const float deg = 3.14159265f / 180.0f;
  // Each frame adds 5 times the sine of a growing angle to the height instead of setting it from
  // the start height. After 1, 2 and 3 degrees that gives about 100.52.
  const float expected = 100.0f + 5.0f * (std::sin(1 * deg) + std::sin(2 * deg) + std::sin(3 * deg));
  EXPECT_NEAR(Y(lift), expected, 1e-3f);
  lift->Stop(0);
  const float held = Y(lift);
  rig.Frames(10);
  EXPECT_EQ(Y(lift), held);
  EXPECT_EQ(lift->GetMode(), -1);
  lift->Start(1);
  rig.Frame();
  EXPECT_NE(Y(lift), held);
}

TEST_F(CStageSetLiftTest, AModelOfMoreThanTwentyBonesMakesNoLift) {
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read(Block(2), Models(21)));
  EXPECT_EQ(Lift(), nullptr);
  EXPECT_TRUE(asserts.Said("lift model over 20 bones."));
  asserts.Clear();
  // 20 bones is the largest model accepted. A block without a hit box raises an assertion but
  // still makes the lift.
  ASSERT_TRUE(rig.Read("# GAME # SET 5 LIFT model 0 type 2 #", Models(20)));
  EXPECT_TRUE(asserts.Saw("pParam->hit.shape != -1"));
  EXPECT_NE(Lift(), nullptr);
}

}  // namespace
