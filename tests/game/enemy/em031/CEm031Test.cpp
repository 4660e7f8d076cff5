/*
 * Runs one boss against a room of seven stations and a player, from its creation through its
 * frame, its choice of action and the actions themselves. Light and PlacePlayer set up the room,
 * and Tick runs whole frames of the boss. The think tests skip the frame: they write the boss's
 * fields, call Sense and then ask UpdateThinkTimer, ThinkEscape or ThinkRules directly. Because
 * the stations' light also drives a stun that would replace the action being watched, many tests
 * hold mCanStun at 0, and they clear it again before a further Tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/player/CStylishCount.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/Em031Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "tests/support/PlayerPad.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/player/PlayerDataIndex.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/TestActor.h"

#include "tests/game/enemy/em031/Em031Fixture.h"

namespace {

using rigs::Em031Package;
using rigs::Em031Spec;
using test::Em031;
using test::kCentre;
using test::StationDouble;

// ---- Creation ----

TEST_F(Em031, ThirtyFourJointsInAllAreBuiltThirtyFiveAreRefused) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mBodyBoneNum + boss->mSecondBoneNum + boss->mCarriedBoneNum, 34);
  EXPECT_EQ(boss->mBoneFrames.mNum, 34);
  EXPECT_FALSE(boss->IsGone());
  EXPECT_EQ(boss->GetListIndex(), 6);
  // GetJoint serves the body's skeleton alone: 23 is its last index and 24 already gives null,
  // although the boss holds 34 bone frames in all.
  EXPECT_EQ(boss->GetJoint(23), boss->mpBody[23]);
  EXPECT_EQ(boss->GetJoint(24), nullptr) << "beyond the body's skeleton";
  boss->Kill();
  world.Frames(1);

  AssertRecorder asserts;
  Em031Spec big;
  big.carriedJoints = 5;
  Em031Package large(big);
  SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID);
  // Taken just before the create, so a refused boss that was still linked as a work would show as
  // a higher count afterwards.
  const int before = rigs::EnemyWorld::EnemyWorks();
  EXPECT_EQ(CEm031::CreateFrom(&record, large.get()), nullptr);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), before) << "nothing linked";
  EXPECT_TRUE(asserts.From("high/CWorkPull"));
  EXPECT_TRUE(asserts.Saw("FALSE"));
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 253);
}

TEST_F(Em031, TheAiLevelGivesTheTier) {
  // Each threshold belongs to the tier above it: 299 is still tier 0 and 300 is tier 1, and the
  // next steps come at 470, 700 and 879.
  struct Case {
    float level;
    int tier;
  } cases[] = {{0.0f, 0}, {299.0f, 0}, {300.0f, 1}, {469.0f, 1}, {470.0f, 2}, {699.0f, 2}, {700.0f, 3}, {878.0f, 3},
               {879.0f, 4}, {1000.0f, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(Em031TierFor(c.level), c.tier) << c.level;
  }
  // The level has to be set before Make, because the tier and the first think time are fixed at
  // set-up: 300 gives tier 1 and its 360 frames.
  difficult.value = 300.0f;
  CEm031* boss = Make();
  EXPECT_EQ(boss->mLevelTier, 1);
  EXPECT_FLOAT_EQ(boss->mThinkTimer, 360.0f);
}

TEST_F(Em031, SetUpStartsIdleWithTheCentreLitAndTheBossCamera) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  EXPECT_EQ(boss->mAction, EM031_ACT_IDLE);
  // 255 is the value before any attack has been announced; a player's attack start replaces it
  // with the kind of the attack, such as 0 or 1.
  EXPECT_EQ(boss->mStance, 255);
  // These are the boss's own copies as set-up leaves them, with only the centre marked lit. No
  // Tick has run yet; from the first one on, the scan fills them from the stations' bytes.
  for (int i = 0; i < EM031_STATIONS; ++i) EXPECT_EQ(boss->mStationLit[i], i == 6 ? 1 : 0) << i;
  EXPECT_EQ(boss->mTargetStation, 6);
  EXPECT_EQ(boss->mOtherStation, 2);
  EXPECT_EQ(gBossCameraRequest.mode, EM031_CAMERA_MODE);
  EXPECT_TRUE(boss->mGauge.IsEmpty()) << "no gauge file loaded: no gauge";
  EXPECT_FLOAT_EQ(boss->mHpRatio, 1.0f);
  float hp = 0.0f;
  boss->GetHpMax(&hp);
  EXPECT_FLOAT_EQ(hp, 10000.0f);
  EXPECT_FLOAT_EQ(boss->mScale[0], 1.5f);
  // Going through IActor first makes this a run-time lookup, the way code that holds only an actor
  // pointer would find the interface. A cast straight from CEm031 to a base could be settled at
  // compile time and would prove less.
  EXPECT_NE(dynamic_cast<IBossState*>(static_cast<IActor*>(boss)), nullptr);
  EXPECT_EQ(boss->mCollision.mPushWeight, 12) << "its body's test kind: the player's body cannot shove it";
}

// The boss's lock-on type word is the priority bit of its owner flags, which its registration (every
// frame, rewriting the range bits) leaves alone: the player's selection takes it from 3500 away,
// beyond the 3000 within which an ordinary target can be taken.
TEST_F(Em031, ThePlayersLockOnTakesTheBossFrom3500Away) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  PlacePlayer(kCentre, kCentre - 3500.0f);
  // The lock-on list is reached through static calls and outlives the test, so it is reset at both
  // ends: no target of another test is met here, and the address of this boss's mLockOn is not
  // left behind.
  CLockOnTarget::ResetList(PL_MAIN);
  for (int f = 0; f < 3; ++f) {
    // The player's move (its list comes first): the selection, then its registrations emptied;
    // then the boss's move registers it.
    CLockOnTarget::Select(0, PL_MAIN);
    CLockOnTarget::BeginFrame(PL_MAIN);
    Tick(boss);
  }
  // Within the loop a selection sees only what the Tick before it registered, so the registration
  // of the third Tick needs this further selection.
  CLockOnTarget::Select(0, PL_MAIN);
  EXPECT_GT(boss->mLockOn.mDistance, 3000.0f);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &boss->mLockOn);
  CLockOnTarget::ResetList(PL_MAIN);
}

TEST_F(Em031, APackageWithoutItsModelsMotionTableOrCollisionRemovesTheBoss) {
  for (int omit : {1, 2, 3, 5, 7, 8, 9}) {
    // A recorder for each omitted item, so a report caused by an earlier item cannot satisfy the
    // count for this one.
    AssertRecorder asserts;
    Em031Spec spec;
    spec.omit = omit;
    // The create counts the bones of the models it finds.
    Em031Package damaged(spec);
    CEm031* boss = Make(damaged);
    // A damaged package still yields a boss, unlike too many joints, for which the create returns
    // null. The missing item is met while the boss is set up, so it is already gone when Make
    // returns.
    ASSERT_NE(boss, nullptr) << omit;
    EXPECT_TRUE(boss->IsGone()) << "item " << omit;
    EXPECT_GE(asserts.Count(), 1u) << "item " << omit << " reported";
    world.Frames(1);
  }
}

TEST_F(Em031, ACarryTriggerBeyondTheFivePointsKeepsThePreviousOne) {
  AssertRecorder asserts;
  Em031Spec spec;
  spec.carryTrigger = 3;
  Em031Package three(spec);
  CEm031* boss = Make(three);
  Tick(boss);
  EXPECT_EQ(boss->mCarryIndex, 3);
  spec.carryTrigger = 7;
  Em031Package seven(spec);
  CEm031* bad = Make(seven);
  // The index starts at 0, and the trigger of 7 lies beyond the last point (4), so 0 is the
  // previous value that has to survive the frames below.
  EXPECT_EQ(bad->mCarryIndex, 0);
  Tick(bad, 3);
  EXPECT_EQ(bad->mCarryIndex, 0);
  // The bad trigger is in force for three frames. Counting only reports with this expression keeps
  // other reports out, and a boss that complained in every frame would give more than 1.
  int reports = 0;
  for (const AssertReport& r : asserts.reports) reports += r.expr == "carry point < 5" ? 1 : 0;
  EXPECT_EQ(reports, 1) << "reported once";
}

// ---- The frame ----

TEST_F(Em031, AFreezeSkipsTheActionBlockButNotSensingStationsOrTheThinkTimer) {
  CEm031* boss = Make();
  // Counted down by one a frame, 3.5 leaves 2.5, 1.5 and 0.5 after the first three frames and runs
  // out in the fourth. The frame in which it runs out already runs the action.
  boss->mFreezeTimer = 3.5f;
  const float think = boss->mThinkTimer;
  for (int f = 1; f <= 3; ++f) {
    // The byte goes 1, 0, 1, so a scan skipped in a frozen frame would leave a stale copy and fail
    // the check in that same frame.
    station[3]->mLit = static_cast<uint8_t>(f & 1);
    Tick(boss);
    EXPECT_EQ(boss->Step(), 0) << "frame " << f << ": the idle did not run";
    EXPECT_EQ(boss->mStationLit[3], f & 1) << "the stations are scanned";
    // The half frame is slack: after three frames more than 2.5 must be gone. There is no lower
    // bound, because the timer may run faster than one a frame depending on where the player
    // stands.
    EXPECT_LT(boss->mThinkTimer, think - static_cast<float>(f) + 0.5f) << "the think timer runs";
  }
  Tick(boss);
  EXPECT_EQ(boss->Step(), 1) << "the fourth frame runs the action";
}

TEST_F(Em031, BandsAndQuarters) {
  // A distance band includes its upper limit: 150 is still band 0 and 150.01 is band 1, just as
  // 250 is still band 1 and 800 still band 3.
  struct Band {
    float d;
    int band;
  } bands[] = {{0.0f, 0}, {150.0f, 0}, {150.01f, 1}, {250.0f, 1}, {250.5f, 2}, {450.0f, 2}, {800.0f, 3}, {800.5f, 4}};
  for (const Band& b : bands) EXPECT_EQ(Em031DistBand(b.d), b.band) << b.d;
  // Quarters count the vitality lost, and a limit belongs to the worse side: 0.76 is quarter 0 but
  // exactly 0.75 is quarter 1, and 0.25 is already quarter 3.
  struct Quarter {
    float ratio;
    int quarter;
  } quarters[] = {{1.0f, 0}, {0.76f, 0}, {0.75f, 1}, {0.5f, 2}, {0.26f, 2}, {0.25f, 3}, {0.0f, 3}};
  for (const Quarter& q : quarters) EXPECT_EQ(Em031HpQuarter(q.ratio), q.quarter) << q.ratio;

  CEm031* boss = Make();
  PlacePlayer(kCentre, kCentre + 150.0f);
  Tick(boss);
  EXPECT_EQ(boss->mDistBand, 0);
  PlacePlayer(kCentre, kCentre + 150.01f);
  Tick(boss);
  EXPECT_EQ(boss->mDistBand, 1) << boss->mPos.x << " " << boss->mPos.z << " " << boss->mTargetDist;
  // The third argument lifts the player off the floor. At 301 up the height band becomes 1,
  // although the floor distance is the 150 of the first placement.
  PlacePlayer(kCentre, kCentre + 150.0f, 301.0f);
  Tick(boss);
  EXPECT_EQ(boss->mHeightBand, 1);
}

TEST_F(Em031, ItShrinksInTwentyFramesOnItsLitStationAndGrowsBackInThirteen) {
  CEm031* boss = Make();
  boss->mCanStun = 0;  // no station stun: only the size is watched
  Light({6});
  int frames = 0;
  while (boss->mScale[0] > 1.0f && frames < 100) {
    // Cleared before each Tick because the idle arms the switch again; left armed, the boss on its
    // lit station would go into a stun and the frames counted would no longer be those of the
    // idle.
    boss->mCanStun = 0;
    Tick(boss);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_FLOAT_EQ(boss->mScale[1], 1.0f);
  Light({});
  frames = 0;
  while (boss->mScale[0] < 1.5f && frames < 100) {
    Tick(boss);
    ++frames;
  }
  // Thirteen equal steps over 0.5 mean a step of roughly 0.039 to 0.041: twelve fall just short of
  // 1.5, and the thirteenth would overshoot if it were not cut to the full size.
  EXPECT_EQ(frames, 13);
  EXPECT_FLOAT_EQ(boss->mScale[2], 1.5f) << "the last step is clamped";
}

// The size factor goes to the body's root joint, so the joints grow under it; the boss's world
// matrix, with which the models draw and on which the charge's burst (effect 123) starts, is the
// turn and the position alone.
TEST_F(Em031, TheSizeGrowsTheJointsAndLeavesTheWorldMatrixTurnAndPosition) {
  CEm031* boss = Make();
  PlacePlayer(boss->mPos.x, boss->mPos.z + 2000.0f);
  Tick(boss);
  ASSERT_FLOAT_EQ(boss->mScale[0], 1.5f) << "in the dark";
  // The length of the first three elements of a row is the scale along that axis: 1 for a matrix
  // that only turns, 1.5 for one that carries the size. The fourth element is set to 0 to keep it
  // out of the length.
  const auto rowLength = [](const FMATRIX& m, int row) {
    const FVECTOR r{m.m[row][0], m.m[row][1], m.m[row][2], 0.0f};
    return Vu0Length(&r);
  };
  const FMATRIX* joint = boss->JointMatrix(1);
  ASSERT_NE(joint, nullptr);
  for (int row = 0; row < 3; ++row) {
    EXPECT_NEAR(rowLength(*joint, row), 1.5f, 1e-4f) << "joint row " << row;
    EXPECT_NEAR(rowLength(boss->mWorldMatrix, row), 1.0f, 1e-4f) << "world row " << row;
  }
  boss->ChangeAction(EM031_ACT_CHARGE);
  const CEffectBase* burst = nullptr;
  // The burst comes with the run and not with the change of action, so the effects made so far are
  // searched after each frame until number 123 turns up.
  for (int f = 0; f < 200 && burst == nullptr; ++f) {
    Tick(boss);
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
      if (e.kind == 3 && e.no == 123) burst = e.work;
    }
  }
  ASSERT_NE(burst, nullptr) << "the run began";
  for (int row = 0; row < 3; ++row) EXPECT_NEAR(rowLength(burst->mMatrix, row), 1.0f, 1e-4f) << "row " << row;
}

TEST_F(Em031, TurnsOf0x400StopExactlyOnTheAngle) {
  CEm031* boss = Make();
  boss->SetYaw16(0);
  const int target = 0x1234;
  std::vector<int> steps;
  for (int i = 0; i < 8; ++i) {
    const int before = static_cast<uint16_t>(boss->Yaw16());
    // The angle is what remains to be turned, relative to the present facing. Sensing is not run
    // here, so it is worked out anew before each turn; a stale value would carry the boss past the
    // target.
    boss->mPlayerAngle = static_cast<int16_t>(target - before);
    boss->TurnToPlayer(0x400);
    steps.push_back(static_cast<uint16_t>(boss->Yaw16()) - before);
  }
  // Four full steps make 0x1000, which leaves 0x234 of 0x1234. The fifth step is cut to that
  // remainder, and the later ones stay at 0 instead of swinging back and forth.
  EXPECT_EQ(steps, (std::vector<int>{0x400, 0x400, 0x400, 0x400, 0x234, 0, 0, 0}));
  EXPECT_EQ(static_cast<uint16_t>(boss->Yaw16()), target);
}

// What its volumes meet: out of a stun nothing of the player's side strikes it (only a gimmick's
// attack, the object it threw sent back), stunned everything does.
TEST_F(Em031, ItsVolumesCarryTheStunnedAttributeOnlyWhileStunned) {
  CEm031* boss = Make();
  const FMATRIX* matrices[1] = {&boss->mWorldMatrix};
  ASSERT_NE(boss->mCollision.SetCollision(0, -1, matrices, 1), nullptr);
  boss->mCanStun = 0;
  Tick(boss);
  EXPECT_EQ(boss->mCollision.GetVolume(0)->mHitMask, EM031_ATTR_NORMAL);
  // The two stun kinds share one mask. It holds the bits of the ordinary mask 0x30CD0 and adds
  // 0x702F, which gives 0x37CFF.
  struct Case {
    int action;
    int kind;
    uint32_t attribute;
  } cases[] = {{35, 2, 0x37CFF}, {36, 1, 0x37CFF}, {2, 0, 0x30CD0}};
  for (const Case& c : cases) {
    boss->ChangeAction(c.action);
    EXPECT_EQ(boss->GetStunKind(), c.kind);
    EXPECT_EQ(boss->GetStateCode(), c.action) << "the boss camera reads the action";
    // A long freeze holds back the action block while the rest of the frame still runs, so the
    // mask is refreshed for the chosen action and the action cannot move on.
    boss->mFreezeTimer = 100.0f;  // the action stays
    Tick(boss);
    EXPECT_EQ(boss->mCollision.GetVolume(0)->mHitMask, c.attribute) << c.action;
  }
}

// Through the collision frame: the player's blow on the boss's volume strikes it only in a stun.
TEST_F(Em031, ThePlayersBlowsStrikeItOnlyInAStun) {
  CEm031* boss = Make();
  const FMATRIX* matrices[1] = {&boss->mWorldMatrix};
  ASSERT_NE(boss->mCollision.SetCollision(0, -1, matrices, 1), nullptr);
  boss->mCanStun = 0;
  world.Frames(1);  // the volume registered once
  for (const int action : {2, 35}) {
    boss->ChangeAction(action);
    boss->mFreezeTimer = 100.0f;  // the action stays
    test::CollisionActor blow{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
    // Row 3 of the world matrix is the boss's position. With the blow placed right on it in both
    // passes, contact is certain and only the boss's action can make the difference.
    blow.Place(0, boss->mWorldMatrix.m[3][0], boss->mWorldMatrix.m[3][1], boss->mWorldMatrix.m[3][2]);
    blow.manager.NewAttackNo();
    ASSERT_NE(blow.Activate(0), nullptr);
    uint32_t struck = 0;
    test::EnemyRoomFrame(room, world, {&blow}, [&] {
      // The low bit of the result marks the volume as struck. It is read from the callback during
      // the room's frame, and without a volume the value stays 0, which fails the stunned pass
      // instead of crashing.
      if (const CCollision* v = boss->mCollision.GetVolume(0)) struck = v->mResult & 1u;
    });
    EXPECT_EQ(struck, action == 35 ? 1u : 0u) << action;
  }
}

// ---- Stations ----

TEST_F(Em031, TheScanCopiesTheLitBytesAndLinksTheBossAMissingStationKeepsItsState) {
  CEm031* boss = Make();
  Light({0, 4});
  Tick(boss);
  for (int i = 0; i < EM031_STATIONS; ++i) {
    EXPECT_EQ(boss->mStationLit[i], i == 0 || i == 4 ? 1 : 0) << i;
    EXPECT_EQ(station[i]->mBoss.Get(), boss) << i;
  }
  EXPECT_EQ(boss->GetLitCount(), 2);
  // The scan finds a station by its number, so a changed number makes this one unreachable while
  // the object itself stays in place.
  station[4]->mNo = 40;  // station 4 is no longer found
  station[0]->mLit = 0;
  Tick(boss);
  EXPECT_EQ(boss->mStationLit[4], 1) << "not found: keeps its last state";
  EXPECT_EQ(boss->mStationLit[0], 0);
  // The count of the scan before is kept: 2, from the time when stations 0 and 4 were both lit.
  EXPECT_EQ(boss->GetLitCountPrev(), 2);
  // The removal takes the boss's link out of the stations. Station 4 is left out of the check
  // because its number no longer leads to it.
  boss->RequestKill();
  for (int i = 0; i < EM031_STATIONS; ++i) {
    if (i != 4) {
      EXPECT_TRUE(station[i]->mBoss.IsEmpty()) << i;
    }
  }
}

TEST_F(Em031, TheCentreWinsWhereItOverlapsAnOuterStation) {
  // The centre reaches 550 with the limit included: at z 1950 the point is still station 6, while
  // 1945, which is 555 away, falls to station 0. A point that no station covers gives -1.
  struct Case {
    float x, z;
    int station;
  } cases[] = {{2500, 1960, 6}, {2500, 1945, 0}, {2500, 2500 - 550, 6}, {3364, 1980, 1}, {0, 0, -1}, {2500, 900, 0},
               {2500, 884, -1}};
  for (const Case& c : cases) EXPECT_EQ(Em031StationAt(c.x, c.z), c.station) << c.x << ", " << c.z;
  CEm031* boss = Make();
  PlacePlayer(0.0f, 0.0f);
  Tick(boss);
  EXPECT_EQ(boss->mPlayerStation, -1);
  EXPECT_TRUE(boss->IsPlayerStationDark()) << "between stations counts as dark";
  EXPECT_EQ(boss->GetPlayerPlace(), -1);
}

TEST_F(Em031, PuttingOutAStationClearsItsLitByte) {
  CEm031* boss = Make();
  Light({6, 2});
  // The checks read the stations' own bytes, not the boss's copies, and station 2 shows that the
  // other lit station is left alone.
  boss->PutOutStation(6);
  EXPECT_EQ(station[6]->mLit, 0);
  EXPECT_EQ(station[2]->mLit, 1);
}

// ---- Think ----

// What the boss's frame reads before it thinks: its measures of the player, its vitality, the
// stations' lit bytes and which stations it and the player stand on.
void Sense(CEm031* boss) {
  // No Tick is run, so the action, the think timer and the ready flag keep what the test wrote
  // into them.
  boss->UpdateSensing();
  boss->UpdateHpRatio();
  boss->ScanStations();
}

// The boss's vitality at `ratio` of its maximum.
void SetVitality(CEm031* boss, float ratio) {
  // Only the hit points are written here. The ratio the rules work with follows in UpdateHpRatio,
  // so Sense has to be called after this.
  float max = 0.0f;
  boss->GetHpMax(&max);
  boss->mDamageResult.hp = ratio * max;
}

// The boss turned toward a point of the floor.
void TurnToward(CEm031* boss, float x, float z) {
  // Angles are 16-bit with 65536 to a full turn, measured from +z, so the x difference goes first
  // and a point straight along +z gives 0.
  boss->SetYaw16(static_cast<int16_t>(Vu0Atan2Angle16(x - boss->mPos.x, z - boss->mPos.z)));
}

TEST_F(Em031, TheThinkTimerRunsFasterWithLessVitalityAndAPlayerInTheDark) {
  // The boss on the centre station; the player on lit station 0, between stations or by the boss.
  enum Place { kOnLitStation0, kBetween, kByTheBoss };
  // The expected rates fit (2 - vitality ratio) times a factor for the player's place: 1 on a lit
  // station, 3 between stations, 9 on the boss's own dark station. At a quarter of the vitality
  // beside the boss this is 1.75 x 9 = 15.75.
  struct Case {
    float hpRatio;
    Place place;
    float rate;
  } cases[] = {{1.0f, kOnLitStation0, 1.0f},
               {0.5f, kOnLitStation0, 1.5f},
               {1.0f, kBetween, 3.0f},
               {1.0f, kByTheBoss, 9.0f},
               {0.25f, kByTheBoss, 15.75f}};
  CEm031* boss = Make();
  for (const Case& c : cases) {
    Light({0});
    if (c.place == kOnLitStation0) PlacePlayer(kEm031Stations[0].outerX, kEm031Stations[0].outerZ);
    if (c.place == kBetween) PlacePlayer(0.0f, 0.0f);
    if (c.place == kByTheBoss) PlacePlayer(kCentre + 100.0f, kCentre);
    SetVitality(boss, c.hpRatio);
    Sense(boss);
    ASSERT_EQ(boss->mOwnStation, EM031_CENTRE);
    ASSERT_EQ(boss->mPlayerStation, c.place == kOnLitStation0 ? 0 : c.place == kBetween ? -1 : EM031_CENTRE);
    // The ready flag has to be down, since a think that is already ready stops the timer.
    boss->mThinkReady = 0;
    boss->mThinkTimer = 100.0f;
    boss->UpdateThinkTimer();
    EXPECT_FLOAT_EQ(boss->mThinkTimer, 100.0f - c.rate) << c.hpRatio << " " << c.place;
  }
  // The rate of the last case, 15.75, still applies, so a single update uses up the 1.0 that is
  // left and raises the ready flag.
  boss->mThinkTimer = 1.0f;
  boss->UpdateThinkTimer();
  EXPECT_EQ(boss->mThinkReady, 1);
  boss->mThinkTimer = 50.0f;
  boss->UpdateThinkTimer();
  EXPECT_FLOAT_EQ(boss->mThinkTimer, 50.0f) << "a ready think waits for its rule";
  const float byTier[5] = {480, 360, 270, 180, 90};
  for (int tier = 0; tier < 5; ++tier) {
    boss->mLevelTier = tier;
    boss->ResetThinkTimer();
    EXPECT_FLOAT_EQ(boss->mThinkTimer, byTier[tier]);
  }
}

// The boss stands on the outer point of station 1 facing the centre; the player stands on the
// outer point of station 3, or by the boss on station 1 `ahead` of it along its facing (behind it
// when negative).
struct ThinkCase {
  const char* name;
  std::vector<int> lit;
  bool onStation3;
  float ahead;
  // Height of the player over the floor; it is used only when he stands on station 3.
  float above;
  // The cases for rules 2 and 4 run with the flag raised, those for rules 1 and 3 with it down: an
  // escape or a stance does not wait for the think timer.
  uint8_t ready;
  float thinkTimer = 0.0f;
  // The action the boss is in when it thinks, which can alter the choice: a player at middle
  // distance gives 27 out of the idle but 28 out of action 31.
  int16_t action = EM031_ACT_IDLE;
  float level = 0.0f;  // the AI level at set-up: 500 is tier 2
  float hp = 1.0f;
  // -2 means that a rule does decide and uses up the ready flag but leaves mNextAction at -1,
  // whereas with -1 ThinkRules returns false.
  int expect;  // -1: no rule decides
};

TEST_F(Em031, TheFourRulesChooseByStationsAndThePlayer) {
  // The stance follows the time left on the think timer: 170 gives 20, 70 gives 19, and 69 is too
  // late for either. Distance can outweigh direction: a player 100 behind gives 38, but one 550
  // behind gives 23.
  const ThinkCase cases[] = {
      // Rule 1: off a lit own station to its last dark neighbour (the centre, ahead).
      {"escape", {1}, true, 0, 0, 0, 0, 2, 0, 1.0f, 30},
      // Rule 2: a player on another dark station.
      {"chase", {}, true, 0, 0, 1, 0, 2, 0, 1.0f, 31},
      {"chase above, no gun", {}, true, 0, 400, 1, 0, 2, 0, 1.0f, -2},
      // Rule 3: own dark, player's lit.
      {"stance 20", {3}, true, 0, 0, 0, 170.0f, 2, 0, 1.0f, 20},
      {"stance 19", {3}, true, 0, 0, 0, 70.0f, 2, 0, 1.0f, 19},
      {"no stance", {3}, true, 0, 0, 0, 69.0f, 2, 0, 1.0f, -1},
      // Rule 4 with the player's station lit.
      {"one lit: eruption", {3}, true, 0, 0, 1, 0, 2, 0, 1.0f, 15},
      // Rule 4 with the player's station dark (the player on the boss's own).
      {"behind", {}, false, -100, 0, 1, 0, 2, 0, 1.0f, 38},
      {"close tier 2 quarter 3", {}, false, 200, 0, 1, 0, 2, 500.0f, 0.25f, 7},
      {"close tier 0", {}, false, 100, 0, 1, 0, 2, 0, 1.0f, 5},
      {"middle", {}, false, 300, 0, 1, 0, 2, 0, 1.0f, 27},
      {"middle after an escape", {}, false, 300, 0, 1, 0, 31, 0, 1.0f, 28},
      {"far", {}, false, -550, 0, 1, 0, 2, 0, 1.0f, 23},
  };
  const SEm031Station& own = kEm031Stations[1];
  const SEm031Station& other = kEm031Stations[3];
  for (const ThinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    difficult.value = c.level;
    CEm031* boss = Make(own.outerX, own.outerZ);
    TurnToward(boss, kCentre, kCentre);
    Light(c.lit);
    if (c.onStation3) {
      PlacePlayer(other.outerX, other.outerZ, c.above);
    } else {
      // The facing is made unsigned first and then turned into radians, 2 pi over 65536 for each
      // unit. Since 0 faces +z, the sine goes to x and the cosine to z.
      const float yaw = static_cast<float>(static_cast<uint16_t>(boss->GetFacing())) * (6.2831855f / 65536.0f);
      PlacePlayer(boss->mPos.x + c.ahead * std::sin(yaw), boss->mPos.z + c.ahead * std::cos(yaw));
    }
    SetVitality(boss, c.hp);
    Sense(boss);
    ASSERT_EQ(boss->mOwnStation, 1);
    ASSERT_EQ(boss->mPlayerStation, c.onStation3 ? 3 : 1);
    if (!c.onStation3) {
      ASSERT_EQ(boss->mDirCode, c.ahead < 0.0f ? 1 : 0) << "ahead or behind";
    }
    boss->mThinkReady = c.ready;
    boss->mThinkTimer = c.thinkTimer;
    // Written directly and not through ChangeAction, so the rules see the earlier action without
    // its being started.
    boss->mAction = c.action;
    boss->mActionFlags = 0;
    const bool decided = boss->ThinkRules();
    // Requested before the checks so that the case which leaves through `continue` also gives up
    // its boss before the next one is made. The fields are still read below, before any further
    // frame.
    boss->RequestKill();
    if (c.expect == -1) {
      EXPECT_FALSE(decided);
      continue;
    }
    EXPECT_TRUE(decided);
    EXPECT_EQ(boss->mNextAction, c.expect == -2 ? -1 : c.expect);
    EXPECT_EQ(boss->mThinkReady, 0);
  }
}

// The player's attack start tells every live enemy its kind; the boss keeps it as its stance byte.
TEST_F(Em031, ThePlayersAttackStartReachesTheStanceByte) {
  CEm031* boss = Make();
  room.enemySets.AddEnemy(boss);
  gWorkMove.MoveList(6);  // a frame of its list: the boss runs
  ASSERT_EQ(boss->GetLifeState(), WORK_STATE_RUNNING);
  ASSERT_EQ(boss->mStance, 255);
  // The second argument is the kind that ends up in the stance byte; the third says whether the
  // enemies are told at all.
  room.player->SetActionAttack(17, 1, 1);
  EXPECT_EQ(boss->mStance, 1);
  room.player->SetActionAttack(17, 0, 1);
  EXPECT_EQ(boss->mStance, 0);
  room.player->SetActionAttack(17, 1, 0);
  EXPECT_EQ(boss->mStance, 0) << "an attack started without its notice tells nobody";
  room.enemySets.RemoveEnemy(boss);
}

TEST_F(Em031, TheEscapeTakesTheActionOfItsDirection) {
  CEm031* boss = Make(kEm031Stations[1].outerX, kEm031Stations[1].outerZ);
  struct Case {
    uint16_t yaw;
    int action;
  } cases[] = {{0, 0}, {0x4000, 0}, {0x8000, 0}, {0xC000, 0}};
  int seen = 0;
  for (const Case& c : cases) {
    boss->SetYaw16(c.yaw);
    // The neighbours of station 1 are 0, 2 and the centre. With 0 and 2 both dark the later one
    // wins, so the target is 2 for each facing and only the direction to it changes.
    Light({1, 6});  // neighbours 0 and 2 dark: the last, 6, is lit
    Sense(boss);
    ASSERT_EQ(boss->mOwnStation, 1);
    ASSERT_TRUE(boss->ThinkEscape());
    EXPECT_EQ(boss->mTargetStation, 2) << "the last dark neighbour";
    const int dir = boss->mTargetDir;
    const int expect = dir == 0 ? 30 : dir == 1 ? 32 : dir <= 3 ? 33 : 34;
    EXPECT_EQ(boss->mNextAction, expect) << dir;
    // One bit for each action from 30 to 34. The count of bits after the loop makes sure the four
    // facings led to at least three different actions, so the mapping is not tested on one
    // direction alone.
    seen |= 1 << (expect - 30);
  }
  EXPECT_GE(__builtin_popcount(seen), 3) << "several directions met";
  Light({0, 1, 2, 6});
  Sense(boss);
  EXPECT_FALSE(boss->ThinkEscape()) << "all neighbours lit";
}

TEST_F(Em031, RuleFourTargetsTheDarkOppositeOfTheLitPlayerStation) {
  CEm031* boss = Make(kEm031Stations[3].outerX, kEm031Stations[3].outerZ);
  // Station 3 lies opposite the player's lit station 0 and is dark, so the boss's own station
  // becomes the target and what remains to be chosen is the point on it.
  Light({0, 5});
  PlacePlayer(kEm031Stations[0].outerX, kEm031Stations[0].outerZ);
  Sense(boss);
  ASSERT_EQ(boss->mOwnStation, 3);
  ASSERT_EQ(boss->mPlayerStation, 0);
  boss->mThinkReady = 1;
  boss->mThinkTimer = 0.0f;  // no stance
  ASSERT_TRUE(boss->ThinkRules());
  EXPECT_EQ(boss->mTargetStation, 3);
  EXPECT_EQ(boss->mOtherStation, 0);
  EXPECT_EQ(boss->mTargetInner, 1) << "395 from its own inner point: it leaps there";
  EXPECT_TRUE(boss->mNextAction == 13 || boss->mNextAction == 14) << boss->mNextAction;
  // Standing on the inner point of its own station, the throw follows.
  boss->mPos = FVECTOR{kEm031Stations[3].innerX, 0.0f, kEm031Stations[3].innerZ, 1.0f};
  // The first decision used up the ready flag, so it has to be raised again before the rules can
  // choose a second time.
  boss->mThinkReady = 1;
  boss->mThinkTimer = 0.0f;
  ASSERT_TRUE(boss->ThinkRules());
  EXPECT_EQ(boss->mNextAction, EM031_ACT_THROW);
}

// ---- Actions ----

TEST_F(Em031, TheSwingChainsRunTheirTablesWithoutIdle) {
  struct Case {
    int action;
    std::vector<int> tables;
  } cases[] = {{5, {41}}, {6, {3, 42}}, {7, {3, 4, 5}}};
  Em031Spec spec;
  spec.motionFrames = 60.0f;
  Em031Package slow(spec);
  for (const Case& c : cases) {
    CEm031* boss = Make(slow);
    boss->mCanStun = 0;
    boss->ChangeAction(c.action);
    std::vector<int> tables;
    int lastTable = -1;
    bool idleBefore = false;
    for (int f = 0; f < 400 && boss->mAction != EM031_ACT_IDLE; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
      // A table is noted when it differs from the one before. Action 6, for instance, gives 3 and
      // then 42, while a table repeated straight away would be listed once.
      if (boss->mTable != lastTable && boss->mAction != EM031_ACT_IDLE) {
        tables.push_back(boss->mTable);
        lastTable = boss->mTable;
      }
      // Catches an idle entered without the request to return to the centre, which would mean that
      // the chain had dropped out by another way than its proper end.
      if (boss->mAction == EM031_ACT_IDLE && boss->mReturnToCentre == 0) idleBefore = true;
    }
    EXPECT_EQ(tables, c.tables) << c.action;
    EXPECT_FALSE(idleBefore);
    EXPECT_EQ(boss->mAction, EM031_ACT_IDLE);
    EXPECT_EQ(boss->mReturnToCentre, 1) << "back to idle with return";
    boss->Kill();
  }
}

TEST_F(Em031, IdleWithReturnLeapsToTheCentreUnlessStandingThere) {
  CEm031* centre = Make();
  centre->mCanStun = 0;
  centre->ChangeAction(EM031_ACT_IDLE);
  // On the centre the request is dropped within one frame and the boss stays idle; from station 0
  // the same request becomes leap 13 with station 6 as its target.
  centre->mReturnToCentre = 1;
  Tick(centre);
  EXPECT_EQ(centre->mAction, EM031_ACT_IDLE);
  EXPECT_EQ(centre->mReturnToCentre, 0);

  CEm031* outer = Make(kEm031Stations[0].outerX, kEm031Stations[0].outerZ);
  outer->SetYaw16(0);  // facing +z, the centre ahead
  Tick(outer);
  outer->mCanStun = 0;
  outer->ChangeAction(EM031_ACT_IDLE);
  outer->mReturnToCentre = 1;
  Tick(outer);
  EXPECT_EQ(outer->mAction, 13);
  EXPECT_EQ(outer->mTargetStation, 6);
}

TEST_F(Em031, ACounterAtTierZeroNeverChainsAndOneThatMissedEndsInIdle) {
  // Tier, vitality and a landed blow decide together. Tier 0 goes back to the idle even with a
  // landed blow and a tenth of the vitality; a landed blow leads to 7 at tier 4 with full vitality
  // and to 6 at tier 2 with half.
  struct Case {
    int tier;
    float hp;
    uint8_t landed;
    int after;
  } cases[] = {{0, 0.1f, 1, EM031_ACT_IDLE}, {4, 1.0f, 0, EM031_ACT_IDLE}, {4, 1.0f, 1, 7}, {2, 0.5f, 1, 6}};
  Em031Spec spec;
  spec.frames[53] = 80.0f;
  Em031Package counter(spec);
  for (const Case& c : cases) {
    CEm031* boss = Make(counter);
    boss->ChangeAction(EM031_ACT_COUNTER);
    boss->mCanStun = 0;
    // The counter's first frame runs before the blow is delivered, so the hit falls within the
    // action.
    Tick(boss);
    boss->mLevelTier = c.tier;
    boss->mDamageResult.hp = c.hp * 10000.0f;
    // A landed counter: its blow reaches the player through his damage part.
    const FVECTOR hit = boss->mPos;
    if (c.landed != 0) room.player->mDamage.Damage(&kEm031Attacks[0], boss, &hit);
    for (int f = 0; f < 200 && boss->mAction == EM031_ACT_COUNTER; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    EXPECT_EQ(boss->mAction, c.after) << c.tier << " " << int{c.landed};
    boss->Kill();
  }
}

// The counter's blow reaches a body through that body's damage part, which tells the boss whom it
// struck: only the player counts as a landed counter.
TEST_F(Em031, ACounterFollowsUpOnlyABlowThatLandedOnThePlayer) {
  Em031Spec spec;
  spec.frames[53] = 80.0f;
  Em031Package counter(spec);
  // A bare damage part owned by an enemy actor. It takes the same attack from the same boss as the
  // player's part does, so only the body struck can explain a different outcome.
  rigs::TestActor enemy{ACTOR_KIND_ENEMY};
  SDamageParam enemyParam{};
  CDamage enemyPart;
  enemyPart.Init(&enemyParam, nullptr, nullptr, &enemy, 0);
  const struct {
    bool onPlayer;
    int after;
  } cases[] = {{true, 7}, {false, EM031_ACT_IDLE}};
  for (const auto& c : cases) {
    CEm031* boss = Make(counter);
    boss->mLevelTier = 4;  // full vitality: the follow-up is action 7
    boss->ChangeAction(EM031_ACT_COUNTER);
    boss->mCanStun = 0;
    Tick(boss);
    const FVECTOR hit = boss->mPos;
    CDamage& struck = c.onPlayer ? room.player->mDamage : enemyPart;
    struck.Damage(&kEm031Attacks[0], boss, &hit);
    for (int f = 0; f < 200 && boss->mAction == EM031_ACT_COUNTER; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    EXPECT_EQ(boss->mAction, c.after) << (c.onPlayer ? "on the player" : "on another enemy");
    boss->Kill();
  }
}

}  // namespace
