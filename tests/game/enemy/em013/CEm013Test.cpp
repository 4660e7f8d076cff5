/*
 * Runs an archer with two body layers and three arm layers on a flat floor against a fake player.
 * Make creates it and runs the first Move, which sets it up; Step runs whole frames. Many tests
 * cut into that frame instead: SetAction queues a state, StartQueuedState puts it on the layers,
 * DispatchLayers runs the layers and RunThink the decisions, with mSpeed set to 1 by hand where
 * movement is measured. The arrow offset table and the fade timer are shared between archers. One
 * test goes from spawning by script to death in full frames.
 */
#include "game/enemy/em013/CEm013.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEmShl000.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/CEmShl001.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "mw/MSE/MseGrm.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/ArcherPackage.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EffectEnv.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"
#include "rigs/SimpleEnemyPackage.h"
#include "rigs/SoundCapture.h"
#include "rigs/FakeEnemyBody.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

// The three values are copied in at byte offsets 40, 44 and 48, which is where the archer finds
// its mode, appearance and time. memcpy does it without assuming anything about the types of the
// record's fields there.
SEnemyCreateData Record(int32_t mode = 0, int32_t appear = 0, int32_t time = 0, float x = 0.0f) {
  SEnemyCreateData record = EnemyRecord(EM013_ENEMY_ID, x, 0.0f, 0.0f);
  auto* raw = reinterpret_cast<uint8_t*>(&record);
  std::memcpy(raw + 40, &mode, 4);
  std::memcpy(raw + 44, &appear, 4);
  std::memcpy(raw + 48, &time, 4);
  return record;
}

// A level floor at height y over x0..x1 (all z), filed in a grid that spans +-20000.
void AddFloor(GridSpec* grid, float x0, float x1, float y) {
  for (const PolySpec& poly : FloorQuad(x0, -20000, x1, 20000, y)) grid->polygons.push_back(poly);
}
GridSpec WideGrid() {
  GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -20000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 10000;
  grid.count[0] = grid.count[1] = grid.count[2] = 4;
  return grid;
}

struct Archer : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  ArcherPackage package;

  // The floor must be there before the first archer is made, because its frames probe the ground.
  // The player starts 500 ahead on +z, within the engage distance, so a plain archer that is
  // stepped enters combat unless the test moves him away.
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    GridSpec grid = WideGrid();
    AddFloor(&grid, -20000, 20000, 0.0f);
    ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
    PlacePlayer(0.0f, 0.0f, 500.0f);
  }
  // The works end while the room they registered with still exists.
  void TearDown() override { EffectEnv::EndAllWorks(); }
  void PlacePlayer(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created and set up (the first step-0 frame); null when the create refused it.
  CEm013* Make(SEnemyCreateData record, ArcherPackage* with = nullptr) {
    ArcherPackage& p = with != nullptr ? *with : package;
    auto* e = static_cast<CEm013*>(CEm013::Create(&record, p.bytes.data()));
    if (e == nullptr) return nullptr;
    made.push_back(e);
    // Set before the first Move, since that Move sets the archer up and refuses items lying beyond
    // this size. The archer is filed in made before it, so a refused one is kept as well.
    e->mPackageSize = p.Size();
    e->Move();
    return e;
  }
  // One frame of the enemy alone: move and post-move.
  static void Step(CEm013* e, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      e->Move();
      e->PostMove();
    }
  }
  // Plain pointers, not owned. A test that ends all works in mid-course clears this list, because
  // the pointers are stale from then on.
  std::vector<CEm013*> made;
};

struct SoundFirst {
  SoundCapture sounds;  // before the world: the sound engine takes the game memory first
};
struct ArcherHeard : SoundFirst, Archer {};

// ---- Creation and set-up ----

TEST_F(Archer, SetUpByTheAppearanceValue) {
  struct Case {
    const char* name;
    int32_t appear;
    int32_t think;
    int testKind;
    int32_t state;
    bool visible;
    bool second;
  } cases[] = {
      {"hidden start", 1, EM013_THINK_NONE, 11, EM013_AS_STAND, false, false},
      {"second model", 2, EM013_THINK_ENTRANCE, 13, EM013_AS_APPEAR_WAIT, true, true},
      {"second model, timed", 3, EM013_THINK_ENTRANCE, 13, EM013_AS_APPEAR_WAIT, true, true},
      {"plain", 0, EM013_THINK_IDLE, 11, EM013_AS_STAND, true, false},
      {"other value", 7, EM013_THINK_IDLE, 11, EM013_AS_STAND, true, false},
  };
  for (const Case& c : cases) {
    // The time is 2 in each case, yet just the timed appearance 3 is checked for it: 60 x 2 = 120
    // frames. The made list keeps the order of the cases, which the checks below index it by.
    CEm013* e = Make(Record(0, c.appear, 2));
    ASSERT_NE(e, nullptr) << c.name;
    ASSERT_EQ(e->CWork::mStep[0], 1) << c.name;
    EXPECT_EQ(e->mThinkMode, c.think) << c.name;
    EXPECT_EQ(e->mCollision.mPushWeight, c.testKind) << c.name;
    for (int layer = 0; layer < EM013_LAYERS; ++layer) EXPECT_EQ(e->mLayerState[layer], c.state) << c.name;
    EXPECT_EQ(e->mVisible != 0, c.visible) << c.name;
    EXPECT_EQ(e->mHasSecondModel != 0, c.second) << c.name;
    EXPECT_EQ(e->mDraw[1].IsModelSet() != 0, c.second) << c.name;
    EXPECT_EQ(e->mQueuedState, EM013_AS_NONE) << c.name;
    EXPECT_EQ(e->mId, EM013_ENEMY_ID) << c.name;
    EXPECT_EQ(e->mClass, 13) << c.name;
    EXPECT_FLOAT_EQ(e->mHpMax, 600.0f) << c.name;
    EXPECT_FLOAT_EQ(e->Hp(), 600.0f) << c.name;
    EXPECT_EQ(e->mHighAim, 1) << c.name;
  }
  // Each arm's aim owns its bone and turns the bone's y axis, with z as the second axis.
  constexpr int kAimBones[EM013_ARMS] = {5, 16, 27};
  for (int arm = 0; arm < EM013_ARMS; ++arm) {
    const CBone* bone = made[3]->mpBone[kAimBones[arm]];
    EXPECT_EQ(bone->mpConstraint, &made[3]->mAim[arm]) << arm;
    EXPECT_EQ(bone->mAxis, BONE_AXIS_Y) << arm;
    EXPECT_EQ(bone->mAxis2, BONE_AXIS_Z) << arm;
  }
  EXPECT_EQ(made[1]->mAppearKind, 0);
  EXPECT_EQ(made[2]->mAppearKind, 1);
  EXPECT_FLOAT_EQ(made[2]->mAppearTime, 120.0f);  // 60 x the value at byte 48

  // The hidden archer appears at its first stand frame through state 50.
  CEm013* hidden = made[0];
  Step(hidden);
  EXPECT_EQ(hidden->mLayerState[0], EM013_AS_APPEAR);
  EXPECT_EQ(hidden->mAppeared, 1);
  EXPECT_NE(hidden->mVisible, 0);
  EXPECT_EQ(hidden->mEnemyCreateData.Param[1], 0);
}

// The ground probe hands the five tables the floor below: the stand's footstep key (type 1, on
// layer 0) raises key flag 3 and plays the room's footstep sound 2 or 3 each time over a floor
// whose surface attribute is 3, and is silent over a surface of 0.
TEST_F(ArcherHeard, AFootstepKeyPlaysOverTheFloorsSurface) {
  ArcherPackageSpec spec;
  spec.standKeys = {CharKey{'3', 0, 1, 0, 2, 0}};
  ArcherPackage stepping(spec);
  for (const uint16_t surface : {3, 0}) {
    SCOPED_TRACE(testing::Message() << "surface " << surface);
    GridSpec grid = WideGrid();
    grid.polygons = FloorQuad(-20000, -20000, 20000, 20000, 0.0f, 0, surface);
    ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
    CEm013* e = Make(Record(), &stepping);
    ASSERT_NE(e, nullptr);
    sounds.played.clear();
    int stepped = 0;
    for (int i = 0; i < 6; ++i) {
      Step(e);
      stepped += e->mTbl[0].GetKeyFlag(3) ? 1 : 0;
    }
    std::vector<int> footsteps;
    for (const PlayedSound& p : sounds.played) {
      // Footsteps go to the room's bank, so filtering by it leaves out sounds from other banks.
      // One footstep is expected for each frame that raised the key flag, none over surface 0.
      if (p.bank == SND_BANK_ROOM) footsteps.push_back(p.entry);
    }
    EXPECT_GE(stepped, 1) << "the key fired";
    EXPECT_EQ(footsteps.size(), surface == 0 ? 0u : static_cast<size_t>(stepped));
    for (const int entry : footsteps) EXPECT_TRUE(entry == 2 || entry == 3) << entry;
    e->RequestKill();
  }
}

// The mode picks a block of data and must lie in 0 to 2. 3 and -5 lie on either side: both are
// reported and become 0, and the archer is still made, with its usual 600 points in the first
// case. 2 is accepted as it is.
TEST_F(Archer, BehaviourModeOutsideTheBlocksIsTakenAsZero) {
  AssertRecorder asserts;
  CEm013* e = Make(Record(3));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mMode, 0);
  EXPECT_GE(asserts.Count(), 1u);
  EXPECT_FLOAT_EQ(e->mHpMax, 600.0f);
  asserts.Clear();
  e = Make(Record(-5));
  EXPECT_EQ(e->mMode, 0);
  EXPECT_GE(asserts.Count(), 1u);
  e = Make(Record(2));
  EXPECT_EQ(e->mMode, 2);
}

// A threshold counts once the level is above it, so 409 still gives 0 and 409.5 gives 1. The index
// stops at 2: a level of 1300 is reported, but the answer stays at the last index.
TEST(Em013Level, CountsTheThresholdsTheLevelIsAbove) {
  EXPECT_EQ(CEm013::GetLevelIndex(0.0f), 0);
  EXPECT_EQ(CEm013::GetLevelIndex(409.0f), 0);
  EXPECT_EQ(CEm013::GetLevelIndex(409.5f), 1);
  EXPECT_EQ(CEm013::GetLevelIndex(549.0f), 1);
  EXPECT_EQ(CEm013::GetLevelIndex(549.5f), 2);
  EXPECT_EQ(CEm013::GetLevelIndex(1199.0f), 2);
  AssertRecorder asserts;
  EXPECT_EQ(CEm013::GetLevelIndex(1300.0f), 2);
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST(Em013Data, DamageBlocksAndTheirSecondGauge) {
  for (int i = 0; i < 9; ++i) {
    const SEm013DamageBlock& b = kEm013DamageBlocks[i];
    // Twenty-one floats, compared by position after a plain copy of the block's first 84 bytes.
    // The blocks differ in word 13 alone: blocks 2, 5 and 8 hold 80, the others 60.
    // EachHitTakesTheDamageBlockOfItsLevelThen sees this number as the restored second gauge.
    const float words[21] = {100, 100, 100, 100, 100, 100, 100, 50, 150, 100, 0,
                             600, 110, i % 3 == 2 ? 80.0f : 60.0f, 0, 1, 1, 98, 0, 0, 0};
    float actual[21];
    std::memcpy(actual, &b, sizeof(actual));
    for (int w = 0; w < 21; ++w) EXPECT_FLOAT_EQ(actual[w], words[w]) << "block " << i << " word " << w;
  }
}

TEST_F(Archer, DamagedPackagesAndRecordsAreRefusedWithoutCrashing) {
  // The spec's numbers are the body's joints, the second model's joints, the motion length and the
  // item left out, -1 for none. A body of 42 joints is accepted, while 43 and 30 are both refused.
  // The second model matters just for the cases with appearance 2.
  struct Case {
    const char* name;
    ArcherPackageSpec spec;
    int32_t appear;
  } cases[] = {
      {"no body", {42, 4, 20.0f, 1}, 0},
      {"no table", {42, 4, 20.0f, 3}, 0},
      {"no motion bank", {42, 4, 20.0f, 4}, 0},
      {"no last motion bank", {42, 4, 20.0f, 7}, 0},
      {"no collision", {42, 4, 20.0f, 10}, 0},
      {"body of 43 joints", {43, 4, 20.0f, -1}, 0},
      {"body of 30 joints", {30, 4, 20.0f, -1}, 0},
      {"second model of 5 joints", {42, 5, 20.0f, -1}, 2},
      {"no second model", {42, 4, 20.0f, 2}, 2},
  };
  for (Case& c : cases) {
    AssertRecorder asserts;
    ArcherPackage damaged(c.spec);
    CEm013* e = Make(Record(0, c.appear), &damaged);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_TRUE(e->IsGone()) << c.name;
  }
  // Without the second model its item is not needed.
  ArcherPackage noSecond({42, 4, 20.0f, 2});
  EXPECT_FALSE(Make(Record(0, 0), &noSecond)->IsGone());

  // A package cut short: every item beyond the cut is refused.
  {
    AssertRecorder asserts;
    // Built without Make, which would pass the full size. A third of it leaves the later items
    // beyond the end, and the null record does not stop Create.
    auto* e = static_cast<CEm013*>(CEm013::Create(nullptr, package.bytes.data()));
    ASSERT_NE(e, nullptr);
    made.push_back(e);
    e->mPackageSize = package.Size() / 3;
    e->Move();
    EXPECT_TRUE(e->IsGone());
  }

  // Fuzzed create records on a sound package: set up or refused, and a few frames run.
  gMtRandom.SetSeed(77);
  for (int n = 0; n < 24; ++n) {
    SEnemyCreateData record{};
    auto* raw = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(record); ++i) raw[i] = static_cast<uint8_t>(gMtRandom.GetU32());
    // The random bytes may spell a position that is no number or lies off the floor, so it is put
    // back to the origin. The fixed seed gives the same 24 records in each run.
    record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    AssertRecorder asserts;
    CEm013* e = Make(record);
    ASSERT_NE(e, nullptr);
    if (!e->IsGone()) Step(e, 3);
    EXPECT_GE(e->mMode, 0);
    EXPECT_LE(e->mMode, 2);
  }
}

// ---- The arrows' landing table ----

TEST_F(Archer, TheFirstRunFrameWidensTheArrowsLandingTable) {
  // The table is a global, so this test needs it untouched at its start. The archer's first
  // running frame moves six entries 50 outwards, 200 to 250 and -100 to -150; entries from 6 on
  // stay. The change outlasts the archer.
  const float builtIn[EM_ARROW_LOB_OFFSETS] = {200, 150, 100, -100, -150, -200, 200, 150, 100, -100, -150, -200, 0};
  for (int i = 0; i < EM_ARROW_LOB_OFFSETS; ++i) EXPECT_FLOAT_EQ(gEmArrowLobOffsets[i], builtIn[i]) << i;
  CEm013* e = Make(Record());
  Step(e);
  const float widened[6] = {250, 200, 150, -150, -200, -250};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gEmArrowLobOffsets[i], widened[i]) << i;
  for (int i = 6; i < EM_ARROW_LOB_OFFSETS; ++i) EXPECT_FLOAT_EQ(gEmArrowLobOffsets[i], builtIn[i]) << i;
  // Nothing puts it back when the archer is gone.
  e->RequestKill();
  world.Frames(2);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gEmArrowLobOffsets[i], widened[i]) << i;
}

// ---- The state machine ----

TEST(Em013States, FlagTable) {
  // States not listed must have no flags. The bit 0x10 is in 0x1f and 0x1b, so states 1, 2, 7 and
  // 34 have it; states with 0x09, such as 8 and 9, do not. The next test shows what that bit
  // allows: starting a turn.
  const std::map<int, uint32_t> listed = {{1, 0x1f},  {2, 0x1f},  {3, 0x02},  {4, 0x0b},  {5, 0x0b},  {6, 0x0b},
                                          {7, 0x1b},  {8, 0x09},  {9, 0x09},  {16, 0x01}, {19, 0x01}, {33, 0x01},
                                          {34, 0x1f}, {41, 0x01}, {46, 0x0b}, {47, 0x0b}, {48, 0x0f}, {49, 0x09},
                                          {51, 0x01}};
  for (int s = 0; s < DEF_SET_STATE_NUM; ++s) {
    const auto it = listed.find(s);
    EXPECT_EQ(kEm013StateFlags[s], it != listed.end() ? it->second : 0u) << "state " << s;
  }
}

TEST_F(Archer, TheTurnStartsOnlyFromStatesWithBitFour) {
  // The turn takes layers 0 and 1, the body, and leaves the arms as they are. A refused turn
  // leaves the running state in place.
  CEm013* e = Make(Record());
  e->StartState(EM013_AS_TURN);
  EXPECT_EQ(e->mLayerState[0], EM013_AS_TURN);
  EXPECT_EQ(e->mLayerState[1], EM013_AS_TURN);
  EXPECT_EQ(e->mLayerState[2], EM013_AS_STAND);  // the arms keep their state
  e->StartState(EM013_AS_DODGE_A);
  e->StartState(EM013_AS_TURN);
  EXPECT_EQ(e->mLayerState[0], EM013_AS_DODGE_A);
  e->StartState(EM013_AS_DMG_LIGHT_A);
  e->StartState(EM013_AS_TURN);
  EXPECT_EQ(e->mLayerState[0], EM013_AS_DMG_LIGHT_A);
}

TEST_F(Archer, TheArmFlagDecidesWhetherAShootingArmKeepsShooting) {
  struct Case {
    const char* name;
    int level;
    int32_t type;  // -1: a dodge
    bool keeps;
  } cases[] = {
      {"dodge, level 0", 0, -1, false}, {"dodge, level 1", 1, -1, true},       {"dodge, level 2", 2, -1, true},
      {"light hit, level 0", 0, 0, false}, {"light hit, level 2", 2, 0, true}, {"light hit A, level 1", 1, 1, true},
      {"stun, level 1", 1, 12, true},   {"blow, level 2", 2, 2, false},
  };
  // Layer 3 shoots while layer 2 rests, so one run shows both answers. The arm flag comes from the
  // level table: at level 0 a dodge or light hit pulls the shooting arm along, at levels 1 and 2
  // it lets the arm go on. A blow takes the arm even at level 2.
  for (const Case& c : cases) {
    CEm013* e = Make(Record());
    e->mLevel = static_cast<uint8_t>(c.level);
    e->StartArmState(3, EM013_AS_ARM_SHOOT);
    if (c.type < 0) {
      e->StartState(EM013_AS_DODGE_A, kEm013Levels[c.level].armFlag);
    } else {
      e->SetAction(c.type);
      e->StartQueuedState();
    }
    EXPECT_NE(e->mLayerState[0], EM013_AS_STAND) << c.name;
    EXPECT_EQ(e->mLayerState[3] == EM013_AS_ARM_SHOOT, c.keeps) << c.name;
    EXPECT_EQ(e->mLayerState[2], e->mLayerState[0]) << c.name;  // a resting arm always follows
  }
  // A fall's flag only stops its velocity: every arm falls with the body, a shooting one too.
  CEm013* e = Make(Record());
  e->StartArmState(3, EM013_AS_ARM_SHOOT);
  e->mPos.y = 100.0f;  // walked off a ledge
  ASSERT_TRUE(e->FollowGroundStep());
  for (int layer = 0; layer < EM013_LAYERS; ++layer) EXPECT_EQ(e->mLayerState[layer], EM013_AS_FALL) << layer;
}

TEST_F(Archer, TheQueueKeepsTheLastRequestOfAFrame) {
  CEm013* e = Make(Record());
  e->SetAction(2);
  e->SetAction(12);
  EXPECT_EQ(e->mQueuedState, EM013_AS_DMG_STUN);
  Step(e);
  EXPECT_EQ(e->mLayerState[0], EM013_AS_DMG_STUN);
  EXPECT_EQ(e->mQueuedState, EM013_AS_NONE);
}

TEST_F(Archer, UnusedStateNumbersReportFromTheDispatch) {
  CEm013* e = Make(Record());
  for (int32_t state : {3, 22, 29, 30}) {
    AssertRecorder asserts;
    // Written directly into layer 0, past StartState and its checks, so the one report must come
    // from the dispatch. The recorder is made anew for each state to keep the count at one.
    e->mLayerState[0] = state;
    e->DispatchLayers();
    EXPECT_TRUE(asserts.Saw("false")) << state;
    ASSERT_EQ(asserts.Count(), 1u) << state;
    EXPECT_EQ(asserts.reports[0].line, 881) << state;
  }
}

TEST_F(Archer, DeathStatesAcceptOnlyTheirFollowers) {
  CEm013* e = Make(Record());
  AssertRecorder asserts;
  // CheckStateChange compares the wanted state with the one on layer 0, so setting that layer is
  // enough to pose as dying. It reports a forbidden follower but does not stop it, as the
  // StartState at the end shows.
  e->mLayerState[0] = EM013_AS_DMG_FALL_DIE;
  e->CheckStateChange(EM013_AS_DMG_FALL_DIE_FALL);
  e->CheckStateChange(EM013_AS_DMG_NEKOROBI_DIE);
  EXPECT_EQ(asserts.Count(), 0u);
  e->CheckStateChange(EM013_AS_STAND);
  EXPECT_TRUE(asserts.Saw("(ActState == EM013_AS_DMG_FALL_DIE_FALL) || (ActState == EM013_AS_DMG_NEKOROBI_DIE)"));
  e->mLayerState[0] = EM013_AS_DMG_FALL_DIE_FALL;
  e->CheckStateChange(EM013_AS_STAND);
  EXPECT_TRUE(asserts.Saw("(ActState == EM013_AS_DMG_FALL_DIE_END) || (ActState == EM013_AS_DMG_NEKOROBI_DIE)"));
  asserts.Clear();
  e->mLayerState[0] = EM013_AS_DMG_DIE;
  e->StartState(EM013_AS_STAND);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(e->mLayerState[0], EM013_AS_STAND);  // reported, changed all the same
}

// ---- Think ----

TEST_F(Archer, APlayerBeyondTheEngageDistanceReturnsEveryLayerToStand) {
  CEm013* e = Make(Record());
  Step(e);
  EXPECT_EQ(e->mThinkMode, EM013_THINK_COMBAT);
  e->StartArmState(2, EM013_AS_ARM_SHOOT);
  e->StartArmState(4, EM013_AS_ARM_SHOOT2);
  PlacePlayer(0.0f, 0.0f, 9500.0f);
  // Leaving takes two frames: the first sees the distance and switches the think to idle, the
  // second has all layers back at stand, shooting arms included, and the aims turned off.
  Step(e);
  EXPECT_EQ(e->mThinkMode, EM013_THINK_IDLE);
  Step(e);
  for (int layer = 0; layer < EM013_LAYERS; ++layer) EXPECT_EQ(e->mLayerState[layer], EM013_AS_STAND) << layer;
  for (const CCnsDirPos& aim : e->mAim) EXPECT_EQ(aim.mEnable, 0);
}

TEST_F(Archer, TheFirstReloadWithHighAimIsTheBareBase) {
  CEm013* e = Make(Record());
  PlacePlayer(0.0f, 0.0f, 2000.0f);  // beyond the aim distance: high aim stays
  Step(e);  // idle: the player is within the engage distance
  ASSERT_EQ(e->mThinkMode, EM013_THINK_COMBAT);
  // The bases are 80, 100 and 120 for the three arms, less the 1 counted down in this frame.
  // Nothing random is added to this first draw.
  Step(e);
  // Drawn on entering combat, counted down by 1 in the same frame.
  EXPECT_FLOAT_EQ(e->mArmReload[0], 79.0f);
  EXPECT_FLOAT_EQ(e->mArmReload[1], 99.0f);
  EXPECT_FLOAT_EQ(e->mArmReload[2], 119.0f);
  // The next draw adds the random part of the range (100 at level 0, high aim).
  e->mArmReload[0] = 1.0f;
  room.enemySets.mPermitAttack.SetAttackNum(0);  // no permission: the arm waits
  // 0x80000000 is half of the 32-bit range, so the random part is half of 100. The timer at 1 runs
  // out in this call and is drawn again as 80 + 50 = 130.
  ScriptRandom({0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u});
  e->RunThink();
  EXPECT_FLOAT_EQ(e->mArmReload[0], 80.0f + 50.0f);
  EXPECT_EQ(e->mLayerState[2], EM013_AS_STAND);
}

TEST_F(Archer, AVolleyNeedsTheScreenAndAFreePermission) {
  CEm013* e = Make(Record());
  PlacePlayer(0.0f, 0.0f, 2000.0f);
  Step(e, 2);
  ASSERT_EQ(e->mThinkStep, 2);
  room.enemySets.mPermitAttack.SetAttackNum(0);
  // The timer runs out in both halves of the test. Without a free permission the arm stays at
  // rest, but the timer is drawn again all the same, so the arm waits out a new reload before it
  // tries again.
  e->mArmReload[0] = 0.5f;
  e->RunThink();
  EXPECT_EQ(e->mLayerState[2], EM013_AS_STAND);
  EXPECT_GT(e->mArmReload[0], 0.0f);  // the new timer stands
  room.enemySets.mPermitAttack.SetAttackNum(10);
  e->mArmReload[0] = 0.5f;
  e->RunThink();
  EXPECT_TRUE(e->IsShootingLayer(2));
}

// The draw is read as a part of 2^32: 0x7D000000 is 0.488 and 0x81000000 is 0.504, with level 1's
// chance between them; 0xF0000000 is 0.9375 and 0xF4000000 is 0.953, with level 2's between. At
// level 0 even a draw of 0 gives no red arrow.
TEST_F(Archer, RedArrowsByTheLevelsChance) {
  struct Case {
    int level;
    uint32_t word;  // the red-arrow draw
    uint8_t red;
  } cases[] = {{0, 0x00000000u, 0}, {1, 0x7D000000u, 1}, {1, 0x81000000u, 0}, {2, 0xF0000000u, 1},
               {2, 0xF4000000u, 0}};
  for (const Case& c : cases) {
    CEm013* e = Make(Record());
    PlacePlayer(0.0f, 0.0f, 2000.0f);
    Step(e, 2);
    ASSERT_EQ(e->mThinkStep, 2);
    e->mLevel = static_cast<uint8_t>(c.level);
    e->mArmReload[0] = 0.5f;
    // Keeps the other two arms out of this call, since their draws would use up the scripted words
    // in between.
    e->mArmReload[1] = e->mArmReload[2] = 50.0f;
    // The reload draw, the red draw, the volley pick.
    ScriptRandom({0x00000000u, c.word, 0x00000000u});
    e->RunThink();
    ASSERT_TRUE(e->IsShootingLayer(2)) << c.level;
    EXPECT_EQ(e->mRedArrow, c.red) << c.level << " " << c.word;
  }
}

TEST_F(Archer, TheAimRisesSixtyAFrameToItsRoomLimit) {
  for (int room216 = 0; room216 < 2; ++room216) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, room216 != 0 ? 216 : 100);
    CEm013* e = Make(Record());
    PlacePlayer(0.0f, 0.0f, 2000.0f);
    e->mThinkMode = EM013_THINK_COMBAT;
    e->mSpeed = 1.0f;
    e->mPlayerDist = 2000.0f;
    e->UpdateAim();
    EXPECT_FLOAT_EQ(e->mAimRise, 60.0f);
    EXPECT_EQ(e->mHighAim, 1);
    for (int i = 0; i < 200; ++i) e->UpdateAim();
    EXPECT_FLOAT_EQ(e->mAimRise, room216 != 0 ? 5000.0f : 2000.0f);
    // Near and level: low aim, the rise falls back.
    PlacePlayer(0.0f, 0.0f, 500.0f);
    e->mPlayerDist = 500.0f;
    e->UpdateAim();
    EXPECT_EQ(e->mHighAim, 0);
    EXPECT_FLOAT_EQ(e->mAimRise, (room216 != 0 ? 5000.0f : 2000.0f) - 60.0f);
  }
}

// A mode that ends becomes 0, which happens once the life timer is past 10800: 10801 ends it,
// 10799 does not. An archer that has not appeared keeps its mode, here even at 20000.
TEST_F(Archer, BehaviourModesOneAndTwoEndAfter10800FramesOnceAppeared) {
  struct Case {
    int32_t mode;
    uint8_t appeared;
    float life;
    int32_t after;
  } cases[] = {{1, 1, 10801.0f, 0}, {2, 1, 10801.0f, 0}, {2, 1, 10799.0f, 2}, {1, 0, 20000.0f, 1}};
  for (const Case& c : cases) {
    CEm013* e = Make(Record(c.mode));
    e->mAppeared = c.appeared;
    e->mLifeTimer = c.life;
    e->DispatchLayers();
    EXPECT_EQ(e->mMode, c.after) << c.mode << " " << c.life;
  }
}

TEST_F(Archer, TurnToTargetStepsByTheLevelsTurnSpeed) {
  CEm013* e = Make(Record());
  e->mSpeed = 1.0f;
  e->SetYaw16(0);
  // The rest is how much turn is left. Level 0 turns 256 a frame, leaving 600 - 256 = 344. Level 2
  // turns up to 768, more than is left, so it takes just the 344, lands on 600 and answers true. A
  // negative rest turns the other way.
  e->mTurnRest = 600;
  EXPECT_FALSE(e->TurnToTarget());
  EXPECT_EQ(e->Yaw16(), 256);
  EXPECT_EQ(e->mTurnRest, 344);
  e->mLevel = 2;
  EXPECT_TRUE(e->TurnToTarget());
  EXPECT_EQ(e->Yaw16(), 600);
  EXPECT_EQ(e->mTurnRest, 0);
  e->mTurnRest = -1000;
  EXPECT_FALSE(e->TurnToTarget());
  EXPECT_EQ(e->Yaw16(), 600 - 768);
}

// ---- Reactions ----

TEST_F(Archer, ReactionTypesAlternateAndQueue) {
  CEm013* e = Make(Record());
  std::vector<int32_t> light;
  for (int i = 0; i < 4; ++i) {
    e->SetAction(0);
    light.push_back(e->mQueuedState);
  }
  EXPECT_EQ(light, (std::vector<int32_t>{9, 49, 9, 49}));
  std::vector<int32_t> spin;
  for (int32_t type : {8, 9, 8, 9}) {
    e->SetAction(type);
    spin.push_back(e->mQueuedState);
  }
  EXPECT_EQ(spin, (std::vector<int32_t>{20, 21, 20, 21}));
  struct Case {
    int32_t type;
    int32_t state;
    bool heavy;
  } cases[] = {{1, 8, false}, {2, 10, true}, {3, 13, true}, {4, 37, true}, {5, 37, true},
               {7, 17, true}, {10, 38, true}, {11, 38, true}, {12, 36, true}};
  for (const Case& c : cases) {
    e->mThinkMode = EM013_THINK_COMBAT;
    e->mThinkStep = 2;
    e->mQueuedState = EM013_AS_NONE;
    e->SetAction(c.type);
    EXPECT_EQ(e->mQueuedState, c.state) << c.type;
    EXPECT_EQ(e->mHitFlag, 1) << c.type;
    EXPECT_EQ(e->mThinkMode, c.heavy ? EM013_THINK_REACTION : EM013_THINK_COMBAT) << c.type;
    if (c.heavy) {
      EXPECT_EQ(e->mThinkStep, 0) << c.type;
    }
  }
  e->mQueuedState = EM013_AS_NONE;
  e->SetAction(16);  // recorded only
  EXPECT_EQ(e->mQueuedState, EM013_AS_NONE);
  EXPECT_EQ(e->mActionType, 16);
}

TEST_F(Archer, KnockBackMovesAndSlows) {
  CEm013* e = Make(Record());
  PlacePlayer(0.0f, 0.0f, 500.0f);
  e->mSpeed = 1.0f;
  e->SetAction(2);
  e->StartQueuedState();
  ASSERT_EQ(e->mLayerState[0], EM013_AS_DMG_BLOW_A);
  const FVECTOR start = e->mPos;
  // The position moves by the old velocity before the acceleration is added, so the first frame
  // goes the full 35 and 16 and leaves 34.1 and 14.7 for the next. The velocity's z counts
  // backwards from the facing: it is +35 while the position goes to -35.
  e->DispatchLayers();
  // Faces the player (+z) and flies away from him: 35 back, 16 up.
  EXPECT_EQ(e->Yaw16(), 0);
  EXPECT_NEAR(e->mPos.z - start.z, -35.0f, 0.01f);
  EXPECT_NEAR(e->mPos.y - start.y, 16.0f, 0.01f);
  EXPECT_NEAR(e->Velocity().y, 16.0f - 1.3f, 1e-4f);
  EXPECT_NEAR(e->Velocity().z, 35.0f - 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(e->Acceleration().y, -1.3f);
  EXPECT_FLOAT_EQ(e->Acceleration().z, -0.9f);
  // The horizontal speed never falls below 0.5.
  e->mPos.y = 5000.0f;
  // 0.6 - 0.9 would be -0.3 and turn the flight round; the limit holds it at 0.5. The height of
  // 5000 keeps the archer from landing meanwhile.
  e->Velocity().z = 0.6f;
  e->DispatchLayers();
  EXPECT_FLOAT_EQ(e->Velocity().z, 0.5f);
  e->DispatchLayers();
  EXPECT_FLOAT_EQ(e->Velocity().z, 0.5f);
}

TEST_F(Archer, DownBRisesThenGetUpLandsIntoGetUpB) {
  // Get-up B is entered at frame 48, which motions of 20 frames would not have, hence a package
  // with motions of 60 frames.
  ArcherPackage longMotions({42, 4, 60.0f, -1});
  CEm013* e = Make(Record(), &longMotions);
  e->mSpeed = 1.0f;
  e->SetAction(7);
  e->StartQueuedState();
  ASSERT_EQ(e->mLayerState[0], EM013_AS_DMG_DOWN_B);
  for (CCharTblMgr& t : e->mTbl) t.Update();  // frame 1
  float y = e->mPos.y;
  e->DispatchLayers();
  EXPECT_NEAR(e->mPos.y - y, 22.4f, 1e-4f);
  EXPECT_NEAR(e->Velocity().y, 22.4f - 0.896f, 1e-4f);
  y = e->mPos.y;
  e->DispatchLayers();
  EXPECT_NEAR(e->mPos.y - y, 22.4f - 0.896f, 1e-4f);

  // Get-up A falls and lands while its table still runs: get-up B starts at frame 48.
  e->StartState(EM013_AS_DMG_GETUP_A);
  for (CCharTblMgr& t : e->mTbl) t.Update();
  e->mPos.y = 3.0f;
  e->Velocity().y = -2.0f;
  e->DispatchLayers();
  ASSERT_EQ(e->mLayerState[0], EM013_AS_DMG_GETUP_B);
  EXPECT_NEAR(e->mPos.y, 0.0f, 1e-3f);
  for (CCharTblMgr& t : e->mTbl) t.Update();
  EXPECT_GE(e->mTbl[0].GetFrame(), 48.0f);
}

// ---- Deaths ----

TEST_F(Archer, TheDeathStateFollowsThePosture) {
  struct Case {
    int32_t posture;
    int32_t death;
    int32_t think;
  } cases[] = {{12, 42, 7}, {15, 42, 7}, {19, 42, 7}, {25, 42, 7}, {28, 42, 7}, {37, 42, 7},
               {38, 42, 7}, {20, 35, 7}, {21, 35, 7}, {1, 35, 7},  {16, 35, 7}};
  for (const Case& c : cases) {
    CEm013* e = Make(Record());
    // The state on layer 0 stands for the posture the archer is killed in. States 12, 15, 19, 25,
    // 28, 37 and 38 lead to death state 42, the other four to 35. The floor is flat here, so no
    // ledge death gets in between.
    e->mLayerState[0] = c.posture;
    e->SetAction(COM_ACT_DEATH_GROUND);
    EXPECT_EQ(e->mQueuedState, c.death) << c.posture;
    EXPECT_EQ(e->mThinkMode, c.think) << c.posture;
    EXPECT_EQ(e->mAiStopped, 1) << c.posture;
    EXPECT_EQ(e->mHitFlag, 0) << c.posture;
  }
  CEm013* e = Make(Record());
  e->SetAction(COM_ACT_DEATH_AIR);
  EXPECT_EQ(e->mQueuedState, EM013_AS_DMG_DIE);
  EXPECT_EQ(e->mThinkMode, EM013_THINK_DEATH);
}

TEST_F(Archer, ALedgeAtNinetyDegreesMakesAFallDeath) {
  // The upper floor ends at x 100 and the next one lies 300 lower. Yaw 0 looks along +z, where the
  // floor stays level, and 0x4000 is a quarter turn to +x, across the edge.
  GridSpec grid = WideGrid();
  AddFloor(&grid, -20000, 100, 0.0f);
  AddFloor(&grid, 100, 20000, -300.0f);
  ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
  CEm013* e = Make(Record());
  e->SetYaw16(0);
  EXPECT_FALSE(e->FindLedge(0));
  EXPECT_TRUE(e->FindLedge(0x4000));
  e->SetAction(COM_ACT_DEATH_GROUND);
  EXPECT_EQ(e->mQueuedState, EM013_AS_DMG_FALL_DIE);
  EXPECT_EQ(e->mLedgeDeath, 1);
  EXPECT_EQ(e->mFallYaw, 0x4000);
  EXPECT_NE(e->mThinkMode, EM013_THINK_DEATH);  // until the fall ends
  e->mSpeed = 1.0f;
  e->StartQueuedState();
  // The turn toward the ledge is spread over about 100 steps: 16384 / 100 gives 163 in whole
  // numbers, so one frame leaves yaw 163 and 16221 still to turn.
  e->DispatchLayers();
  EXPECT_EQ(e->mFallStep, 16384 / 100);
  EXPECT_EQ(e->Yaw16(), 163);
  EXPECT_EQ(e->mFallYaw, 16384 - 163);
}

TEST_F(Archer, WithoutALedgeTheDeathIsStateThirtyFive) {
  CEm013* e = Make(Record());
  e->SetAction(COM_ACT_DEATH_GROUND);
  EXPECT_EQ(e->mQueuedState, EM013_AS_DMG_DIE);
  EXPECT_EQ(e->mLedgeDeath, 0);
  EXPECT_EQ(e->mThinkMode, EM013_THINK_DEATH);
}

TEST_F(Archer, TheFadePaysTheRewardAt30FramesAndRemovesTheArcher90Later) {
  CEm013* e = Make(Record());
  e->mSpeed = 1.0f;
  e->SetAction(COM_ACT_DEATH_AIR);
  int rewardFrame = -1;
  int removedFrame = -1;
  // The fade timer starts at 120, so the reward falls due with about 90 left and the removal at
  // about 0. The 200 frames leave room for both.
  for (int frame = 0; frame < 200 && removedFrame < 0; ++frame) {
    world.Frames(1);
    if (rewardFrame < 0 && e->mRewardGiven != 0) rewardFrame = frame;
    if (e->IsGone()) removedFrame = frame;
  }
  EXPECT_NEAR(rewardFrame, 30, 1);
  EXPECT_NEAR(removedFrame - rewardFrame, 90, 2);
}

TEST_F(Archer, TwoDyingArchersShareTheFadeTimer) {
  CEm013* first = Make(Record(0, 0, 0, -300.0f));
  CEm013* second = Make(Record(0, 0, 0, 300.0f));
  first->SetAction(COM_ACT_DEATH_AIR);
  world.Frames(50);
  // The timer is a static member. After 50 frames it is near 70; the second death sets it back to
  // 120 for both archers, and as each of them takes off 1, it falls by 2 a frame, so the fade from
  // there lasts half as long.
  const float before = CEm013::sFadeTimer;
  EXPECT_NEAR(before, 120.0f - 50.0f, 1.0f);
  second->SetAction(COM_ACT_DEATH_AIR);
  world.Frames(1);
  // The later death restarts the one timer; both count it down from then on.
  EXPECT_GT(CEm013::sFadeTimer, 115.0f);
  const float restarted = CEm013::sFadeTimer;
  world.Frames(1);
  EXPECT_FLOAT_EQ(restarted - CEm013::sFadeTimer, 2.0f);
}

TEST_F(Archer, TheScatterSetAndPushFollowTheBlow) {
  struct Case {
    const char* name;
    uint8_t reaction;
    bool ledge;
    float gravity;
    float growth;
    float damping;  // on the horizontal velocity, once per update
    float push;     // times the blow's launch speed, along the attacker's facing
  } cases[] = {
      {"kind 3: E", 3, false, -1.5f, 0.9f, 0.9f, 0.0f},   {"kind 4: D", 4, false, -2.0f, 0.99f, 0.95f, 2.0f},
      {"kind 5: C", 5, false, -1.5f, 0.99f, 0.9f, 0.0f},  {"kind 6: B", 6, false, -0.5f, 0.99f, 0.9f, 0.0f},
      {"kind 0: A", 0, false, -2.5f, 0.99f, 0.9f, 3.0f},  {"ledge: A", 0, true, -2.5f, 0.99f, 0.9f, 0.0f},
  };

  for (const Case& c : cases) {
    std::vector<FVECTOR> velocities[2];
    // Two archers are scattered from the same seed, one with launch speed 0 and one with 10, so
    // the random parts cancel and the difference in velocity is the push alone. For kind 4 it is 2
    // x 10 x 0.95 = 19 along +x, for kind 0 it is 3 x 10 x 0.9 = 27, and with a ledge death it is
    // 0.
    for (int withSpeed = 0; withSpeed < 2; ++withSpeed) {
      CEm013* e = Make(Record());
      e->mSpeed = 1.0f;
      e->mDamageRecord.enemyReaction = c.reaction;
      e->mDamageRecord.launchSpeed = withSpeed != 0 ? 10.0f : 0.0f;
      e->mAttackerYaw = 0x4000;  // facing +x
      e->mLedgeDeath = c.ledge ? 1 : 0;
      e->mThinkMode = EM013_THINK_DEATH;
      e->mThinkStep = 0;
      gMtRandom.SetSeed(5);
      e->RunThink();
      // The set-up's update and the fade's first: the gravity has grown twice, never above the
      // limit -1.0.
      float gravity = c.gravity;
      // Kind 3 goes from -1.5 to -1.35 to -1.215. Kind 6 starts at -0.5, which is weaker than the
      // limit, and is pulled to -1.0 at the first step.
      for (int k = 0; k < 2; ++k) gravity = std::min(gravity * c.growth, -1.0f);
      EXPECT_NEAR(e->mSpread.GetGravity(), gravity, 1e-5f) << c.name;
      for (int i = 0; i < e->mSpread.GetEntryNum(); ++i) velocities[withSpeed].push_back(e->mSpread.GetEntry(i).velocity);
      e->RequestKill();
    }
    ASSERT_EQ(velocities[0].size(), velocities[1].size());
    ASSERT_FALSE(velocities[0].empty());
    const FVECTOR& a = velocities[0][0];
    const FVECTOR& b = velocities[1][0];
    EXPECT_NEAR(b.x - a.x, c.push * 10.0f * c.damping, 0.01f) << c.name;
    EXPECT_NEAR(b.z - a.z, 0.0f, 0.01f) << c.name;
  }
}

// ---- Hits ----

TEST_F(Archer, DamageModesFromTheActionCounters) {
  CEm013* e = Make(Record());
  TestEnemy attacker;
  attacker.mKind = ACTOR_KIND_PLAYER;
  attacker.SetYaw16(0x1234);
  SAttackStatus status{};
  status.damage = 100.0f;
  status.hitType = 0;
  const FVECTOR hit{0.0f, 100.0f, 0.0f, 1.0f};
  // The counter chooses how a hit is taken: at 2 the points stay at 600, yet the attacker's yaw is
  // still noted; at 0 the hit counts.
  e->mWork.mActionCount1 = 2;  // ignored
  e->Damage(&status, &attacker, &hit);
  EXPECT_FLOAT_EQ(e->Hp(), 600.0f);
  EXPECT_EQ(static_cast<uint16_t>(e->mAttackerYaw), 0x1234);
  e->mWork.mActionCount1 = 0;  // normal
  e->Damage(&status, &attacker, &hit);
  EXPECT_LT(e->Hp(), 600.0f);
}

// A hit that lands plays the attack's sound with its second half: the system sound in the high
// 16 bits of the record's sound.
TEST_F(ArcherHeard, ALandedHitPlaysBothHalvesOfTheAttacksSound) {
  CEm013* e = Make(Record());
  ASSERT_NE(e, nullptr);
  Step(e);
  SAttackStatus blow{};
  blow.damage = 100.0f;
  blow.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  const FVECTOR at{0.0f, 100.0f, 0.0f, 1.0f};
  sounds.played.clear();
  e->Damage(&blow, room.player.get(), &at);
  ASSERT_LT(e->Hp(), 600.0f) << "a normal hit";
  bool second = false;
  for (const PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
  EXPECT_TRUE(second) << "system sound 5";
}

TEST_F(Archer, EachHitTakesTheDamageBlockOfItsLevelThen) {
  CEm013* e = Make(Record());
  ASSERT_EQ(e->mLevel, 0);  // set up with the block whose second gauge restores to 60
  // A base level of 1000 gives level index 2, which the next frame takes over. The 1000 of
  // second-gauge damage empties that gauge, and it refills from the block in use: 80 shows level
  // 2's block, where 60 would mean the one from set-up.
  e->mBaseLevel = 1000.0f;  // the fight raised it to level index 2: 80
  Step(e);
  ASSERT_EQ(e->mLevel, 2);
  TestEnemy attacker;
  attacker.mKind = ACTOR_KIND_PLAYER;
  SAttackStatus status{};
  status.damage = 1.0f;
  status.gauge2Damage = 1000.0f;  // through the second gauge, which then restores
  const FVECTOR hit{0.0f, 100.0f, 0.0f, 1.0f};
  e->Damage(&status, &attacker, &hit);
  EXPECT_FLOAT_EQ(e->mDamageResult.gauge2, 80.0f);
}

TEST_F(Archer, TheHitStopCountsGameFramesWhateverItsOwnSpeed) {
  rigs::EnemyWorld::SetRate(0.5f);
  CEm013* e = Make(Record());
  Step(e);
  SAttackStatus status{};
  status.hitStop = 10.0f;
  e->OnReaction(&status, nullptr);
  // The life timer stands still during the hit stop, so the loop counts frames until it moves, the
  // moving frame included: 10 + 1. Counted at the enemies' half rate, the stop would last 20
  // frames.
  int held = 0;
  // Frames of the enemy list, which runs its works at the enemies' rate.
  for (float life = e->mLifeTimer; held < 40 && e->mLifeTimer == life; ++held) world.Frames(1);
  EXPECT_EQ(held, 11) << "ten frames held, the eleventh runs";
}

TEST_F(Archer, ThePlayerCannotShoveItNorInItsEntrance) {
  ArcherPackageSpec spec;
  spec.standingBody = true;
  ArcherPackage standing(spec);
  for (int32_t appear : {0, 2}) {  // standing, or waiting for its entrance
    SCOPED_TRACE(appear);
    CEm013* e = Make(Record(0, appear), &standing);
    ASSERT_NE(e, nullptr);
    CollisionActor player{0, {{COLLISION_ENTRY_PUSH, Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
    player.Activate(0);
    float shoved = 0.0f;
    float gave = 0.0f;
    for (int frame = 0; frame < 3; ++frame) {
      // The player's body pressed into its body from the side.
      const FMATRIX& body = *e->mpBone[2]->mpWorld;
      player.Place(0, body.m[3][0] + 50.0f, body.m[3][1], body.m[3][2]);
      const float x = e->mPos.x;
      // Both bodies are updated between BeginFrame and EndFrame; the archer's PostMove comes
      // after, when the pushes of this frame are known.
      room.collisionGame.BeginFrame();
      player.manager.Update(0, 1.0f);
      e->Move();
      room.collisionGame.EndFrame();
      e->PostMove();
      shoved += std::fabs(e->mPos.x - x);
      gave += player.Moved().x;
    }
    EXPECT_EQ(shoved, 0.0f) << "it stands";
    EXPECT_GT(gave, 0.0f) << "the player gives way";
    e->RequestKill();
  }
  EffectEnv::EndAllWorks();  // while their package is here
}

TEST_F(Archer, TheHitShakeRunsBothJittersForTenFrames) {
  CEm013* e = Make(Record());
  EXPECT_EQ(e->mJitter[0].mEnable, 0);
  EXPECT_TRUE(e->StartHitShake(5));
  for (const CCnsRandom& j : e->mJitter) {
    EXPECT_EQ(j.mEnable, 1);
    EXPECT_FLOAT_EQ(j.mDuration, 10.0f);
  }
  EXPECT_EQ(e->mpBone[4]->mpConstraint, &e->mJitter[0]);
  EXPECT_EQ(e->mpBone[0]->mpConstraint, &e->mJitter[1]);
}

}  // namespace

// ---- A room: the set script spawns the archer and two simple enemies through the factory ----

namespace room {

// The room's packages as the loader would hold them: the archer's for its load group, the simple
// enemies' file for theirs (read through its loader record).
ArcherPackage* gArcher = nullptr;
SimpleEnemyPackage* gSimple = nullptr;

class Source : public CEnemySource {
 public:
  // A group other than the archer's gets the simple enemies' file. Both package pointers have to
  // be set before the set starts, since they are followed without a check.
  void* FindPackage(CGameLoader*, int group) override {
    return group == CFactoryEnemy::GetLoadGroup(EM013_ENEMY_ID) ? static_cast<void*>(gArcher->bytes.data())
                                                               : gSimple->get()->data;
  }
};

CNonPlayer* CreateSimple(SEnemyCreateData* record, void*) { return CEm000::CreateFrom(0, record, gSimple->get()); }

CNonPlayer* CreateArcher(SEnemyCreateData* record, void* package) {
  CNonPlayer* enemy = CEm013::Create(record, package);
  // The size the loader knows of the package.
  if (auto* archer = dynamic_cast<CEm013*>(enemy)) archer->mPackageSize = gArcher->Size();
  return enemy;
}

int CountWorks(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) ++n;
  return n;
}

}  // namespace room

TEST_F(Archer, ASetSpawnsItFiresVolleysTakesHitsDiesAndScatters) {
  SimpleEnemyPackage simple(0);
  room::gArcher = &package;
  room::gSimple = &simple;
  SEnemyClassTable classes{};
  classes.create[0] = &room::CreateSimple;
  classes.create[EM013_CLASS_CODE] = &room::CreateArcher;
  EnemyClassScope scope(classes);
  room::Source source;
  room.enemySets.mpSource = &source;
  EnemySetWriter writer;
  writer.Add({SetSpawn(EM013_ENEMY_ID, 0, 0, 0), SetSpawn(0, -600, 0, 0), SetSpawn(0, 600, 0, 0),
              SetWaitCount(0, 0), SetEnd()});
  const std::vector<uint8_t> block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  PlacePlayer(0.0f, 0.0f, 2000.0f);
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  // One full frame: the set control runs first, so that an enemy it spawns can move in the same
  // frame, and the works move while the collision frame is open.
  auto frame = [&] {
    room.enemySets.Move();
    room.collisionGame.BeginFrame();
    world.Frames(1);
    room.collisionGame.EndFrame();
  };
  for (int f = 0; f < 3; ++f) frame();
  CEm013* archer = nullptr;
  int simples = 0;
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    if (auto* a = dynamic_cast<CEm013*>(e)) {
      archer = a;
    } else {
      ++simples;
    }
  }
  ASSERT_NE(archer, nullptr);
  EXPECT_EQ(simples, 2);
  ASSERT_FALSE(archer->IsGone());

  // Volleys: the arms draw, nock real arrows and let them fly.
  int mostArrows = 0;
  bool shot = false;
  for (int f = 0; f < 400; ++f) {
    frame();
    mostArrows = std::max(mostArrows, room::CountWorks(EM_ARROW_WORK_LIST));
    for (int layer = EM013_FIRST_ARM; layer < EM013_LAYERS; ++layer) shot = shot || archer->IsShootingLayer(layer);
  }
  EXPECT_TRUE(shot);
  EXPECT_GT(mostArrows, 0);
  EXPECT_FLOAT_EQ(gEmArrowLobOffsets[0], 250.0f);

  // A light hit, then a killing blow of kind 4.
  SAttackStatus blow{};
  blow.damage = 100.0f;
  const FVECTOR at{0.0f, 100.0f, 0.0f, 1.0f};
  archer->Damage(&blow, room.player.get(), &at);
  EXPECT_LT(archer->Hp(), 600.0f);
  frame();
  blow.damage = 100000.0f;
  blow.enemyReaction = 4;
  blow.launchSpeed = 10.0f;
  // A count of 2 would make the archer ignore the hit, so the counter is cleared before the
  // killing blow.
  archer->mWork.mActionCount1 = 0;
  archer->Damage(&blow, room.player.get(), &at);
  EXPECT_EQ(archer->mAiStopped, 1);
  frame();
  frame();
  EXPECT_EQ(archer->mThinkMode, EM013_THINK_DEATH);
  EXPECT_GT(archer->mSpread.GetEntryNum(), 0);
  bool gone = false;
  for (int f = 0; f < 400 && !gone; ++f) {
    frame();
    gone = true;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      // The pointer is compared but not followed, since the archer may already be gone. It counts
      // as gone once the set control no longer lists it.
      if (e == archer) gone = false;
    }
  }
  EXPECT_TRUE(gone);
  // The simple enemies end while their file is still held.
  EffectEnv::EndAllWorks();
}

namespace {

TEST_F(Archer, EachArmShootsItsArrowKindFromItsBonePair) {
  struct Case {
    int layer;
    int32_t state;
    uint8_t red;
    int jointA, jointB;
  } cases[] = {{2, EM013_AS_ARM_SHOOT, 0, 9, 15},
               {3, EM013_AS_ARM_SHOOT, 1, 20, 26},
               {4, EM013_AS_ARM_SHOOT2, 1, 31, 37},
               {2, EM013_AS_ARM_SHOOT2, 0, 9, 15}};
  world.RegisterEffects({{3, 295}, {3, 305}});
  // Arm layer 2 shoots from joints 9 and 15, layer 3 from 20 and 26, layer 4 from 31 and 37: each
  // pair is 11 beyond the one before. The state decides between the arrow and the fan, and of the
  // two fans tried the one on layer 2 is flipped.
  for (const Case& c : cases) {
    CEm013* e = Make(Record());
    e->mRedArrow = c.red;
    e->StartArmState(c.layer, c.state);
    ASSERT_TRUE(e->IsShootingLayer(c.layer));
    CWork* shell = nullptr;
    for (int f = 0; f < 10 && shell == nullptr; ++f) {
      for (CCharTblMgr& t : e->mTbl) t.Update();
      e->DispatchLayers();
      // The head of the list is this case's arrow because the works of the case before have all
      // been ended. The tables are updated before the dispatch, as the fire signal comes from
      // them.
      shell = gWorkMove.GetHead(EM_ARROW_WORK_LIST);
    }
    ASSERT_NE(shell, nullptr) << c.layer;
    EXPECT_EQ(e->mTbl[c.layer].GetTrigger(0, 1), 0) << "the fire signal is taken";
    EXPECT_FALSE(e->mArmDrawEffect[c.layer - EM013_FIRST_ARM].IsEmpty()) << "the draw signal starts the effect";
    if (c.state == EM013_AS_ARM_SHOOT) {
      auto* arrow = dynamic_cast<CEmShl000*>(shell);
      ASSERT_NE(arrow, nullptr);
      EXPECT_EQ(arrow->mpBowTable, &e->mTbl[c.layer]);
      EXPECT_EQ(arrow->mJointA, c.jointA);
      EXPECT_EQ(arrow->mJointB, c.jointB);
      EXPECT_EQ(arrow->mRedMode, c.red != 0 ? 2 : 0);
    } else {
      auto* fan = dynamic_cast<CEmShl01*>(shell);
      ASSERT_NE(fan, nullptr);
      EXPECT_EQ(fan->mpBowTable, &e->mTbl[c.layer]);
      EXPECT_EQ(fan->mJointA, c.jointA);
      EXPECT_EQ(fan->mJointB, c.jointB);
      EXPECT_EQ(fan->mFlip, c.layer == 2 ? 1 : 0);
      EXPECT_EQ(fan->mRed, c.red);
    }
    EffectEnv::EndAllWorks();
    made.clear();
  }
}

// Corrupted tables and volumes: the archer is made and runs its frames, or is refused at its
// set-up with its report.
TEST_F(Archer, CorruptedTablesAndVolumesAreMadeOrRefusedWithTheirReport) {
  gMtRandom.SetSeed(31);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    ArcherPackage corrupt;
    for (uint32_t item : {static_cast<uint32_t>(EM013_ITEM_TABLE), static_cast<uint32_t>(EM013_ITEM_COLLISION),
                          static_cast<uint32_t>(EM013_ITEM_SHAPES)}) {
      uint32_t size = 0;
      auto* bytes = static_cast<uint8_t*>(PackageItem(corrupt.bytes.data(), corrupt.Size(), item, &size));
      ASSERT_NE(bytes, nullptr);
      // Up to six random bytes in each of three items. The archer must either be refused with at
      // least one report, or run 30 frames with a position and hit points that are still finite.
      for (int k = 0; k < 6 && size > 0; ++k) bytes[gMtRandom.GetU32() % size] = static_cast<uint8_t>(gMtRandom.GetU32());
    }
    AssertRecorder asserts;
    CEm013* e = Make(Record(), &corrupt);
    ASSERT_NE(e, nullptr);
    if (!e->IsGone()) Step(e, 30);
    if (e->IsGone()) {
      EXPECT_GT(asserts.Count(), 0u) << "refused with its report";
    } else {
      EXPECT_TRUE(std::isfinite(e->mPos.x) && std::isfinite(e->mPos.y) && std::isfinite(e->mPos.z));
      float hp = 0.0f;
      e->GetHp(&hp);
      EXPECT_TRUE(std::isfinite(hp));
    }
    // The works use the bytes of this round's package, so they have to end before it goes out of
    // scope.
    EffectEnv::EndAllWorks();
    made.clear();
  }
}

}  // namespace

namespace {

TEST_F(Archer, AnArmThatKeepsShootingKeepsItsVolleyStep) {
  CEm013* e = Make(Record());
  e->mLevel = 1;
  e->StartArmState(2, EM013_AS_ARM_SHOOT);
  // The turn does not touch the arms. The dodge does, but with level 1's flag it has to pass over
  // the shooting arm whole: state, step and the pause of 12. An arm state started afresh would
  // lose its place in the volley.
  e->mLayerStep[2][0] = 1;  // pausing after its shots
  e->mArmPause[0] = 12.0f;
  e->StartState(EM013_AS_TURN);
  EXPECT_EQ(e->mLayerStep[2][0], 1);
  e->StartState(EM013_AS_DODGE_B, kEm013Levels[1].armFlag);
  EXPECT_EQ(e->mLayerState[2], EM013_AS_ARM_SHOOT);
  EXPECT_EQ(e->mLayerStep[2][0], 1);
  EXPECT_FLOAT_EQ(e->mArmPause[0], 12.0f);
}

}  // namespace

namespace {

TEST_F(Archer, AKnockBackIntoAWallHighUpTurnsIntoTheAirReaction) {
  world.RegisterEffects({{3, 336}});
  for (int32_t type : {2, 3}) {
    CEm013* e = Make(Record());
    e->mSpeed = 1.0f;
    e->SetAction(type);
    e->StartQueuedState();
    // At 120 above the ground the wall counts, at 50 it does not. The two values are written after
    // the state has started and just before the dispatch that reads them.
    e->mHeightAboveGround = 120.0f;
    e->mPushBackOffset = FVECTOR{0.0f, 0.0f, -5.0f, 1.0f};  // pushed back along -z: the wall faces -z
    e->DispatchLayers();
    const uint16_t wall = e->GetWallAngle();
    EXPECT_EQ(e->mLayerState[0], type == 2 ? EM013_AS_DMG_AIR_A : EM013_AS_DMG_AIR_D) << type;
    // Type 2 ends facing along the wall's angle, type 3 half a turn from it. The casts to 16 bits
    // make the subtraction wrap, so angles below 0x8000 compare correctly.
    EXPECT_EQ(static_cast<uint16_t>(e->Yaw16()), type == 2 ? wall : static_cast<uint16_t>(wall - 0x8000)) << type;
    // Low down the wall does not count.
    CEm013* low = Make(Record());
    low->SetAction(type);
    low->StartQueuedState();
    low->mHeightAboveGround = 50.0f;
    low->mPushBackOffset = FVECTOR{0.0f, 0.0f, -5.0f, 1.0f};
    low->DispatchLayers();
    EXPECT_EQ(low->mLayerState[0], type == 2 ? EM013_AS_DMG_BLOW_A : EM013_AS_DMG_BLOW_D) << type;
  }
}

}  // namespace

namespace {

TEST_F(Archer, GuardAndAirSwitchesOfAnIgnoredHitAndTheFinalState) {
  struct Case {
    int32_t posture, air, hitClass;
    int32_t type;  // the last type asked, -1 none
  } cases[] = {{1, 0, 0, 16}, {0, 1, 3, 8}, {0, 1, 0, -1}, {0, 0, 2, -1}};
  for (const Case& c : cases) {
    CEm013* e = Make(Record());
    // -1 marks that nothing was asked. Posture 1 asks for type 16; in the air hit class 3 asks for
    // type 8 and class 0 for nothing. The shake starts in all four cases, whether or not a type is
    // asked.
    e->mActionType = -1;
    e->mWork.mPosture = c.posture;
    e->mWork.mAir = c.air;
    e->mWork.mHitClass = c.hitClass;
    SAttackStatus status{};
    e->OnDamageMode2(&status, room.player.get());
    EXPECT_EQ(e->mActionType, c.type) << c.posture << c.air << c.hitClass;
    EXPECT_EQ(e->mJitter[0].mEnable, 1);
  }
  CEm013* done = Make(Record());
  // The final state keeps a used step point from starting the shake; in the active state the same
  // call starts it.
  done->mState = COM_STATE_FINAL;
  done->OnStepPointUsed(0);
  EXPECT_EQ(done->mJitter[0].mEnable, 0);
  done->mState = COM_STATE_ACTIVE;
  done->OnStepPointUsed(0);
  EXPECT_EQ(done->mJitter[1].mEnable, 1);
}

TEST_F(Archer, ThePowerUpAuraIsKeptAndEndedOnce) {
  world.RegisterEffects({{3, 220}, {3, 719}, {3, 233}});
  CEm013* e = Make(Record());
  e->BeginPowerUp();
  ASSERT_NE(e->mDreadfireAura.Get(), nullptr);
  // Taken out before the end, because EndPowerUp empties the handle. No frame runs in between, so
  // the ended work can still be asked. With the handle empty, the second EndPowerUp has nothing to
  // end and is reported.
  CWork* aura = e->mDreadfireAura.Get();
  e->EndPowerUp();
  EXPECT_TRUE(e->mDreadfireAura.IsEmpty());
  EXPECT_TRUE(aura->IsGone());
  AssertRecorder asserts;
  e->EndPowerUp();
  EXPECT_TRUE(asserts.Saw("mpDreadfireAura"));
}

// The glow, the aura and the closing glow hand their end on to what they spawn: ending the aura
// ends its sparks with it instead of leaving them behind.
TEST_F(Archer, ThePowerUpEffectsEndWithWhatTheySpawned) {
  world.RegisterEffects({{3, 220}, {3, 719}, {3, 233}});
  CEm013* e = Make(Record());
  e->BeginPowerUp();
  const auto handOn = [](int no) {
    // Answers with the end flag of the first effect of that number, and -1 when there is none, so
    // a missing effect fails the check just as a wrong flag does.
    for (const MadeEffect& made : EnemyWorld::Effects()) {
      if (made.kind == 3 && made.no == no) return static_cast<int>(made.work->mEndFlag);
    }
    return -1;
  };
  EXPECT_EQ(handOn(220), 1);
  EXPECT_EQ(handOn(719), 1);
  auto* aura = static_cast<CEffectBase*>(e->mDreadfireAura.Get());
  ASSERT_NE(aura, nullptr);
  e->EndPowerUp();
  EXPECT_EQ(aura->mEndState, EFFECT_KILLED_ENDING);
  EXPECT_EQ(handOn(233), 1);
}

}  // namespace
