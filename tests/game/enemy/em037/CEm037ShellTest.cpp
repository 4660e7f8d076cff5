#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/enemy/em037/CEm037Shl00.h"
#include "game/enemy/em037/CEm037Shl00Ctrl.h"
#include "game/enemy/em037/CEm037Shl01.h"
#include "game/enemy/em037/CEm037Shl01Ctrl.h"
#include "game/enemy/em037/CEm037Shl02.h"
#include "game/enemy/em037/CEm037Shl02Ctrl.h"
#include "game/enemy/em037/CEm037Shl03.h"
#include "game/enemy/em037/CEm037Shl04.h"
#include "game/enemy/em037/CEm037Shl04Ctrl.h"
#include "game/enemy/em037/CEm037Shl05.h"
#include "game/enemy/em037/CEm037Shl05Ctrl.h"
#include "game/enemy/em037/CEm037Shl07.h"
#include "game/enemy/em037/CEm037ShlEffCtrl.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/screen/CFog.h"
#include "high/work/CView.h"
#include "tests/game/enemy/em037/Em037Fixture.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakeEnemyBody.h"

namespace {

using em037::Em037;
using em037::Record;

template <class T>
std::vector<T*> Live() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(EM037_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* t = dynamic_cast<T*>(w); t != nullptr && !w->IsGone()) out.push_back(t);
  }
  return out;
}

float Radius(const CCollision* c) { return c != nullptr ? c->mBoundRadius : -1.0f; }
// An attack volume that reports only its last target of a frame.
bool SingleTarget(const CCollision* c) { return c != nullptr && c->mSingleTarget == 1; }

struct Em037Shell : Em037 {
  // A boss in the recovery of its third shell attack, its controller and one orbiting shot 700 high;
  // false when any is missing.
  bool OrbitingShot(CEm037** boss, CEm037Shl02Ctrl** ctrl, CEm037Shl02** shot) {
    *boss = Spawn();
    if (*boss == nullptr) return false;
    (*boss)->mThinkNo = 119;
    (*boss)->mActionNo = 43;
    *ctrl = CEm037Shl02Ctrl::Create(*boss);
    if (*ctrl == nullptr) return false;
    FMATRIX m = (*boss)->mBodyMatrix;
    m.m[3][1] = 700.0f;
    *shot = CEm037Shl02::Create(*boss, &m, 0, 500.0f, *ctrl);
    return *shot != nullptr;
  }
  // A boss of fight 2 in its bomb extra and the bombs' controller (a bomb 20 frames on, then one a
  // cycle); false when either is missing.
  bool BombController(CEm037** boss, CEm037Shl04Ctrl** ctrl) {
    *boss = Spawn(Record(2));
    if (*boss == nullptr) return false;
    (*boss)->mThinkNo = 117;
    (*boss)->mActionNo = 27;
    *ctrl = CEm037Shl04Ctrl::Create(*boss, 0.0f, 20.0f, 10000.0f);
    return *ctrl != nullptr;
  }
};

TEST_F(Em037Shell, TheGlowStartsAtOnceAndTheDeathLockEndsItWithoutTheFlash) {
  world.RegisterEffects({{3, 1007}});  // the loop
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  FMATRIX m;
  Vu0UnitMatrix(&m);
  CEm037ShlEffCtrl* glow = CEm037ShlEffCtrl::Create(boss, &m, 100.0f, 0.0f, 0);
  ASSERT_NE(glow, nullptr);
  world.Frames(1);
  EXPECT_EQ(glow->mStep[0], 1) << "delay 0: the glow runs from the first frame";
  {
    // Placed off the camera's axis, the glow's rows stay orthonormal with Z towards the camera.
    m.m[3][0] = 3900.0f;
    m.m[3][1] = 700.0f;
    m.m[3][2] = 3100.0f;
    glow->SetBase(m);
    world.Frames(1);
    const CView* view = CView::GetCurrent();
    ASSERT_NE(view, nullptr);
    const FMATRIX& b = glow->mBillboard;
    const FMATRIX& inverse = *view->GetViewWorld();
    const auto dot = [&](int r, int q) { return b.m[r][0] * b.m[q][0] + b.m[r][1] * b.m[q][1] + b.m[r][2] * b.m[q][2]; };
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(dot(r, r), 1.0f, 1e-4f) << r;
      EXPECT_NEAR(dot(r, (r + 1) % 3), 0.0f, 1e-4f) << r;
    }
    const float toCamera[3] = {inverse.m[3][0] - 3900.0f, inverse.m[3][1] - 700.0f, inverse.m[3][2] - 3100.0f};
    EXPECT_GT(b.m[2][0] * toCamera[0] + b.m[2][1] * toCamera[1] + b.m[2][2] * toCamera[2], 0.0f);
    // Z lies in the plane of Y and the way to the camera: it is the camera's direction made
    // square to Y, not the camera's own axis.
    const float n[3] = {b.m[1][1] * toCamera[2] - b.m[1][2] * toCamera[1],
                        b.m[1][2] * toCamera[0] - b.m[1][0] * toCamera[2],
                        b.m[1][0] * toCamera[1] - b.m[1][1] * toCamera[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ASSERT_GT(len, 0.0f);
    EXPECT_NEAR((b.m[2][0] * n[0] + b.m[2][1] * n[1] + b.m[2][2] * n[2]) / len, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(b.m[3][0], 3900.0f);
    ASSERT_NE(glow->mLoop.Get(), nullptr);
    EXPECT_EQ(glow->mLoop.Get()->mEndFlag, 1) << "the loop ends gently";
  }
  CEm037ShlEffCtrl* late = CEm037ShlEffCtrl::Create(boss, &m, 100.0f, 5.0f, 0);
  world.Frames(3);
  EXPECT_EQ(late->mStep[0], 0);
  world.Frames(3);
  EXPECT_EQ(late->mStep[0], 1);
  boss->mThinkLock = 1;
  world.Frames(1);
  EXPECT_FALSE(em037::Alive(glow, EM037_SHELL_WORK_LIST)) << "gone at once: no 5-frame end with its flash";
  boss->mThinkLock = 0;
  CEm037ShlEffCtrl* orphan = CEm037ShlEffCtrl::Create(boss, &m, 100.0f, 0.0f, 0);
  world.Frames(1);
  boss->RequestKill();
  world.Frames(2);
  EXPECT_EQ(orphan->mStep[0], 2) << "a glow without its boss ends with the flash";
}

TEST_F(Em037Shell, ControllersFireTheirVolleysAndStopWithTheBoss) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkLock = 1;
  CEm037Shl00Ctrl* dying = CEm037Shl00Ctrl::Create(boss);
  world.Frames(2);
  EXPECT_FALSE(em037::Alive(dying, EM037_SHELL_WORK_LIST)) << "created while the boss dies: gone on its first step";
  boss->mThinkLock = 0;
  boss->mThinkNo = 117;  // keep the boss still
  boss->mActionNo = 27;
  CEm037Shl00Ctrl* ctrl = CEm037Shl00Ctrl::Create(boss);
  world.Frames(1);
  EXPECT_EQ(Live<CEm037ShlEffCtrl>().size(), 2u);
  // First delay 60, then a volley of two shots every 60 frames.
  Until([&] { return !Live<CEm037Shl00>().empty(); }, 200);
  EXPECT_EQ(Live<CEm037Shl00>().size(), 2u);
  EXPECT_EQ(ctrl->mVolleys, 1);
  ctrl->RequestKill();
  world.Frames(2);
  EXPECT_TRUE(Live<CEm037Shl00>().empty()) << "lobbed shots end with their controller";
}

// A controller destroyed before its shot's first frame (and another made in its memory): the shot
// reads nothing of it and ends; the new controller is left alone.
TEST_F(Em037Shell, AShotWhoseControllerWentBeforeItsFirstFrameEndsAndLeavesTheNextControllerAlone) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 117;  // keep the boss still
  boss->mActionNo = 27;
  FMATRIX m = boss->mBodyMatrix;
  m.m[3][1] = 700.0f;
  struct Kind {
    const char* name;
    CWork* (*controller)(CEm037* boss);
    CWork* (*shot)(CEm037* boss, const FMATRIX* m, CWork* controller);
  };
  const Kind kinds[] = {
      {"lobbed", [](CEm037* b) -> CWork* { return CEm037Shl00Ctrl::Create(b); },
       [](CEm037* b, const FMATRIX* at, CWork* c) -> CWork* { return CEm037Shl00::Create(b, at, 0, static_cast<CEm037Shl00Ctrl*>(c)); }},
      {"fanned", [](CEm037* b) -> CWork* { return CEm037Shl01Ctrl::Create(b); },
       [](CEm037* b, const FMATRIX* at, CWork* c) -> CWork* {
         return CEm037Shl01::Create(b, at, 0, 0.0f, static_cast<CEm037Shl01Ctrl*>(c), 0);
       }},
      {"orbiting", [](CEm037* b) -> CWork* { return CEm037Shl02Ctrl::Create(b); },
       [](CEm037* b, const FMATRIX* at, CWork* c) -> CWork* {
         return CEm037Shl02::Create(b, at, 0, 500.0f, static_cast<CEm037Shl02Ctrl*>(c));
       }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    CWork* ctrl = k.controller(boss);
    ASSERT_NE(ctrl, nullptr);
    CWork* shot = k.shot(boss, &m, ctrl);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(ctrl->Kill()) << "destroyed before it ran";
    CWork* stranger = k.controller(boss);
    ASSERT_NE(stranger, nullptr);
    world.Frames(3);
    EXPECT_FALSE(em037::Alive(shot, EM037_SHELL_WORK_LIST)) << "the shot ends without its controller";
    EXPECT_TRUE(em037::Alive(stranger, EM037_SHELL_WORK_LIST)) << "the next controller is left alone";
    stranger->RequestKill();
    world.Frames(3);
  }
}

// A boss destroyed before it ran (and a new boss made after it): its orb, its controllers and its
// shells read nothing of it, end, and leave the new boss alone.
TEST_F(Em037Shell, TheOrbAndShellsOfABossDestroyedBeforeItRanEndWithoutReadingIt) {
  SEnemyCreateData record = Record();
  auto* boss = static_cast<CEm037*>(CEm037::CreateSized(&record, package.data(), package.Size()));
  ASSERT_NE(boss, nullptr);
  boss->Move();  // its set-up makes the orb
  CEm037Ball* ball = boss->Ball();
  ASSERT_NE(ball, nullptr);
  FMATRIX m = boss->mBodyMatrix;
  m.m[3][1] = 700.0f;
  CEm037Shl00Ctrl* ctrl = CEm037Shl00Ctrl::Create(boss);
  ASSERT_NE(ctrl, nullptr);
  struct Made {
    const char* name;
    CWork* work;
    int list;
  };
  const Made made[] = {
      {"orb", ball, ENEMY_WORK_LIST},
      {"controller", ctrl, EM037_SHELL_WORK_LIST},
      {"lobbed shot", CEm037Shl00::Create(boss, &m, 0, ctrl), EM037_SHELL_WORK_LIST},
      {"bomb controller", CEm037Shl04Ctrl::Create(boss, 0.0f, 10.0f, 100.0f), EM037_SHELL_WORK_LIST},
      {"pillar", CEm037Shl05::Create(boss), EM037_SHELL_WORK_LIST},
      {"blade", CEm037Shl07::Create(boss, 100.0f, 1.0f, 0.0f), EM037_SHELL_WORK_LIST},
      {"glow", CEm037ShlEffCtrl::Create(boss, &m, 100.0f, 0.0f, 0), EM037_SHELL_WORK_LIST},
  };
  for (const Made& w : made) ASSERT_NE(w.work, nullptr) << w.name;
  EXPECT_TRUE(boss->Kill()) << "destroyed before it ran";
  EXPECT_EQ(gpCameraFinalBoss, nullptr) << "the boss camera lets it go";
  CEm037* stranger = Spawn();
  ASSERT_NE(stranger, nullptr);
  CEm037Ball* strangersBall = stranger->Ball();
  stranger->mThinkNo = 117;  // keep the new boss still
  stranger->mActionNo = 27;
  world.Frames(10);  // the glow fades out over its last frames
  for (const Made& w : made) EXPECT_FALSE(em037::Alive(w.work, w.list)) << w.name << " ends without its boss";
  EXPECT_TRUE(em037::Alive(stranger, ENEMY_WORK_LIST)) << "the new boss is left alone";
  EXPECT_EQ(stranger->Ball(), strangersBall);
  EXPECT_TRUE(em037::Alive(strangersBall, ENEMY_WORK_LIST));
}

// A controller's muzzle glows destroyed before they ran (and a glow made after them): the
// controller lets them go without reading them and flashes no stranger.
TEST_F(Em037Shell, GlowsDestroyedBeforeTheyRanAreLetGoUnreadByTheirController) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 117;  // keep the boss still
  boss->mActionNo = 27;
  CEm037Shl00Ctrl* ctrl = CEm037Shl00Ctrl::Create(boss);
  ASSERT_NE(ctrl, nullptr);
  ctrl->Move();  // its set-up places the two glows
  std::vector<CEm037ShlEffCtrl*> glows = Live<CEm037ShlEffCtrl>();
  ASSERT_EQ(glows.size(), 2u);
  for (CEm037ShlEffCtrl* g : glows) EXPECT_TRUE(g->Kill()) << "destroyed before it ran";
  FMATRIX m = boss->mBodyMatrix;
  CEm037ShlEffCtrl* stranger = CEm037ShlEffCtrl::Create(boss, &m, 100.0f, 50.0f, 0);
  ASSERT_NE(stranger, nullptr);
  world.Frames(1);
  ctrl->FlashGlows();
  EXPECT_EQ(Live<CEm037ShlEffCtrl>().size(), 1u);
  stranger->RequestKill();
  ctrl->RequestKill();
  world.Frames(3);
}

TEST_F(Em037Shell, FanAnglesAndTheMuzzleSequence) {
  EXPECT_FLOAT_EQ(CEm037Shl01Ctrl::FanAngle(0, 3, 60.0f), -60.0f);
  EXPECT_FLOAT_EQ(CEm037Shl01Ctrl::FanAngle(1, 3, 60.0f), 0.0f);
  EXPECT_FLOAT_EQ(CEm037Shl01Ctrl::FanAngle(2, 3, 60.0f), 60.0f);
  EXPECT_FLOAT_EQ(CEm037Shl01Ctrl::FanAngle(0, 1, 60.0f), -60.0f) << "a single direction at -a";
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  CEm037Shl02Ctrl* ctrl = CEm037Shl02Ctrl::Create(boss);
  ASSERT_NE(ctrl, nullptr);
  const int rank0[] = {1, 3, 0, 2, 1, 3, 2, 1, 0, 3, 2, 3};
  for (int round = 0; round < 2; ++round) {
    for (int expected : rank0) EXPECT_EQ(ctrl->NextMuzzle(), expected) << round;
  }
}

// Halos grow from 1.5 to 15 over 10 frames; the cores pulse between 7.5 and 8 on 18, 16 and 21
// frame cycles and turn 10 degrees a frame.
TEST_F(Em037Shell, ShotHalosAndCoresPulseOnTheirKeys) {
  CEm037* boss = nullptr;
  CEm037Shl02Ctrl* ctrl = nullptr;
  CEm037Shl02* shot = nullptr;
  ASSERT_TRUE(OrbitingShot(&boss, &ctrl, &shot));
  world.Frames(1);
  ASSERT_EQ(shot->mStep[0], 1);
  for (float& a : shot->mAnim) a = 0.0f;
  Vu0UnitMatrix(&shot->mCoreTurn);
  world.Frames(4);  // four frames on every counter
  EXPECT_NEAR(shot->mHaloScale[0], 1.5f + 13.5f * 0.4f, 1e-3f);
  EXPECT_NEAR(shot->mHaloScale[1], shot->mHaloScale[0], 1e-5f);
  for (float s : shot->mCoreScale) EXPECT_NEAR(s, 7.5f + 0.5f * 4.0f / 8.0f, 1e-3f);
  world.Frames(8);  // 12: halos 2 into their cycle, the cores at 12 (8 to 7.5 from 8 to 10: 7.5 ... 8 at 15)
  EXPECT_NEAR(shot->mHaloScale[0], 1.5f + 13.5f * 0.2f, 1e-3f);
  EXPECT_NEAR(shot->mCoreScale[0], 7.5f + 0.5f * 2.0f / 5.0f, 1e-3f);
  EXPECT_NEAR(std::atan2(shot->mCoreTurn.m[0][1], shot->mCoreTurn.m[0][0]) * 180.0f / 3.1415927f, 120.0f, 0.01f);
  world.Frames(5);  // 17: the 16-frame core wrapped to 1
  EXPECT_NEAR(shot->mCoreScale[1], 7.5f + 0.5f / 8.0f, 1e-3f);
  ctrl->RequestKill();
  world.Frames(2);
}

TEST_F(Em037Shell, ShotsBounceAtTheFloorAndMirrorAtTheCircle) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  CEm037Shl00 shot;
  shot.mMatrix.m[3][0] = 3500.0f;
  shot.mMatrix.m[3][1] = 550.0f;
  shot.mMatrix.m[3][2] = 3500.0f;
  shot.mVelocity = FVECTOR{0.0f, -12.0f, 0.0f, 0.0f};
  shot.Bounce();
  EXPECT_FLOAT_EQ(shot.mMatrix.m[3][1], 560.0f);
  EXPECT_FLOAT_EQ(shot.mVelocity.y, 12.0f);
  shot.mMatrix.m[3][1] = 550.0f;
  shot.mVelocity.y = -3.0f;
  shot.Bounce();
  EXPECT_FLOAT_EQ(shot.mVelocity.y, 12.0f) << "later bounces keep the first bounce's speed";
  shot.mMatrix.m[3][0] = 3500.0f + 1300.0f;
  shot.mMatrix.m[3][1] = 800.0f;
  shot.mVelocity = FVECTOR{10.0f, 0.0f, 5.0f, 0.0f};
  shot.Bounce();
  EXPECT_FLOAT_EQ(shot.mMatrix.m[3][0], 3500.0f + 1200.0f);
  EXPECT_FLOAT_EQ(shot.mVelocity.x, -10.0f);
  EXPECT_FLOAT_EQ(shot.mVelocity.z, 5.0f);
  const float green00[] = {5.0f, 3.6f, 3.0f, 2.5f};
  const float green01[] = {3.3f, 2.6f, 2.0f, 1.75f};
  CEm037Shl01 fan;
  for (int r = 0; r < 4; ++r) {
    EXPECT_FLOAT_EQ(shot.GreenChance(r), green00[r]);
    EXPECT_FLOAT_EQ(fan.GreenChance(r), green01[r]);
  }
}

TEST_F(Em037Shell, AShotPausesThirtyFramesAfterItsAttackLanded) {
  CEm037* boss = nullptr;
  CEm037Shl02Ctrl* ctrl = nullptr;
  CEm037Shl02* shot = nullptr;
  ASSERT_TRUE(OrbitingShot(&boss, &ctrl, &shot));
  world.Frames(2);
  ASSERT_TRUE(em037::Alive(shot, EM037_SHELL_WORK_LIST));
  EXPECT_TRUE(SingleTarget(shot->mCollision.GetVolume(0)));
  const int16_t before = shot->mCollision.GetAttackNo();
  shot->AttackHit(nullptr, nullptr, nullptr);
  world.Frames(29);
  EXPECT_EQ(shot->mPaused, 1);
  world.Frames(2);
  EXPECT_EQ(shot->mPaused, 0);
  EXPECT_NE(shot->mCollision.GetAttackNo(), before) << "back with a new attack number";
  ctrl->RequestKill();
  world.Frames(2);
  EXPECT_FALSE(em037::Alive(shot, EM037_SHELL_WORK_LIST)) << "orbiting shots end with their controller";
}

// A shot reaches the player alone: not a gimmick nor the player's own shots. A green shot hurts
// nobody and opens itself to the player's blows and shots, which strike it out of the air.
TEST_F(Em037Shell, ShotsReachThePlayerAloneAndAGreenOneOnlyOpensItself) {
  for (const bool green : {false, true}) {
    SCOPED_TRACE(green ? "green" : "plain");
    CEm037* boss = nullptr;
    CEm037Shl02Ctrl* ctrl = nullptr;
    CEm037Shl02* shot = nullptr;
    ASSERT_TRUE(OrbitingShot(&boss, &ctrl, &shot));
    rigs::ScriptRandom({green ? 0u : rigs::FloatWord(0.99)});  // its set-up's first draw: the green roll
    shot->Move();
    ASSERT_EQ(shot->mGreen, green ? 1 : 0);
    world.Frames(1);  // onto its orbit
    const FVECTOR at{shot->mMatrix.m[3][0], shot->mMatrix.m[3][1], shot->mMatrix.m[3][2], 1.0f};
    test::CollisionActor player{0, {{COLLISION_ENTRY_DEFENCE, test::Sphere(200.0f)}}, ACTOR_KIND_PLAYER};
    test::CollisionActor gimmick{4, {{COLLISION_ENTRY_DEFENCE, test::Sphere(200.0f)}}, ACTOR_KIND_STAGE};
    test::CollisionActor playerShot{1, {{COLLISION_ENTRY_ATTACK, test::Sphere(200.0f)}}, ACTOR_KIND_PLAYER_SHELL};
    for (test::CollisionActor* a : {&player, &gimmick, &playerShot}) {
      a->Place(0, at.x, at.y, at.z);
      ASSERT_NE(a->Activate(0), nullptr);
    }
    uint32_t met = 0;
    test::EnemyRoomFrame(room, world, {&player, &gimmick, &playerShot}, [&] {
      if (const CCollision* volume = shot->mCollision.GetVolume(0)) met = volume->mResult;
    });
    EXPECT_EQ(met & 0x40u, green ? 0u : 0x40u) << "the player";
    EXPECT_EQ(met & 0x400u, 0u) << "a gimmick";
    EXPECT_EQ(met & 0x2u, green ? 0x2u : 0u) << "struck by the player's shot";
    gWorkMove.KillAll();
    world.Frames(2);
  }
}

TEST_F(Em037Shell, ContactVolumesByMode) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 110;
  boss->mActionNo = 14;
  CEm037Shl03* shock = CEm037Shl03::Create(boss, &boss->mBodyMatrix, 10.0f, 0);
  CEm037Shl03* body = CEm037Shl03::Create(boss, &boss->mBodyMatrix, 10000.0f, 1);
  CEm037Shl03* fall = CEm037Shl03::Create(boss, &boss->mBodyMatrix, 10000.0f, 2);
  world.Frames(1);
  EXPECT_EQ(shock->mArmed, 1);
  EXPECT_FLOAT_EQ(Radius(shock->mCollision.GetVolume(0)), 370.0f);
  EXPECT_EQ(shock->mCollision.GetAttackStatus(), &kEm037AttackStatus[5]);
  EXPECT_FLOAT_EQ(Radius(body->mCollision.GetVolume(0)), 160.0f);
  EXPECT_EQ(body->mCollision.GetAttackStatus(), &kEm037AttackStatus[6]);
  EXPECT_TRUE(SingleTarget(shock->mCollision.GetVolume(0)) && SingleTarget(body->mCollision.GetVolume(0)));
  boss->mVelocity.y = 5.0f;
  world.Frames(1);
  EXPECT_EQ(fall->mArmed, 0) << "rising: no volume";
  boss->mVelocity.y = -5.0f;
  world.Frames(1);
  EXPECT_EQ(fall->mArmed, 1);
  EXPECT_EQ(fall->mCollision.GetAttackStatus(), &kEm037AttackStatus[7]);
  EXPECT_TRUE(SingleTarget(fall->mCollision.GetVolume(0))) << "armed again: marked again";
  world.Frames(10);
  EXPECT_FALSE(em037::Alive(shock, EM037_SHELL_WORK_LIST));
  boss->RequestKill();
  world.Frames(2);
  EXPECT_FALSE(em037::Alive(body, EM037_SHELL_WORK_LIST) || em037::Alive(fall, EM037_SHELL_WORK_LIST)) << "riding volumes end with their boss";
}

// The riding volume of the rolling charge, met by the player's body: its landed attack disarms it,
// and it arms again 30 frames later with a new attack number.
TEST_F(Em037Shell, ARidingVolumeWhoseAttackLandedRestsThirtyFrames) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 110;
  boss->mActionNo = 14;
  CEm037Shl03* body = CEm037Shl03::Create(boss, &boss->mBodyMatrix, 10000.0f, 1);
  ASSERT_NE(body, nullptr);
  world.Frames(1);
  ASSERT_EQ(body->mArmed, 1);
  const int16_t before = body->mCollision.GetAttackNo();
  test::CollisionActor player{0, {{COLLISION_ENTRY_DEFENCE, test::Sphere(200.0f)}}, ACTOR_KIND_PLAYER};
  player.Place(0, body->mMatrix.m[3][0], body->mMatrix.m[3][1], body->mMatrix.m[3][2]);
  ASSERT_NE(player.Activate(0), nullptr);
  uint32_t met = 0;
  test::EnemyRoomFrame(room, world, {&player}, [&] { met = body->HitWord(); });
  ASSERT_EQ(met & 0x40u, 0x40u) << "its attack landed on the player";
  int frames = 0;
  while (frames < 40) {
    test::EnemyRoomFrame(room, world, {&player}, [] {});
    ++frames;
    if (frames == 1) EXPECT_EQ(body->mArmed, 0) << "disarmed the frame after";
    if (body->mArmed != 0) break;
  }
  EXPECT_NEAR(frames, 31, 1) << "armed again 30 frames on";
  EXPECT_NE(body->mCollision.GetAttackNo(), before) << "with a new attack number";
}

TEST_F(Em037Shell, BombsComeOncePerCycleAndBlastBeyondTheArena) {
  CEm037* boss = nullptr;
  CEm037Shl04Ctrl* ctrl = nullptr;
  ASSERT_TRUE(BombController(&boss, &ctrl));
  const int made = Until([&] { return !ctrl->mBomb.IsEmpty(); }, 100);
  EXPECT_NEAR(made, 22, 2);
  CEm037Shl04* bomb = ctrl->mBomb.GetLinked();
  EXPECT_EQ(ctrl->mBusy, 1);
  EXPECT_EQ(boss->mShl04Count, 1);
  world.Frames(2);
  EXPECT_EQ(bomb->mCollision.GetVolume(0), nullptr) << "no volume before the throw";
  const int thrown = Until([&] { return bomb->mLaunched != 0; }, 200);
  EXPECT_NEAR(2 + thrown, 100, 3) << "thrown 100 frames after it was made";
  EXPECT_TRUE(SingleTarget(bomb->mCollision.GetVolume(0))) << "the flight volume";
  // Thrown outward: it blasts at 2500 from the centre.
  bomb->mMatrix.m[3][0] = 3500.0f + 2490.0f;
  bomb->mMatrix.m[3][2] = 3500.0f;
  bomb->mVelocity = FVECTOR{70.0f, 0.0f, 0.0f, 0.0f};
  const int out = Until([&] { return bomb->mStep[0] == 2; }, 5);
  EXPECT_EQ(bomb->mStep[0], 2);
  world.Frames(1);
  EXPECT_FLOAT_EQ(Radius(bomb->mCollision.GetVolume(0)), 200.0f);
  const int blast = Until([&] { return !em037::Alive(bomb, EM037_SHELL_WORK_LIST); }, 40);
  EXPECT_NEAR(1 + blast, 21, 2) << "the blast lasts 20 frames";
  EXPECT_EQ(boss->mShl04Count, 0);
  // The next bomb: a cycle of the interval + 161 frames after the first.
  const int next = Until([&] { return !Live<CEm037Shl04>().empty(); }, 300);
  EXPECT_NEAR(2 + thrown + out + 1 + blast + next, 20 + 161, 4);
  EXPECT_EQ(ctrl->mBusy, 1);
}

// A thrown bomb ends in its blast when it touches the player's body.
TEST_F(Em037Shell, AThrownBombBlastsOnTouchingThePlayer) {
  CEm037* boss = nullptr;
  CEm037Shl04Ctrl* ctrl = nullptr;
  ASSERT_TRUE(BombController(&boss, &ctrl));
  ASSERT_GE(Until([&] { return !ctrl->mBomb.IsEmpty(); }, 100), 0);
  CEm037Shl04* bomb = ctrl->mBomb.GetLinked();
  ASSERT_GE(Until([&] { return bomb->mLaunched != 0; }, 200), 0);
  ASSERT_EQ(bomb->mStep[0], 1);
  bomb->mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};  // held where the player stands
  test::CollisionActor body{0, {{COLLISION_ENTRY_PUSH, test::Sphere(60.0f)}}, ACTOR_KIND_PLAYER};
  body.Place(0, bomb->mMatrix.m[3][0], bomb->mMatrix.m[3][1], bomb->mMatrix.m[3][2]);
  ASSERT_NE(body.Activate(0), nullptr);
  test::EnemyRoomFrame(room, world, {&body}, [] {});
  test::EnemyRoomFrame(room, world, {&body}, [] {});
  EXPECT_EQ(bomb->mStep[0], 2) << "the blast";
}

// A bomb's motions come from the bomb-motion item the boss keeps with its own (item 29 of the
// fixture: riding 10 frames, thrown 20): motion 0 while it rides, motion 1 from the throw.
TEST_F(Em037Shell, ABombRidesAndIsThrownOnTheBossesBombMotions) {
  CEm037* boss = nullptr;
  CEm037Shl04Ctrl* ctrl = nullptr;
  ASSERT_TRUE(BombController(&boss, &ctrl));
  ASSERT_GE(Until([&] { return !ctrl->mBomb.IsEmpty(); }, 100), 0);
  CEm037Shl04* bomb = ctrl->mBomb.GetLinked();
  world.Frames(1);
  ASSERT_EQ(bomb->mStep[0], 1);
  const float riding = bomb->mDraw.GetEndFrame();
  EXPECT_GT(riding, 0.0f) << "a riding bomb plays motion 0";
  ASSERT_GE(Until([&] { return bomb->mLaunched != 0; }, 200), 0);
  EXPECT_GT(bomb->mDraw.GetEndFrame(), riding) << "the throw plays motion 1";
}

TEST_F(Em037Shell, APillarStrikesOnceAtFiftyFive) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 117;
  boss->mActionNo = 27;
  CEm037Shl05* pillar = CEm037Shl05::Create(boss);
  ASSERT_NE(pillar, nullptr);
  world.Frames(1);
  EXPECT_FLOAT_EQ(pillar->mMatrix.m[3][1], 500.0f);
  const int strike = Until([&] { return pillar->mStruck != 0; }, 100);
  EXPECT_NEAR(strike, 55, 2);
  EXPECT_FLOAT_EQ(Radius(pillar->mCollision.GetVolume(0)), 75.0f);
  EXPECT_EQ(pillar->mCollision.GetAttackStatus(), &kEm037AttackStatus[4]);
  EXPECT_TRUE(SingleTarget(pillar->mCollision.GetVolume(0)));
  world.Frames(11);
  EXPECT_EQ(pillar->mCollision.GetVolume(0), nullptr) << "a 10-frame strike";
  const int end = Until([&] { return !em037::Alive(pillar, EM037_SHELL_WORK_LIST); }, 200);
  EXPECT_NEAR(strike + 12 + end, 180, 3);
  CEm037Shl05* second = CEm037Shl05::Create(boss);
  world.Frames(2);
  boss->mThinkLock = 1;
  world.Frames(1);
  EXPECT_FALSE(em037::Alive(second, EM037_SHELL_WORK_LIST)) << "the death lock ends a pillar at once";
}

// The pillar's look: every part lit by the pillar's own light colour 0x40100260 (0xBBGGRR: red
// 0x60, green 0x02, blue 0x10), no tint from the room's fog, and the texture scrolling 0.005 of
// its width a frame in u and v (20 of 4096 at one frame step).
TEST_F(Em037Shell, APillarIsLitByItsOwnColourAndItsTextureScrolls) {
  struct FogKept {
    CFog fog = gFog;
    ~FogKept() { gFog = fog; }
  } kept;
  gFog.mEnabled = 1;
  gFog.Set(0.0f, 255.0f, 100.0f, 1000.0f, 10, 20, 30);
  em037::Em037PackageSpec spec;
  spec.pillarTextures = 1;
  em037::Em037Package textured(spec);
  CEm037* boss = Spawn(Record(), textured);
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 117;
  boss->mActionNo = 27;
  CEm037Shl05* pillar = CEm037Shl05::Create(boss);
  ASSERT_NE(pillar, nullptr);
  world.Frames(2);
  CModel* model = pillar->mDraw.GetModel();
  ASSERT_GT(model->GetPartNum(), 0);
  for (int p = 0; p < model->GetPartNum(); ++p) {
    const SMdlPart* part = model->GetPart(p);
    EXPECT_NE(part->flags & MDL_PART_LIGHT_COLOR, 0u) << p;
    EXPECT_EQ(part->lightColor.x, 96.0f) << p;
    EXPECT_EQ(part->lightColor.y, 2.0f) << p;
    EXPECT_EQ(part->lightColor.z, 16.0f) << p;
  }
  EXPECT_EQ(pillar->mDraw.GetEnvLevel(), 255) << "the room's fog leaves it alone";
  EXPECT_EQ(model->mColor[0], 0) << "no fog colour";

  ASSERT_GT(model->GetPart(0)->materialCount, 0);
  const SMdlMaterial& material = model->GetPart(0)->materials[0];
  const int u = material.u;
  const int v = material.v;
  world.Frames(3);
  EXPECT_EQ(material.u, (u + 3 * 20) & 0xFFF);
  EXPECT_EQ(material.v, (v + 3 * 20) & 0xFFF);
}

TEST_F(Em037Shell, TheBladeCrossArmsAreQuarterTurnsTiltedByFive) {
  struct Case {
    float spin;
    float tilt;  // degrees about the arm's X
  } cases[] = {{0.0f, 5.0f}, {-0.25f, 5.0f}, {0.5f, -5.0f}};
  for (const Case& c : cases) {
    CEm037* boss = Spawn();
    ASSERT_NE(boss, nullptr);
    boss->mThinkNo = 117;
    boss->mActionNo = 27;
    room.player->mPos = FVECTOR{3500.0f, 492.0f, 4500.0f, 1.0f};  // straight along +Z
    CEm037Shl07* blade = CEm037Shl07::Create(boss, 10000.0f, c.spin, 0.0f);
    ASSERT_NE(blade, nullptr);
    world.Frames(2);
    ASSERT_EQ(blade->mStep[0], 1);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(SingleTarget(blade->mCollision.GetVolume(k))) << "arm " << k;
    for (int k = 0; k < 4; ++k) {
      const FMATRIX& a = blade->mArm[k];
      const float yaw = std::atan2(a.m[2][0], a.m[2][2]) * 180.0f / 3.1415925f;
      const float expected = 45.0f + 90.0f * k + c.spin;  // one frame of spin
      EXPECT_NEAR(std::remainder(yaw - expected, 360.0f), 0.0f, 0.6f) << c.spin << " arm " << k;
      const float pitch = std::asin(-a.m[2][1]) * 180.0f / 3.1415925f;
      EXPECT_NEAR(pitch, c.tilt, 0.1f) << c.spin << " arm " << k;
    }
    blade->End();
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// The player's body pressed against a blade gives way by the whole overlap: the blades are as firm
// as a gimmick's body.
TEST_F(Em037Shell, ThePlayersBodyGivesWayToABlade) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 117;
  boss->mActionNo = 27;
  room.player->mPos = FVECTOR{3500.0f, 492.0f, 4500.0f, 1.0f};
  CEm037Shl07* blade = CEm037Shl07::Create(boss, 10000.0f, 0.0f, 0.0f);
  ASSERT_NE(blade, nullptr);
  world.Frames(2);
  const CCollision* arm = blade->mCollision.GetVolume(0);
  ASSERT_NE(arm, nullptr);
  // Sunk 20 into the face the arm's X axis points through.
  const FVECTOR x{blade->mArm[0].m[0][0], 0.0f, blade->mArm[0].m[0][2], 0.0f};
  FVECTOR centre{};
  for (const FVECTOR& c : arm->mWorld.box.corner) {
    centre.x += c.x / 8.0f;
    centre.y += c.y / 8.0f;
    centre.z += c.z / 8.0f;
  }
  float reach = 0.0f;
  for (const FVECTOR& c : arm->mWorld.box.corner) {
    reach = std::max(reach, (c.x - centre.x) * x.x + (c.z - centre.z) * x.z);
  }
  test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
  player.Place(0, centre.x + x.x * (reach + 20.0f), centre.y, centre.z + x.z * (reach + 20.0f));
  ASSERT_NE(player.Activate(0), nullptr);
  test::EnemyRoomFrame(room, world, {&player}, [] {});
  const FVECTOR moved = player.Moved();
  EXPECT_NEAR(moved.x * x.x + moved.z * x.z, 20.0f, 0.1f);
}

}  // namespace

namespace {

// A throw aims at the player's height along the orb's facing; a climb or dive steeper than 15
// degrees from the facing is cut to 15 degrees above it (scaled by the facing matrix's Y axis).
TEST_F(Em037, ABombAimsAtThePlayerWithinFifteenDegreesOfItsFacing) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  constexpr float kSin15 = 0.25881904f;
  constexpr float kCos15 = 0.9659258f;
  constexpr float kSin10 = 0.17364818f;
  constexpr float kCos10 = 0.98480775f;
  struct Case {
    const char* what;
    FVECTOR player;
    FVECTOR direction;
  } cases[] = {
      // The muzzle is at (3500, 780, 3650): 150 ahead and 20 down; the aim is 100 above the player.
      {"level ahead", {3500.0f, 680.0f, 5650.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
      {"level behind: along the facing", {3500.0f, 680.0f, 1650.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
      {"10 degrees up", {3500.0f, 680.0f + 2000.0f * kSin10 / kCos10, 5650.0f, 1.0f}, {0.0f, kSin10, kCos10, 0.0f}},
      {"45 degrees up: cut to 15", {3500.0f, 2680.0f, 5650.0f, 1.0f}, {0.0f, kSin15, kCos15, 0.0f}},
      {"45 degrees down: cut to 15 up", {3500.0f, -1320.0f, 5650.0f, 1.0f}, {0.0f, kSin15, kCos15, 0.0f}},
  };
  for (const Case& c : cases) {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    m.m[3][0] = 3500.0f;
    m.m[3][1] = 800.0f;
    m.m[3][2] = 3500.0f;
    CEm037Shl04* bomb = CEm037Shl04::Create(boss, 0, &m);
    ASSERT_NE(bomb, nullptr);
    world.Frames(1);
    ASSERT_EQ(bomb->mStep[0], 1) << c.what;
    bomb->mMatrix = m;
    room.player->mPos = c.player;
    bomb->Launch();
    EXPECT_NEAR(bomb->mVelocity.x, 70.0f * c.direction.x, 0.01f) << c.what;
    EXPECT_NEAR(bomb->mVelocity.y, 70.0f * c.direction.y, 0.01f) << c.what;
    EXPECT_NEAR(bomb->mVelocity.z, 70.0f * c.direction.z, 0.01f) << c.what;
    bomb->RequestKill();
    world.Frames(1);
  }
}

}  // namespace
