/*
 * Drives one boss enemy through creation, action choice, phase changes, hit stop and head aim. The
 * fixture owns the world, room, package and difficulty the enemies depend on, and Make creates a
 * boss and runs its set-up frame. A test then writes its inputs straight into the boss or the room
 * (player position, attack desire, health, hit stop), steps with Move or with world frames and
 * compares the state that results. Where the next action is drawn, the random word is scripted
 * first, so the chosen row is fixed. Tracked enemies are killed in TearDown, while their package
 * still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em030/CEm030.h"
#include "high/motion/CBone.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em030Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

using test::FixedDifficult;

struct Em030 : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    // Points at a fixture member, so it has to be set before the first Make and cleared again in
    // TearDown.
    room.world.mpDifficult = &difficult;
    world.RegisterEffects({{3, 856}, {3, 363}, {2, 329}, {3, 732}, {3, 324}, {3, 793}, {3, 792}, {3, 379}});
  }
  void TearDown() override {
    for (CEm030* e : made) {
      // An enemy may already have ended during the test; the kill is asked just of those still
      // running. The frames after the loop carry the kills out while the package and the
      // difficulty are still alive, as members are destroyed after TearDown.
      if (!e->IsGone()) e->RequestKill();
    }
    world.Frames(2);
    room.world.mpDifficult = nullptr;
    // The room number is global and outlives the fixture; the summoning test changes it, and the
    // next test must start from 0 again.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  }
  // Created and set up (one step-0 frame); null when the create failed.
  // `track`: killed at the end of the test (a test whose enemy leaves by itself passes false).
  CEm030* Make(float x = 0.0f, float z = 0.0f) { return Make(package, x, z); }
  // The package parameter hides the fixture's member, so a test can pass a package of its own,
  // which must then outlive the enemy. Pass track as false for an enemy that ends by itself: its
  // pointer would stay in the list and TearDown would read it after its memory may be gone.
  CEm030* Make(Em030Package& package, float x = 0.0f, float z = 0.0f, int id = EM030_ENEMY_ID, bool track = true) {
    SEnemyCreateData record = EnemyRecord(id, x, 0.0f, z);
    auto* e = static_cast<CEm030*>(CEm030::Create(&record, package.bytes.data()));
    if (e == nullptr) return nullptr;
    // Create gets just the address of the bytes, so the size is filled in here, before the Move
    // below runs the set-up.
    e->mPackageSize = package.Size();
    if (track) made.push_back(e);
    e->Move();
    return e;
  }
  // Removed now (before a package of the test's own goes).
  void Drop(CEm030* e) {
    // Taken off the list before the kill, so TearDown never touches the pointer once the frame has
    // ended the enemy. If it was never tracked, remove finds nothing and the erase is empty.
    made.erase(std::remove(made.begin(), made.end(), e), made.end());
    e->RequestKill();
    world.Frames(1);
  }
  void Player(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }

  EnemyWorld world;
  rigs::Room room;
  Em030Package package;
  FixedDifficult difficult;
  std::vector<CEm030*> made;
};

// ---- Creation and set-up ----

TEST_F(Em030, AnotherEnemyIdIsReportedButTheBossIsBuilt) {
  // Has to exist before Make, since the report comes during creation or set-up.
  AssertRecorder asserts;
  CEm030* e = Make(package, 0.0f, 0.0f, 50);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(asserts.Saw("mEnemyCreateData.EnemyID == eEnemyRir"));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_FALSE(e->IsGone());
  EXPECT_EQ(e->CWork::mStep[0], 1);
  EXPECT_EQ(e->mKind, ACTOR_KIND_ENEMY);
  EXPECT_EQ(e->mClass, EM030_CLASS_CODE);
  EXPECT_FLOAT_EQ(e->Hp(), 10000.0f);
  EXPECT_EQ(e->Action(), EM030_ACT_STAND);
  EXPECT_EQ(e->mLastStarted, EM030_ACT_BURST);
  EXPECT_EQ(e->mRequested, EM030_ACTION_NONE);
  // No gauge resources are loaded here: no gauge.
  EXPECT_TRUE(e->mGauge.IsEmpty());
}

TEST_F(Em030, LevelIndexCountsTheThresholdsTheDifficultyExceeds) {
  // The comparison is strict: 369 still gives level 0 and 369.5 gives 1, just as 769 gives 2 and
  // 769.5 gives 3.
  struct Case {
    float difficulty;
    int level;
  } cases[] = {{0.0f, 0}, {369.0f, 0}, {369.5f, 1}, {529.5f, 2}, {769.0f, 2}, {769.5f, 3}, {1201.0f, 3}};
  for (const Case& c : cases) {
    // Set before Make because the level is taken while the boss is built; a later change would not
    // test it. Hence a new boss for each row.
    difficult.value = c.difficulty;
    CEm030* e = Make();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mLevel, c.level) << c.difficulty;
    Drop(e);
  }
  EXPECT_EQ(Em030LevelFor(1e9f), 3);
}

TEST_F(Em030, TargetPositionsAndBones) {
  CEm030* e = Make(package, 100.0f, 200.0f);
  ASSERT_NE(e, nullptr);
  world.Frames(1);
  // Marker values: a refused index must leave both outputs untouched, which shows as 7 and 3
  // surviving the call.
  FVECTOR point{7, 7, 7, 7};
  float radius = 3.0f;
  EXPECT_FALSE(e->GetTargetPos(2, &point, &radius));
  EXPECT_FLOAT_EQ(point.x, 7.0f);
  EXPECT_FLOAT_EQ(point.w, 7.0f);
  EXPECT_FLOAT_EQ(radius, 3.0f);
  // Target 0 follows bone 6 and target 1 follows bone 3. Row 3 of a world matrix holds its
  // translation, so the point must equal that row.
  for (const auto& [index, bone] : {std::pair{0, 6}, std::pair{1, 3}}) {
    ASSERT_TRUE(e->GetTargetPos(index, &point, &radius));
    const FMATRIX* m = e->mpBodyBones[bone]->mpWorld;
    EXPECT_FLOAT_EQ(point.x, m->m[3][0]) << index;
    EXPECT_FLOAT_EQ(point.y, m->m[3][1]) << index;
    EXPECT_FLOAT_EQ(point.z, m->m[3][2]) << index;
    EXPECT_FLOAT_EQ(radius, 150.0f);
  }
  // The body has 38 bones, so 37 is the last valid index and 38 gives null instead of reading past
  // the array.
  EXPECT_EQ(e->GetBone(37), e->mpBodyBones[37]);
  EXPECT_NE(e->GetBone(37), nullptr);
  EXPECT_EQ(e->GetBone(38), nullptr);
}

TEST_F(Em030, DamagedPackagesAreRefused) {
  struct Case {
    const char* name;
    Em030PackageSpec spec;
  };
  // Each case starts from the default specification and spoils one item, so a refusal can be put
  // down to that item.
  std::vector<Case> cases;
  cases.push_back({"body model of 39 joints", {}});
  cases.back().spec.bodyJoints = 39;
  cases.push_back({"second model of 9 joints", {}});
  cases.back().spec.secondJoints = 9;
  cases.push_back({"third model of 20 joints", {}});
  cases.back().spec.thirdJoints = 20;
  cases.push_back({"no body model", {}});
  cases.back().spec.missing = EM030_ITEM_BODY_MODEL;
  cases.push_back({"no body table", {}});
  cases.back().spec.missing = EM030_ITEM_BODY_TABLE;
  cases.push_back({"a broken shadow", {}});
  cases.back().spec.mutate = [](std::vector<std::optional<PackageBytes>>& items) {
    items[EM030_ITEM_BODY_SHADOW] = PackageBytes{'S', 'H', 'W', ' ', 1, 2, 3};
  };
  for (Case& c : cases) {
    AssertRecorder asserts;
    Em030Package damaged(c.spec);
    // Refusal does not show as a null result: the enemy is created and then ends itself, which is
    // why it is left untracked.
    CEm030* e = Make(damaged, 0.0f, 0.0f, EM030_ENEMY_ID, false);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_TRUE(e->IsGone()) << c.name;
    // Runs the enemy's end while the damaged package is still in scope; the package is destroyed
    // at the close of this pass of the loop.
    world.Frames(1);
  }
}

TEST_F(Em030, FarBeyondTheGridItParksAndLeaves) {
  GridSpec grid;
  // The cell starts at -1000 and is 2000 wide, so it reaches 1000, the same square as the floor.
  // The second boss at x = 5000 therefore stands 4000 past the edge.
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 2000;
  for (const PolySpec& poly : FloorQuad(-1000, -1000, 1000, 1000, 0.0f)) grid.polygons.push_back(poly);
  ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
  CEm030* inside = Make(package, 0.0f, 0.0f);
  CEm030* beyond = Make(package, 5000.0f, 0.0f, EM030_ENEMY_ID, false);
  ASSERT_NE(beyond, nullptr);
  // A single frame, because the departing boss is still read below.
  world.Frames(1);
  EXPECT_TRUE(beyond->IsGone());
  EXPECT_EQ(beyond->CWork::mStep[0], 3);
  EXPECT_FALSE(inside->IsGone());
}

TEST_F(Em030, TheFactoryBuildsItForId51) {
  SEnemyCreateData record = EnemyRecord(EM030_ENEMY_ID, 0.0f, 0.0f, 0.0f);
  CFactoryEnemy factory;
  auto* e = dynamic_cast<CEm030*>(factory.Create(&record, package.bytes.data()));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  // Here the world's frames run the set-up instead of Make, so the size must be given before them.
  e->mPackageSize = package.Size();
  world.Frames(2);
  EXPECT_FALSE(e->IsGone());
  EXPECT_EQ(e->CWork::mStep[0], 1);
}

// ---- Action choice ----

TEST_F(Em030, AreasOfPhaseZeroPickTheirTables) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  e->mFacing = 0;  // looks along +z
  struct Case {
    const char* name;
    FVECTOR player;
    int first;
  } cases[] = {
      {"300 in front", {0, 0, 300, 1}, 16},
      {"301 in front", {0, 0, 301, 1}, 11},
      {"350 behind", {0, 0, -350, 1}, 17},
      {"450 behind", {0, 0, -450, 1}, 11},
  };
  // The action of the first row tells the tables apart. The near limit belongs to the near area:
  // 300 in front gives 16 and 301 gives 11. Behind the boss, 350 still has a table of its own,
  // while 450 falls to the far one.
  for (const Case& c : cases) {
    room.player->mPos = c.player;
    const SEm030Prob* table = e->SelectActionTable();
    ASSERT_NE(table, nullptr) << c.name;
    EXPECT_EQ(table[0].action, c.first) << c.name;
  }
  // The far table holds only the approach.
  room.player->mPos = FVECTOR{0, 0, -450, 1};
  EXPECT_EQ(e->SelectActionTable()[1].action, EM030_ACTION_NONE);
}

TEST_F(Em030, TheDrawnSwipeBecomesTheRisingStrikeAboveOneHundredFifty) {
  struct Case {
    float height;
    int action;
  } cases[] = {{150.0f, EM030_ACT_SWIPE}, {150.5f, EM030_ACT_RISING}};
  for (const Case& c : cases) {
    CEm030* e = Make();
    ASSERT_NE(e, nullptr);
    Player(0.0f, c.height, 200.0f);
    // High enough that the next Move starts an attack; the zero checked afterwards shows that
    // starting it spends the desire.
    e->mAttackDesire = 1000.0f;
    ScriptRandom({FloatWord(0.1)});  // 10: the first row (16, 70 %)
    e->Move();
    EXPECT_EQ(e->Action(), c.action) << c.height;
    EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);
    Drop(e);
  }
}

TEST_F(Em030, ASecondRepeatTakesTheFirstOtherEntry) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, 200.0f);
  // The stand between the two swipes does not break the series: the second swipe brings the repeat
  // count to 1. The draw below picks the swipe once more, which is refused in favour of another
  // row of the table.
  e->ChangeAction(EM030_ACT_SWIPE);
  e->ChangeAction(EM030_ACT_STAND);
  e->ChangeAction(EM030_ACT_SWIPE);
  EXPECT_EQ(e->mRepeat, 1);
  e->ChangeAction(EM030_ACT_STAND);
  e->mAttackDesire = 1000.0f;
  ScriptRandom({FloatWord(0.1)});
  e->Move();
  // The approach (the combo opens from it alone) finds the player in its cone at once.
  EXPECT_EQ(e->Action(), EM030_ACT_COMBO1);
  // With no other action in the table, the one passed in comes back, so the caller still gets a
  // valid action.
  EXPECT_EQ(CEm030::PickOtherAction(11, kEm030Areas[0].areas[2].table), 11);
}

TEST(Em030Choice, AProbabilityTableOfNineRowsIsCutAtEight) {
  AssertRecorder asserts;
  SEm030Prob rows[11];
  // Ten rows of 10 percent go in. Eight are kept, so the sum must be 80 and not 100: rows that are
  // cut must not count towards it.
  for (int i = 0; i < 10; ++i) rows[i] = SEm030Prob{i, 10.0f};
  rows[10] = SEm030Prob{EM030_ACTION_NONE, 0.0f};
  // A guard after the list that a ninth row would overwrite.
  struct {
    float list[EM030_ACTPROB_MAX - 1];
    float guard;
  } out{{}, -1.0f};
  float sum = 0.0f;
  EXPECT_EQ(CEm030::CopyPercents(rows, out.list, &sum), 8);
  EXPECT_FLOAT_EQ(out.guard, -1.0f);
  EXPECT_FLOAT_EQ(sum, 80.0f);
  EXPECT_TRUE(asserts.Saw("ProbNum < EM030_ACTPROB_MAX"));
}

TEST_F(Em030, CutInMasksDecideWhatMayStart) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  struct Case {
    int current;
    int next;
    bool accepted;
  } cases[] = {
      {EM030_ACT_STAND, EM030_ACT_PHASE, true},       {EM030_ACT_WALK, EM030_ACT_PHASE, true},
      {EM030_ACT_APPROACH, EM030_ACT_PHASE, true},    {EM030_ACT_WALK, EM030_ACT_WALK, false},
      {EM030_ACT_SWIPE, EM030_ACT_PHASE, false},      {EM030_ACT_SWIPE, EM030_ACT_FLINCH, true},
      {EM030_ACT_SWIPE, EM030_ACT_HEAD_FLINCH, true}, {EM030_ACT_LONG_WALK, EM030_ACT_FLINCH, false},
      {EM030_ACT_LEAP, EM030_ACT_STAND, false},       {EM030_ACT_LONG_WALK, EM030_ACT_STAND, true},
  };
  for (const Case& c : cases) {
    // ChangeAction puts the boss into the row's state whatever the previous row left; TryAction is
    // the one that asks the mask. A refusal must leave the current action running.
    e->ChangeAction(c.current);
    EXPECT_EQ(e->TryAction(c.next), c.accepted) << c.current << " -> " << c.next;
    EXPECT_EQ(e->Action(), c.accepted ? c.next : c.current);
  }
}

TEST_F(Em030, PhasesChangeBelowTheirThresholdsOnlyFromRestOrWalk) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, 5000.0f);
  // Full health is 10000, so 7300 is exactly 73 percent and does not yet count as below; 7299
  // does.
  e->mDamageResult.hp = 7300.0f;
  e->Move();
  EXPECT_EQ(e->mPhase, 0) << "73 % exactly";
  e->mDamageResult.hp = 7299.0f;
  e->ChangeAction(EM030_ACT_SWIPE);
  e->Move();
  EXPECT_EQ(e->mPhase, 0) << "the swipe refuses the change";
  // The health is unchanged since the refusal. The threshold is tested again on a later Move, so a
  // phase change refused during an attack is made up once the boss rests.
  e->ChangeAction(EM030_ACT_STAND);
  e->mAttackDesire = 100.0f;
  e->Move();
  EXPECT_EQ(e->mPhase, 1);
  EXPECT_EQ(e->Action(), EM030_ACT_PHASE);
  EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);
  // The attack cones are swapped together with the phase.
  EXPECT_FLOAT_EQ(e->mComParam.pAttackCone[0].distance, 300.0f);
  e->mDamageResult.hp = 4600.0f;
  e->ChangeAction(EM030_ACT_WALK);
  e->Move();
  EXPECT_EQ(e->mPhase, 2);
}

TEST_F(Em030, DefaultDesirePerPhaseWithNoConeHoldingThePlayer) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, -5000.0f);
  const float rate[3] = {2.0f, 3.0f, 4.0f};
  for (int phase = 0; phase < 3; ++phase) {
    // Health is still full, so the phase is set by hand, and its cones with it, as a real phase
    // change would replace both.
    e->mPhase = phase;
    e->mComParam.pAttackCone = kEm030Cones[phase];
    e->ChangeAction(phase == 0 ? EM030_ACT_STAND : EM030_ACT_WALK);
    // Starting from zero, the value after one Move is the gain of that step: 2, 3 or 4 by phase.
    e->mAttackDesire = 0.0f;
    e->Move();
    EXPECT_FLOAT_EQ(e->mAttackDesire, rate[phase]) << phase;
  }
}

TEST_F(Em030, SummoningIsTheLongWalkOutsideItsRooms) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  // This room number hides the fixture's room inside the loop. ChangeAction itself swaps the
  // summon for the long walk, so even a direct request cannot summon outside 217 and 416.
  for (int room : {0, 216, 217, 416}) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, room);
    e->ChangeAction(EM030_ACT_SUMMON);
    EXPECT_EQ(e->Action(), room == 217 || room == 416 ? EM030_ACT_SUMMON : EM030_ACT_LONG_WALK) << room;
  }
}

TEST_F(Em030, HitStopFreezesActionsButNotTheMatrices) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, 200.0f);
  e->mHitStop = 5.0f;
  // Enough desire to attack at once, so standing still can only come from the hit stop. The same
  // boss attacks below as soon as the stop is cleared.
  e->mAttackDesire = 1000.0f;
  const float frame = e->mBodyTable[0].GetFrame();
  // Moved by hand during the freeze: the body matrix must still follow the position.
  e->mPos.x = 321.0f;
  e->Move();
  EXPECT_EQ(e->Action(), EM030_ACT_STAND);
  EXPECT_FLOAT_EQ(e->mBodyTable[0].GetFrame(), frame);
  EXPECT_FLOAT_EQ(e->mBodyMatrix.m[3][0], 321.0f);
  e->mHitStop = 0.0f;
  ScriptRandom({FloatWord(0.1)});
  e->Move();
  EXPECT_NE(e->Action(), EM030_ACT_STAND);
}

// The player aim on bone 5 turns the head within 60 degrees of its animated axis; a player more
// than 70 degrees off makes the constraint report the target out of sight, and the look then
// fades by 0.1 a frame step instead of growing.
TEST_F(Em030, ThePlayerAimFadesWhileThePlayerIsMoreThanSeventyDegreesOff) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, 300.0f);
  e->Move();
  CBone* head = e->GetBone(5);
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(head->mpConstraint, &e->mPlayerAim);
  ASSERT_NE(head->mpParent, nullptr);
  // The bone's animated frame (before the aim turns it): its primary (X) axis and its position.
  auto animated = [&](FVECTOR* axis, FVECTOR* at) {
    FMATRIX a;
    // Parent matrix times local matrix leaves out the constraint. The head's own world matrix
    // would already hold the aim's turn and hide the angle to be measured.
    Vu0MulMatrix(&a, head->mpParent->mpWorld, &head->mLocal);
    const FVECTOR row{a.m[0][0], a.m[0][1], a.m[0][2], 0.0f};
    Vu0Normalize(axis, &row);
    *at = FVECTOR{a.m[3][0], a.m[3][1], a.m[3][2], 1.0f};
  };
  const float cos60 = std::cos(60.0f * 3.14159265f / 180.0f);
  const float cos70 = std::cos(70.0f * 3.14159265f / 180.0f);
  for (const float degrees : {80.0f, 180.0f}) {
    FVECTOR axis;
    FVECTOR at;
    animated(&axis, &at);
    // A direction at the angle from the axis, turned in the horizontal plane.
    const FVECTOR flat{-axis.z, 0.0f, axis.x, 0.0f};
    FVECTOR side;
    // The vector (-z, 0, x) is perpendicular to the axis, as the products -zx and xz cancel. It
    // needs an axis that is not vertical, or its length would be zero.
    Vu0Normalize(&side, &flat);
    const float r = degrees * 3.14159265f / 180.0f;
    Player(at.x + 3000.0f * (std::cos(r) * axis.x + std::sin(r) * side.x), at.y,
           at.z + 3000.0f * (std::cos(r) * axis.z + std::sin(r) * side.z));
    e->Move();
    ASSERT_EQ(e->mPlayerAim.mEnable, 1) << degrees;
    // Measured afresh, since the Move may have turned the boss or advanced its animation after the
    // player was placed.
    animated(&axis, &at);
    const FVECTOR to{e->mAimPoint.x - at.x, e->mAimPoint.y - at.y, e->mAimPoint.z - at.z, 0.0f};
    FVECTOR unit;
    Vu0Normalize(&unit, &to);
    const float c = axis.x * unit.x + axis.y * unit.y + axis.z * unit.z;
    // A smaller cosine is a wider angle. The margin puts the limit near 0.29, about 73 degrees, so
    // the checks below run just when the player is clearly out of sight.
    ASSERT_LT(c, cos70 - 0.05f) << degrees << " degrees: the boss turned too far to tell";
    EXPECT_LE(c, cos60);
    EXPECT_EQ(e->mPlayerAim.mAimStatus, 2) << degrees;
    // Taken after the first step out of sight, so the next Move must lower it by exactly one fade
    // step, stopping at 0.
    const float before = e->mPlayerAim.mAimWeight;
    e->Move();
    ASSERT_EQ(e->mPlayerAim.mEnable, 1) << degrees;
    EXPECT_FLOAT_EQ(e->mPlayerAim.mAimWeight, std::max(before - 0.1f * e->mFrameStep, 0.0f)) << degrees;
    EXPECT_LT(e->mPlayerAim.mAimWeight, 1.0f) << degrees;
  }
}

// The hit stop is counted in the game's frames: the player's slow time, which slows the enemies'
// time group, does not lengthen the freeze a blow gives the boss.
TEST_F(Em030, HitStopCountsGameFramesAlsoInTheEnemiesSlowTime) {
  CEm030* e = Make();
  ASSERT_NE(e, nullptr);
  Player(0.0f, 0.0f, 200.0f);
  world.Frames(1);  // the enemy list puts it in the enemies' time group
  EnemyWorld::SetRate(0.5f);
  world.Frames(1);
  ASSERT_FLOAT_EQ(e->mSpeed, 0.5f);
  SAttackStatus blow{};
  blow.hitStop = 4.0f;
  e->OnReaction(&blow, room.player.get());
  world.Frames(1);
  // A whole frame was taken off, 4 to 3, although the boss runs at half speed; counting in its own
  // time would leave 3.5.
  EXPECT_FLOAT_EQ(e->mHitStop, 3.0f);
  world.Frames(3);
  EXPECT_FLOAT_EQ(e->mHitStop, 0.0f) << "still frozen at 0";
  const float frame = e->mBodyTable[0].GetFrame();
  // The four frozen frames end at 3, 2, 1 and 0. This fifth one takes the counter below 0, and
  // that is what lets the tables run.
  world.Frames(1);
  EXPECT_LT(e->mHitStop, 0.0f);
  EXPECT_NE(e->mBodyTable[0].GetFrame(), frame) << "the tables run again after four frames";
}

}  // namespace
