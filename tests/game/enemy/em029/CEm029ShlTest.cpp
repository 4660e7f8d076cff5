/*
 * Spawns the boss of the em029 fixture and checks the shells it and its cart send out: how many
 * there are, their spacing in frames, where they start and what ends them. Attacks are requested
 * on the cart and then run by whole world frames, with launches read from changes in the list of
 * live shells. Single shells are also made directly with Em029Spawn and stepped by their own Move,
 * often after a collision result has been written in by hand. The boss's level, the difficulty in
 * gSystemData and the player's position feed the shells, so they are set before the shell or
 * request that is to use them.
 */
#include "game/enemy/em029/CEm029Shl.h"

#include <gtest/gtest.h>

#include "tests/game/enemy/em029/Em029Fixture.h"

// The boss's shells: the rows, volleys, balls, bombs, spikes, blasts, trap orbs and the wave.
namespace {

using namespace em029_test;

TEST_F(Em029, TheRowLobsSixAndEndsNearThePlayer) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);  // bombs fly off screen too
  CEm029* boss = Spawn(Record(0), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  // 2000 away is well outside the 600 within which the row ends, and the boss is put back on its
  // cart each frame so the distance stays governed by the cart.
  room.player->mPos = FVECTOR{boss->mPos.x + 2000.0f, boss->mPos.y, boss->mPos.z, 1.0f};
  boss->mFlag |= EM029_FLAG_BUSY;
  cart->mLevel = 0;
  cart->RequestAttack(1);
  // A launch is a frame in which the number of live bombs grows, stored by its frame number so
  // that the gaps can be measured afterwards.
  std::vector<int> launches;
  for (int f = 0; f < 160; ++f) {
    const size_t before = Live<CEm029Shl02>().size();
    world.Frames(1);
    if (Live<CEm029Shl02>().size() > before) launches.push_back(f);
    boss->mPos = cart->mPos;  // keep the distance
  }
  // Six launches 15 frames apart span 5 * 15 = 75 frames, so the 160 frames run above leave time
  // for a seventh to show up and fail the count.
  ASSERT_EQ(launches.size(), 6u);
  for (size_t i = 1; i < launches.size(); ++i) EXPECT_EQ(launches[i] - launches[i - 1], 15) << i;
  // The second request gets one frame to start; then the player is put on the cart, at distance 0,
  // and the next frame has to clear bit 1, the bit of request 1.
  cart->RequestAttack(1);
  world.Frames(1);
  room.player->mPos = cart->mPos;
  world.Frames(1);
  EXPECT_EQ(cart->mAttackReq & 2u, 0u) << "within 600 the row ends";
}

TEST_F(Em029, FirstFightRequestsOnlyFromLevelTwo) {
  room.player->mPos = FVECTOR{0.0f, 7016.0f, 6000.0f, 1.0f};
  for (int level : {0, 1, 3}) {
    // The values 0, 300 and 900 give the levels 0, 1 and 3. The level is taken when the boss is
    // made, so the difficulty has to be set before Spawn.
    SetDifficulty(&difficult, level == 3 ? 900.0f : level * 300.0f);
    CEm029* boss = Spawn(Record(0), package);
    ASSERT_NE(boss, nullptr);
    world.Frames(2);
    EXPECT_EQ((boss->Cart()->mAttackReq & 2u) != 0, level == 3) << level;
    Remove(boss);
  }
}

TEST_F(Em029, TriggersRequestVolleysAndLargeValuesAreIgnored) {
  // Process 0 (the wait) is free; process 2 (the start) is busy (0x20000000).
  struct Case {
    // Trigger 255 leaves the choice to the state: request 5 with the cart-drop flag, request 2
    // without it, nothing while the process is busy. Smaller values name the request bit directly,
    // so 4 gives 1 << 4, and 40 is reported and requests nothing.
    uint8_t trigger;
    int process;
    uint32_t ownerFlags;
    uint32_t requests;
    bool reported;
  } cases[] = {
      {255, 0, EM029_FLAG_CART_DROP, 1u << 5, false}, {255, 0, 0, 1u << 2, false}, {255, 2, 0, 0, false},
      {4, 0, 0, 1u << 4, false},                     {15, 0, 0, 1u << 15, false}, {40, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Em029PackageSpec spec;
    spec.cartTrigger[c.process] = c.trigger;  // the cart plays the process's motion
    Em029Package triggered(spec);
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 9000.0f, 1.0f};
    CEm029* boss = Spawn(Record(1), triggered);
    ASSERT_NE(boss, nullptr);
    // Made anew for each case, so the reports counted below belong to this case alone.
    AssertRecorder asserts;
    Force(boss, c.process);
    for (int f = 0; f < 6; ++f) {
      // The flags are put back before every frame, so they are there in whichever of the six
      // frames the cart's motion reaches its trigger.
      boss->mFlag |= c.ownerFlags;
      world.Frames(1);
      if (boss->Cart()->mAttackReq != 0) break;
    }
    // Bit 1 is masked out, so a row requested by the fight itself does not disturb the comparison.
    EXPECT_EQ(boss->Cart()->mAttackReq & ~(1u << 1), c.requests) << int{c.trigger};
    EXPECT_EQ(asserts.Count() > 0, c.reported) << int{c.trigger};
    // KillAll and one more frame clear away the boss, its cart and the shells, so the next case
    // starts its counts from none.
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, BurstLeadsWithAnOrbOnlyWhenWeak) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  // Of a full vitality of 9000 these are 30 % and 29 %: the orb comes at 29 and not yet at 30.
  for (float hp : {2700.0f, 2610.0f}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    boss->mDamageResult.hp = hp;
    Force(boss, 0);
    // A long timer keeps the boss in its wait while the cart's attack runs, so no change of
    // process interferes with it.
    boss->mTimer = 1000.0f;
    world.Frames(1);
    boss->Cart()->RequestAttack(2);
    world.Frames(1);
    const auto orbs = Live<CEm029Shl04>();
    EXPECT_EQ(orbs.size(), hp <= 2610.0f ? 1u : 0u) << hp << " (" << int{boss->mHpRate} << " %)";
    if (!orbs.empty()) {
      EXPECT_EQ(orbs[0]->Owner(), boss->Cart()) << "the cart owns it";
    }
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, TheBurstLobsEverySixFramesAndTheSpreadDropsAfterTwenty) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);  // bombs fly off screen too
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  Force(boss, 0);
  boss->mTimer = 1000.0f;
  world.Frames(1);
  cart->RequestAttack(2);
  std::vector<int> launches;
  for (int f = 0; f < 40; ++f) {
    const size_t before = Live<CEm029Shl02>().size();
    world.Frames(1);
    if (Live<CEm029Shl02>().size() > before) launches.push_back(f);
  }
  ASSERT_EQ(launches.size(), 3u) << "level 0";
  // Three bombs six frames apart take 12 frames from first to last, well inside the 40 that were
  // run.
  for (size_t i = 1; i < launches.size(); ++i) EXPECT_EQ(launches[i] - launches[i - 1], 6) << i;

  cart->RequestAttack(3);
  // Until gives the number of frames run before the condition held, and a negative number when the
  // limit passes first, so this fixes the drop at exactly 20 frames after the request.
  EXPECT_EQ(Until([&] { return Live<CEm029Shl01>().size() == 3; }, 40), 20);
}

TEST_F(Em029, SpreadDropsBallsInOneOfFourPatterns) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  std::vector<int> patterns;
  for (int round = 0; round < 12; ++round) {
    // Ending the attack first clears what the last round left, so that the request after it starts
    // a new spread.
    boss->Cart()->EndAttack(3);
    boss->Cart()->RequestAttack(3);
    ASSERT_GE(Until([&] { return Live<CEm029Shl01>().size() == 3; }, 40), 0);
    int pattern = 0;
    for (const CEm029Shl01* ball : Live<CEm029Shl01>()) {
      // Bit 0x80 of the type marks a ball, and its index picks the bit: with balls 1 and 2 marked
      // the pattern is 2 | 4 = 6.
      if ((ball->mType & 0x80) != 0) pattern |= 1 << ball->mIndex;
    }
    patterns.push_back(pattern);
    // The balls of this round have to go before the next, or the wait for three balls would be met
    // at once by the old ones.
    for (CEm029Shl01* ball : Live<CEm029Shl01>()) ball->RequestKill();
    world.Frames(1);
  }
  // The four patterns are no ball marked (0), all three (7), the first alone (1) and the other two
  // (6). Only membership is checked, so a run need not show all four.
  for (int p : patterns) EXPECT_TRUE(p == 0 || p == 7 || p == 1 || p == 6) << p;
}

TEST_F(Em029, DropPlacesSixOrbsThenRests) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Cart* cart = boss->Cart();
  cart->RequestAttack(5);
  std::vector<int> drops;
  int made = 0;
  // Six drops 180 frames apart span 900 frames, so 1600 is only a guard; the loop normally leaves
  // when the request bit clears.
  for (int f = 0; f < 1600; ++f) {
    world.Frames(1);
    const int now = static_cast<int>(Live<CEm029Shl04>().size());
    if (now > 0) {
      drops.push_back(f);
      ++made;
      // Each orb is ended as soon as it is seen, so a frame with a live orb stands for one new
      // drop.
      for (CEm029Shl04* orb : Live<CEm029Shl04>()) orb->RequestKill();
    }
    // Refilled every frame, so the boss's timed process does not run out during the hundreds of
    // frames the drops take.
    boss->mTimer = 1000.0f;
    if ((cart->mAttackReq & (1u << 5)) == 0) break;
  }
  ASSERT_EQ(made, 6);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_EQ(drops[i] - drops[i - 1], 180) << i;
  EXPECT_EQ(cart->mAttackReq & (1u << 5), 0u);
}

// ---- Shells ----

TEST_F(Em029, SpikesArePlacedAroundThePlayerByLevel) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->SetYaw16(0);
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 1000.0f, 1.0f};
  // The level is read as the spike is made. At level 3 index 6 hangs 350 straight above the player
  // and index 1 sits at height 50; at level 0 the same index 1 sits 300 to the side at height 200.
  boss->mLevel = 3;
  CEm029Shl00* top = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 6);
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->mPos.x, 1000.0f, 0.01f);
  EXPECT_NEAR(top->mPos.y, 350.0f, 0.01f);
  EXPECT_NEAR(top->mPos.z, 1000.0f, 0.01f);
  CEm029Shl00* side = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 1);
  ASSERT_NE(side, nullptr);
  EXPECT_NEAR(side->mPos.y, 50.0f, 0.01f);
  boss->mLevel = 0;
  CEm029Shl00* quarter = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 1);
  EXPECT_NEAR(quarter->mPos.x, 1300.0f, 0.5f);
  EXPECT_NEAR(quarter->mPos.y, 200.0f, 0.01f);
  // Index 6 waits 110 + 18 frames, then flies at most 300 frames.
  int waited = Until([&] { return top->Velocity().z > 0.0f; }, 200);
  EXPECT_EQ(waited, 110 + 18);
}

TEST_F(Em029, BallsStartSlowBehindAFastCartAndBurstOnTouch) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->Velocity().z = 10.0f;
  CEm029Shl01* slow = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0, 1);
  ASSERT_NE(slow, nullptr);
  // With the boss at speed 10 the ball starts at that same speed; at 16, below, it starts at only
  // 5.
  EXPECT_FLOAT_EQ(slow->Velocity().z, 10.0f);
  // A full turn is 0x10000, so taking off 0x8000 turns the ball to face backwards. The cast wraps
  // the result into 16 bits: a yaw of 0 becomes -0x8000.
  EXPECT_EQ(YawOf(slow), static_cast<int16_t>(YawOf(boss) - 0x8000));
  boss->Velocity().z = 16.0f;
  CEm029Shl01* fast = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0x80, 2);
  EXPECT_FLOAT_EQ(fast->Velocity().z, 5.0f);
}

// The spikes and the balls, which have shadows, are kept calculating; the bombs, which have none,
// are not.
TEST_F(Em029, ShellsWithShadowsAreKeptCalculating) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);  // the cart's bones in place
  CEm029Shl00* spike = Em029Spawn<CEm029Shl00>(boss, nullptr, 0, 1);
  CEm029Shl01* ball = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0, 1);
  CEm029Shl02* bomb = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  ASSERT_TRUE(spike != nullptr && ball != nullptr && bomb != nullptr);
  EXPECT_TRUE(spike->mDraw.GetModel()->IsCalcAlways());
  EXPECT_TRUE(ball->mDraw.GetModel()->IsCalcAlways());
  EXPECT_FALSE(bomb->IsGone());
  EXPECT_FALSE(bomb->mDraw.GetModel()->IsCalcAlways());
}

TEST_F(Em029, BombsAreRefusedWhenThePlayerCannotBeReached) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);  // the cart's bones in place
  // 0x100 is the bit for the player standing on the cart. It refuses the bomb even at difficulty
  // 4, and a refused bomb still comes back as a pointer, already gone.
  boss->mAboveBits = 0x100;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm029Shl02* above = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  ASSERT_NE(above, nullptr);
  EXPECT_TRUE(above->IsGone()) << "the player stands on the cart";
  boss->mAboveBits = 0;
  // This action of the player blocks bombs at difficulty 2 but not at 4, so the two spawns below
  // differ in the difficulty alone.
  room.player->mActionKind = 44;
  CEm029Shl02* hard = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  EXPECT_FALSE(hard->IsGone()) << "difficulty 4 fires anyway";
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  CEm029Shl02* blocked = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  EXPECT_TRUE(blocked->IsGone());
  // The launch speed clamps the distance to 1000..4000 for types 0 and 2, not for type 1.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  room.player->mActionKind = 0;
  room.player->mPos = boss->mPos;
  CEm029Shl02* near = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  // The player is at the boss, so the distance is raised to the lower bound of 1000: over 85
  // frames that is about 11.8 a frame, and over the 73 of type 2 about 13.7.
  EXPECT_FLOAT_EQ(near->Velocity().z, 1000.0f / 85.0f);
  CEm029Shl02* grouped = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 2, 0x21);
  EXPECT_FLOAT_EQ(grouped->Velocity().z, 1000.0f / 73.0f);
}

TEST_F(Em029, TheFanAndTheCrossOfTheChargedShots) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  boss->SetYaw16(0);
  for (int level : {0, 2}) {
    boss->mLevel = static_cast<uint8_t>(level);
    CEm029Shl03* fan = Em029Spawn<CEm029Shl03>(boss, boss->GetBone(15), 1, 0);
    ASSERT_NE(fan, nullptr);
    world.Frames(31);
    std::vector<int> yaws;
    for (CEm029Shl03* s : Live<CEm029Shl03>()) {
      // The shell that sends out the fan is of the same class, so the list is filtered down to the
      // spheres.
      if (s->mType == EM029_SHL03_SPHERE) yaws.push_back(YawOf(s));
    }
    const std::vector<int> expected =
        level == 0 ? std::vector<int>{-0x4000, 0, 0x4000} : std::vector<int>{-0x4000, -0x2000, 0, 0x2000, 0x4000};
    ASSERT_EQ(yaws.size(), expected.size()) << level;
    // 0x4000 is a quarter turn: three spheres stand 90 degrees apart, five stand 45 apart. The
    // tolerance of 200 is about 1.1 degrees. Entries are compared in list order, so the spheres
    // must also be made from the lowest yaw up.
    for (size_t i = 0; i < yaws.size(); ++i) EXPECT_NEAR(yaws[i], expected[i], 200) << level << "/" << i;
    gWorkMove.KillAll();
    world.Frames(1);
    boss = Spawn(Record(1), package);
    boss->SetYaw16(0);
  }
  // The cross closes on where the player stood when it started.
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 1000.0f, 1.0f};
  Em029Spawn<CEm029Shl03>(boss, boss->GetBone(15), 2, 0);
  world.Frames(1);
  // Moved away after the first frame, so spheres that followed the player would miss the point
  // checked below.
  room.player->mPos = FVECTOR{-3000.0f, 0.0f, 0.0f, 1.0f};
  world.Frames(30);
  auto spheres = Live<CEm029Shl03>();
  std::erase_if(spheres, [](CEm029Shl03* s) { return s->mType != EM029_SHL03_SPHERE; });
  ASSERT_EQ(spheres.size(), 4u);
  // 1 + 30 + 49 = 80 frames after the spawn the four meet. The pointers collected above are used
  // again afterwards, so the spheres must still exist by then.
  world.Frames(49);
  for (CEm029Shl03* s : spheres) {
    EXPECT_NEAR(s->mPos.x, 1000.0f, 25.0f);
    EXPECT_NEAR(s->mPos.z, 1000.0f, 25.0f);
  }
}

TEST_F(Em029, ABlastHurtsForTwentyOneFrames) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Shl03* blast = Em029Spawn<CEm029Shl03>(boss, nullptr, EM029_SHL03_BLAST, 0);
  ASSERT_NE(blast, nullptr);
  int hurting = 0;
  for (int f = 0; f < 70 && !blast->IsGone(); ++f) {
    world.MovePass();
    // Looked at between the move pass and the rest of the frame. Timer values 32 to 52, both
    // included, make 52 - 32 + 1 = 21 frames.
    if (blast->mCollision.GetVolume(0) != nullptr && blast->mCollision.GetVolume(0)->mUpdated != 0 &&
        blast->mTimer >= 32.0f && blast->mTimer <= 52.0f) {
      ++hurting;
    }
    world.PostMoveAndDraw();
  }
  EXPECT_EQ(hurting, 21);
}

TEST_F(Em029, TrapOrbs) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  // A homing orb that the time stop refuses goes at once.
  CEm029Shl04* homing = Em029Spawn<CEm029Shl04>(boss, nullptr, 0, 0);
  ASSERT_NE(homing, nullptr);
  room.player->mActionKind = 44;
  world.Frames(1);
  // 0x1000 is the result bit for the player's body. It is written by hand and Move is called
  // directly, so no collision pass comes between to replace it.
  homing->mCollision.GetVolume(0)->mResult = 0x1000;
  homing->Move();
  EXPECT_TRUE(homing->IsGone());
  room.player->mActionKind = 0;
  // Caught: spikes by level while the stop runs.
  struct Case {
    int level;
    int spikes;
  } cases[] = {{0, 4}, {1, 6}, {2, 6}, {3, 7}};
  for (const Case& c : cases) {
    // The time stop of the case before is taken back, so that this orb can start its own.
    room.player->mTimeControl.Reset();
    boss->mLevel = static_cast<uint8_t>(c.level);
    CEm029Shl04* orb = Em029Spawn<CEm029Shl04>(boss, nullptr, 0, 0);
    world.Frames(1);
    orb->mCollision.GetVolume(0)->mResult = 0x1000;
    orb->Move();
    ASSERT_EQ(orb->mState, 4) << c.level;
    // The first Move after the touch enters state 4; the number of spikes is only set by this
    // second one.
    orb->Move();
    EXPECT_EQ(orb->mShotNum, c.spikes);
    gWorkMove.KillAll();
    world.Frames(1);
    boss = Spawn(Record(1), package);
  }
  // The chasing orb closes 8 % a frame.
  room.player->mPos = FVECTOR{1000.0f, 0.0f, 0.0f, 1.0f};
  CEm029Shl04* chase = Em029Spawn<CEm029Shl04>(boss, nullptr, 2, 0);
  chase->mPos = FVECTOR{0.0f, 150.0f, 0.0f, 1.0f};
  chase->Move();
  // The gap of 1000 shrinks by 8 %, which is 80; the next step takes 8 % of the 920 left, 73.6,
  // and ends at 153.6.
  EXPECT_NEAR(chase->mPos.x, 80.0f, 0.01f);
  chase->Move();
  EXPECT_NEAR(chase->mPos.x, 80.0f + 920.0f * 0.08f, 0.01f);
}

TEST_F(Em029, ARisingOrbBecomesTouchableAfterSixtyFramesOfRising) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  room.player->mPos = FVECTOR{9000.0f, 0.0f, 9000.0f, 1.0f};
  CEm029Shl04* orb = Em029Spawn<CEm029Shl04>(boss, nullptr, 3, 0);
  ASSERT_NE(orb, nullptr);
  orb->Move();  // index 0 has no delay: the rise starts
  ASSERT_EQ(orb->mState, 2);
  // -1 means not seen yet, so an orb whose volume is never updated fails the comparison instead of
  // passing.
  int first = -1;
  for (int frame = 1; frame <= 70 && first < 0; ++frame) {
    orb->Move();
    if (orb->mCollision.GetVolume(0)->mUpdated != 0) first = frame;
  }
  EXPECT_EQ(first, 61);
}

TEST_F(Em029, TheWaveCovers645In60Frames) {
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  CEm029Shl05* wave = Em029Spawn<CEm029Shl05>(boss, boss->Cart()->GetBone(1), 0, 0);
  ASSERT_NE(wave, nullptr);
  const FVECTOR start = wave->mPos;
  int frames = 0;
  while (!wave->IsGone() && frames < 100) {
    // The wave is stepped directly and the move that ends it is counted too. 645 over 60 moves is
    // 10.75 a move on average, measured on the ground plane only.
    wave->Move();
    ++frames;
  }
  EXPECT_EQ(frames, 60);
  const float dx = wave->mPos.x - start.x, dz = wave->mPos.z - start.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 645.0f, 0.5f);
}

TEST_F(Em029, TheFanEndsAtLevelZero) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 9000.0f, 1.0f};
  for (int level : {0, 1}) {
    CEm029* boss = Spawn(Record(1), package);
    ASSERT_NE(boss, nullptr);
    // The cart's own level decides here. At level 0 the request is dropped within its first frame
    // with no bomb made; at level 1 three bombs leave at once and the request stays set.
    boss->Cart()->mLevel = static_cast<uint8_t>(level);
    boss->Cart()->RequestAttack(1);
    world.Frames(1);
    EXPECT_EQ((boss->Cart()->mAttackReq & 2u) != 0, level > 0) << level;
    EXPECT_EQ(Live<CEm029Shl02>().size(), level > 0 ? 3u : 0u) << level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em029, BombsExplodeOnlyFallingAndBallsBurstOnTouch) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm029* boss = Spawn(Record(1), package);
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  CEm029Shl02* bomb = Em029Spawn<CEm029Shl02>(boss, boss->Cart()->GetBone(17), 0, 0);
  ASSERT_NE(bomb, nullptr);
  bomb->Move();  // launched, rising
  ASSERT_GT(bomb->Velocity().y, 0.0f);
  bomb->mCollision.GetVolume(0)->mResult = 0x20000;  // the floor
  bomb->Move();
  EXPECT_EQ(bomb->mState, 1) << "no blast while rising";
  // Turned downwards by hand, so the same floor result that was ignored in the rise now leads to
  // state 2.
  bomb->Velocity().y = -3.0f;
  bomb->mCollision.GetVolume(0)->mResult = 0x20000;
  bomb->Move();
  EXPECT_EQ(bomb->mState, 2);
  CEm029Shl01* ball = Em029Spawn<CEm029Shl01>(boss, boss->Cart()->GetBone(17), 0x80, 0);
  ASSERT_NE(ball, nullptr);
  ball->Move();
  ball->mCollision.GetVolume(0)->mResult = 0x1;  // the player's attack
  ball->Move();
  EXPECT_EQ(ball->mState, 2);
  EXPECT_FLOAT_EQ(ball->mTimer, 29.0f);
}

}  // namespace
