/*
 * Checks the helper functions that enemies share: timers and clamped sums, moves and world
 * matrices taken from an actor, angle and area tests, sound, and the check a shell makes on its
 * owner. Most tests run a table of named cases through one loop, so a failure prints the case. The
 * player tests read a player held by a room, and the camera zone is global state that is reset
 * around its use. The shell tests drive real work lists, where a kill request needs further passes
 * before the memory is freed, so the order of calls decides which state is tested.
 */
#include "game/enemy/EmSub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/UtilityFunc.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/CShell2.h"
#include "game/enemy/EnemyBody.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "high/work/CView.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

// Empty hooks let an enemy or shell base be created as a work and have its list run, so that its
// life state advances with no behaviour of its own getting in the way.
template <class Base>
class Stub : public Base {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

TEST(EmSub, TimersAndClampedSums) {
  float t = 2.0f;
  // The timer keeps its remainder between calls: 2.0 - 1.5 leaves 0.5, which is not over yet, and
  // taking 0.5 more lands on 0, which is. These values are exact in binary, so rounding cannot
  // blur the boundary.
  EXPECT_FALSE(EmSubCountDown(1.5f, &t));
  EXPECT_TRUE(EmSubCountDown(0.5f, &t)) << "landing exactly on 0";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    bool max;
    float start, add, limit, expected;
  };
  // 4 + 2 = 6 is cut to the maximum 5, and 1 - 3 = -2 is raised to the minimum 0. A NaN sum fails
  // every ordered comparison, so the way the limit test is written decides the result: the minimum
  // form must give its limit, -7.
  const Case cases[] = {
      {"max below", true, 1.0f, 2.0f, 5.0f, 3.0f},   {"max above", true, 4.0f, 2.0f, 5.0f, 5.0f},
      {"min above", false, 4.0f, -1.0f, 2.0f, 3.0f}, {"min below", false, 1.0f, -3.0f, 0.0f, 0.0f},
      {"min NaN", false, nan, 1.0f, -7.0f, -7.0f},
  };
  for (const Case& c : cases) {
    float v = c.start;
    if (c.max) {
      EmSubAddClampMax(&v, c.add, c.limit);
    } else {
      EmSubAddClampMin(&v, c.add, c.limit);
    }
    EXPECT_EQ(v, c.expected) << c.name;
  }
  // This case stays out of the table because NaN is unequal to itself, so EXPECT_EQ could not
  // match it.
  float v = nan;
  EmSubAddClampMax(&v, 1.0f, 5.0f);
  EXPECT_TRUE(std::isnan(v)) << "the maximum leaves a NaN sum";
  float w = 1.0f;
  EXPECT_EQ(EmSubAddFloat(&w, 2.0f), &w);
  EXPECT_EQ(w, 3.0f);
}

// A model whose root moved by a set step this frame.
class RootStep : public CDraw {
 public:
  explicit RootStep(FVECTOR step) { mRootDelta = step; }
};

// The w component is compared too, so a position that comes back with the wrong w fails even when
// x, y and z are right.
void ExpectNear(const FVECTOR& got, const FVECTOR& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3f) << what;
}

// Yaw 0x4000 turns forward (+z) to +x; a positive rotation x turns up (+y) to forward.
TEST(EmSub, MovesByVelocityAndByRootMotion) {
  constexpr float kQuarter = VU0_PI / 2.0f;
  enum Op { Velocity, Motion };
  struct Case {
    const char* name;
    Op op;
    float factor;
    FVECTOR step;
    uint8_t rotate;
    float pitch, yaw;
    FVECTOR pos;
  };
  // In the fourth row the pitch takes up to forward and the yaw then takes forward to +x, so 10 +
  // 10 * 1 = 20. Turning about Y first would leave up unchanged and end at z = 40 instead. Of the
  // flags tried, 1 turns the step, while 0 and 2 leave it on the world axes. The root motion rows
  // set a pitch as well, to show that only the yaw turns that step.
  const Case cases[] = {
      {"world axes", Velocity, 2.0f, {1, 2, 3, 0}, 0, kQuarter, kQuarter, {12, 24, 36, 1}},
      {"flag 2: world axes", Velocity, 2.0f, {1, 2, 3, 0}, 2, kQuarter, kQuarter, {12, 24, 36, 1}},
      {"turned by the yaw", Velocity, 10.0f, {0, 0, 1, 0}, 1, 0.0f, kQuarter, {20, 20, 30, 1}},
      {"about X, then about Y", Velocity, 10.0f, {0, 1, 0, 0}, 1, kQuarter, kQuarter, {20, 20, 30, 1}},
      {"root motion, yaw 0", Motion, 0.0f, {1, 2, 3, 0}, 0, kQuarter, 0.0f, {11, 22, 33, 1}},
      {"root motion turned by the yaw", Motion, 0.0f, {0, 0, 5, 0}, 0, kQuarter, kQuarter, {15, 20, 30, 1}},
  };
  for (const Case& c : cases) {
    rigs::TestActor actor;
    // w starts at 0 while the rows expect 1, so the move itself has to write it.
    actor.mPos = FVECTOR{10, 20, 30, 0};
    EnemyRotation(&actor) = FVECTOR{c.pitch, c.yaw, 0, 0};
    if (c.op == Velocity) {
      EmSubMoveVelocity(c.factor, &actor, &c.step, c.rotate);
    } else {
      RootStep model(c.step);
      EmSubApplyMotionMove(&actor, &model);
      // The actor's move keeps the step as the model gave it. Only the position receives the
      // turned one: a step of 5 along z stays 5 along z here but moves x from 10 to 15.
      ExpectNear(EnemyMove(&actor), c.step, c.name);
    }
    ExpectNear(actor.mPos, c.pos, c.name);
  }
}

TEST(EmSub, WorldMatricesFromTheActor) {
  constexpr float kQuarter = VU0_PI / 2.0f;
  struct Case {
    const char* name;
    float pitch, yaw;
    FVECTOR scale;
    FVECTOR local, world;
  };
  // The scale is applied along the local axes, before the turn. In the "y" row the point (0, 1, 0)
  // grows to 2, the pitch takes up to forward, and z becomes 30 + 2 = 32; scaling after the turn
  // would use the z factor 3 and give 33. In the "z" row forward turns to down, so y is 20 - 3 =
  // 17.
  const Case cases[] = {
      {"yaw a quarter turn, forward", 0, kQuarter, {2, 2, 2, 1}, {0, 0, 1, 1}, {12, 20, 30, 1}},
      {"yaw a quarter turn, side", 0, kQuarter, {2, 2, 2, 1}, {1, 0, 0, 1}, {10, 20, 28, 1}},
      {"yaw past a whole turn", 0, VU0_TWO_PI + kQuarter, {2, 2, 2, 1}, {0, 0, 1, 1}, {12, 20, 30, 1}},
      {"X then Y", kQuarter, kQuarter, {1, 1, 1, 1}, {0, 1, 0, 1}, {11, 20, 30, 1}},
      {"scale per axis: y", kQuarter, 0, {1, 2, 3, 1}, {0, 1, 0, 1}, {10, 20, 32, 1}},
      {"scale per axis: z", kQuarter, 0, {1, 2, 3, 1}, {0, 0, 1, 1}, {10, 17, 30, 1}},
      {"scale per axis: x", kQuarter, 0, {1, 2, 3, 1}, {1, 0, 0, 1}, {11, 20, 30, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rigs::TestActor actor;
    actor.mPos = FVECTOR{10, 20, 30, 1};
    EnemyRotation(&actor) = FVECTOR{c.pitch, c.yaw, 0, 0};
    SEmSubTransform record{};
    // A recognisable pattern is put in the field first, so that the check below can tell whether
    // either call wrote to it.
    record.head = 0xA5A5A5A5u;
    // Equal factors go through the one-scale function and different ones through the per-axis
    // function, so both are held to the same expectations.
    if (c.scale.x == c.scale.y && c.scale.y == c.scale.z) {
      EmSubSetWorldMatrix(&actor, &record, c.scale.x);
    } else {
      EmSubSetWorldMatrixScale(&actor, &record, c.scale.x, c.scale.y, c.scale.z);
    }
    // A yaw of one and a quarter turns must come back as a quarter turn in the actor as well as in
    // the record, so the call writes to the actor it is given.
    const float yaw = std::fmod(c.yaw, VU0_TWO_PI);
    EXPECT_NEAR(EnemyRotation(&actor).y, yaw, 1e-3f) << "the actor keeps its yaw's angle";
    ExpectNear(record.rot, FVECTOR{c.pitch, yaw, 0, 0}, "rotation");
    ExpectNear(record.pos, actor.mPos, "position");
    ExpectNear(record.scale, c.scale, "scale");
    EXPECT_EQ(record.head, 0xA5A5A5A5u);
    FVECTOR world;
    Vu0ApplyMatrix(&world, &record.matrix, &c.local);
    ExpectNear(world, c.world, "a local point");
  }
}

TEST(EmSub, AnglesAndQuads) {
  const FVECTOR origin{0, 0, 0, 1};
  const FVECTOR ahead{0, 0, 100, 1};   // yaw 0 from the origin
  const FVECTOR right{100, 0, 0, 1};   // yaw 0x4000
  const FVECTOR behind{0, 0, -100, 1};  // yaw 0x8000
  struct Case {
    const char* name;
    const FVECTOR* a;
    int16_t yaw;
    uint16_t width;
    bool inside;
  };
  // The width covers both sides, so half of it is the reach: 0x8000 reaches 0x4000 and just
  // includes the right, while 0x7FFE reaches 0x3FFF and misses. A difference of 0x8000 would be
  // -32768 in 16 signed bits and pass any limit; taken as 32768 it exceeds 0xFFFF / 2 = 32767.
  const Case cases[] = {
      {"width 0, same direction", &ahead, 0, 0, true},
      {"width 0, another direction", &right, 0, 0, false},
      {"half the width reaches", &right, 0, 0x8000, true},
      {"one short", &right, 0, 0x7FFE, false},
      {"0x8000 apart counts as 32768", &behind, 0, 0xFFFF, false},
  };
  for (const Case& c : cases) EXPECT_EQ(EmSubIsInAngle(c.a, &origin, c.yaw, c.width), c.inside) << c.name;

  // The square -1..1 in the camera zone's corner order: far-left b (-1, -1), near-left c (-1, 1),
  // near-right p (1, 1), far-right d (1, -1).
  const FVECTOR b{-1, 0, -1, 1}, c{-1, 0, 1, 1}, p{1, 0, 1, 1}, d{1, 0, -1, 1};
  // The height of 50 in the first point must not matter, and points on an edge or a corner count
  // as inside.
  const struct {
    FVECTOR point;
    bool inside;
  } points[] = {{{0, 50, 0, 1}, true}, {{-1, 0, 0, 1}, true}, {{1, 0, 1, 1}, true}, {{1.01f, 0, 0, 1}, false},
                {{0, 0, -1.5f, 1}, false}};
  for (const auto& q : points) EXPECT_EQ(EmSubIsInQuadXZ(&q.point, &b, &c, &p, &d), q.inside) << q.point.x << " " << q.point.z;
}

TEST(EmSub, CutLineEnds) {
  const FVECTOR start{10, 20, 30, 1};
  const FVECTOR towardZ{10, 20, 1000, 1};  // the attacker along +z
  const FVECTOR towardX{1000, 20, 30, 1};
  struct Case {
    const char* name;
    uint8_t type;
    const FVECTOR* attacker;
    FVECTOR end;
    size_t reports;
  };
  // Vertical lines are 500 long: 20 + 500 = 520 and 20 - 500 = -480. The others go 300 the
  // opposite way from the attacker, 30 - 300 = -270 along z or 10 - 300 = -290 along x.
  const Case cases[] = {
      {"type 4: straight up", 4, &towardZ, {10, 520, 30, 1}, 0},
      {"type 15 as 4", 15, &towardX, {10, 520, 30, 1}, 0},
      {"type 0: straight down", 0, &towardZ, {10, -480, 30, 1}, 0},
      {"type 8: 300 away from the attacker", 8, &towardZ, {10, 20, -270, 1}, 0},
      {"type 10, attacker at +x", 10, &towardX, {-290, 20, 30, 1}, 0},
      {"type 19: reported, the start", 19, &towardZ, {10, 20, 30, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    // The output starts at zero, so the type 19 row proves that the start point is really written
    // and not just left over.
    FVECTOR out{};
    EmSubGetCutLineEnd(c.type, &start, c.attacker, &out);
    EXPECT_NEAR(out.x, c.end.x, 0.05f);
    EXPECT_NEAR(out.y, c.end.y, 0.05f);
    EXPECT_NEAR(out.z, c.end.z, 0.05f);
    EXPECT_EQ(asserts.Count(), c.reports);
  }
}

TEST(EmSub, PlayerDistancesAndTheCameraZone) {
  rigs::Room room;
  room.player->mPos = FVECTOR{0, 0, 0, 1};
  // A 3-4-5 triangle: the full distance is 50, and without the height of 40 it is 30.
  const FVECTOR at{30, 40, 0, 1};
  EXPECT_FLOAT_EQ(EmSubGetPlayerDist(&at), 50.0f);
  EXPECT_FLOAT_EQ(EmSubGetPlayerDistXZ(&at), 30.0f);
  int16_t yaw = 0;
  const FVECTOR facingAway{0, 0, 100, 1};
  EXPECT_FALSE(EmSubTurnToPlayer(&facingAway, &yaw, 0x1000)) << "the player is behind: half a turn";
  // Both directions are equally short at half a turn, so only the size of the step is checked, not
  // its sign.
  EXPECT_EQ(std::abs(static_cast<int>(yaw)), 0x1000);

  // The camera 500 behind the player (at -z): the zone runs from 70 behind the player to 300
  // past the camera, 200 wide at its near end and 800 at its far end.
  EmSubResetCameraZone();
  CCamera camera;
  camera.mEye = FVECTOR{0, 300, -500, 1};
  CView view;
  view.SetCamera(&camera);
  CView* previous = CView::GetCurrent();
  CView::SetCurrent(&view);
  EmSubSetCameraZone();
  // The zone spans z from -70 to -800 and widens from 100 to 400 on each side. At z = -790 the
  // half width is about 396, so x = 390 is inside; at z = -200 it is about 153, so x = 300 is
  // outside. The remaining misses lie before the near end or past the far end.
  const struct {
    FVECTOR point;
    bool inside;
  } points[] = {{{0, 0, -300, 1}, true}, {{390, 0, -790, 1}, true}, {{0, 0, -50, 1}, false},
                {{0, 0, 100, 1}, false}, {{300, 0, -200, 1}, false}, {{0, 0, -900, 1}, false}};
  for (const auto& q : points) EXPECT_EQ(EmSubIsInCameraZone(&q.point), q.inside) << q.point.x << " " << q.point.z;
  // Without a camera: reported, the zone stays as it was.
  view.ForgetCamera(&camera);
  // Moving the player far away makes the check meaningful: a zone worked out anew would follow the
  // player and no longer hold the first point.
  room.player->mPos = FVECTOR{5000, 0, 0, 1};
  AssertRecorder asserts;
  EmSubSetCameraZone();
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(EmSubIsInCameraZone(&points[0].point));
  // The view is a local that dies with this test, so the earlier current view must be put back
  // first.
  CView::SetCurrent(previous);
  EmSubResetCameraZone();
  for (const FVECTOR& corner : gEmSubCameraZone.corner) EXPECT_EQ(corner.x + corner.y + corner.z + corner.w, 0.0f);
}

TEST(EmSub, AShellEndsWhenItsOwnerIsGoneOrEndsItsShells) {
  rigs::EffectEnv works;
  constexpr int kList = 6;
  // The values index owners[] in the loop below, so both must keep the same order.
  enum Owner { None, Created, Running, KillRequested, Dead, Free, NotAnEnemy };
  struct Case {
    const char* name;
    Owner owner;
    uint32_t flags;
    bool result;
    bool ownerKept;
  };
  const Case cases[] = {
      {"no owner", None, 0, false, false},
      {"just created", Created, 0, true, true},
      {"running", Running, 0, true, true},
      {"other flags", Running, ~EM_STATUS_SHELLS_END, true, true},
      {"ending its shells", Running, EM_STATUS_SHELLS_END, false, true},
      {"asked to end", KillRequested, 0, false, false},
      {"dead", Dead, 0, false, false},
      {"free", Free, 0, false, false},
      {"an owner that is no enemy", NotAnEnemy, EM_STATUS_SHELLS_END, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stub<CNonPlayer> freeEnemy;
    auto* enemy = CWork::Create<Stub<CNonPlayer>>(kList, 0);
    auto* shell = CWork::Create<Stub<CShell>>(kList, 0);
    ASSERT_NE(enemy, nullptr);
    auto* stageActor = CWork::Create<rigs::TestActor>(kList, 0, ACTOR_KIND_STAGE);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(stageActor, nullptr);
    enemy->mStatusFlags = c.flags;
    // Skipping the pass leaves the works just created; the other cases go on to running. A kill
    // request alone gives the requested state, and one more pass makes the enemy dead without
    // freeing it yet.
    if (c.owner != Created) gWorkMove.MoveList(kList);
    if (c.owner == KillRequested || c.owner == Dead) enemy->RequestKill();
    if (c.owner == Dead) gWorkMove.MoveList(kList);
    CActor* owners[] = {nullptr, enemy, enemy, enemy, enemy, &freeEnemy, stageActor};
    shell->mOwnerActor = owners[c.owner];
    // The state is read before the check because it differs between cases, and a shell that passes
    // must keep exactly the state it had.
    const int shellState = shell->GetLifeState();

    EXPECT_EQ(EmSubCheckShellOwner(shell), c.result);
    // An owner that is ending its shells stays linked although the shell is killed; an owner that
    // is gone is unlinked too.
    EXPECT_EQ(shell->mOwnerActor.GetLinked(), c.ownerKept ? owners[c.owner] : nullptr);
    EXPECT_EQ(shell->GetLifeState(), c.result ? shellState : WORK_STATE_KILL_REQUESTED);
    rigs::EffectEnv::EndAllWorks();
  }

  // The enemy shell base is checked the same way.
  auto* owner = CWork::Create<Stub<CNonPlayer>>(kList, 0);
  auto* shell = CWork::Create<Stub<CShell2>>(kList, 0);
  shell->mOwnerActor = owner;
  EXPECT_TRUE(EmSubCheckShellOwner(shell));
  owner->RequestKill();
  EXPECT_FALSE(EmSubCheckShellOwner(shell));
  EXPECT_TRUE(shell->mOwnerActor.IsEmpty());
  EXPECT_EQ(shell->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  rigs::EffectEnv::EndAllWorks();
}

TEST(EmSub, AShellWhoseOwnerWasFreedEndsWithoutReadingItAndLeavesItsMemorysNextWorkAlone) {
  rigs::EffectEnv works;
  // Separate lists allow the owner's list to run on its own, so the shells get no chance to notice
  // the owner's end.
  constexpr int kOwners = 6, kShells = 7;
  auto* owner = CWork::Create<Stub<CNonPlayer>>(kOwners, 0);
  auto* shell = CWork::Create<Stub<CShell>>(kShells, 0);
  auto* enemyShell = CWork::Create<Stub<CShell2>>(kShells, 0);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(enemyShell, nullptr);
  shell->mOwnerActor = owner;
  enemyShell->mOwnerActor = owner;
  gWorkMove.MoveList(kOwners);
  gWorkMove.MoveList(kShells);
  EXPECT_TRUE(EmSubCheckShellOwner(shell));
  // The owner ends and its memory is released while the shells do not run; a new enemy comes.
  const CWork* freed = owner;
  owner->RequestKill();
  // The first pass ends the owner and the second releases its memory.
  gWorkMove.MoveList(kOwners);
  gWorkMove.MoveList(kOwners);
  ASSERT_TRUE(gWorkMove.IsEmpty(kOwners)) << "the owner's work is freed";
  auto* stranger = CWork::Create<Stub<CNonPlayer>>(kOwners, 0);
  ASSERT_NE(stranger, nullptr);
  gWorkMove.MoveList(kOwners);
  // Whether the new enemy lands on the old address is up to the allocator. The expectations hold
  // either way, and the trace tells which case a failure came from.
  SCOPED_TRACE(static_cast<const CWork*>(stranger) == freed ? "the stranger took the owner's memory" : "elsewhere");

  EXPECT_FALSE(EmSubCheckShellOwner(shell));
  EXPECT_FALSE(EmSubCheckShellOwner(enemyShell));
  EXPECT_TRUE(shell->mOwnerActor.IsEmpty());
  EXPECT_TRUE(enemyShell->mOwnerActor.IsEmpty());
  EXPECT_EQ(shell->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(enemyShell->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_FALSE(stranger->IsGone()) << "the stranger outlives the shells";
  rigs::EffectEnv::EndAllWorks();
}

TEST(EmSub, OwnSoundIsTheEnemySoundOfItsIdAtItsPosition) {
  rigs::SoundCapture sounds;
  const FVECTOR at{120.0f, 0.0f, -40.0f, 1.0f};
  for (const int id : {44, 52}) {
    // What the enemy sound of the id gives at the point, with the second number played too.
    UtilPlayEnemySe(0x00070003u, &at, static_cast<int8_t>(id), 0, 1);
    const std::vector<rigs::PlayedSound> expected = sounds.played;
    // The expected sounds are a copy, so the capture can be emptied and then holds just what the
    // actor plays.
    sounds.played.clear();
    rigs::TestActor actor(ACTOR_KIND_ENEMY, static_cast<uint8_t>(id));
    actor.mPos = at;
    EmPlayOwnSe(&actor, 0x00070003u);
    ASSERT_EQ(sounds.played.size(), 2u) << id << ": the enemy sound and the second number";
    ASSERT_EQ(expected.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(sounds.played[k].bank, expected[k].bank) << id;
      EXPECT_EQ(sounds.played[k].entry, expected[k].entry) << id;
    }
    sounds.played.clear();
  }
}

}  // namespace
