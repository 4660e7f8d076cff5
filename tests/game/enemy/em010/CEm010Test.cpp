/*
 * Checks the enemy from its package to its death: creation and set-up, the group, the choice of
 * requests, hits, jumps and the strand grab. A request is filed by SetAction, taken from the queue
 * or rolled by Choose, then started by Think as an action with its motion, which UpdateAction runs
 * on. Tests step into this chain at the point they need, often writing the action, timer or grab
 * state by hand and calling one step. Others run whole frames through the world when list order,
 * scenery or contacts count. Random choices are pinned by seeds or checked against the values they
 * may take.
 */
#include "game/enemy/em010/CEm010.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/PlayerDefs.h"
#include "win32/WinPad.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "rigs/FakeRoom.h"
#include "tests/game/LivePlayer.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em010Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"

namespace {

using rigs::Em010Package;
using rigs::Em010PackageSpec;

// The variant travels in Param[1] and the entrance in AppearType. The height is always 0; x and z
// set the place.
SEnemyCreateData Record(int variant = 0, uint16_t appear = 0, float x = 0.0f, float z = 0.0f) {
  SEnemyCreateData record = rigs::EnemyRecord(EM010_ENEMY_ID, x, 0.0f, z);
  record.AppearType = appear;
  record.Param[1] = variant;
  return record;
}

// The package is a member so that its bytes outlive the enemies made from it: TearDown kills them
// before the members go.
struct Em010 : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  Em010Package package;

  // Kills without asking for the state, so a test whose frames have already freed an enemy must
  // take it out of made first.
  void TearDown() override {
    for (CEm010* e : made) {
      room.enemySets.RemoveEnemy(e);
      e->Kill();
    }
  }
  // A level floor at height 0 over the square of the half width given, in the room's scenery.
  bool Floor(int half) {
    // The grid starts at -half on the three axes with cells of half, so height 0, where the floor
    // lies, is a cell border.
    formats::GridSpec floor;
    floor.min[0] = floor.min[1] = floor.min[2] = static_cast<float>(-half);
    floor.cellSize[0] = floor.cellSize[1] = floor.cellSize[2] = half;
    floor.polygons = formats::FloorQuad(static_cast<float>(-half), static_cast<float>(-half), static_cast<float>(half),
                                     static_cast<float>(half), 0.0f);
    return room.SetScenery(formats::WriteCollisionGrid(floor));
  }
  // Created; null when the create refused.
  CEm010* Create(SEnemyCreateData record, Em010Package& from) {
    // The record is a by-value parameter, which gives the create call an address to read from.
    // Nothing is recorded in made on a refusal.
    auto* e = static_cast<CEm010*>(CEm010::CreateSized(&record, from.bytes.data(), from.Size()));
    if (e != nullptr) made.push_back(e);
    return e;
  }
  // Created and set up (one step-0 move).
  CEm010* Spawn(SEnemyCreateData record = Record()) {
    CEm010* e = Create(record, package);
    if (e != nullptr) e->Move();
    return e;
  }
  void PlacePlayer(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // A seed whose first roll (x 100) lies in [low, high).
  static uint32_t SeedRolling(float low, float high) {
    // Tries the seeds in turn and returns 0 if none fits. The result is good for the first draw
    // after seeding, so nothing else may draw from the generator between Seed and the call under
    // test.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      // A new generator for each seed, so that the roll looked at is its first.
      CMtRandom peek;
      peek.SetSeed(seed);
      const float roll = peek.GetFloat() * 100.0f;
      if (roll >= low && roll < high) return seed;
    }
    return 0;
  }
  std::vector<CEm010*> made;
};

// ---- Creation and set-up ----

TEST_F(Em010, BonesComeFromBothSkeletonsAndOversizedOrMissingModelsAreRefused) {
  CEm010* e = Create(Record(), package);
  ASSERT_NE(e, nullptr);
  // 30 bones of body A plus 25 of body B. Indices run to 29 and 24, and the entry after each must
  // be null.
  EXPECT_EQ(e->mBoneFrames.mNum, 55);
  EXPECT_NE(e->mpBoneA[29], nullptr);
  EXPECT_EQ(e->mpBoneA[30], nullptr);
  EXPECT_NE(e->mpBoneB[24], nullptr);
  EXPECT_EQ(e->mpBoneB[25], nullptr);

  AssertRecorder asserts;
  const int before = rigs::EnemyWorld::EnemyWorks();
  // 45 joints are too many for either body, and the last two specs leave out item 1 or item 2, one
  // of the two models.
  for (Em010PackageSpec spec : {Em010PackageSpec{45, 25}, Em010PackageSpec{30, 45}, Em010PackageSpec{30, 25, 10, 1},
                                Em010PackageSpec{30, 25, 10, 2}}) {
    Em010Package bad(spec);
    EXPECT_EQ(Create(Record(), bad), nullptr) << spec.jointsA << " + " << spec.jointsB << " missing " << spec.missing;
  }
  // A refusal must happen before a work is linked, or a half-made enemy would stay in the list.
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), before) << "nothing linked";
}

TEST_F(Em010, JointWorkIsBodyABoneAndNullOutsideTheSkeleton) {
  CEm010* e = Spawn();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetJointWork(0), e->mpBoneA[0]);
  EXPECT_EQ(e->GetJointWork(29), e->mpBoneA[29]);
  // The skeleton ends at bone 29. Larger indices and -1 must give null instead of reading a bone
  // that is not there.
  EXPECT_EQ(e->GetJointWork(30), nullptr);
  EXPECT_EQ(e->GetJointWork(43), nullptr);
  EXPECT_EQ(e->GetJointWork(-1), nullptr);
}

TEST_F(Em010, SetUpIdentityAndEntranceByAppearance) {
  // Appearances 0 to 5 have their own entrance, with 131 skipped between 2 and 3; 6, which is past
  // the table, falls back to 128 like 0.
  const struct {
    uint16_t appear;
    int32_t request;
  } cases[] = {{0, 128}, {1, 129}, {2, 130}, {3, 132}, {4, 133}, {5, 134}, {6, 128}};
  for (const auto& c : cases) {
    CEm010* e = Spawn(Record(0, c.appear, 100.0f, 200.0f));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CWork::mStep[0], 1);
    EXPECT_FALSE(e->IsGone());
    EXPECT_EQ(e->mRequest, c.request) << "appearance " << c.appear;
    // Set-up only files the entrance; it starts when Think takes the request.
    EXPECT_EQ(e->mRequestPending, 1);
    EXPECT_EQ(e->mKind, ACTOR_KIND_ENEMY);
    EXPECT_EQ(e->mId, EM010_ENEMY_ID);
    EXPECT_EQ(e->mClass, 10);
    EXPECT_EQ(e->mOwner, 255);
    EXPECT_EQ(e->mMatrix.m[3][0], 100.0f);
    EXPECT_EQ(e->mMatrix.m[3][2], 200.0f);
    EXPECT_EQ(e->mMotionNo, -1);
    EXPECT_EQ(e->mWallJumps, 2);
    // The size is rolled per enemy, so the range is checked: from 0.8 up to but not including 1.2.
    EXPECT_GE(e->mSizeRand, 0.8f);
    EXPECT_LT(e->mSizeRand, 1.2f);
    EXPECT_FLOAT_EQ(e->mDamageResult.hp, 1400.0f);
  }
}

TEST_F(Em010, VariantOneIsLargerRecolouredAndStronger) {
  CEm010* e = Spawn(Record(1));
  ASSERT_NE(e, nullptr);
  ASSERT_FALSE(e->IsGone());
  EXPECT_EQ(e->mDrawA.GetTexFlag(), 1);
  EXPECT_EQ(e->mDrawB.GetTexFlag(), 1);
  // The root bones carry the scale of both bodies, so the rest of each skeleton grows with them.
  for (CBone* root : {e->mpBoneA[0], e->mpBoneB[0]}) {
    EXPECT_EQ(root->mScale[0], 1.5f);
    EXPECT_EQ(root->mScale[2], 1.5f);
  }
  // Variant 1 hides part 4 on both bodies; part 3 is checked to show that the neighbouring part
  // stays visible.
  EXPECT_FALSE(e->mDrawA.GetModel()->IsPartVisible(4));
  EXPECT_FALSE(e->mDrawB.GetModel()->IsPartVisible(4));
  EXPECT_TRUE(e->mDrawA.GetModel()->IsPartVisible(3));
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, 2000.0f);
  EXPECT_FLOAT_EQ(e->mDamageParam.styleExp, 560.0f);
  EXPECT_FLOAT_EQ(e->mDamageParam.damage.rates.typeRate[1], 30.0f);
  // T1 entry 0: 600 damage, critical 30, no player reaction; entry 6 critical 10.
  const SAttackStatus* t1 = Em010AttackTable(1);
  EXPECT_EQ(t1[0].damage, 600.0f);
  EXPECT_EQ(t1[0].critical, 30.0f);
  EXPECT_EQ(t1[0].playerReaction, 0);
  EXPECT_EQ(t1[6].critical, 10.0f);
  const SAttackStatus* t0 = Em010AttackTable(0);
  EXPECT_EQ(t0[0].playerReaction, 1);
  EXPECT_EQ(t0[1].guardKind, 3);
  EXPECT_EQ(t0[1].hitYaw, 1);
  EXPECT_EQ(t0[3].guardKind, 1);
  EXPECT_EQ(t0[8].hitStop, 0.0f);
  EXPECT_EQ(t0[8].launchSpeed, 5.0f);
  EXPECT_EQ(t0[4].stylePoints, 200.0f);
  EXPECT_EQ(t0[4].styleTime, 120.0f);
  EXPECT_EQ(t0[4].hitSound, 2u);

  // Made from the same package after the large one, so it shows that scale and hidden part stay
  // with that enemy and are not left in shared data.
  CEm010* plain = Spawn(Record(0));
  EXPECT_EQ(plain->mpBoneA[0]->mScale[0], 1.0f);
  EXPECT_TRUE(plain->mDrawA.GetModel()->IsPartVisible(4));
}

TEST_F(Em010, HitMarkWordIsKindThreeEffect526) {
  const SEm010HitMarks& h = Em010HitMarkTable();
  EXPECT_EQ(h.effect[0].kind, 3);
  EXPECT_EQ(h.effect[0].no, 526);
  EXPECT_EQ(h.effect[2].no, 527);
  EXPECT_EQ(h.effect[8].no, 527);
  EXPECT_EQ(h.effect[1].no, 0);
}

TEST_F(Em010, AnUnknownVariantIsReportedAndRunsAsVariantZero) {
  // The enemy runs for 200 frames below and needs ground under it for that time.
  ASSERT_TRUE(Floor(5000));
  for (const int variant : {2, 255}) {
    SCOPED_TRACE(variant);
    AssertRecorder asserts;
    CEm010* e = Spawn(Record(variant));
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->IsGone());
    bool reported = false;
    for (const AssertReport& r : asserts.reports) {
      // The report is recognised by its expression, file and line number, so the reported number
      // is part of what is checked.
      reported |= r.expr == "false" && r.file == "game/CEm010" && r.line == 479;
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(e->mVariant, 0);
    EXPECT_FLOAT_EQ(e->mDamageResult.hp, 1400.0f);
    EXPECT_EQ(e->mpBoneA[0]->mScale[0], 1.0f);
    // It lives past the refill of its gauges at frame 181 and can be hurt.
    world.Frames(200);
    // Exactly one enemy work: this one still lives, and the one of the round before has been
    // freed.
    ASSERT_EQ(rigs::EnemyWorld::EnemyWorks(), 1);
    ASSERT_FALSE(e->IsGone());
    SAttackStatus hit{};
    hit.enemyReaction = 1;
    hit.hitType = 1;
    hit.damage = 100.0f;
    // Takes it out of any entrance action, since hits during those are ignored.
    e->mAction = 0;
    const FVECTOR at{0, 100, 0, 1};
    e->Damage(&hit, room.player.get(), &at);
    EXPECT_LT(e->mDamageResult.hp, 1400.0f);
    // The two frames free the enemy, so made is cleared after them; otherwise TearDown would touch
    // it.
    e->RequestKill();
    world.Frames(2);
    made.clear();
  }
}

TEST_F(Em010, AMissingStrandModelRemovesTheEnemyAtSetUp) {
  // Item 3 is not needed by the create call, unlike items 1 and 2. Its absence shows in set-up,
  // which removes the enemy.
  Em010Package noStrand(Em010PackageSpec{30, 25, 10, 3});
  CEm010* e = Create(Record(), noStrand);
  ASSERT_NE(e, nullptr);
  e->Move();
  EXPECT_TRUE(e->IsGone());
}

// ---- The group ----

struct Em010Group : Em010 {
  // Created, listed in the room and run for one frame (set-up).
  std::vector<CEm010*> Gang(int n) {
    std::vector<CEm010*> out;
    // The enemies are listed in the order made, 100 apart along x, and set up together in one
    // frame. That order decides who leads: the first finds no leader and becomes one.
    for (int i = 0; i < n; ++i) {
      CEm010* e = Create(Record(0, 0, 100.0f * i, 0.0f), package);
      room.enemySets.AddEnemy(e);
      out.push_back(e);
    }
    world.Frames(1);
    return out;
  }
};

TEST_F(Em010Group, ALeaderTwoFollowersAndAFourthThatHoldsNoSlot) {
  std::vector<CEm010*> g = Gang(4);
  EXPECT_EQ(g[0]->mIsLeader, 1);
  // On the leader mFollowerNo is the number of followers; on a follower it is its slot in the
  // leader's mFollower. The fourth enemy gets 2, one past the slots 0 and 1, so it follows without
  // a place.
  EXPECT_EQ(g[0]->mFollowerNo, 2);
  EXPECT_EQ(g[1]->mLeader.Get(), g[0]);
  EXPECT_EQ(g[1]->mFollowerNo, 0);
  EXPECT_EQ(g[2]->mLeader.Get(), g[0]);
  EXPECT_EQ(g[2]->mFollowerNo, 1);
  EXPECT_EQ(g[3]->mLeader.Get(), g[0]);
  EXPECT_EQ(g[3]->mFollowerNo, 2);
  EXPECT_EQ(g[3]->mIsLeader, 0);
  EXPECT_EQ(g[0]->mFollower[0].Get(), g[1]);
  EXPECT_EQ(g[0]->mFollower[1].Get(), g[2]);
}

TEST_F(Em010Group, AFollowerWhoseLeaderDiedJoinsAgainNextFrame) {
  std::vector<CEm010*> g = Gang(3);
  // Unlisted and dropped from made before the frame that ends it, so neither the set nor TearDown
  // is left with it.
  room.enemySets.RemoveEnemy(g[0]);
  made.erase(made.begin());
  g[0]->RequestKill();
  // One frame settles the lead alone: g[1] takes it, and g[2] joins in the frame after, when there
  // is a leader to find.
  world.Frames(1);
  EXPECT_EQ(g[1]->mIsLeader, 1) << "the first to look finds no leader and leads";
  EXPECT_EQ(g[1]->mLeader.Get(), nullptr);
  world.Frames(1);
  EXPECT_EQ(g[2]->mLeader.Get(), g[1]);
  EXPECT_EQ(g[2]->mFollowerNo, 0);
}

// ---- The frame ----

TEST_F(Em010, LeavingTheGridByMoreThan1000RemovesAtOnce) {
  formats::GridSpec spec;
  spec.min[0] = spec.min[2] = -500.0f;
  spec.min[1] = -500.0f;
  spec.polygons = formats::FloorQuad(-500, -500, 500, 500, 0);
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(spec)));
  // The floor ends at x 500. 1400 is 900 beyond it and stays; 1600 is 1100 beyond and goes.
  CEm010* inside = Spawn(Record(0, 0, 1400.0f, 0.0f));
  CEm010* outside = Spawn(Record(0, 0, 1600.0f, 0.0f));
  world.Frames(1);
  EXPECT_FALSE(inside->IsGone());
  EXPECT_TRUE(outside->IsGone());
}

TEST_F(Em010, ShakeMovesBonesByTheirRangeForItsFramesAtAnySpeed) {
  CEm010* e = Spawn();
  // A quarter of the normal speed. The shake counts whole frames, so its length must not change
  // with this.
  rigs::EnemyWorld::SetRate(0.25f);
  e->mShakeTime = 3.0f;
  struct Seen {
    float maxA[23] = {};
    bool sameAB = true;
  } seen;
  int shakenFrames = 0;
  // One frame more than the shake time, to see the shake stop as well as run.
  for (int frame = 0; frame < 4; ++frame) {
    e->UpdateBody();
    // Copied after UpdateBody has posed the bones and before Shake, so the difference is the shake
    // and nothing of the motion.
    FMATRIX before[2][23];
    for (int b = 0; b < 23; ++b) {
      before[0][b] = *e->mpBoneA[b]->mpWorld;
      before[1][b] = *e->mpBoneB[b]->mpWorld;
    }
    e->Shake();
    bool moved = false;
    for (int b = 0; b < 23; ++b) {
      for (int k = 0; k < 3; ++k) {
        const float da = e->mpBoneA[b]->mpWorld->m[3][k] - before[0][b].m[3][k];
        const float db = e->mpBoneB[b]->mpWorld->m[3][k] - before[1][b].m[3][k];
        // The two bodies must be displaced alike or they would come apart; the tolerance covers
        // the rounding of the subtraction.
        if (std::fabs(da - db) > 1e-3f) seen.sameAB = false;
        seen.maxA[b] = std::max(seen.maxA[b], std::fabs(da));
        if (da != 0.0f) moved = true;
      }
    }
    if (moved) ++shakenFrames;
  }
  EXPECT_EQ(shakenFrames, 2) << "3 frames of shake: taken down to 2, 1, then 0 (no shake)";
  EXPECT_TRUE(seen.sameAB);
  // Bones 0 and 1, as well as 16, 19 and 22 below, stay still.
  EXPECT_EQ(seen.maxA[0], 0.0f);
  EXPECT_EQ(seen.maxA[1], 0.0f);
  for (int b : {16, 19, 22}) EXPECT_EQ(seen.maxA[b], 0.0f) << b;
  for (int b = 2; b <= 9; ++b) EXPECT_LE(seen.maxA[b], 10.0f) << b;
  float largestSmall = 0.0f, largestBig = 0.0f;
  // Two shaken frames, eight bones and three axes give 48 offsets; one of them beyond 5 shows that
  // the larger range of 10 is in use.
  for (int b = 2; b <= 9; ++b) largestBig = std::max(largestBig, seen.maxA[b]);
  for (int b : {10, 11, 12, 13, 14, 15, 17, 18, 20, 21}) {
    EXPECT_LE(seen.maxA[b], 5.0f) << b;
    EXPECT_GT(seen.maxA[b], 0.0f) << b;
    largestSmall = std::max(largestSmall, seen.maxA[b]);
  }
  EXPECT_GT(largestBig, 5.0f) << "bones 2 to 9 reach beyond the small range";
}

// ---- Think ----

TEST_F(Em010, RequestsStartTheirActionAndMotion) {
  // (request, action, motion) from the start table.
  const struct {
    int32_t request, action, motion;
  } rows[] = {{1, 47, 16},   {2, 50, 19},   {4, 59, 27},   {10, 59, 27},  {7, 37, 22},   {11, 60, 28},
              {12, 55, 23},  {14, 67, 34},  {101, 1, 0},   {102, 8, 2},   {103, 12, 13}, {104, 14, 12},
              {107, 17, 3},  {108, 16, 9},  {110, 25, 1},  {111, 27, 1},  {115, 3, 0},   {116, 4, 9},
              {118, 24, 36}, {120, 79, 45}, {121, 81, 47}, {122, 82, 41}, {123, 86, 45}, {125, 32, 6},
              {126, 85, 49}, {127, 56, 24}, {128, 70, 34}, {129, 71, 0},  {130, 72, 0},  {132, 73, 37},
              {133, 74, 38}, {134, 75, 39}, {135, 64, 33}, {136, 66, 35}};
  CEm010* e = Spawn();
  PlacePlayer(0.0f, 0.0f, 300.0f);  // in front (request 136)
  for (const auto& r : rows) {
    // A request may turn or move the enemy. Starting from the unit matrix keeps the player
    // straight ahead for each row.
    Vu0UnitMatrix(&e->mMatrix);
    // Several rows share a motion, such as 4 and 10 with motion 27. Without the reset a motion
    // left from an earlier row could pass for one that was set.
    e->mMotionNo = -1;
    e->StartRequest(r.request);
    EXPECT_EQ(e->mAction, r.action) << "request " << r.request;
    EXPECT_EQ(e->mMotionNo, r.motion) << "request " << r.request;
  }
}

TEST_F(Em010, WallRequestsFallOffTheWallAndRequestThreeTurnsRound) {
  CEm010* e = Spawn();
  for (int32_t request : {0, 1, 3, 4, 10, 11, 12}) {
    // Set again for each request, because falling off the wall may clear it.
    e->mWallHit = 1;
    e->SetAction(request);
    e->Think();
    EXPECT_EQ(e->mAction, 56) << request;
    EXPECT_EQ(e->mMotionNo, 24) << request;
  }
  // A new enemy, one that is not on a wall, so request 3 gives the knock back instead of the fall.
  CEm010* back = Spawn();
  PlacePlayer(300.0f, 0.0f, 0.0f);
  back->StartRequest(3);
  EXPECT_EQ(back->mAction, 50);
  EXPECT_EQ(back->mMotionNo, 19);
  // Row 2 of the matrix is the way it faces. With the player on the +x side it must be (1, 0, 0).
  EXPECT_NEAR(back->mMatrix.m[2][0], 1.0f, 1e-5f) << "knocked back facing the player";
}

TEST_F(Em010, QueuedRequestsComeBeforeAnyChoiceAndAFourthIsDropped) {
  CEm010* e = Spawn();
  EXPECT_TRUE(e->QueueRequest(120));
  EXPECT_TRUE(e->QueueRequest(122));
  EXPECT_TRUE(e->QueueRequest(126));
  // The queue holds three requests; a fourth is refused and reported as false instead of pushing
  // out an older one.
  EXPECT_FALSE(e->QueueRequest(135));
  for (int32_t expected : {120, 122, 126}) {
    // Stands for Think having taken the request, so that Choose has a free place to fill.
    e->mRequestPending = 0;
    e->Choose();
    EXPECT_EQ(e->mRequest, expected);
    EXPECT_EQ(e->mRequestPending, 1);
  }
  // Three were queued and three taken in order, so the next Choose has to make its own choice.
  EXPECT_EQ(e->mRequestQueueNum, 0);
  e->mRequestPending = 0;
  e->Choose();
  EXPECT_NE(e->mRequest, 135) << "the dropped request never comes";
  EXPECT_EQ(e->mRequestPending, 1) << "a table choice";
}

TEST_F(Em010, NothingIsAcceptedAfterRequest21) {
  CEm010* e = Spawn();
  e->SetAction(21);
  e->Think();
  // Either death will do here. What matters is the stop flag set with it, after which SetAction
  // leaves both the pending flag and the old request alone.
  EXPECT_TRUE(e->mAction == 61 || e->mAction == 62);
  EXPECT_EQ(e->mAiStopped, 1);
  e->SetAction(101);
  EXPECT_EQ(e->mRequestPending, 0);
  EXPECT_EQ(e->mRequest, 21);
}

TEST_F(Em010, LevelColumnsByLevelAndPower) {
  CEm010* e = Spawn();
  // A column is 300 levels wide: 299 / 300 gives 0, 300 gives 1, 899 gives 2, 900 and 1199 give 3.
  // A powered-up enemy uses column 4 whatever its level.
  const struct {
    float level;
    int column;
  } cases[] = {{0, 0}, {299, 0}, {300, 1}, {899, 2}, {900, 3}, {1199, 3}};
  for (const auto& c : cases) {
    e->mBaseLevel = c.level;
    EXPECT_EQ(e->LevelColumn(), c.column) << c.level;
  }
  e->mPowerUp = 1;
  e->mBaseLevel = 0.0f;
  EXPECT_EQ(e->LevelColumn(), 4);
}

TEST_F(Em010, OnlyTheGrabActionsKeepTheGrab) {
  CEm010* e = Spawn();
  // Runs through actions 1 to 88 so that an action wrongly added to the ones that keep the grab is
  // noticed. Action 22, the missed shot, lies among them and does end it.
  for (int action = 1; action <= 88; ++action) {
    e->mGrabState = 3;
    e->ChangeAction(action);
    const bool keeps = action == 19 || action == 20 || action == 21 || action == 23;
    EXPECT_EQ(e->mGrabState, keeps ? 3 : 0) << action;
  }
}

TEST_F(Em010, MotionsSetSwitchesPropertiesAndGauges) {
  CEm010* e = Spawn();
  // The three motions are set one after another on the same enemy, so values left by one would
  // show in the checks of the next.
  e->SetMotion(45);
  EXPECT_EQ(e->mMoveTurn, 1);
  EXPECT_EQ(e->mMoveRoot, 0);
  EXPECT_EQ(e->mMoveFall, 1);
  EXPECT_EQ(e->mLookWeightTarget, 1.0f);
  EXPECT_EQ(e->mMotionProp[0], 1);
  EXPECT_EQ(e->mMotionProp[2], 4);
  EXPECT_EQ(e->mMotionProp[4], 2);
  EXPECT_EQ(e->mGaugeState, 1) << "p0 is 1";
  EXPECT_EQ(e->mDamageResult.gauge1, 50.0f);
  EXPECT_EQ(e->mDamageResult.gauge2, 50.0f);
  e->SetMotion(19);
  // Motion 19 brings gauge state 2 and a first gauge of 800 in place of the 50 set by motion 45.
  EXPECT_EQ(e->mGaugeState, 2);
  EXPECT_EQ(e->mDamageParam.calc.gauge1Max, 800.0f);
  e->SetMotion(38);
  EXPECT_EQ(e->mTurnRate, 0.0f);
  EXPECT_EQ(e->mGaugeState, 0);
  EXPECT_EQ(e->mDamageParam.calc.gauge2Max, 400.0f);
  EXPECT_EQ(e->mDamageResult.gauge2, 400.0f);
  // The motions are numbered through groups of 14, 19, 7 and 12: group 0 holds 0 to 13, group 1
  // holds 14 to 32, group 2 starts at 33 and group 3 at 40. Motion 33 is thus entry 0 of group 2.
  EXPECT_EQ(Em010Motion(33).group, 2);
  EXPECT_EQ(Em010Motion(33).number, 0);
  EXPECT_EQ(Em010Motion(14).group, 1);
  EXPECT_EQ(Em010Motion(13).group, 0);
  EXPECT_EQ(Em010Motion(40).group, 3);
}

// ---- Contact with the player ----

// A package whose body A carries one body sphere of 100 on its root, which every motion switches
// on until released.
rigs::Em010PackageSpec BodySpec() {
  rigs::Em010PackageSpec spec;
  spec.mutate = [](std::vector<std::optional<formats::PackageBytes>>& items) {
    // Item 17 is the list of collision entries, here one push entry, and item 18 its shape. Item
    // 16, written last, is the motion table that switches it on.
    items[17] = formats::PackageBytes{COLLISION_ENTRY_PUSH, 0, 0, 0};
    items[18] = test::Sphere(100.0f);
    formats::CharTableSpec table;
    // The sizes of the four motion groups, 52 entries in all. The enemy finds a motion by group
    // and entry, so the table must keep these counts.
    constexpr int kEntries[4] = {14, 19, 7, 12};
    for (const int count : kEntries) {
      std::vector<formats::CharProgram> entries;
      for (int n = 0; n < count; ++n) {
        // The volume goes on at frame 0 and, with -1, stays on until released, so the body is
        // solid whichever motion runs.
        entries.push_back(formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0));
      }
      table.groups.push_back(entries);
    }
    table.motionSets = {{formats::BothLayers(0)}};
    items[16] = formats::WriteCharTable(table);
  };
  return spec;
}

TEST_F(Em010, ItsBodyTouchingThePlayersEndsTheLungeAndTheLeapOffTheWallAndHoldsTheCharge) {
  Em010Package bodied(BodySpec());
  ASSERT_TRUE(test::SetArenaFloor(room, -3000, 3000));
  // One step of UpdateAction is judged for each case. A touch ends the lunge with 20 frames of its
  // follow-up and sets the charge's time to 20; apart, the timers just lose 1, as 10 to 9 and 50
  // to 49.
  struct Case {
    const char* name;
    int action;
    float timer;
    bool touching;
    int actionAfter;
    float timerAfter;  // negative: not looked at
  };
  const Case cases[] = {
      {"the leap off the wall, touching: it clings again", 10, 0.0f, true, 3, -1.0f},
      {"the leap off the wall, apart: the choice", 10, 0.0f, false, 10, -1.0f},
      {"the lunge, touching: it ends", 25, 10.0f, true, 26, 20.0f},
      {"the lunge, apart: it goes on", 25, 10.0f, false, 25, 9.0f},
      {"the charge, touching: it holds on", 79, 50.0f, true, 79, 20.0f},
      {"the charge, apart: its time runs", 79, 50.0f, false, 79, 49.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacePlayer(0.0f, 0.0f, c.touching ? 0.0f : 2000.0f);
    test::CollisionActor body(0, {{COLLISION_ENTRY_PUSH, test::Sphere(60.0f)}}, ACTOR_KIND_PLAYER);
    // Touching, the spheres of 100 and 60 have centres about 50 apart, far less than 160. Apart,
    // they are 2000 away from each other.
    body.Place(0, 0.0f, 50.0f, c.touching ? 0.0f : 2000.0f);
    ASSERT_NE(body.Activate(0), nullptr);
    CEm010* e = Create(Record(), bodied);
    ASSERT_NE(e, nullptr);
    e->Move();
    // A room frame: the body's volume is switched on and the collision frame resolves.
    test::EnemyRoomFrame(room, world, body);
    // Bit 0x1000 is the result that tells of a touch with the player's body. It is checked first,
    // so a failure in the setup is not taken for one of the action.
    EXPECT_EQ((e->mCollision.GetResults() & 0x1000u) != 0, c.touching);
    // Set after the room frame so the frame does not run the action on, and before the timer
    // because starting an action may write the timer.
    e->ChangeAction(c.action);
    e->mTimer = c.timer;
    // Cleared so that a request seen after the step was chosen by the step.
    e->mRequestPending = 0;
    e->UpdateAction();
    EXPECT_EQ(e->mAction, c.actionAfter);
    if (c.timerAfter >= 0.0f) {
      EXPECT_FLOAT_EQ(e->mTimer, c.timerAfter);
    }
    if (c.action == 10 && !c.touching) {
      EXPECT_EQ(e->mRequestPending, 1) << "a request chosen";
    }
    room.enemySets.RemoveEnemy(e);
    made.pop_back();
    e->RequestKill();
    // These frames free the enemy and its volume while the player's body still exists, so the next
    // case starts with one enemy alone.
    for (int i = 0; i < 3; ++i) test::EnemyRoomFrame(room, world, body);
  }
}

// ---- Movement ----

TEST_F(Em010, JumpsLaunchAtMost40AndAnUnreachableRiseTakesItsOwnSpeed) {
  CEm010* e = Spawn();
  // A launch speed of 45 is cut to 40.
  e->Jump(FVECTOR{100.0f, 0.0f, 0.0f, 1.0f}, 45.0f, 0.0f);
  EXPECT_EQ(e->mVel[1], 40.0f);
  // Speed 10 would rise 10 * 10 / (2 * 1.6), about 31, and cannot reach 100. The jump takes the
  // root of 2 * 1.6 * 100, about 17.9, instead.
  e->Jump(FVECTOR{0.0f, 100.0f, 300.0f, 1.0f}, 10.0f, 0.0f);
  EXPECT_NEAR(e->mVel[1], std::sqrt(320.0f), 1e-4f);
  // The frames to the top of that jump, about 11.2, so the 300 ahead take about 26.8 a frame.
  const float t = std::sqrt(320.0f) / 1.6f;
  EXPECT_NEAR(e->mVel[2], 300.0f / t, 1e-3f);
  // Up and down again at speed 20 takes 2 * 20 / 1.6 = 25 frames. The 2000 is cut to 1000, which
  // makes 40 a frame, and the offset of 300 is left out.
  e->Jump(FVECTOR{0.0f, 0.0f, 2000.0f, 1.0f}, 20.0f, 300.0f);
  EXPECT_NEAR(e->mVel[2], 1000.0f / (40.0f / 1.6f), 1e-3f) << "a long way is cut to 1000, no offset";
}

// The flight of a jump follows its own alignment: landing on the wall from the flight to it (action
// 7) leans on neither ground nor wall, and the leap at the player (action 86) leans on the ground
// once it is under way, not on the wall it left. The ground, the wall and the push come from the
// scenery through whole frames.
TEST_F(Em010, JumpFlightsLeanOnlyAsTheirAlignmentSays) {
  Em010PackageSpec spec;
  // Long motions, so that none reaches its end and changes the action within the few frames run.
  spec.motionFrames = 100.0f;
  spec.mutate = [](std::vector<std::optional<formats::PackageBytes>>& items) {
    items[EM010_ITEM_COLLISION] = formats::PackageBytes{COLLISION_ENTRY_PUSH, 0, 0, 0};
    items[EM010_ITEM_SHAPES] = test::Sphere(100.0f);
  };
  // Motion 5, the wall jump: its body sphere on, so the ground pushes it.
  spec.programs[{0, 5}] = formats::CharProgram()
                              .Motion(0, 0)
                              .Volumes(0, -1, {0})
                              .End(0, 0)
                              .Triggers(0, {1, 0, 0, 0, 0})
                              .End(CHARTBL_FRAME_OWN, 0);
  spec.programs[{3, 5}] = rigs::TriggerProgram(0, 0, 0, {1, 0, 0, 0, 0}, 0);  // motion 45, the leap
  Em010Package triggered(spec);
  // A wall 600 ahead, facing the enemy; under the origin a floor sloping down to +x by a quarter,
  // 40 below it; at x 1500 a slope rising to +x by four thirds (normal (-0.8, 0.6, 0)), 40 below,
  // steep enough to be a wall as well as ground. Their diagonals pass 100 beside the enemies.
  const auto slope = [](float x0, float x1, float y0, float dy) {
    // Two triangles make a strip over z -300 to 500 whose height is y0 + dy * x. The first call
    // gives 60 at x -400 and -140 at x 400.
    const formats::Corner a{x0, y0 + dy * x0, -300.0f}, b{x0, y0 + dy * x0, 500.0f}, c{x1, y0 + dy * x1, -300.0f},
        d{x1, y0 + dy * x1, 500.0f};
    return std::vector<formats::PolySpec>{{a, b, c, 0, 0}, {c, b, d, 0, 0}};
  };
  formats::GridSpec scenery;
  scenery.min[0] = scenery.min[1] = scenery.min[2] = -4000.0f;
  scenery.cellSize[0] = scenery.cellSize[1] = scenery.cellSize[2] = 4000;
  scenery.polygons = {formats::PolySpec{{-2000, -2000, 600}, {0, 3000, 600}, {2000, -2000, 600}, 0, 0}};
  for (const formats::PolySpec& p : slope(-400.0f, 400.0f, -40.0f, -0.25f)) scenery.polygons.push_back(p);
  // With a rise of 4/3 the height at x 1500 is -2040 + 2000 = -40, the same depth below this enemy
  // as the gentle slope has below the other.
  for (const formats::PolySpec& p : slope(1300.0f, 1700.0f, -40.0f - 2000.0f, 4.0f / 3.0f)) {
    scenery.polygons.push_back(p);
  }
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(scenery)));
  PlacePlayer(0.0f, -200.0f, 300.0f);
  const auto frame = [this] { world.RoomFrame(room.collisionGame); };

  // The flight to the wall: the sloping ground pushes its body up, and the next frame it lands.
  CEm010* toWall = Create(Record(), triggered);
  ASSERT_NE(toWall, nullptr);
  toWall->Move();
  // Replaces the entrance filed by set-up, so the first frame's Think starts the wall jump.
  toWall->SetAction(112);
  frame();
  ASSERT_EQ(toWall->mAction, 5) << "the wall is in reach";
  ASSERT_GT(toWall->mPush.y, 0.0f) << "the ground pushed it up";
  // The second frame has the push found at the end of the first, and the enemy lands while the
  // ground still counts as near.
  frame();
  ASSERT_EQ(toWall->mAction, 7);
  ASSERT_EQ(toWall->mGroundOk, 1);
  // A slope of -0.25 has the normal (0.25, 1) divided by the root of 1.0625, so x is about 0.243.
  ASSERT_NEAR(toWall->mGroundNormal.x, 0.25f / std::sqrt(1.0625f), 1e-4f) << "over sloping ground";
  // Any lean to the ground would tip the up axis, row 1, towards +x by part of that normal.
  EXPECT_NEAR(toWall->mMatrix.m[1][0], 0.0f, 1e-6f) << "no lean to the ground on landing on the wall";

  // The leap at the player below, off the steep slope: under way it leans once, by 0.2 to the
  // slope as its ground, not again to it as the wall it left.
  CEm010* leap = Create(Record(0, 0, 1500.0f, 0.0f), triggered);
  ASSERT_NE(leap, nullptr);
  leap->Move();
  leap->SetAction(123);
  // Read before the frame, to prove below that the leap has left its place.
  const float z0 = leap->mMatrix.m[3][2];
  frame();
  ASSERT_EQ(leap->mWallHit, 1) << "the slope is its wall";
  ASSERT_EQ(leap->mGroundOk, 1) << "and its ground";
  // The rise of 4/3 gives (-4/3, 1) divided by 5/3, which is (-0.8, 0.6).
  ASSERT_NEAR(leap->mWallNormal.x, -0.8f, 1e-4f);
  ASSERT_EQ(leap->mAction, 86);
  ASSERT_GT(leap->mMatrix.m[3][2], z0) << "under way";
  // A lean of 0.2 mixes 0.8 * (0, 1) with 0.2 * (-0.8, 0.6) into (-0.16, 0.92), whose x after
  // normalizing is about -0.171. A second lean to the same slope would bring it to about -0.311.
  EXPECT_NEAR(leap->mMatrix.m[1][0], -0.16f / std::sqrt(0.16f * 0.16f + 0.92f * 0.92f), 1e-5f)
      << "one lean to the ground, none to the wall it left";
}

TEST_F(Em010, FailedWallJumpsSpendTheBudgetWhichNeverWraps) {
  CEm010* e = Spawn();
  e->SetAction(112);
  e->Think();  // no scenery: no wall
  EXPECT_EQ(e->mWallJumps, 0);
  EXPECT_EQ(e->mRequestPending, 1) << "budget 2: the first failure goes to the choice";
  e->mWallJumps = 4;
  // A neutral action, so that action 6 found below was set by this request.
  e->mAction = 0;
  e->StartRequest(112);
  EXPECT_EQ(e->mAction, 6);
  EXPECT_EQ(e->mMotionNo, 3);
  // Close to the lowest signed byte. Going below -128 would wrap to a large positive budget and
  // allow jumps again, so the repeated failures must stop there.
  e->mWallJumps = -127;
  for (int i = 0; i < 100; ++i) {
    e->SetAction(112);
    e->Think();
    EXPECT_LE(e->mWallJumps, 0);
  }
  EXPECT_EQ(e->mWallJumps, -128);
}

TEST_F(Em010, TheStrandShotWaitsAnAimTimeOfItsLevelColumn) {
  CEm010* e = Spawn();
  PlacePlayer(0.0f, 0.0f, 300.0f);
  // Column 0 weighs the time 0 at nothing: 5, 10 or 15 frames; a powered-up enemy shoots at once.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    rigs::EnemyWorld::Seed(seed);
    // Request 109 starts the aim, action 19, and rolls its waiting time.
    e->StartRequest(109);
    ASSERT_EQ(e->mAction, 19);
    EXPECT_TRUE(e->mTimer == 5.0f || e->mTimer == 10.0f || e->mTimer == 15.0f) << "seed " << seed << ": " << e->mTimer;
  }
  // Power puts it in column 4, whose wait came out as 0 for this roll.
  e->mPowerUp = 1;
  e->StartRequest(109);
  EXPECT_EQ(e->mTimer, 0.0f);
}

TEST_F(Em010, TheHeadsTurnTheirFaceToThePlayerAndKeepTheirTopUp) {
  // Standing on a floor with the player far ahead, each look only has to hold the face straight on
  // him. A look that aims another axis at him leaves the face at the edge of its cone instead.
  ASSERT_TRUE(Floor(1000));
  PlacePlayer(0.0f, 0.0f, 8000.0f);
  CEm010* e = Spawn();
  e->Think();             // the entrance request
  e->StartRequest(101);   // standing, with the look on
  for (int f = 0; f < 30; ++f) e->Move();  // the look weight eases up to 1
  ASSERT_EQ(e->mAction, 1);
  ASSERT_EQ(e->mLookWeight, 1.0f);
  // Both heads are bone 4 of their body, and each is judged from its own position.
  for (CBone** bones : {e->mpBoneA, e->mpBoneB}) {
    const FMATRIX& m = *bones[4]->mpWorld;
    // The look aims 150 above the player's feet, so the line runs from the head to (0, 150, 8000).
    FVECTOR to{0.0f - m.m[3][0], 150.0f - m.m[3][1], 8000.0f - m.m[3][2], 0.0f};
    Vu0Normalize(&to, &to);
    const FVECTOR z{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
    const FVECTOR y{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
    // Row 2 is the face. The axes are divided by their length because a bone may be scaled. A
    // cosine above 0.999 means less than about 2.6 degrees off.
    EXPECT_GT(Vu0InnerProduct(&z, &to) / Vu0Length(&z), 0.999f) << "the face looks at him";
    // Aiming the face leaves the roll about that line open; 0.99 keeps the top within about 8
    // degrees of upright.
    EXPECT_GT(y.y / Vu0Length(&y), 0.99f) << "the top of the head stays up";
  }
}

TEST_F(Em010, APoweredUpEnemyStandsForNothingAndPausesFive) {
  CEm010* e = Spawn();
  e->mPowerUp = 1;
  e->StartRequest(101);
  EXPECT_EQ(e->mAction, 1);
  EXPECT_EQ(e->mTimer, 0.0f);
  // Asked five times, because a pause that was rolled could come out as 5 once by chance.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e->PauseTime(), 5.0f);
}

// ---- Damage ----

SAttackStatus Hit(uint8_t reaction = 1, uint8_t type = 1) {
  // Fields not named here stay zero. The 100 damage and 3 frames of hit stop are the values the
  // tests look for.
  SAttackStatus s{};
  s.enemyReaction = reaction;
  s.hitType = type;
  s.damage = 100.0f;
  s.hitStop = 3.0f;
  return s;
}

TEST_F(Em010, HitsAreIgnoredDuringTheEntrance) {
  CEm010* e = Spawn();
  const SAttackStatus hit = Hit();
  const FVECTOR at{0, 100, 0, 1};
  // Actions 70 to 75 are the entrances. The hit points are compared exactly, as even a small loss
  // would mean the hit was taken.
  for (int action = 70; action <= 75; ++action) {
    e->mAction = action;
    e->Damage(&hit, room.player.get(), &at);
    EXPECT_EQ(e->mDamageResult.hp, 1400.0f) << action;
  }
}

TEST_F(Em010, TheFirstHitOfAnActionFixesTheAnswer) {
  CEm010* e = Spawn();
  PlacePlayer(0.0f, 0.0f, 300.0f);  // in front
  e->mMotionProp[2] = 0;
  const SAttackStatus hit = Hit();
  // A roll below 30 makes an enemy hit from the front block, which is request 16.
  rigs::EnemyWorld::Seed(SeedRolling(0.0f, 30.0f));  // block
  e->OnDamageMode0(&hit, room.player.get());
  EXPECT_EQ(e->mRequest, 16);
  EXPECT_EQ(e->mReactLatch, 1);
  EXPECT_EQ(e->mShakeTime, 10.0f);
  EXPECT_EQ(e->mHitStop, 3.0f);
  // Cleared so that the 16 seen next must come from the second hit.
  e->mRequest = 0;
  PlacePlayer(0.0f, 0.0f, -300.0f);  // behind: a first hit would not block
  e->OnDamageMode1(&hit, room.player.get());
  EXPECT_EQ(e->mRequest, 16) << "latched";
  // The latch lasts until the next choice; clearing it here lets the following action roll again.
  e->Choose();
  EXPECT_EQ(e->mReactLatch, 0) << "the next action decides again";

  CEm010* other = Spawn();
  PlacePlayer(0.0f, 0.0f, 300.0f);
  // A roll of 50 or more gives no block and latches the other answer as 2. The later roll below 30
  // would block if it were looked at.
  rigs::EnemyWorld::Seed(SeedRolling(50.0f, 100.0f));  // no block
  other->OnDamageMode0(&hit, room.player.get());
  EXPECT_EQ(other->mReactLatch, 2);
  EXPECT_NE(other->mRequest, 16);
  rigs::EnemyWorld::Seed(SeedRolling(0.0f, 30.0f));
  other->OnDamageMode0(&hit, room.player.get());
  EXPECT_NE(other->mRequest, 16) << "latched on the generic answer";
}

TEST_F(Em010, AKindSevenDeathWithByteTwoZeroPlaysDeath62) {
  const struct {
    uint8_t reaction, type;
    uint8_t kind;
    int action, motion;
  } cases[] = {{7, 0, 1, 62, 30}, {7, 1, 0, 61, 29}, {1, 0, 0, 61, 29}};
  // Reaction 7 and type 0 must come together for kind 1 and death 62. The other two rows have one
  // of them each and get the ordinary death 61.
  for (const auto& c : cases) {
    CEm010* e = Spawn();
    const SAttackStatus hit = Hit(c.reaction, c.type);
    e->OnDeath(&hit, room.player.get());
    EXPECT_EQ(e->mAiStopped, 1);
    EXPECT_EQ(e->mDeathKind, c.kind);
    EXPECT_EQ(e->mBabyRelease, c.kind);
    // OnDeath stops further choices and files the death; Think still has to start it.
    e->Think();
    EXPECT_EQ(e->mAction, c.action);
    EXPECT_EQ(e->mMotionNo, c.motion);
  }
}

// The motion's properties answer the hit handlers: p0 is the air flag, p2 the posture, p1 the hit
// class and p3, p4 how hits of type 0 and 1 are taken.
TEST_F(Em010, HitsAreTakenAsTheRunningMotionsPropertiesSay) {
  const FVECTOR at{0, 100, 0, 1};
  PlacePlayer(0.0f, 0.0f, 300.0f);  // in front
  {
    CEm010* e = Spawn();
    e->StartRequest(0);  // a flinch: p2 3, p1 2
    ASSERT_EQ(e->mAction, 45);
    EXPECT_EQ(e->GetAirFlag(), 0);
    EXPECT_EQ(e->GetActionParam1(), 3);
    EXPECT_EQ(e->GetActionParam2(), 2);
    const SAttackStatus hit = Hit(1, 0);
    e->Damage(&hit, room.player.get(), &at);
    EXPECT_LT(e->mDamageResult.hp, 1400.0f) << "a flinching body takes the hit";
  }
  {
    CEm010* e = Spawn();
    e->mAction = 1;
    // The block reads the last hit to decide how far it slides, so that hit is emptied before the
    // request.
    e->mLastDamage = SAttackStatus{};
    e->StartRequest(16);  // the block: p3 4, p4 2
    ASSERT_EQ(e->mMotionNo, 6);
    EXPECT_EQ(e->GetActionCount1(), 4);
    EXPECT_EQ(e->GetActionCount2(), 2);
    e->mRequest = 0;
    const SAttackStatus blow = Hit(1, 0);
    e->Damage(&blow, room.player.get(), &at);
    EXPECT_EQ(e->mDamageResult.hp, 1400.0f);
    // Request 126 is the counter, so a blow of type 0 costs nothing but is answered. The shot
    // after it, type 1, goes by p4 and gets neither damage nor answer.
    EXPECT_EQ(e->mRequest, 126) << "a blocked blow is repelled and answered";
    const SAttackStatus shot = Hit(1, 1);
    e->Damage(&shot, room.player.get(), &at);
    EXPECT_EQ(e->mDamageResult.hp, 1400.0f) << "a blocked shot does nothing";
  }
  {
    CEm010* e = Spawn();
    e->StartRequest(7);  // launched: p0 1
    ASSERT_EQ(e->GetAirFlag(), 1);
    const SAttackStatus hit = Hit(1, 0);
    e->OnDeath(&hit, room.player.get());
    // The air flag of the launch motion picks this death request.
    EXPECT_EQ(e->mRequest, 21) << "a death in the air";
  }
}

TEST_F(Em010, BlocksSlideByTheHitAndAWallBlockStaysOnTheWall) {
  CEm010* e = Spawn();
  // A blow slides the enemy back, by 50 for 150 damage and by 10 for 100. A shot leaves the speed
  // alone, so the 7 written before the request must still be there.
  const struct {
    uint8_t type;
    float damage;
    float slide;
  } cases[] = {{0, 150.0f, -50.0f}, {0, 100.0f, -10.0f}, {1, 150.0f, 7.0f}};
  for (const auto& c : cases) {
    e->mAction = 1;
    e->mVel[2] = 7.0f;
    e->mLastDamage = SAttackStatus{};
    e->mLastDamage.hitType = c.type;
    e->mLastDamage.damage = c.damage;
    e->StartRequest(16);
    EXPECT_EQ(e->mAction, 29);
    EXPECT_EQ(e->mMotionNo, 6);
    EXPECT_EQ(e->mVel[2], c.slide) << int{c.type} << " " << c.damage;
  }
  // Action 3 is clinging to the wall, where an ordinary block would take the enemy off it.
  e->mAction = 3;
  e->StartRequest(16);
  EXPECT_EQ(e->mAction, 32) << "the wall block";
  e->mAction = 79;
  e->StartRequest(16);
  EXPECT_EQ(e->mAction, 79) << "no block during the charge";
}

TEST_F(Em010, TheBlockSparkRidesOnTheBody) {
  world.RegisterEffects({{3, 673}});
  CEm010* e = Spawn();
  e->mAction = 1;
  e->mLastDamage = SAttackStatus{};
  e->StartRequest(16);
  ASSERT_EQ(e->mAction, 29);
  int sparks = 0;
  for (const rigs::MadeEffect& made : rigs::EnemyWorld::Effects()) {
    // Other effects may have been made too, so the sparks are counted by number and exactly one is
    // expected.
    if (made.no != 673) continue;
    ++sparks;
    EXPECT_EQ(made.follows, &e->mMatrix) << "it follows the body";
    EXPECT_EQ(made.followMode, 0) << "the whole matrix";
  }
  EXPECT_EQ(sparks, 1);
}

// The hit marks read the material's rate from the enemy's damage parameters: attack class 2, taken
// at 105, leaves its material marks (value effects 534 and 707); class 1, taken at 100, leaves
// none of its own (value 535, generator 426). Both make the slash spark.
TEST_F(Em010, ASlashOfAClassItTakesAbove100LeavesItsMaterialMarks) {
  world.RegisterEffects({{3, 28}, {3, 534}, {3, 707}, {3, 535}, {2, 426}});
  PlacePlayer(0.0f, 0.0f, 300.0f);
  // Counts what has been made so far. The list keeps growing over the cases, so each case compares
  // the count after its hit with the one before.
  const auto made = [](int kind, int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  };
  const struct {
    uint8_t attackClass;
    int marks;
    std::pair<int, int> first, second;
  } cases[] = {{2, 1, {3, 534}, {3, 707}}, {1, 0, {3, 535}, {2, 426}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack class " << int{c.attackClass});
    CEm010* e = Spawn();
    e->StartRequest(0);  // a flinch: the hit is taken
    const int sparks = made(3, 28);
    const int first = made(c.first.first, c.first.second);
    const int second = made(c.second.first, c.second.second);
    SAttackStatus hit = Hit(1, 0);
    hit.attackClass = c.attackClass;
    // Both classes get the same slash, which leaves the attack class as the one difference between
    // the cases.
    hit.sparkDirection = 0;  // a slash
    const FVECTOR at{0, 100, 0, 1};
    e->Damage(&hit, room.player.get(), &at);
    ASSERT_LT(e->mDamageResult.hp, 1400.0f) << "the hit was taken";
    EXPECT_EQ(made(3, 28) - sparks, 1);
    EXPECT_EQ(made(c.first.first, c.first.second) - first, c.marks);
    EXPECT_EQ(made(c.second.first, c.second.second) - second, c.marks);
  }
}

TEST_F(Em010, OnlyTheFirstLaunchOfAChainSetsTheAirTimer) {
  CEm010* e = Spawn();
  e->StartRequest(7);
  EXPECT_EQ(e->mAction, 37);
  EXPECT_EQ(e->mAirTimer, 180.0f);
  EXPECT_EQ(e->mVel[1], 22.4f);
  // A value the launch would not set by itself, so a restart of the timer at 180 would be seen.
  e->mAirTimer = 50.0f;
  e->StartRequest(7);
  EXPECT_EQ(e->mAirTimer, 50.0f) << "the chain keeps its timer";
}

TEST_F(Em010, TheDyingBodyFadesFrom64To1AndFlattensInDeath61) {
  Em010PackageSpec spec;
  // Longer than the 70 updates below, so the death motion is still running when the fade is
  // judged.
  spec.motionFrames = 100.0f;
  // Deaths 61 and 62 (motions 29 and 30: group 1, entries 15 and 16) raise trigger 1 at once.
  spec.programs[{1, 15}] = rigs::TriggerProgram(0, 0, 0, {0, 1, 0, 0, 0}, 0);
  spec.programs[{1, 16}] = rigs::TriggerProgram(0, 0, 0, {0, 1, 0, 0, 0}, 0);
  Em010Package slow(spec);
  for (uint8_t kind : {0, 1}) {
    CEm010* e = Create(Record(), slow);
    e->Move();
    e->mDeathKind = kind;
    e->StartRequest(20);
    ASSERT_EQ(e->mAction, kind == 0 ? 61 : 62);
    EXPECT_EQ(e->mFade, 64);
    // From 64 down to 1 is 63 steps of one; the updates beyond that show that the fade rests at 1
    // and does not go on to 0.
    for (int f = 0; f < 70; ++f) e->UpdateAction();
    EXPECT_EQ(e->mFade, 1) << int{kind};
    if (kind == 0) {
      EXPECT_LT(e->mBodyScale, 1.0f);
    } else {
      EXPECT_EQ(e->mBodyScale, 1.0f) << "only death 61 flattens";
    }
  }
}

// ---- The strand grab ----

struct Em010Grab : Em010 {
  // Brings the grab to the moment after the strand has hit: state 1 is the flight, mStrandHit the
  // tip's report, and one GrabStep turns them into state 2 with the player caught. The player
  // needs hit points, as a dead one is not held. Callers check for state 2 themselves.
  CEm010* Seized() {
    room.player->mDamageResult.hp = 100.0f;
    PlacePlayer(0.0f, 0.0f, 300.0f);
    CEm010* e = Spawn();
    e->SetMotion(42);  // a running table
    e->mGrabState = 1;
    e->mStrandHit = 1;
    e->GrabStep();
    return e;
  }
  // The four face buttons (8 points) pressed on frame `frame` of a mash, every other frame.
  void Mash(test::PlayerPad& pad, int frame) {
    // Nothing is held on odd frames, so each even frame counts as a new press.
    pad.Frame(*room.player, frame % 2 == 0 ? (PAD_CROSS | PAD_CIRCLE | PAD_SQUARE | PAD_TRIANGLE) : 0);
  }
  // The next case takes a new room player: the one before stays with the grab that held him.
  void NextPlayer() {
    // The old player is moved away, not destroyed, because the earlier enemy may still point to
    // him.
    spent.push_back(std::move(room.player));
    room.player = std::make_unique<rigs::FakePlayer>(0);
    // The mediator keeps a plain pointer to the main player, so it has to follow the exchange.
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  }
  std::vector<std::unique_ptr<rigs::FakePlayer>> spent;
};

TEST_F(Em010Grab, ABlockedLineAtTheShotIsAMiss) {
  formats::GridSpec spec;
  spec.min[0] = spec.min[1] = spec.min[2] = -1000.0f;
  spec.cellSize[0] = spec.cellSize[1] = spec.cellSize[2] = 1000;
  // The same triangle twice with opposite winding, so the line from the enemy at z 0 to the player
  // at z 400 is blocked whichever side counts.
  spec.polygons = {formats::PolySpec{{-500, -500, 150}, {0, 800, 150}, {500, -500, 150}, 0, 0},
                   formats::PolySpec{{-500, -500, 150}, {500, -500, 150}, {0, 800, 150}, 0, 0}};
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(spec)));
  PlacePlayer(0.0f, 0.0f, 400.0f);
  CEm010* e = Spawn();
  e->mGrabState = 0;
  // Starts the shot's own action first, so the change to 22 must come from the failed launch.
  e->ChangeAction(20);
  e->LaunchStrand(room.player.get());
  EXPECT_EQ(e->mAction, 22);
  EXPECT_EQ(e->mMotionNo, 43);
  EXPECT_EQ(e->mGrabState, 0);
  // The line is tested before the tip is made, so a miss leaves no shell behind.
  EXPECT_TRUE(e->mStrandShell.IsEmpty());
}

TEST_F(Em010Grab, MashingPastTheBudgetFreesThePlayer) {
  const struct {
    int state;
    float budget;
  } cases[] = {{2, 90.0f}, {3, 90.0f}, {4, 30.0f}};
  for (const auto& c : cases) {
    CEm010* e = Seized();
    ASSERT_EQ(e->mGrabState, 2) << "seized";
    EXPECT_EQ(room.player->mAction, eActCaught);
    e->mGrabState = c.state;
    e->mStruggle = c.budget;
    // More frames than any case needs, so the hold ends by mashing and not by time.
    e->mTimer = 180.0f;
    // Not the close band 0, in which the hold would turn into the strike.
    e->mDistBand = 1;
    test::PlayerPad pad;
    int frames = 0;
    while (e->mGrabState == c.state && frames < 100) {
      Mash(pad, frames);
      e->GrabStep();
      ++frames;
    }
    // Presses fall on frames 0, 2, 4 and so on, so 23 frames hold 12 of them.
    const int presses = frames / 2 + 1;
    // The budget must be passed, not just met: 90 needs 12 presses, or 96 points, and 30 needs 4,
    // or 32.
    EXPECT_EQ(presses, static_cast<int>(c.budget / 8.0f) + 1) << "state " << c.state;
    EXPECT_EQ(frames % 2, 1) << "it ends on a press";
    EXPECT_EQ(e->mGrabState, c.state == 4 ? 6 : 5) << "state " << c.state;
    NextPlayer();
  }
}

TEST_F(Em010Grab, ReelingInAdvancesByAFrameShareAndCreaks) {
  CEm010* e = Seized();
  // Written straight to the reeling state, from a strand of 600 down to 150 along +z.
  e->mGrabState = 4;
  e->mStruggle = 30.0f;
  e->mStrandLen0 = 600.0f;
  e->mStrandLen1 = 150.0f;
  e->mReel = 0.0f;
  e->mReelSound = 0.0f;
  e->mPullDir = FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
  std::vector<float> sounds;
  for (int f = 0; f < 10; ++f) {
    const float before = e->mReelSound;
    e->GrabStep();
    // The sound's timer counts down and is wound up again when the sound plays, so a rise marks
    // the frame of a creak.
    if (e->mReelSound > before) sounds.push_back(static_cast<float>(f));
  }
  EXPECT_NEAR(e->mReel, 0.166f, 1e-4f);
  EXPECT_EQ(sounds, (std::vector<float>{0.0f, 5.0f})) << "sound 56 every 5 frames";
  // Ten frames of 0.0166 make 0.166 of the way: 600 - 450 * 0.166 = 525.3.
  EXPECT_NEAR(room.player->mPos.z, 600.0f + (150.0f - 600.0f) * 0.166f, 0.01f);
}

// When the hold runs out close to the enemy, reeling in turns the player to face the enemy: his
// yaw changes, and his own frame, which builds his turn from his yaw, keeps him so.
TEST_F(Em010Grab, ReelingInTurnsThePlayerToFaceTheEnemy) {
  // Gives the player the data his own Move needs, which is run at the end.
  fake::PlayerData data;
  data.Give(room.player.get());
  CEm010* e = Seized();
  ASSERT_EQ(e->mGrabState, 2) << "seized";
  // An eighth of a turn to begin with, so that a yaw that is never written fails the check.
  room.player->mYaw = 0x2000;
  PlacePlayer(e->mMatrix.m[3][0] + 300.0f, 0.0f, e->mMatrix.m[3][2]);  // on the enemy's +x side
  e->mGrabState = 3;
  e->mDistBand = 0;
  // Less than one frame is left, so this step ends the hold and, in the close band, begins the
  // reeling.
  e->mTimer = 0.5f;
  e->GrabStep();
  ASSERT_EQ(e->mGrabState, 4) << "reeling in";
  EXPECT_EQ(room.player->mYaw, -0x4000) << "facing -x, towards the enemy";
  // Skips his set-up, so Move runs an ordinary frame that builds the turn from the yaw.
  room.player->mStep[0] = 1;
  room.player->Move();
  // 65536 yaw units make a full turn, so -0x4000 is a quarter turn, about -1.571.
  EXPECT_NEAR(room.player->Rotation().y, -0x4000 * 6.2831855f / 65536.0f, 1e-4f);
}

// Close to the enemy the hold turns into the strike (action 23, motion 44) that reels the player
// in. When the player can no longer be held, at the end of the hold or while he is reeled in, the
// grab ends and the strike plays on to its end.
TEST_F(Em010Grab, AHoldLostDuringTheStrikeEndsTheGrabButNotTheStrike) {
  for (const bool reeling : {false, true}) {
    SCOPED_TRACE(reeling ? "reeling in" : "at the end of the hold");
    CEm010* e = Seized();
    ASSERT_EQ(e->mGrabState, 2) << "seized";
    e->mGrabState = 3;
    e->mDistBand = 0;
    // One step later the time lies between 40 and 50, the stretch in which the strike starts.
    e->mTimer = 46.0f;
    e->GrabStep();
    ASSERT_EQ(e->mAction, 23) << "the strike starts between 40 and 50";
    ASSERT_EQ(e->mMotionNo, 44);
    if (reeling) {
      e->mTimer = 0.5f;
      // The first pass of the outer loop skips this step, so there the hold is lost in the same
      // step in which it would have turned into reeling.
      e->GrabStep();
      ASSERT_EQ(e->mGrabState, 4) << "reeling in";
      ASSERT_EQ(e->mAction, 23);
    } else {
      e->mTimer = 0.5f;
    }
    room.player->mDamageResult.hp = 0.0f;  // a dead player is held no more
    e->GrabStep();
    EXPECT_EQ(e->mGrabState, 0) << "the grab ends";
    EXPECT_EQ(e->mAction, 23) << "the strike goes on";
    EXPECT_EQ(e->mMotionNo, 44);
    NextPlayer();
  }
}

TEST_F(Em010Grab, TheHoldEffectFollowsTheBoneThatGrabEffectsFollow) {
  world.RegisterEffects({{3, 776}});
  test::LivePlayer live;
  live.Attach(room.player.get());
  CEm010* e = Seized();
  ASSERT_EQ(e->mGrabState, 2) << "seized";
  const rigs::MadeEffect* hold = nullptr;
  // A local copy keeps the entries in place while hold points at one of them.
  const std::vector<rigs::MadeEffect> effects = rigs::EnemyWorld::Effects();
  for (const rigs::MadeEffect& made : effects) {
    if (made.kind == 3 && made.no == 776) hold = &made;
  }
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->follows, &live.Bone(3));
}

TEST_F(Em010Grab, ADeathSwarmOnlyWhenNoYoungLive) {
  CEm010* e = Spawn();
  // The argument is the swarm's mode. The live count goes up at once, and that count is what turns
  // the second call away.
  EXPECT_TRUE(e->ReleaseBabies(2));
  EXPECT_EQ(room.enemySets.GetLive27Count(), 1);
  EXPECT_FALSE(e->ReleaseBabies(2)) << "one lives already";
  EXPECT_EQ(room.enemySets.GetLive27Count(), 1);
}

TEST_F(Em010, TargetPointIsRaised150) {
  CEm010* e = Spawn(Record(0, 0, 10.0f, 20.0f));
  FVECTOR p{};
  float r = 0.0f;
  EXPECT_TRUE(e->GetTargetPos(0, &p, &r));
  EXPECT_EQ(p.y, 150.0f);
  EXPECT_EQ(r, 150.0f);
  // There is a single target point, so index 1 gives false.
  EXPECT_FALSE(e->GetTargetPos(1, &p, &r));
}

}  // namespace

TEST_F(Em010, VariantOnePlacesItsRootBonesAtOneAndAHalfTimesTheMotionsPosition) {
  // Every motion of body A lifts its bone 0 from 0 to 100 over 20 frames.
  Em010PackageSpec spec;
  // The package is built while spec is alive, so the reference can be used to read the joint
  // counts.
  spec.mutate = [&spec](std::vector<std::optional<formats::PackageBytes>>& items) {
    // Four motion packages for each body, one per motion group: items 7 to 10 for A and 11 to 14
    // for B.
    for (int b = 0; b < 4; ++b) {
      items[7 + b] = formats::WritePackage({formats::EnemyMotion(spec.jointsA, 20.0f, 100.0f, false, formats::MOTION_TY)});
      items[11 + b] = formats::WritePackage({formats::EnemyMotion(spec.jointsB, 20.0f, 100.0f, false, formats::MOTION_TY)});
    }
  };
  Em010Package lifting(spec);
  ASSERT_TRUE(Floor(3000));
  PlacePlayer(0.0f, 0.0f, 2000.0f);
  // Measured from the enemy's own height, so falling or standing on the floor does not count as
  // part of the motion.
  const auto rootRise = [](const CEm010* e) { return e->mpBoneA[0]->mpWorld->m[3][1] - e->mMatrix.m[3][1]; };
  for (int variant : {0, 1}) {
    CEm010* e = Create(Record(variant), lifting);
    ASSERT_NE(e, nullptr);
    e->Move();
    const float scale = variant == 1 ? 1.5f : 1.0f;
    for (int f = 1; f <= 4; ++f) {
      world.RoomFrame(room.collisionGame);
      // The motion must have moved on by exactly one frame, as the height expected next is worked
      // out from f.
      ASSERT_FLOAT_EQ(e->mTblA.GetFrame(), static_cast<float>(f));
      // 100 over 20 frames is 5 a frame. At frame 4 the root stands at 20 for variant 0 and at 30
      // for variant 1.
      EXPECT_NEAR(rootRise(e), scale * 5.0f * f, 1e-3f) << "variant " << variant << " frame " << f;
    }
    // A hit stop holds the motion: the root stays where it was, frame after frame.
    const float held = rootRise(e);
    e->AttackHit(&Em010AttackTable(variant)[1], room.player.get(), nullptr);
    ASSERT_GT(e->mHitStop, 1.0f);
    // While the motion is held no new position comes from it. Scaling the bone's last position
    // again would take variant 1 from 30 to 45 and further up with each frame.
    for (int f = 0; f < 3; ++f) {
      world.RoomFrame(room.collisionGame);
      EXPECT_NEAR(rootRise(e), held, 1e-3f) << "variant " << variant << " in the hit stop";
    }
  }
}
