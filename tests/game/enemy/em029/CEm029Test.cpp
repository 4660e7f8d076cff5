/*
 * Plays the em029 boss and its cart through creation, both fights, hits and death, and checks
 * which numbered process follows which. The record's argument and the room number choose the
 * fight, so the room is set before Spawn. Force then puts the boss straight into a process, after
 * which either whole world frames run or RunProcessSecond takes a single step of the second fight.
 * The static sCarryHp is shared between bosses: the first fight in the corridor writes it and the
 * second starts from it. Later tests follow the cart, its rams and a run of both corridor fights
 * through the factory.
 */
#include "game/enemy/em029/CEm029.h"

#include <gtest/gtest.h>

#include "rigs/SoundCapture.h"
#include "tests/game/enemy/em029/Em029Fixture.h"

namespace {

using namespace em029_test;

// ---- Creation ----

TEST_F(Em029, CreatesInListThreeWithItsCartAndLevelsByDifficulty) {
  // The levels begin at 300, 500 and 800. Each limit is tried from both sides: 299 still gives
  // level 0 and 300 gives level 1.
  struct Case {
    float difficulty;
    int level;
  } cases[] = {{0.0f, 0}, {299.0f, 0}, {300.0f, 1}, {499.0f, 1}, {500.0f, 2}, {799.0f, 2}, {800.0f, 3}};
  for (const Case& c : cases) {
    SetDifficulty(&difficult, c.difficulty);
    CEm029* boss = Spawn(Record(), package);
    ASSERT_NE(boss, nullptr) << c.difficulty;
    EXPECT_EQ(boss->GetListIndex(), 3);
    EXPECT_EQ(boss->mLevel, c.level) << c.difficulty;
    ASSERT_NE(boss->Cart(), nullptr);
    EXPECT_EQ(boss->Cart()->GetListIndex(), 3);
    EXPECT_EQ(boss->Cart()->Boss(), boss);
    EXPECT_EQ(boss->Cart()->mLevel, c.level) << "the cart takes its boss's level";
    EXPECT_EQ(boss->Cart()->mClass, EM029_CART_CLASS_CODE);
    EXPECT_TRUE(boss->mDraw[0].GetModel()->IsCalcAlways()) << "the body is kept calculating";
    EXPECT_TRUE(boss->Cart()->mDraw[0].GetModel()->IsCalcAlways()) << "the cart is kept calculating";
    EXPECT_FLOAT_EQ(boss->mHpMax, 9000.0f);
    EXPECT_TRUE(boss->mGauge.IsEmpty()) << "no gauge file loaded: no gauge";
    Remove(boss);
  }
}

TEST_F(Em029, SkeletonsLargerThanTheirBonesAreRefused) {
  AssertRecorder asserts;
  struct Case {
    const char* name;
    Em029PackageSpec spec;
  } cases[] = {
      {"body 34", [] { Em029PackageSpec s; s.bodyJoints = 34; return s; }()},
      {"extra 10", [] { Em029PackageSpec s; s.extraJoints[1] = 10; return s; }()},
      {"fifth 6", [] { Em029PackageSpec s; s.fifthJoints = 6; return s; }()},
      {"no shadow", [] { Em029PackageSpec s; s.missing = 10; return s; }()},
  };
  for (Case& c : cases) {
    Em029Package bad(c.spec);
    SEnemyCreateData record = Record();
    // Create hands back a boss even for a bad package. The refusal comes with the set-up in the
    // first frame, which is why the package size is filled in before that frame runs.
    auto* boss = static_cast<CEm029*>(CEm029::Create(&record, bad.data()));
    ASSERT_NE(boss, nullptr) << c.name;
    boss->mPackageSize = bad.Size();
    world.Frames(1);
    EXPECT_TRUE(boss->IsGone()) << c.name << ": the set-up removes the boss";
  }
  // The recorder spans the whole loop, so this asks for at least one report per case in sum.
  EXPECT_GE(asserts.Count(), 4);
  // The bosses are only marked as gone so far; one more frame takes them out of the lists, as the
  // two counts below require.
  world.Frames(1);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
  EXPECT_TRUE(Live<CEm029>(3).empty());
}

TEST_F(Em029, ACartThatCannotSetUpLeavesTheBossAlone) {
  AssertRecorder asserts;
  Em029PackageSpec spec;
  spec.cartJoints = 34;
  Em029Package bad(spec);
  CEm029* boss = Spawn(Record(), bad);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  EXPECT_EQ(boss->Cart(), nullptr);
  EXPECT_FALSE(boss->IsGone());
  // Without a cart the runs are faster.
  Force(boss, 4);
  world.Frames(1);
  // About 1.05 times the 25 a frame that the first charge reaches with its cart attached.
  EXPECT_FLOAT_EQ(boss->Velocity().z, 26.249998f);
}

TEST_F(Em029, TheFightComesFromTheRecordAndTheRoom) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 900);
  CEm029* shown = Spawn(Record(0), package);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->mFightMode, EM029_FIGHT_DISPLAY);
  EXPECT_FLOAT_EQ(shown->mPos.x, 100.0f);
  EXPECT_FLOAT_EQ(shown->mPos.z, 300.0f);
  EXPECT_EQ(YawOf(shown), 0x1234);
  world.Frames(30);
  // In the display room the boss keeps the place and the yaw of its record. Thirty frames change
  // neither its position nor its process, so it is only shown.
  EXPECT_FLOAT_EQ(shown->mPos.x, 100.0f) << "no process runs";
  EXPECT_EQ(shown->Process(), 1);

  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
  CEm029* first = Spawn(Record(0), package);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mFightMode, EM029_FIGHT_FIRST);
  EXPECT_EQ(gBossCameraRequest.mode, 1);
  // 0xA000 of 0x10000 is 225 degrees, towards smaller x and z. The cast is needed because the yaw
  // is a signed 16-bit value, in which this heading reads -0x6000.
  EXPECT_EQ(YawOf(first), static_cast<int16_t>(0xA000)) << "facing B";
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 9000.0f) << "only room 228 carries";

  // The boss starts at (2500, 2500), so this player is straight ahead of it along z and the yaw
  // that faces the player is 0.
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  CEm029* second = Spawn(Record(1), package);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mFightMode, EM029_FIGHT_SECOND);
  EXPECT_EQ(gBossCameraRequest.mode, 2);
  EXPECT_EQ(second->Process(), 2);
  EXPECT_NEAR(second->mPos.x, 2500.0f, 0.01f);
  EXPECT_NEAR(second->mPos.z, 2500.0f, 0.01f);
  EXPECT_EQ(YawOf(second), 0) << "turned to the player";
}

TEST_F(Em029, StartsTheFirstFightAtTheStartPoint) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->Process(), 1);
  world.Frames(1);
  EXPECT_EQ(boss->Process(), 3) << "process 1 leads on at once";
  EXPECT_NEAR(boss->mPos.x, 2950.0f, 0.01f);
  EXPECT_NEAR(boss->mPos.y, 7016.0f, 0.01f);
  EXPECT_NEAR(boss->mPos.z, 2950.0f, 0.01f);
  // Starting with the braked flag already set is what lets the first charge run through without
  // its stop in the middle.
  EXPECT_EQ(boss->mFlag & (EM029_FLAG_BRAKED | EM029_FLAG_TO_B), EM029_FLAG_BRAKED | EM029_FLAG_TO_B);
}

// ---- Room 228 ----

TEST_F(Em029, TheCorridorCarriesTheFirstFightsVitality) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM029_ROOM_CORRIDOR);
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  // Spawn does not put the boss in the room's list of live enemies, so it is added by hand here;
  // the factory does this itself.
  room.enemySets.AddEnemy(boss);
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 9000.0f);
  // 8000 is still above the limit of 7200, four fifths of 9000, so the carried value simply
  // follows the boss and the boss stays listed.
  boss->mDamageResult.hp = 8000.0f;
  world.Frames(1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 8000.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1);
  boss->mDamageResult.hp = 7100.0f;
  // 7100 is below the limit, so 7200 is carried instead and the boss leaves the list. Three frames
  // are run to show that it is taken out once: the kill count stays at 1.
  world.Frames(3);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1) << "a boss out of the list is left unchanged";
  EXPECT_FALSE(boss->IsGone()) << "it keeps moving";

  // A death there still leaves 7200.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  world.Frames(1);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);

  // The second fight: from the carry, or 7000 from none.
  CEm029* next = Spawn(Record(1), package);
  ASSERT_NE(next, nullptr);
  EXPECT_FLOAT_EQ(next->Hp(), 7200.0f);
  EXPECT_FLOAT_EQ(next->mGaugeHp, 7200.0f);
  // The dying first fight keeps writing its share while it fades: let it go first.
  Remove(boss);
  // A carried value of 0 counts as none, and the next second fight then starts from 7000.
  CEm029::sCarryHp = 0.0f;
  CEm029* fresh = Spawn(Record(1), package);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FLOAT_EQ(fresh->Hp(), 7000.0f);
}

TEST_F(Em029, HitStopHoldsTheProcessesButNotTheFrame) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  ASSERT_EQ(boss->Process(), 2);
  const float timer = boss->mTimer;
  boss->mHitStop = 5.0f;
  // A bit among the high flags, which hold for one frame. Setting it shows that the frame still
  // clears them while the processes are held.
  boss->mFlag |= 0x10000000;
  // Only the move half of the frame runs here, so the draw request can be read before the draw
  // itself.
  world.MovePass();
  EXPECT_EQ(boss->mFlag & 0x10000000, 0u) << "the high bits are this frame's";
  EXPECT_FLOAT_EQ(boss->mTimer, timer) << "no process during hit-stop";
  EXPECT_TRUE(boss->IsDrawRequested()) << "drawing goes on";
  world.PostMoveAndDraw();
  // With the frame above this makes six frames against a stop of five, so at least one of them
  // runs the process again and lowers the timer.
  world.Frames(5);
  EXPECT_LT(boss->mTimer, timer);
}

TEST_F(Em029, TheHitStopCountsGameFramesWhateverItsOwnSpeed) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  rigs::EnemyWorld::SetRate(0.5f);
  world.Frames(1);
  ASSERT_FLOAT_EQ(boss->mSpeed, 0.5f);
  SAttackStatus status{};
  status.hitStop = 3.0f;
  boss->OnReaction(&status, nullptr);
  world.Frames(1);
  // At half speed the stop still loses a whole 1 in a frame, 3 to 2. Counted by the boss's own
  // speed it would stand at 2.5.
  EXPECT_FLOAT_EQ(boss->mHitStop, 2.0f);
}

// ---- First fight ----

TEST_F(Em029, TheFirstChargePassesTheMiddleAndLeavesPastB) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  ASSERT_GE(Until([&] { return boss->Process() == 4; }), 0);
  world.Frames(1);
  EXPECT_FLOAT_EQ(boss->Velocity().z, 25.0f);
  std::vector<int> seen;
  // The condition also serves as a recorder: it notes the process whenever it differs from the
  // last one noted, so a passing visit to the brake, process 7, would appear between 4 and 8.
  Until([&] {
    if (seen.empty() || seen.back() != boss->Process()) seen.push_back(boss->Process());
    return boss->Process() == 8;
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 8})) << "no brake on the first run";
  // The run ends near the corner with the small coordinates, beyond the end that the flag for B
  // points to.
  EXPECT_LT(boss->mPos.x, 400.0f);
  EXPECT_LT(boss->mPos.z, 400.0f);
}

TEST_F(Em029, ReentersAtTheEndFartherFromThePlayerAndAtAOnATie) {
  // The ends lie near 5600 and 400. A player at 3000 is 2600 from either along the axis, and this
  // tie goes to 5600; a player at 500 or 5000 sends the boss to the opposite end.
  struct Case {
    FVECTOR player;
    float x;
    bool toB;
  } cases[] = {
      {{3000.0f, 7016.0f, 3000.0f, 1.0f}, 5600.0f, true},  // equal distances
      {{500.0f, 7016.0f, 500.0f, 1.0f}, 5600.0f, true},
      {{5000.0f, 7016.0f, 5000.0f, 1.0f}, 400.0f, false},
  };
  for (const Case& c : cases) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    room.player->mPos = c.player;
    Force(boss, 8);
    ASSERT_GE(Until([&] { return boss->Process() == 9; }, 400), 0);
    EXPECT_NEAR(boss->mPos.x, c.x, 60.0f);
    EXPECT_EQ((boss->mFlag & EM029_FLAG_TO_B) != 0, c.toB);
    // The two headings are 0x8000 apart, half a turn: from the far end the boss runs towards B,
    // and from B it runs back the other way.
    const int16_t expected = c.toB ? static_cast<int16_t>(0xA000) : static_cast<int16_t>(0x2000);
    EXPECT_NEAR(YawOf(boss), expected, 2);
    Remove(boss);
  }
}

TEST_F(Em029, LapGroupsChooseChargeOrSprintAndTheBrakeExits) {
  // Process 18 is the sprint and 4 the charge. On level 0 a count of 1 still gives the sprint and
  // 2 the charge; on level 1 the sprint lasts one lap longer, so 2 gives 18 and 3 gives 4.
  struct Case {
    int level;
    int lapsBefore;
    int next;
  } reentries[] = {{0, 0, 18}, {0, 1, 18}, {0, 2, 4}, {0, 5, 4}, {0, 6, 4}, {1, 2, 18}, {1, 3, 4}, {3, 7, 4}, {3, 8, 4}};
  for (const Case& c : reentries) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    // Set before the process is forced, because the re-entry adds one lap of its own, as the count
    // below checks.
    boss->mLapCount = static_cast<uint8_t>(c.lapsBefore);
    Force(boss, 9);
    ASSERT_GE(Until([&] { return boss->Process() != 9; }, 100), 0);
    EXPECT_EQ(boss->Process(), c.next) << "level " << c.level << " laps " << c.lapsBefore;
    EXPECT_EQ(boss->mLapCount, c.lapsBefore + 1);
    EXPECT_EQ(boss->mFlag & EM029_FLAG_BRAKED, 0u) << "the next run may brake";
    Remove(boss);
  }
  // The brake goes back to the wait, process 0, until enough laps are done and then leaves by
  // process 15. The limit is 7 laps on level 0 and 9 on level 1.
  struct Brake {
    int level;
    int laps;
    int next;
  } brakes[] = {{0, 6, 0}, {0, 7, 15}, {1, 8, 0}, {1, 9, 15}};
  for (const Brake& b : brakes) {
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(b.level);
    boss->mLapCount = static_cast<uint8_t>(b.laps);
    Force(boss, 7);
    ASSERT_GE(Until([&] { return boss->Process() != 7; }, 100), 0);
    EXPECT_EQ(boss->Process(), b.next) << "level " << b.level << " laps " << b.laps;
    Remove(boss);
  }
}

TEST_F(Em029, LaterChargesBrakeOnceNearTheStart) {
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  // The start sets this flag, so it has to be cleared here for a charge that may brake.
  boss->mFlag &= ~EM029_FLAG_BRAKED;
  boss->mPos = EM029_END_POS_A;
  boss->mFlag |= EM029_FLAG_TO_B;
  boss->SetYaw16(static_cast<int16_t>(0xA000));
  Force(boss, 4);
  ASSERT_GE(Until([&] { return boss->Process() == 7; }, 400), 0);
  const float dx = boss->mPos.x - EM029_START_POS.x, dz = boss->mPos.z - EM029_START_POS.z;
  EXPECT_LT(std::sqrt(dx * dx + dz * dz), 1000.0f);
  // At 25 a frame the first position inside the circle of 1000 is still beyond 975, so a distance
  // below 950 would mean the brake came late.
  EXPECT_GT(std::sqrt(dx * dx + dz * dz), 950.0f) << "at the first frame within 1000";
  EXPECT_NE(boss->mFlag & EM029_FLAG_BRAKED, 0u);
  // After the wait the charge goes on and does not brake again.
  boss->mPos = EM029_START_POS;
  // Forced from the start point itself, inside the braking circle, with the flag now set: the
  // charge must still go on to 8 without passing through 7.
  Force(boss, 4);
  std::vector<int> seen;
  Until([&] {
    if (seen.empty() || seen.back() != boss->Process()) seen.push_back(boss->Process());
    return boss->Process() == 8;
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 8}));
}

// ---- Second fight ----

TEST_F(Em029, CirclingSwitchesOffsetsAndTurnRatesByDistance) {
  // The offsets are signed 16-bit angles: 0xBD29 is about -94 degrees and 0xC16D about -88, on
  // either side of a quarter turn. Between the two distances the old offset is kept, as 123 at
  // 1750 shows, so the boss does not flicker from one to the other. The turns are about 4 degrees
  // a step (728) far out and 1 degree (182) nearer in.
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  struct Case {
    float distance;
    int16_t before;
    int16_t offset;
    int turn;
  } cases[] = {
      {2000.0f, 0, static_cast<int16_t>(0xBD29), 728},
      {1850.0f, 0, static_cast<int16_t>(0xBD29), 182},
      {1750.0f, 123, 123, 182},
      {1600.0f, 0, static_cast<int16_t>(0xC16D), 182},
  };
  for (const Case& c : cases) {
    Force(boss, 16);
    // A high count keeps the circle from ending during the single step that is run.
    boss->mOrbitCount = 40;
    boss->mPos = FVECTOR{EM029_CENTER_POS.x, 0.0f, EM029_CENTER_POS.z - c.distance, 1.0f};
    boss->mOrbitOffset = c.before;
    boss->SetYaw16(0);  // far from the wanted heading
    boss->RunProcessSecond();
    EXPECT_EQ(boss->mOrbitOffset, c.offset) << c.distance;
    // The yaw started at 0 and the wanted heading is far off, so the yaw after one step is the
    // largest turn allowed.
    EXPECT_EQ(std::abs(YawOf(boss)), c.turn) << c.distance;
  }
}

// The boss camera of the second fight eases its view quickly while the boss runs (its forward
// speed above 3) and slowly while it stands.
TEST_F(Em029, TheSecondFightsCameraFollowsQuicklyWhileTheBossRuns) {
  CCameraBoss camera;
  camera.CCameraPlayer::Init();
  camera.Init();
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(gBossCameraRequest.mode, 2);
  ASSERT_LT(boss->Velocity().z, 3.0f);
  camera.Update();
  camera.Update();
  // The larger blend is the slower ease: 0.95 while the boss stands, 0.8 once its forward speed is
  // above 3.
  for (const float blend : camera.mBlend) EXPECT_EQ(blend, 0.95f) << "the boss stands";
  Force(boss, 4);
  world.Frames(1);
  ASSERT_GT(boss->Velocity().z, 3.0f);
  camera.Update();
  for (const float blend : camera.mBlend) EXPECT_EQ(blend, 0.8f) << "the boss runs";
}

TEST_F(Em029, EmergencesBeforeTheCallByLevel) {
  // The count needed before the call, process 7, grows with the level: 2 on level 0 and 3 on level
  // 1. One fewer leads on to the chase, process 18.
  struct Case {
    int level;
    int count;
    int next;
  } cases[] = {{0, 1, 18}, {0, 2, 7}, {1, 2, 18}, {1, 3, 7}};
  for (const Case& c : cases) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mEmergeCount = static_cast<uint8_t>(c.count);
    Force(boss, 9);
    ASSERT_GE(Until([&] { return boss->Process() != 9; }, 100), 0);
    EXPECT_EQ(boss->Process(), c.next) << c.level << "/" << c.count;
    Remove(boss);
  }
}

TEST_F(Em029, TheAimedBurstChoosesItsBranchAndCooldown) {
  // Sub-step 1 is the aimed branch and 3 the chasing one. On level 2 a cooldown still running,
  // here 10, forces the chasing branch, and either branch sets the cooldown to 1200. At difficulty
  // 4 the cooldown is left as it was.
  struct Case {
    int level;
    int difficulty;
    float cooldown;
    int subStep;
    float cooldownAfter;
  } cases[] = {
      {0, 2, 0.0f, 3, 1200.0f},  // level 0: always branch B
      {2, 2, 0.0f, 1, 1200.0f},
      {2, 2, 10.0f, 3, 1200.0f},
      {2, 4, 0.0f, 1, 0.0f},  // difficulty 4 keeps no cooldown
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mShotCooldown = c.cooldown;
    boss->mPos = EM029_CENTER_POS;  // within 600 of the centre
    Force(boss, 14);
    boss->RunProcessSecond();
    EXPECT_EQ(boss->SubStep(), c.subStep) << c.level << "/" << c.difficulty;
    // A 0 in the table's last column means unchanged, so the value is then compared with the one
    // the case started from.
    EXPECT_FLOAT_EQ(boss->mShotCooldown, c.cooldownAfter == 0.0f ? c.cooldown : c.cooldownAfter);
    if (c.subStep == 3) {
      ASSERT_EQ(Live<CEm029Shl04>().size(), 1u) << "the chasing orb";
      EXPECT_EQ(Live<CEm029Shl04>()[0]->mType, 2);
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// The chasing branch waits 30 frames from its first one for the orb, then opens the time trick.
TEST_F(Em029, TheChasingBurstOpensTheTimeTrickAfterThirtyFrames) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->mLevel, 0) << "level 0 always chases";
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};  // far beyond the orb's reach in 30 frames
  Force(boss, 14);
  EXPECT_EQ(Until([&] { return boss->Process() == 19; }, 100), 30);
  // With the flag clear, the change after 30 frames comes from the wait running out and not from a
  // hit of the orb.
  EXPECT_EQ(boss->mFlag & EM029_FLAG_CHASE_HIT, 0u) << "the orb never touched the player";
}

TEST_F(Em029, DiveShellsByDifficultyLevelAndVitality) {
  // Of 9000, a vitality of 1700 is about 19 %, 5000 about 56 % and 5500 about 61 %. At difficulty
  // 2 the lowest gives five orbs, the middle one three and the highest none, even on level 3.
  // Difficulty 4 gives three at full vitality.
  struct Case {
    int difficulty;
    int level;
    float hp;
    int count;
    int type;
  } cases[] = {
      {4, 0, 9000.0f, 3, 0}, {2, 2, 1700.0f, 5, 0}, {2, 1, 1700.0f, 5, 3},
      {2, 0, 5000.0f, 3, 3}, {2, 3, 5500.0f, 0, -1},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(c.level);
    boss->mDamageResult.hp = c.hp;
    world.Frames(1);  // the rate follows the vitality
    Force(boss, 8);
    boss->RunProcessSecond();
    const auto orbs = Live<CEm029Shl04>();
    EXPECT_EQ(static_cast<int>(orbs.size()), c.count) << c.difficulty << "/" << c.level << "/" << c.hp;
    // With no orbs this loop has nothing to run over, so the type of -1 in the last case is never
    // compared.
    for (const CEm029Shl04* orb : orbs) EXPECT_EQ(orb->mType, c.type);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, VolleysFireNothingAtLevelZero) {
  for (int level : {0, 1}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mLevel = static_cast<uint8_t>(level);
    Force(boss, 12);
    int waves = 0;
    for (int f = 0; f < 9 && boss->Process() == 12; ++f) {
      // Cut down before every step, so a shot falls due at once and nine steps are enough to see
      // whether the volley fires.
      boss->mShotTimer = 0.5f;
      boss->RunProcessSecond();
      waves = static_cast<int>(Live<CEm029Shl05>().size());
    }
    EXPECT_EQ(waves > 0, level > 0) << level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, TheTimeTrickStopsTimeAndBrightensTheBoss) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 3500.0f, 1.0f};
  Force(boss, 19);
  world.Frames(1);
  EXPECT_EQ(gFadeControl.GetColor(), 0x80FFFFFFu) << "the white flash";
  // The colour is wiped between the two checks, so the second one can only be met by a flash
  // started afterwards.
  gFadeControl.Reset();
  // The centre is at z 2500 and the player at 3500, so the boss appears 2000 to the other side:
  // 2500 - 2000 = 500.
  EXPECT_NEAR(boss->mPos.z, 500.0f, 1.0f) << "behind the centre, away from the player";
  EXPECT_NEAR(boss->mPos.y, 470.0f, 0.01f);
  world.Frames(1);
  EXPECT_EQ(room.player->mTimeControl.GetType(), TIME_CONTROL_STOP);
  EXPECT_EQ(room.player->mTimeControl.GetState(), TIME_STATE_SPREAD);
  EXPECT_EQ(boss->mBrightDraw, 1);
  EXPECT_EQ(gFadeControl.GetColor(), 0x80FFFFFFu) << "the bright draw's own flash";
  EXPECT_EQ(boss->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
  EXPECT_EQ(boss->Cart()->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
  ASSERT_GE(Until([&] { return boss->Process() == 9; }, 100), 0);
  // The emergence that follows the trick is marked by its own flag, which tells it from one that
  // follows a dive.
  EXPECT_NE(boss->mFlag & EM029_FLAG_TRICK_EMERGE, 0u);
  boss->SetBrightDraw(0);
  EXPECT_EQ(boss->mBrightDraw, 0);
  EXPECT_NE(boss->mDraw[0].GetModel()->mOtMode, MDL_OT_MODE_128);
}

// ---- Hits and death ----

TEST_F(Em029, LightReactionsFlinchThenStaggerAndAttacksBlockThem) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  // Process 20 is the flinch and 13 the stagger. The first light reaction flinches, the second
  // staggers, and the third flinches again.
  boss->SetAction(0);
  EXPECT_EQ(boss->Process(), 20);
  boss->SetAction(1);
  EXPECT_EQ(boss->Process(), 13);
  boss->SetAction(6);
  EXPECT_EQ(boss->Process(), 20) << "the count starts again";
  Force(boss, 4);
  boss->SetAction(3);
  EXPECT_EQ(boss->Process(), 13);
  Force(boss, 8);
  // With this flag up neither reaction gets through: the boss is still in process 8 after both
  // calls.
  boss->mFlag |= EM029_FLAG_NO_STAGGER;
  boss->SetAction(3);
  boss->SetAction(0);
  EXPECT_EQ(boss->Process(), 8);
}

TEST_F(Em029, HitsStaggerOnlyOnJointSixAndAlwaysDamage) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.hitType = 0;
  hit.damage = 100.0f;
  hit.critical = 0.0f;
  // The record's first byte (the reaction it asks of an enemy) decides; the rate class does not.
  struct Case {
    uint8_t reaction;
    uint8_t rateClass;
    int joint;
    bool busy;
    bool stagger;
  } cases[] = {{3, 0, 6, false, true},  {4, 0, 6, false, true},  {5, 0, 6, false, true},  {7, 0, 6, false, true},
               {3, 0, 2, false, false}, {1, 0, 6, false, false}, {6, 0, 6, false, false}, {3, 0, 6, true, false},
               {1, 3, 6, false, false}, {2, 5, 6, false, false}};
  for (const Case& c : cases) {
    Force(boss, 4);
    // The whole flag word is replaced, not just one bit, so nothing left by the case before can
    // hold the stagger back.
    boss->mFlag = c.busy ? EM029_FLAG_NO_STAGGER : 0u;
    hit.enemyReaction = c.reaction;
    hit.attackClass = c.rateClass;
    const float before = boss->Hp();
    boss->OnHit(&hit, nullptr, &boss->mPos, c.joint);
    EXPECT_EQ(boss->Process() == 13, c.stagger)
        << int{c.reaction} << "/" << int{c.rateClass} << "/" << c.joint << "/" << c.busy;
    EXPECT_LT(boss->Hp(), before) << "the hit still damages";
    EXPECT_FLOAT_EQ(boss->mLookTimer, 60.0f);
  }
  boss->mDamageResult.hp = 0.0f;
  // A boss at vitality 0 refuses to change process, so late requests cannot pull it out of its
  // death.
  boss->SetProcess(3);
  EXPECT_NE(boss->Process(), 3) << "no process change at vitality 0";
}

// The boss's damage parameters rate attack class 3 at 110 and class 2 at 90: a hit of class 3 leaves
// the material's two marks (values 18 and 303), one of class 2 none; the cart leaves none at all.
TEST_F(Em029, AHitOfAMaterialRatedAbove100LeavesTheMaterialsMarksOnTheBossOnly) {
  world.RegisterEffects({{3, 18}, {3, 303}});
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  auto materialMarks = [] {
    int n = 0;
    // Counts the marks made so far by adding 1 for each match, so a hit's own marks are the
    // difference between the counts before and after it.
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == 3 && (e.no == 18 || e.no == 303);
    return n;
  };
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.hitType = 0;
  hit.damage = 1.0f;
  hit.critical = 0.0f;
  hit.sparkDirection = 0;  // a slash
  const struct {
    uint8_t attackClass;
    int marks;
  } cases[] = {{2, 0}, {3, 2}};
  for (const auto& c : cases) {
    hit.attackClass = c.attackClass;
    const int before = materialMarks();
    boss->OnHit(&hit, nullptr, &boss->mPos, 2);
    EXPECT_EQ(materialMarks() - before, c.marks) << int{c.attackClass};
  }
  CEm029Cart* cart = boss->Cart();
  ASSERT_NE(cart, nullptr);
  const int before = materialMarks();
  // This is the same hit of class 3 that has just left two marks on the boss, so the difference
  // lies in who was hit and not in the attack.
  cart->Damage(&hit, nullptr, &cart->mPos);
  EXPECT_EQ(materialMarks(), before) << "the cart's marks come from its table alone";
}

TEST_F(Em029, DeathPlaysItsMotionFadesAndPaysByRoom) {
  // In the corridor the second fight pays as the death begins, rooms 417 and 438 pay only by the
  // time the boss is gone, and room 100 and the corridor's first fight pay nothing.
  struct Case {
    int room;
    int32_t word40;
    bool atStart;
    bool atEnd;
  } cases[] = {{EM029_ROOM_CORRIDOR, 1, true, false}, {417, 1, false, true}, {438, 0, false, true},
               {100, 1, false, false}, {EM029_ROOM_CORRIDOR, 0, false, false}};
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    // The event belongs to the room and outlives each boss, so the rewards of the case before are
    // cleared first.
    room.event.mRewardOrb = 0;
    room.event.mRewardStyle = 0.0f;
    CEm029* boss = Spawn(Record(c.word40), package);
    ASSERT_NE(boss, nullptr);
    boss->SetAction(COM_ACT_DEATH_GROUND);
    EXPECT_EQ(boss->CWork::mStep[0], 2);
    EXPECT_FLOAT_EQ(boss->Hp(), 0.0f);
    // Worked out while the boss is still there, since it is needed again after the boss has gone.
    const int expected = static_cast<int>(boss->ScaleOrbAmount(9000));
    EXPECT_EQ(room.event.mRewardOrb, c.atStart ? expected : 0) << c.room;
    world.Frames(1);
    EXPECT_EQ(boss->mMotionNo, 13);
    const int frames = Until([&] { return boss->IsGone(); }, 200);
    ASSERT_GE(frames, 60) << "the fade takes 60 frames";
    EXPECT_EQ(room.event.mRewardOrb, c.atStart || c.atEnd ? expected : 0) << c.room;
    EXPECT_FLOAT_EQ(room.event.mRewardStyle, c.atStart || c.atEnd ? 7000.0f : 0.0f);
    world.Frames(2);
    EXPECT_TRUE(Live<CEm029Cart>(3).empty()) << "the cart ends with its boss";
  }
}

// The recovery's value (802, on joint 6) and the death's (735, on joint 1) follow the boss's bones;
// made to outlast its fade, they let go of the bones when the boss goes and its bones with it.
struct Em029LastingValues : Em029 {
  void SetUp() override {
    // Registered before the rig's short ones; child 899 is the rig's value child.
    for (int16_t no : {802, 735}) {
      // Register is given a pointer into a member of the fixture, not into a local of SetUp, so
      // the bytes stay in place while the test runs.
      gValueMgr.Register(lasting.data(), static_cast<uint32_t>(lasting.size()), no);
    }
    Em029::SetUp();
  }
  std::vector<uint8_t> lasting = formats::WriteValue({formats::ValueEntry{1, 899, 2000}});
};

TEST_F(Em029LastingValues, ItsValuesLetGoOfItsBonesWhenItGoes) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 417);
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  const auto count = [](int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == 3 && e.no == no ? 1 : 0;
    return n;
  };
  Force(boss, 14);
  world.Frames(1);
  ASSERT_EQ(count(802), 1) << "the recovery's value";
  boss->SetAction(COM_ACT_DEATH_GROUND);
  // The death's value does not come with the action itself but some way into the death, so it is
  // waited for.
  ASSERT_GE(Until([&] { return count(735) == 1; }, 200), 0) << "the death's value";
  ASSERT_GE(Until([&] { return boss->IsGone(); }, 200), 0);
  world.Frames(2);
  EXPECT_TRUE(Live<CEm029Cart>(3).empty());
  // Both must still exist here, or the next check would pass just because nothing was left to
  // follow a bone.
  EXPECT_EQ(count(802) + count(735), 2) << "they outlast the boss";
  EXPECT_EQ(rigs::EffectEnv::FollowingReleased(), 0);
}

// ---- The cart ----

TEST_F(Em029, CartHitsFallOnTheOwnersVitalityOnly) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.damage = 300.0f;
  hit.critical = 0.0f;
  // Both gauge damages are set so that they would show if the cart passed them on; only the
  // vitality loss reaches the boss.
  hit.gauge1Damage = 50.0f;
  hit.gauge2Damage = 50.0f;
  const float gauges[2] = {boss->mDamageResult.gauge1, boss->mDamageResult.gauge2};
  cart->Damage(&hit, nullptr, &cart->mPos);
  EXPECT_LT(boss->Hp(), 9000.0f);
  EXPECT_FLOAT_EQ(cart->Hp(), 99999.0f);
  EXPECT_FLOAT_EQ(boss->mDamageResult.gauge1, gauges[0]);
  EXPECT_FLOAT_EQ(boss->mDamageResult.gauge2, gauges[1]);
  boss->mDamageResult.hp = 0.0f;
  // Another hit at vitality 0 must leave it at 0 and not take it below.
  cart->Damage(&hit, nullptr, &cart->mPos);
  EXPECT_FLOAT_EQ(boss->Hp(), 0.0f);
}

// The sound engine before the world: it takes the game memory first.
struct Em029SoundFirst {
  rigs::SoundCapture sounds;
};
// Bases are built from left to right and taken down in reverse, so this order alone makes the
// sound capture first and ends it last. Swapping the two would build the world before it.
struct Em029Heard : Em029SoundFirst, Em029 {};

// A hit on the cart plays the attack's sound ten numbers on, with its second half: the system
// sound in the high 16 bits of the record's sound.
// An attack of the cart that lands holds its volumes' lifetimes for the attack's hit-stop only:
// a volume of the cart timed for 10 frames is let go once the 60 frames of the hit-stop are over.
TEST_F(Em029, TheCartsHitStopEnds) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  Force(boss, 0);  // waits 360 frames and more on level 0
  world.Frames(1);
  CEm029Cart* cart = boss->Cart();
  ASSERT_NE(cart, nullptr);
  // The frame counts below rest on this value: the volume needs 60 frames of stop and its own 10,
  // 70 in all. It is still held after 40 frames and gone after 80.
  ASSERT_FLOAT_EQ(kEm029AttackStatus[0].hitStop, 60.0f);
  cart->AttackHit(&kEm029AttackStatus[0], room.player.get(), nullptr);
  ASSERT_NE(cart->mCollision.SetCollision(0, 10, cart->mpBoneMatrix, EM029_BODY_BONES), nullptr);
  world.Frames(40);
  EXPECT_NE(cart->mCollision.GetVolume(0), nullptr) << "held by the hit-stop";
  world.Frames(40);
  EXPECT_EQ(cart->mCollision.GetVolume(0), nullptr) << "its 10 frames ran after the hit-stop";
  // The boss is still in its wait, so no change of process can have removed the volume.
  EXPECT_EQ(boss->Process(), 0);
}

TEST_F(Em029Heard, ACartHitPlaysBothHalvesOfTheAttacksSound) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  ASSERT_NE(cart, nullptr);
  SAttackStatus hit = kEm029AttackStatus[2];
  hit.damage = 300.0f;
  hit.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  // Sounds from the spawn are dropped, so a match below can only come from the hit.
  sounds.played.clear();
  cart->Damage(&hit, nullptr, &cart->mPos);
  // Checked first, so that a hit which was not taken is not mistaken for a missing sound.
  ASSERT_LT(boss->Hp(), 9000.0f) << "the hit is taken";
  bool second = false;
  for (const rigs::PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
  EXPECT_TRUE(second) << "system sound 5";
}

TEST_F(Em029, MotionChangesKeepTheWheelAngles) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  world.Frames(3);
  cart->mWheelAngle[0] = 1000;
  // A reference that does not fit the new motion. The change of motion has to take a new one, or
  // the next frame would add the difference to the wheel's angle.
  cart->mWheelRef[0] = 555;
  boss->SetMotion(7);
  EXPECT_EQ(cart->mWheelAngle[0], 1000);
  world.Frames(1);
  EXPECT_EQ(cart->mWheelAngle[0], 1000) << "a still wheel motion adds nothing after the re-base";
}

TEST_F(Em029, AFactoryCartRemovesItselfAndLeavesTheLiveList) {
  SEnemyCreateData record = rigs::EnemyRecord(EM029_CART_ENEMY_ID);
  // Made on its own, with no boss to own it: the cart gives itself up in its first frame, and the
  // frame after that takes it off the live list.
  CEm029Cart* cart = static_cast<CEm029Cart*>(CEm029Cart::Create(&record, package.data(), 0));
  ASSERT_NE(cart, nullptr);
  room.enemySets.AddEnemy(cart);
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  world.Frames(1);
  EXPECT_TRUE(cart->IsGone());
  world.Frames(1);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
}

// ---- Attack requests ----

}  // namespace

namespace {

// ---- Both fights of the corridor through the real factory ----

TEST_F(Em029, TheFactoryPlaysBothCorridorFights) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM029_ROOM_CORRIDOR);
  room.player->mPos = FVECTOR{3000.0f, 7016.0f, 3200.0f, 1.0f};
  CFactoryEnemy factory;
  SEnemyCreateData record = Record(0);
  auto* first = static_cast<CEm029*>(factory.Create(&record, package.data()));
  ASSERT_NE(first, nullptr);
  // The size is not part of the factory call, so it is filled in before the first frame, in which
  // the boss sets itself up.
  first->mPackageSize = package.Size();
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);
  world.Frames(1);
  ASSERT_FALSE(first->IsGone());
  ASSERT_NE(first->Cart(), nullptr);
  // A lap: the charge, the leave past B and the re-entry.
  ASSERT_GE(Until([&] { return first->Process() == 9; }, 600), 0);
  // The lap is counted while the re-entry runs: still 0 when process 9 is reached and 1 once it
  // has been left.
  EXPECT_EQ(first->mLapCount, 0);
  ASSERT_GE(Until([&] { return first->Process() != 9; }), 0);
  EXPECT_EQ(first->mLapCount, 1);
  // Down to below four fifths: the fight hands 7200 on and leaves the live list.
  first->mDamageResult.hp = 7000.0f;
  world.Frames(2);
  EXPECT_FLOAT_EQ(CEm029::sCarryHp, 7200.0f);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  // Ended before the second fight is made, so the first boss can no longer write the carried
  // vitality.
  Remove(first);

  record = Record(1);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  auto* second = static_cast<CEm029*>(factory.Create(&record, package.data()));
  ASSERT_NE(second, nullptr);
  second->mPackageSize = package.Size();
  world.Frames(1);
  // The 7200 handed on by the first fight, not the 7000 of a fight with nothing carried.
  EXPECT_FLOAT_EQ(second->Hp(), 7200.0f);
  // Circling after the start and the turn.
  ASSERT_GE(Until([&] { return second->Process() == 16 || second->Process() == 17; }, 200), 0);
  second->mOrbitCount = 1;  // the next lap mark ends the circle
  ASSERT_GE(Until([&] { return second->Process() == 5 || second->Process() == 6; }, 60), 0);
  // The curve, the short run, the volley, the charged shots and the long run into a dive.
  ASSERT_GE(Until([&] { return second->Process() == 8; }, 600), 0);
  ASSERT_GE(Until([&] { return second->SubStep() == 2; }, 60), 0);
  EXPECT_NE(second->mFlag & EM029_FLAG_HIDDEN, 0u) << "out of sight";
  ASSERT_GE(Until([&] { return second->Process() == 9; }, 200), 0);
  const float dx = second->mPos.x - EM029_CENTER_POS.x, dz = second->mPos.z - EM029_CENTER_POS.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2000.0f, 20.0f) << "it emerges away from the player";
  // The player is at z 4500 and the centre at 2500, so a smaller z is the side away from the
  // player.
  EXPECT_LT(second->mPos.z, EM029_CENTER_POS.z);
  // A stagger in the chase opens the time trick (branch B on level 0); the emergence takes none.
  second->SetAction(2);
  EXPECT_EQ(second->Process(), 9);
  ASSERT_GE(Until([&] { return second->Process() == 18; }, 100), 0);
  world.Frames(1);  // a frame of the chase itself
  second->SetAction(2);
  ASSERT_EQ(second->Process(), 13);
  world.Frames(1);
  // Cut short so that the stagger ends soon and its follow-up, the time trick in process 19, can
  // be waited for.
  second->mTimer = 1.0f;
  ASSERT_GE(Until([&] { return second->Process() == 19; }, 100), 0);
  ASSERT_GE(Until([&] { return second->mBrightDraw != 0; }, 10), 0);
  EXPECT_EQ(room.player->mTimeControl.GetType(), TIME_CONTROL_STOP);
  ASSERT_GE(Until([&] { return second->Process() == 9; }, 100), 0);
}

}  // namespace

namespace {

TEST_F(Em029, StaggerAndFlinchKeepTheLightAtItsUsualValue) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  for (int process : {13, 20}) {
    // A value far from the usual one, which is about 0.0000007, so the check holds only if the
    // process itself writes the light in its step.
    boss->mLightValue[0] = 0.5f;
    Force(boss, process);
    boss->RunProcessSecond();
    EXPECT_FLOAT_EQ(boss->mLightValue[0], 1.0f / (1200.0f * 1200.0f)) << process;
  }
}

TEST_F(Em029, ShellsOutliveTheBossesStagger) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  Force(boss, 14);  // level 0: the chasing orb at once, in the stagger
  world.Frames(3);
  EXPECT_NE(boss->mStatusFlags & EM029_STATUS_STAGGER, 0u);
  EXPECT_EQ(Live<CEm029Shl04>().size(), 1u);
  // The boss's death ends them.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  // The same orb that lived through the stagger must be gone two frames after the death action.
  world.Frames(2);
  EXPECT_TRUE(Live<CEm029Shl04>().empty());
}

TEST_F(Em029, ThePlayerAboveTheRamsByTheirHeights) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  struct Case {
    float above;
    uint16_t bits;
  } cases[] = {{250.0f, 0}, {350.0f, 0x0001}, {450.0f, 0x0101}};
  // The low bit stands for one ram and 0x100 for the cart's. At 250 above neither counts, at 350
  // only the low bit, at 450 both, so the cart's ram asks for more height.
  for (const Case& c : cases) {
    // Cleared for each height, so bits left from the one before cannot pass for new ones.
    boss->mAboveBits = 0;
    room.player->mPos = FVECTOR{boss->mPos.x, boss->mPos.y + c.above, boss->mPos.z, 1.0f};
    // Both rams are told that they touch the player's body (0x1000), so only the height decides.
    // The move pass that follows reads these results.
    boss->mRam.GetVolume(0)->mResult = 0x1000;
    boss->Cart()->mRam.GetVolume(0)->mResult = 0x1000;
    world.MovePass();
    EXPECT_EQ(boss->mAboveBits, c.bits) << c.above;
    world.PostMoveAndDraw();
  }
}

// The rams of the boss and of its cart touch the player's body alone: another enemy's body on the
// same spot is not touched (nor the boss's own body, which its ram would push about).
TEST_F(Em029, TheRamsTouchThePlayerAlone) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(ram->GetVolume(0), nullptr);
    // A copy, so both probes go to the same spot even if the ram moves later.
    const FVECTOR at = ram->GetVolume(0)->mCentre;
    test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
    test::CollisionActor enemy{2, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_ENEMY};
    for (test::CollisionActor* a : {&player, &enemy}) {
      a->manager.mPushWeight = 0;  // probes: a touch is reported, nobody pushed
      a->Place(0, at.x, at.y, at.z);
      ASSERT_NE(a->Activate(0), nullptr);
    }
    uint32_t touched = 0;
    // The result is picked up by the callback inside the frame and kept in a local for the checks
    // after it.
    test::EnemyRoomFrame(room, world, {&player, &enemy}, [&] { touched = ram->GetVolume(0)->mResult; });
    EXPECT_NE(touched & 0x1000u, 0u) << "the player's body";
    EXPECT_EQ(touched & 0x4000u, 0u) << "no enemy's body";
  }
}

// The player's body pressed into a ram gives way alone (the ram's owner is not shoved), and stands
// carried on it; the boss's own volumes are as firm.
TEST_F(Em029, ThePlayersBodyGivesWayToTheRamsAndIsCarriedOnThem) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    const CCollision* volume = ram->GetVolume(0);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mCarry, 1) << "it carries the bodies standing on it";
    test::CollisionActor player{0, {{COLLISION_ENTRY_PUSH, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
    // A sphere of radius 40 with its centre 20 above the top reaches 40 - 20 = 20 below it, which
    // is the overlap the player has to give way by.
    player.Place(0, volume->mCentre.x, TopOf(*volume) + 20.0f, volume->mCentre.z);  // sunk 20 into its top
    ASSERT_NE(player.Activate(0), nullptr);
    FVECTOR rammed{};
    test::EnemyRoomFrame(room, world, {&player}, [&] {
      // The last row of the correction matrix holds the shift given to the ram; its three parts
      // are added up as absolute values, so opposite signs cannot cancel out.
      const FMATRIX& m = ram->mCorrection[0];
      rammed = FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
    });
    EXPECT_NEAR(player.Moved().y, 20.0f, 0.01f) << "the player gives way by the whole overlap";
    EXPECT_EQ(std::fabs(rammed.x) + std::fabs(rammed.y) + std::fabs(rammed.z), 0.0f) << "the ram is not shoved";
  }
  int bosses = 0;
  for (const CEm029* boss : Live<CEm029>(3)) {
    // The cart's class derives from the boss's, so the cart can turn up in this list too and is
    // passed over. The count after the loop makes sure one real boss was checked.
    if (dynamic_cast<const CEm029Cart*>(boss) != nullptr) continue;
    ++bosses;
    EXPECT_EQ(boss->mCollision.mPushWeight, 12) << "the boss's own volumes are of the same firm kind";
  }
  EXPECT_EQ(bosses, 1);
}

// Standing on a ram, the player's ground probe finds it and reads its surface: material 3, flag 8.
TEST_F(Em029, TheRamsAreGroundOfTheirOwnSurface) {
  for (CCollisionMgr* ram : Rams()) {
    ASSERT_NE(ram, nullptr);
    // The move pass runs between the start and end of the collision frame, so the ram is in place
    // before the ground is probed from 50 above its top.
    room.collisionGame.BeginFrame();
    world.MovePass();
    room.collisionGame.EndFrame();
    const CCollision* volume = ram->GetVolume(0);
    ASSERT_NE(volume, nullptr);
    const FVECTOR above{volume->mCentre.x, TopOf(*volume) + 50.0f, volume->mCentre.z, 1.0f};
    FVECTOR ground{};
    SCollisionPoly poly{};
    EXPECT_TRUE(room.stage.GetCollisionScr()->CheckGround(&above, &ground, &poly, 0));
    EXPECT_EQ(poly.attribute, 3);
    EXPECT_EQ(poly.flags, 8);
    world.PostMoveAndDraw();
  }
}

}  // namespace
