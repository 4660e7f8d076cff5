/*
 * Checks how a shell homes, turns and moves, how its arc is fitted to a target, and how it takes
 * its child along when killed. Movement tests load the parameters with SetMoveParam, then set the
 * velocity by hand and compare it after one or more steps, so the order matters. CShell and
 * CShell2 are compared where they scale a turn differently. The kill tests link a shell into the
 * global work lists and must unlink it themselves.
 */
#include "game/world/CShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/CShell2.h"
#include "high/work/CWorkMove.h"
#include "tests/support/TestWork.h"

namespace {

constexpr float TURN = 6.2831853f / 65536.0f;  // radians per 16-bit angle unit

// Supplies empty callbacks for either base class, so a test can make a shell on the stack and call
// its movement methods directly.
template <class Base>
class Shell : public Base {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

// The fixed 5.0f is the reach: a target nearer than that counts as hit. Times, interval and turn
// limit vary from test to test.
SShellMoveParam Param(float homingTime, float interval, int16_t maxTurn, float speed = 2.0f) {
  return SShellMoveParam{speed, 0.0f, 0.0f, homingTime, interval, maxTurn, 5.0f, 0};
}

float Angle(const FVECTOR& a, const FVECTOR& b) {
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN, hence
  // the clamp. Neither vector may have zero length.
  const float dot = (a.x * b.x + a.y * b.y + a.z * b.z) / (Vu0Length(&a) * Vu0Length(&b));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot)));
}

TEST(CShellTest, HomingTimeZeroTimesOutOnceThenReportsDone) {
  Shell<CShell> shell;
  const SShellMoveParam p = Param(0.0f, 10.0f, 100);
  shell.SetMoveParam(&p);
  EXPECT_EQ(shell.mMove.homingTimer, 10.0f) << "the interval is the first timer";
  const FVECTOR target{100.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(shell.CheckHoming(&target), SHELL_HOMING_TIMED_OUT);
  EXPECT_EQ(shell.mMove.homing, 0);
  // The target is still 100 away: once homing is off, the answer is REACHED whatever the distance.
  // TIMED_OUT is therefore seen only once.
  EXPECT_EQ(shell.CheckHoming(&target), SHELL_HOMING_REACHED);

  Shell<CShell> near;
  const SShellMoveParam q = Param(10.0f, 10.0f, 100);
  near.SetMoveParam(&q);
  EXPECT_EQ(near.CheckHoming(&target), SHELL_HOMING_ON) << "100 away, reach 5";
  const FVECTOR close{4.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(near.CheckHoming(&close), SHELL_HOMING_REACHED);
  EXPECT_EQ(near.mMove.homing, 0);
}

TEST(CShellTest, AnIntervalOfZeroReAimsEveryFrameByTheMaximumTurnTimesTheStep) {
  Shell<CShell> shell;
  const SShellMoveParam p = Param(100.0f, 0.0f, 1000);
  shell.SetMoveParam(&p);
  shell.mMove.velocity = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
  const FVECTOR target{0.0f, 0.0f, 100.0f, 1.0f};
  for (int frame = 0; frame < 3; ++frame) {
    const FVECTOR before = shell.mMove.velocity;
    shell.MoveConstSpeed(&target, SHELL_MOVE_FLY, 1.0f);
    // 1000 units are about 5.5 degrees, so three frames turn the shell about 16.5 of the 90
    // degrees. The limit is what counts in each frame, never the full angle.
    EXPECT_NEAR(Angle(before, shell.mMove.velocity), 1000 * TURN, 2e-3f) << frame;
    EXPECT_NEAR(Vu0Length(&shell.mMove.velocity), 2.0f, 1e-4f) << "the speed";
  }
  EXPECT_GT(shell.mMove.velocity.z, 0.0f) << "toward the target";
}

TEST(CShellTest, ATurnLargerThanTheAngleLandsOnTheTarget) {
  const FVECTOR target{0.0f, 0.0f, 100.0f, 1.0f};
  struct Case {
    const char* name;
    bool second;
    float step;
    float turned;  // radians
  };
  // The limit of 20000 units is about 110 degrees, more than the 90 to the target. CShell cuts the
  // turn to 90 first and then scales it by the step, giving 45 at step 0.5; scaling the limit
  // first would give 55. CShell2 does not scale the turn by the step.
  const Case cases[] = {{"CShell, step 1", false, 1.0f, 1.5707963f},
                        {"CShell, step 0.5: half", false, 0.5f, 0.7853982f},
                        {"CShell2, step 0.5: whole", true, 0.5f, 1.5707963f}};
  for (const Case& c : cases) {
    Shell<CShell> one;
    Shell<CShell2> two;
    SShellMove& move = c.second ? two.mMove : one.mMove;
    const SShellMoveParam p = Param(100.0f, 0.0f, 20000);
    c.second ? two.SetMoveParam(&p) : one.SetMoveParam(&p);
    move.velocity = FVECTOR{1.0f, 0.0f, 0.0f, 0.0f};
    if (c.second) {
      two.MoveConstSpeed(&target, SHELL_MOVE_VELOCITY, c.step);
    } else {
      one.MoveConstSpeed(&target, SHELL_MOVE_VELOCITY, c.step);
    }
    const FVECTOR x{1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(Angle(x, move.velocity), c.turned, 2e-3f) << c.name;
    EXPECT_GT(move.velocity.z, 0.0f) << c.name;
  }
}

TEST(CShellTest, ATargetStraightBehindGivesNoTurn) {
  Shell<CShell> shell;
  const SShellMoveParam p = Param(100.0f, 0.0f, 20000);
  shell.SetMoveParam(&p);
  // Opposite directions define no plane to turn in, so the heading stays along x and only the
  // length changes, from 3 to the given speed of 2.
  shell.mMove.velocity = FVECTOR{3.0f, 0.0f, 0.0f, 0.0f};
  const FVECTOR behind{-50.0f, 0.0f, 0.0f, 1.0f};
  shell.MoveConstSpeed(&behind, SHELL_MOVE_VELOCITY, 1.0f);
  EXPECT_FLOAT_EQ(shell.mMove.velocity.x, 2.0f) << "only made unit and given the speed";
  EXPECT_FLOAT_EQ(shell.mMove.velocity.z, 0.0f);
}

TEST(CShellTest, MoveFlagsOneOnlyMovesByTheUnitDirection) {
  Shell<CShell> shell;
  const SShellMoveParam p = Param(0.0f, 10.0f, 0, 7.0f);
  shell.SetMoveParam(&p);
  shell.mPos = FVECTOR{1.0f, 1.0f, 1.0f, 1.0f};
  // Neither the length 4 nor the speed 7 counts here: the direction is made unit length, and half
  // a step moves y from 1 to 1.5.
  shell.mMove.velocity = FVECTOR{0.0f, 4.0f, 0.0f, 0.0f};
  const FVECTOR target{};
  shell.MoveConstSpeed(&target, SHELL_MOVE_POSITION, 0.5f);
  EXPECT_FLOAT_EQ(shell.mPos.y, 1.5f);
  EXPECT_FLOAT_EQ(shell.mPos.w, 1.0f);
  // Only x, y and z enter the distance; the w values of 1 and 0 would otherwise add another 1
  // under the root.
  EXPECT_FLOAT_EQ(shell.GetTargetDist(&target), std::sqrt(1.0f + 2.25f + 1.0f));
}

TEST(CShellTest, MoveAccelTurnsHorizontallyAndKeepsTheClimb) {
  Shell<CShell> shell;
  const SShellMoveParam p = Param(100.0f, 0.0f, 20000);
  shell.SetMoveParam(&p);
  shell.mMove.velocity = FVECTOR{10.0f, 5.0f, 0.0f, 0.0f};
  shell.mMove.acceleration = FVECTOR{0.0f, -1.0f, 0.0f, 0.0f};
  // The target lies 300 up, but the re-aim looks only at x and z: (10, 0) becomes (0, 10) and the
  // height has no influence on the turn.
  const FVECTOR target{0.0f, 300.0f, 100.0f, 1.0f};
  shell.MoveAccel(&target, SHELL_MOVE_FLY, 1.0f);
  EXPECT_NEAR(shell.mMove.velocity.x, 0.0f, 2e-3f);
  EXPECT_NEAR(shell.mMove.velocity.z, 10.0f, 2e-3f) << "the horizontal speed kept";
  EXPECT_FLOAT_EQ(shell.mMove.velocity.y, 4.0f) << "the climb through the re-aim, then the acceleration";
  // The position moves by the velocity after acceleration, so one step climbs 4, not 5.
  EXPECT_FLOAT_EQ(shell.mPos.y, 4.0f);
}

TEST(CShellTest, TheArcGravityBringsTheShellToTheTargetsHeight) {
  Shell<CShell> shell;
  shell.mMove.velocity = FVECTOR{3.0f, 6.0f, 4.0f, 0.0f};
  shell.mMove.gravity = -9.0f;
  const FVECTOR start{10.0f, 20.0f, 30.0f, 1.0f};
  const FVECTOR target{40.0f, 5.0f, 70.0f, 1.0f};
  const float t = shell.CalcArcGravity(&target, &start);
  EXPECT_FLOAT_EQ(t, 10.0f) << "distance 50 at horizontal speed 5";
  const float a = shell.mMove.gravity;
  // Ten seconds of climbing at 6 give 60, yet the target lies 15 lower, so the acceleration must
  // make up -75 in t * t / 2 = 50. That is -1.5, which replaces the -9 set above.
  EXPECT_NEAR(start.y + 6.0f * t + a * t * t * 0.5f, target.y, 1e-3f);

  // Without horizontal speed or distance the flight has no time: 0, the acceleration kept.
  shell.mMove.velocity = FVECTOR{0.0f, 6.0f, 0.0f, 0.0f};
  EXPECT_EQ(shell.CalcArcGravity(&target, &start), 0.0f);
  shell.mMove.velocity = FVECTOR{3.0f, 6.0f, 4.0f, 0.0f};
  // The target straight above has a horizontal distance of 0, the other way for the flight time to
  // vanish.
  const FVECTOR above{10.0f, 90.0f, 30.0f, 1.0f};
  EXPECT_EQ(shell.CalcArcGravity(&above, &start), 0.0f);
  EXPECT_EQ(shell.mMove.gravity, a);
}

// A shell that writes down its kill request beside its child's, so the order shows.
class LoggedShell : public CShell {
 public:
  // The log is only pointed to and must outlive the shell.
  explicit LoggedShell(WorkLog* log) : mLog(log) {}
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override { mLog->Add("shell", "OnKillRequest"); }
  WorkLog* mLog;
};

TEST(CShellTest, KillWithChildAsksTheChildFirstThenTheShell) {
  struct Case {
    const char* name;
    bool withChild;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"child", true, {"child:OnKillRequest", "shell:OnKillRequest"}},
      {"no child", false, {"shell:OnKillRequest"}},
  };
  for (const Case& c : cases) {
    WorkLog log;
    TestWorkPool pool;
    LoggedShell shell(&log);
    // The list holds the shell by address, so a shell on the stack has to be unlinked before it
    // leaves scope.
    ASSERT_TRUE(CWork::LinkCreated(&shell, 9));
    if (c.withChild) shell.mChild = CWorkRef::Of(pool.Create(&log, "child", 9));
    EXPECT_TRUE(shell.KillWithChild()) << c.name;
    EXPECT_EQ(log.events, c.events) << c.name;
    EXPECT_EQ(shell.GetLifeState(), WORK_STATE_KILL_REQUESTED) << c.name;
    // The shell's state already says that a kill was requested, so neither callback runs a second
    // time.
    shell.KillWithChild();  // asked already: nothing more
    EXPECT_EQ(log.events.size(), c.events.size()) << c.name;
    gWorkMove.Unlink(&shell);
  }
}

// The child may end on its own first (an effect at the end of its life): the shell lets it go and
// leaves alone whatever work is made in its memory next.
TEST(CShellTest, KillWithChildLeavesAloneTheNextWorkInTheMemoryOfAChildThatWentFirst) {
  WorkLog log;
  TestWorkPool pool;
  LoggedShell shell(&log);
  ASSERT_TRUE(CWork::LinkCreated(&shell, 9));
  TestWork* child = pool.Create(&log, "child", 9);
  shell.mChild = CWorkRef::Of(child);
  child->RequestKill();
  // The kill request is only carried out as the work lists run; after two passes the child's
  // memory is back in the pool.
  for (int pass = 0; pass < 2; ++pass) gWorkMove.Move();
  TestWork* stranger = pool.Create(&log, "stranger", 9);
  ASSERT_EQ(stranger, child);  // the pool gives the freed memory out again
  // The child's own kill request was logged too and would spoil the comparison below.
  log.events.clear();
  EXPECT_TRUE(shell.KillWithChild());
  EXPECT_EQ(log.events, std::vector<std::string>{"shell:OnKillRequest"});
  // The new work has the old child's address, so a plain pointer would have killed it. The
  // reference must tell the two apart.
  EXPECT_EQ(stranger->GetLifeState(), WORK_STATE_CREATED);
  gWorkMove.Unlink(&shell);
}

}  // namespace
