/*
 * Drives one action controller through its numbered actions and checks the state, motions and
 * vectors it leaves on a stub body. Each test that plays an action starts it with ChangeAction,
 * then calls UpdateAction once per simulated frame, setting the body's motion end, ground or wall
 * flags between calls to steer it from step to step. The body logs what the controller asks of it,
 * and that log is read together with the controller's counters and step. One table covers the
 * start values; later tests follow knock-backs, hangs, knock-downs and a launch until they end in
 * action 14.
 */
#include "game/enemy/com/CComAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemy/EnemyBody.h"
#include "high/work/CMtRandom.h"
#include "rigs/TestEnemy.h"

namespace {

// A test enemy whose motion end, ground and wall the test sets; the layer and root-motion calls
// are written down beside the motions.
class Body : public rigs::TestEnemy {
 public:
  void FollowGround() override { ++follows; }
  void ApplyRootMotion() override { ++rootMotions; }
  bool IsMotionEnd() override { return motionEnd; }
  bool IsOnGround() override { return onGround; }
  bool IsWallHit() override { return wallHit; }
  uint16_t GetWallAngle() override { return wallAngle; }
  void DrawOverEffects() override { layers.push_back("over"); }
  void DrawNormal() override { layers.push_back("normal"); }

  // Searches the log backwards because other calls may follow the motion request; -1 means that no
  // motion has been asked for since the body was made.
  int LastMotion() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->name == "SetMotionB") return it->value;
    }
    return -1;
  }

  bool motionEnd = false;
  bool onGround = false;
  bool wallHit = false;
  uint16_t wallAngle = 0;
  int follows = 0;
  int rootMotions = 0;
  std::vector<std::string> layers;
};

struct ComActionTest : ::testing::Test {
  // One body fills both body arguments, so whatever the controller sends through either of them
  // lands in the same logs.
  ComActionTest() { actions.Init(nullptr, &body, &body); }
  FVECTOR& Move() { return EnemyMove(&body); }
  FVECTOR& Accel() { return EnemyAccel(&body); }

  Body body;
  CComAction actions;
};

// Compares w too, because some starts write 1 there and action 7 leaves it alone.
void ExpectVector(const FVECTOR& v, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.w, w);
}

TEST_F(ComActionTest, StartRoutinesSetTheBodyStateMotionAndVectors) {
  constexpr float kKeep = 77.0f;  // a vector the start leaves alone keeps this
  struct Case {
    int32_t action;
    int32_t air, posture, hitClass;
    int motion;  // -1: by the random draw's lowest bit (0 or 1)
    FVECTOR move, accel;
  };
  const FVECTOR keep{kKeep, kKeep, kKeep, kKeep};
  const Case cases[] = {
      {0, 0, 3, 2, -1, keep, keep},
      {1, 0, 3, 2, 2, keep, keep},
      {2, 1, 3, 3, 16, {0, 15, -20, 1}, {0, -1.5f, 0, 1}},
      {3, 1, 3, 3, 18, {0, 9, 20, 1}, {0, -1.5f, 0, 1}},
      {4, 0, 3, 7, 12, keep, keep},
      {5, 0, 3, 7, 12, {0, -9, 0, 1}, {0, -1.5f, 0, 1}},
      {6, 0, 3, 2, 15, keep, keep},
      {7, 1, 3, 6, 7, {0, 21, 0, kKeep}, {0, -0.7f, 0, kKeep}},
      {8, 1, 3, 6, 8, keep, keep},
      {9, 0, 3, 4, 13, keep, keep},
      {10, 0, 3, 5, 14, keep, keep},
      {11, 0, 3, 2, 20, {0, 0, 0, 1}, {0, 0, 0, 1}},
      {12, 1, 3, 6, 21, keep, keep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Move() = keep;
    Accel() = keep;
    body.layers.clear();
    // Dirty values, so that the zeros expected below can only come from ChangeAction.
    actions.mWork.mActionCount1 = actions.mWork.mActionCount2 = 5;
    actions.mStep = 9;
    // Draws from a copy: the real generator stays where it is, and the draw inside ChangeAction
    // sees the same word.
    CMtRandom peek = gMtRandom;
    const int randomMotion = (peek.GetU32() & 1) != 0 ? 1 : 0;
    actions.ChangeAction(c.action);
    EXPECT_EQ(actions.GetAction(), c.action);
    EXPECT_EQ(actions.GetAirFlag(), c.air);
    EXPECT_EQ(actions.GetActionParam1(), c.posture);
    EXPECT_EQ(actions.GetActionParam2(), c.hitClass);
    EXPECT_EQ(actions.GetActionCount1(), 0);
    EXPECT_EQ(actions.GetActionCount2(), 0);
    EXPECT_EQ(actions.mStep, 0u);
    EXPECT_EQ(body.LastMotion(), c.motion < 0 ? randomMotion : c.motion);
    // The log was emptied above, so a start must draw the over effects exactly once and the normal
    // layer not at all.
    EXPECT_EQ(body.layers, std::vector<std::string>{"over"});
    ExpectVector(Move(), c.move.x, c.move.y, c.move.z, c.move.w);
    ExpectVector(Accel(), c.accel.x, c.accel.y, c.accel.z, c.accel.w);
  }
  // One draw each for actions 0, 1 and 8, none for the others.
  CMtRandom expected = gMtRandom;
  for (int i = 0; i < 3; ++i) expected.GetU32();
  // Actions 2 and 12 stand for those without a draw. One draw too many or too few in these five
  // starts would leave the two generators on different words.
  for (int32_t k : {0, 1, 2, 8, 12}) actions.ChangeAction(k);
  CMtRandom after = gMtRandom;
  EXPECT_EQ(after.GetU32(), expected.GetU32());
}

TEST_F(ComActionTest, ActionFourteenOnlyStoresTheNumberAndOnlyGroundGravityRuns) {
  actions.ChangeAction(4);
  // The start of action 4 cleared both counters; nonzero values show that action 14 does not touch
  // them.
  actions.mWork.mActionCount1 = 3;
  actions.mWork.mActionCount2 = 4;
  const size_t motions = body.calls.size();
  actions.ChangeAction(14);
  EXPECT_EQ(actions.GetAction(), 14);
  EXPECT_EQ(actions.GetActionCount1(), 3);
  EXPECT_EQ(actions.GetActionCount2(), 4);
  EXPECT_EQ(body.calls.size(), motions) << "nothing starts";

  struct Case {
    const char* name;
    int32_t air;
    float pushBack;
    float accelY, moveY;  // afterwards, from 0 and 10
  };
  // Gravity of 0.54 and the push-back are summed into the acceleration, which is capped at 0 and
  // then added to the movement. A push of 0.5 gives -0.54 + 0.5 = -0.04 and 10 - 0.04 = 9.96; a
  // push of 2.0 gives 1.46, cut to 0, so the movement stays 10.
  const Case cases[] = {
      {"on the ground", 0, 0.0f, -0.54f, 9.46f},
      {"pushed back up a little", 0, 0.5f, -0.04f, 9.96f},
      {"pushed back more than gravity: never upward", 0, 2.0f, 0.0f, 10.0f},
      {"in the air: nothing", 1, 0.0f, 0.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actions.mWork.mAir = c.air;
    body.mPushBackOffset.y = c.pushBack;
    Accel() = FVECTOR{0, 0, 0, 1};
    Move() = FVECTOR{0, 10, 0, 1};
    body.follows = body.rootMotions = 0;
    actions.UpdateAction();
    // The ground is followed in the air case as well, although no gravity is added there.
    EXPECT_EQ(body.follows, 1);
    EXPECT_EQ(body.rootMotions, 0);
    EXPECT_NEAR(Accel().y, c.accelY, 1e-5f);
    EXPECT_NEAR(Move().y, c.moveY, 1e-5f);
  }
}

TEST_F(ComActionTest, TheDamageRecordTakesAHitByTheCounterOfItsType) {
  actions.mWork.mActionCount1 = 3;
  actions.mWork.mActionCount2 = 4;
  IHitState* state = &actions;
  // Type 0 reads the first counter and type 1 the second; the different values would expose a
  // swap.
  EXPECT_EQ(state->GetHitState(0), 3);
  EXPECT_EQ(state->GetHitState(1), 4);
}

TEST_F(ComActionTest, KnockBackIntoAWallTurnsToTheWallBeforeMoving) {
  SetEnemyYaw(&body, 0);
  actions.ChangeAction(2);
  body.mVector[1].x = 0.0f;
  // The wall is reported before the first update, so the wall branch has to come before the flight
  // step, which would make the height speed 15 - 1.5 = 13.5.
  body.wallHit = true;
  body.wallAngle = 0x3000;
  body.mPushBackOffset.y = 0.0f;
  actions.UpdateAction();
  EXPECT_EQ(GetEnemyYaw(&body), 0x3000);
  EXPECT_EQ(actions.GetActionParam2(), 8);
  EXPECT_EQ(body.LastMotion(), 10);
  ExpectVector(Move(), 0, 15, -20, 1);  // the acceleration was not added
  EXPECT_EQ(actions.mStep, 2u);

  // Against the wall: motion 11, motion 6, then the end; root motion in each frame.
  body.wallHit = false;
  body.motionEnd = true;
  body.rootMotions = 0;
  actions.UpdateAction();
  EXPECT_EQ(body.LastMotion(), 11);
  actions.UpdateAction();
  EXPECT_EQ(body.LastMotion(), 6);
  EXPECT_EQ(actions.GetActionParam2(), 4);
  actions.UpdateAction();
  EXPECT_EQ(actions.GetAction(), 14);
  // Counts the update that ends the action as well.
  EXPECT_EQ(body.rootMotions, 3);
}

TEST_F(ComActionTest, KnockBackLandsAndSlides) {
  actions.ChangeAction(2);
  // The ground is reported from the first frame on. Landing must also wait until the body stops
  // rising, or the knock-back would end on the floor it starts from.
  body.onGround = true;
  actions.UpdateAction();  // 15 - 1.5 > 0: still rising
  EXPECT_EQ(actions.mStep, 0u);
  ExpectVector(Move(), 0, 13.5f, -20, 1);
  // At 1.5 lost per update the rise of 15 is used up after ten updates, so twenty leave room; the
  // cap stops the loop if the landing never comes.
  for (int i = 0; i < 20 && actions.mStep == 0; ++i) actions.UpdateAction();
  ASSERT_EQ(actions.mStep, 5u);
  EXPECT_EQ(actions.GetAirFlag(), 0);
  EXPECT_EQ(body.LastMotion(), 17);
  // The landing update keeps the whole backward speed; friction starts one update later with -20 +
  // 20 / 20 = -19.
  EXPECT_FLOAT_EQ(Move().z, -20.0f);
  actions.UpdateAction();
  EXPECT_FLOAT_EQ(Move().z, -19.0f) << "a twentieth lost per frame";
  body.motionEnd = true;
  actions.UpdateAction();
  EXPECT_EQ(body.LastMotion(), 5);
  EXPECT_EQ(actions.mStep, 6u);
  actions.UpdateAction();
  EXPECT_EQ(actions.GetAction(), 14);
}

TEST_F(ComActionTest, HangActionsHoldStillForElevenUpdatesThenFall) {
  for (int32_t action : {8, 12}) {
    SCOPED_TRACE(action);
    // Both flags are still true from the pass for action 8 and must be cleared before action 12
    // starts.
    body.onGround = false;
    body.motionEnd = false;
    actions.ChangeAction(action);
    body.mPushBackOffset.y = 0.0f;
    for (int i = 0; i < 11; ++i) {
      // Set again before each update to show that the controller zeroes the whole vector, w
      // included, every time and not just once at the start.
      Move() = FVECTOR{5, 5, 5, 1};
      actions.UpdateAction();
      ExpectVector(Move(), 0, 0, 0, 0);
      EXPECT_EQ(actions.mStep, 0u) << "update " << i + 1;
    }
    actions.UpdateAction();  // the timer has run out: the fall starts with the next update
    EXPECT_EQ(actions.mStep, 1u);
    actions.UpdateAction();
    // Gravity builds up from the zeroed vector: 0 - 0.54, then -0.54 - 0.54 = -1.08.
    EXPECT_FLOAT_EQ(Move().y, -0.54f);
    actions.UpdateAction();
    EXPECT_FLOAT_EQ(Move().y, -1.08f);
    body.onGround = true;
    actions.UpdateAction();
    EXPECT_EQ(actions.GetAirFlag(), 0);
    EXPECT_EQ(actions.GetActionParam2(), 4);
    EXPECT_EQ(body.LastMotion(), 13);
    body.motionEnd = true;
    actions.UpdateAction();
    EXPECT_EQ(body.LastMotion(), 6);
    actions.UpdateAction();
    EXPECT_EQ(actions.GetAction(), 14);
  }
}

TEST_F(ComActionTest, KnockDownsGetUpThroughTheirSecondMotion) {
  struct Case {
    int32_t action;
    int second;
  };
  for (const Case c : {Case{4, 6}, Case{9, 6}, Case{10, 5}}) {
    SCOPED_TRACE(c.action);
    body.motionEnd = false;
    actions.ChangeAction(c.action);
    // Drops the over layer drawn by the start, so that only layers drawn by the updates are
    // compared.
    body.layers.clear();
    body.rootMotions = 0;
    actions.UpdateAction();
    EXPECT_EQ(actions.mStep, 0u);
    body.motionEnd = true;
    actions.UpdateAction();
    EXPECT_EQ(body.LastMotion(), c.second);
    actions.UpdateAction();
    EXPECT_EQ(actions.GetAction(), 14);
    EXPECT_EQ(body.layers, (std::vector<std::string>{"normal", "normal"}));
    EXPECT_EQ(body.rootMotions, 3);
  }
}

TEST_F(ComActionTest, LaunchFallsHarderOnceItDescends) {
  actions.ChangeAction(7);
  actions.UpdateAction();
  EXPECT_FLOAT_EQ(Move().y, 20.3f);
  // Setting the speed by hand skips the rise. The sign is looked at before the acceleration is
  // added, so this same update already uses -1.0: -0.1 - 1.0 = -1.1.
  Move().y = -0.1f;
  actions.UpdateAction();
  EXPECT_FLOAT_EQ(Accel().y, -1.0f);
  EXPECT_FLOAT_EQ(Move().y, -1.1f);
  body.onGround = true;
  actions.UpdateAction();
  EXPECT_EQ(actions.GetAirFlag(), 1) << "still in the air until the down motion ends";
  EXPECT_EQ(actions.GetActionParam2(), 4);
  EXPECT_EQ(body.LastMotion(), 13);
  body.motionEnd = true;
  actions.UpdateAction();
  // Unlike the hang actions, which clear the air flag on touching the ground, the launch clears it
  // together with the change to motion 6.
  EXPECT_EQ(actions.GetAirFlag(), 0);
  EXPECT_EQ(body.LastMotion(), 6);
  actions.UpdateAction();
  EXPECT_EQ(actions.GetAction(), 14);
}

}  // namespace
