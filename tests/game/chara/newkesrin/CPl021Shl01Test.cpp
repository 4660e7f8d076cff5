/*
 * Exercises swords that circle their owner in a ring or fly off singly, by running frames and
 * reading the phase, step and position they reach. The main step goes from STEP_RUN to STEP_END or
 * STEP_REMOVE, and the sub-step under it marks progress such as orbit or flight. Ring swords are
 * steered through the owner's shared ring record: clearing ringOn ends them or, with a release
 * mode set, launches them, while ringShot picks one to leave alone. Times, radius and hit limits
 * are owner parameters keyed by byte offset, so tests set them before the sword needs them.
 */
#include "game/chara/newkesrin/CPl021Shl01.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/event/CEventMission.h"
#include "game/player/CLockOnTarget.h"
#include "tests/game/chara/newkesrin/Pl021ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

constexpr float kRadius = 150.0f;  // +0xF4

class SwordTest : public test::Pl021ShellTest {
 protected:
  void SetUp() override {
    Pl021ShellTest::SetUp();
    kesrin->params = {{0xD0, 10.0f}, {0xD4, 10.0f}, {0xD8, 10.0f}, {0xDC, 100.0f}, {0xE0, 0.0f}, {0xE8, 10.0f},
                      {0xEC, 1.0f},  {0xF0, 20.0f}, {0xF4, kRadius}, {0xFC, 5.0f}, {0x100, 5.0f}, {0x104, 5.0f},
                      {0x190, 3.0f}, {0x194, 3.0f}, {0x240, 5.0f}};
    // Ring swords end on the next frame when this is 0 and no release mode is set, so it has to be
    // on before one is summoned.
    kesrin->ring.ringOn = 1;
  }
  CPl021Shl01* Summon(int kind, int index, char command) {
    // The frame run after creation puts the sword through its first step, so callers see it
    // already started.
    CPl021Shl01* sword = CPl021Shl01::Create(kesrin.get(), kind, index, command);
    EXPECT_NE(sword, nullptr);
    Frame();
    return sword;
  }
  // A ring sword brought to its orbit (sub-step 3).
  CPl021Shl01* Orbiting(int index, char command) {
    CPl021Shl01* sword = Summon(CPl021Shl01::KIND_RING, index, command);
    // Gives up after 10 frames, so a sword that ends on the way fails the check below instead of
    // looping for ever.
    for (int i = 0; i < 10 && sword->mStep[1] != 3; ++i) Frame();
    EXPECT_EQ(sword->mStep[1], 3);
    return sword;
  }
};

// A refused creation must return null, report itself and leave no sword among the live works. An
// owner of the wrong kind is refused as well.
TEST_F(SwordTest, CreationRefusesAModelAskingForMoreThanOneBoneWorkOrAShortHeader) {
  struct Case {
    const char* name;
    std::vector<uint8_t> item;
    bool made;
  } cases[] = {{"one joint", test::JointModel(1), true},
               {"two joints", test::JointModel(2), false},
               {"17 bytes", std::vector<uint8_t>(17, 0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLoadCtrl.Init();
    std::vector<std::optional<formats::PackageBytes>> items(26);
    items[25] = c.item;
    LoadPackage(items);
    AssertRecorder asserts;
    CPl021Shl01* sword = CPl021Shl01::Create(kesrin.get(), CPl021Shl01::KIND_SINGLE, 0, '2');
    EXPECT_EQ(sword != nullptr, c.made);
    EXPECT_EQ(asserts.Count() == 0, c.made);
    // Picks out the two-joint case, where the report must come from the bone work allocation; the
    // 17-byte item is refused for its short header.
    if (!c.made && c.item.size() > 17) {
      EXPECT_TRUE(asserts.From("high/CWorkPull"));
    }
    EXPECT_EQ(Live<CPl021Shl01>().size(), c.made ? 1u : 0u) << "nothing left linked";
    // Ends the sword of the accepted case, so that the live count of the next case starts from
    // zero.
    rigs::EffectEnv::EndAllWorks();
  }
  EXPECT_EQ(CPl021Shl01::Create(owner.get(), 0, 0, '2'), nullptr) << "an owner without the face";
}

// The acceleration is 2 * (distance - speed * t) / t^2: for 100, 5 and 10 that is 2 * 50 / 100 =
// 1. A time of zero or less gives 0 in place of a division.
TEST_F(SwordTest, ThePullBackAccelerationHasNoTimeToDivideByAtZeroOrLess) {
  struct Case {
    float distance, speed, t, a;
  } cases[] = {{100.0f, 0.0f, 10.0f, 2.0f}, {100.0f, 5.0f, 10.0f, 1.0f}, {100.0f, 5.0f, 0.0f, 0.0f},
               {100.0f, 5.0f, -3.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(CPl021Shl01::PullAccel(c.distance, c.speed, c.t), c.a) << c.t;
}

// The command sets the spacing, 90, 72 or 60 degrees, which is 4, 5 or 6 places to a turn. Angles
// run from +z towards +x, hence sine for x and cosine for z: order 2 under command '3' stands at
// 22.5 + 144 = 166.5 degrees.
TEST_F(SwordTest, RingSwordsOrbitAtTheirCommandsStepFromTheRingAngle) {
  LoadShellModels();
  struct Case {
    char command;
    float degrees;
  } cases[] = {{'2', 90.0f}, {'3', 72.0f}, {'4', 60.0f}};
  kesrin->ring.ringAngle = 0x1000;  // 22.5 degrees
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (int order = 0; order < 3; ++order) {
      CPl021Shl01* sword = Orbiting(order, c.command);
      Frame();
      const float a = (22.5f + c.degrees * static_cast<float>(order)) * 3.14159265f / 180.0f;
      EXPECT_NEAR(sword->mPos.x, kHere.x + kRadius * std::sin(a), 0.05f) << order;
      EXPECT_NEAR(sword->mPos.z, kHere.z + kRadius * std::cos(a), 0.05f) << order;
      EXPECT_NEAR(sword->mPos.y, kHere.y + 100.0f, 1e-3f);
      EXPECT_EQ(sword->mVisible, 1);
      // Killed and given a frame to go, so that the next order is tested with no earlier sword
      // still in orbit.
      sword->Kill();
      Frame();
    }
  }
}

// The limit counts per sword: three hits end one and leave its neighbour running. Dropping the
// ring with no release mode set then ends the neighbour too, and the owner is told about both.
TEST_F(SwordTest, ARingSwordBreaksAfterItsHitsAndAllEndWhenTheRingIsDropped) {
  LoadShellModels();
  CPl021Shl01* broken = Orbiting(0, '2');
  CPl021Shl01* held = Orbiting(1, '2');
  for (int hit = 0; hit < 3; ++hit) {
    EXPECT_EQ(broken->mStep[0], CPl021Shl01::STEP_RUN) << hit;
    broken->Damage(&rows[0], Player(), nullptr);
    Frame();
  }
  EXPECT_EQ(broken->mStep[0], CPl021Shl01::STEP_END) << "+0x194 = 3 hits";
  EXPECT_EQ(held->mStep[0], CPl021Shl01::STEP_RUN);
  // No release mode is set here, so the drop ends the sword instead of launching it.
  kesrin->ring.ringOn = 0;
  Frame();
  EXPECT_EQ(held->mStep[0], CPl021Shl01::STEP_END);
  Frames(10);
  EXPECT_TRUE(Live<CPl021Shl01>().empty());
  EXPECT_GE(Effects(843), 1);
  EXPECT_EQ(kesrin->gone.size(), 2u) << "the owner was told of both";
}

TEST_F(SwordTest, EnemyAttackVolumesReachingASwordBreakIt) {
  LoadShellModels();
  // An enemy's attack volume (group 3) laid over a sword in the collision frame; each attack
  // number it takes is one hit on the sword.
  test::CollisionActor attack(3, {{COLLISION_ENTRY_ATTACK, test::Sphere(60.0f)}});
  // Lets go of the old volumes before taking a new attack number. Without a new number the sword
  // would treat the next contact as part of the attack it has already counted.
  const auto newAttack = [&] {
    attack.manager.ReleaseAll();
    attack.manager.NewAttackNo();
    attack.Activate(0);
  };
  const auto over = [&](const CPl021Shl01* sword) { attack.Place(0, sword->mPos.x, sword->mPos.y, sword->mPos.z); };

  // A held ring sword: one attack lasting frames counts once, +0x194 (3) attacks break it; the
  // sword beside it, out of reach, stays.
  CPl021Shl01* held = Orbiting(0, '2');
  CPl021Shl01* beside = Orbiting(1, '2');
  // Enters the attack into the collision frame by pointer to a local; the list is cleared before
  // the next stage, so the attack touches nothing between the two.
  bodies.push_back(&attack);
  for (int attackNo = 0; attackNo < 3; ++attackNo) {
    EXPECT_EQ(held->mStep[0], CPl021Shl01::STEP_RUN) << attackNo;
    newAttack();
    // The first two attacks stay on the sword for three frames to show that they count once. The
    // third lasts a single frame, so its count can be read before the sword ends on the frame
    // after.
    for (int frame = 0; frame < (attackNo < 2 ? 3 : 1); ++frame) {
      over(held);
      Frame();
    }
    EXPECT_EQ(held->mHitsTaken, attackNo + 1);
  }
  Frame();
  EXPECT_EQ(held->mStep[0], CPl021Shl01::STEP_END);
  EXPECT_EQ(beside->mStep[0], CPl021Shl01::STEP_RUN);
  EXPECT_EQ(beside->mHitsTaken, 0);
  bodies.clear();
  Frames(10);

  // A single sword in flight: one hit, then +0x240 (5) frames on, and its end.
  CPl021Shl01* flying = Summon(CPl021Shl01::KIND_SINGLE, 0, '2');
  for (int i = 0; i < 30 && flying->mStep[1] != 3; ++i) Frame();
  ASSERT_EQ(flying->mStep[1], 3);
  bodies.push_back(&attack);
  newAttack();
  over(flying);
  Frame();
  // Taken away after one frame of contact; from here the sword must run down its 5 frames by
  // itself.
  bodies.clear();
  EXPECT_EQ(flying->mHitsTaken, 1);
  Frame();
  // For a single sword sub-step 3 is flight and 4 is the wait after a hit.
  EXPECT_EQ(flying->mStep[1], 4);
  for (int i = 0; i < 5 && flying->mStep[0] == CPl021Shl01::STEP_RUN; ++i) Frame();
  EXPECT_EQ(flying->mStep[0], CPl021Shl01::STEP_END);
}

// NaN and values of 1e20 do not fit an integer, and converting them is undefined in C++. They must
// count as no hits at all, so the sword ends by itself within the 10 frames.
TEST_F(SwordTest, AHitBudgetOrLimitTheDataCannotMeanGivesNoneAndTheSwordEndsOnReachingItsOrbit) {
  struct Case {
    uint32_t offset;
    float value;
  } cases[] = {{0x190, std::nanf("")}, {0x190, 1e20f}, {0x190, -1e20f}, {0x194, std::nanf("")}};
  LoadShellModels();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.offset << std::dec << " = " << c.value);
    // Both parameters go back to 3 first because they outlive a case; each case then has a single
    // bad value.
    kesrin->params[0x190] = kesrin->params[0x194] = 3.0f;
    kesrin->params[c.offset] = c.value;
    CPl021Shl01* sword = Summon(CPl021Shl01::KIND_RING, 0, '2');
    for (int i = 0; i < 10 && sword->mStep[0] == CPl021Shl01::STEP_RUN; ++i) Frame();
    EXPECT_EQ(sword->mStep[0], CPl021Shl01::STEP_END);
    Frames(10);
    EXPECT_TRUE(Live<CPl021Shl01>().empty());
  }
}

TEST_F(SwordTest, InEventModeASwordWhoseOwnerSkippedItsFrameIsRemoved) {
  LoadShellModels();
  CEventMission event;
  room->mediator.mpEvent = &event;
  CPl021Shl01* sword = Orbiting(0, '2');
  // Switched on only once the sword is in orbit: the test's frames do not advance the owner's
  // frameCount, so an active scene would have removed the sword on its way there.
  event.mSceneActive = 1;
  // Stands in for the owner's own frame. The sword sees the count change once; on the second frame
  // it is unchanged, which marks the owner as skipped.
  kesrin->ring.frameCount += 1;
  Frame();
  EXPECT_TRUE(Running(sword)) << "the owner ran its frame";
  Frame();
  EXPECT_EQ(sword->mStep[0], CPl021Shl01::STEP_REMOVE);
  Frame();
  EXPECT_FALSE(Running(sword));
  // The event is a local, so the mediator must let go of it before the test returns.
  room->mediator.mpEvent = nullptr;
}

// With no target chosen the slot must be -1 and the owner's target table must stay unread for the
// whole release, not merely on its first frame.
TEST_F(SwordTest, AReleaseOfAllWithoutATargetReadsNoTargetEntry) {
  LoadShellModels();
  CPl021Shl01* sword = Orbiting(2, '4');
  kesrin->ring.releaseMode = 1;
  kesrin->ring.ringCount = 4;
  kesrin->ring.targetIndex = PL021_NO_TARGET;
  // Clearing ringOn is what starts the release, so mode, count and target have to be in place
  // before the next frame.
  kesrin->ring.ringOn = 0;
  // Moves the sword from place 2 to place 1, so its angle in the release comes from the new order
  // and the ring size: 360 / 4 * 1 = 90 degrees.
  sword->SetOrder(1);
  Frame();
  EXPECT_EQ(sword->mPhase, CPl021Shl01::PHASE_RELEASE_ALL);
  EXPECT_EQ(sword->mTargetSlot, -1);
  Frames(20);
  EXPECT_TRUE(kesrin->targetReads.empty());
  // Equal spacing by the ring size around the owner: order 1 of 4 at 90 degrees.
  EXPECT_EQ(sword->mRingSize, 4);
}

// Release mode 2 takes a ring sword through lining up, waiting its turn, pulling back and flying.
// It becomes a single sword by kind while its phase stays the release's own.
TEST_F(SwordTest, AReleaseOfTheThirdKindLinesTheSwordsUpBesideTheOwnerAndLaunchesThemInTurn) {
  LoadShellModels();
  CPl021Shl01* sword = Orbiting(1, '2');
  const FVECTOR target{kHere.x, kHere.y + 100.0f, kHere.z + 2000.0f, 1.0f};
  kesrin->targets[0] = target;
  kesrin->ring.releaseMode = 2;
  kesrin->ring.targetIndex = 0;
  kesrin->ring.ringOn = 0;
  Frame();
  ASSERT_EQ(sword->mPhase, CPl021Shl01::PHASE_RELEASE_AIM);
  EXPECT_EQ(sword->mTargetSlot, 0);
  Frames(2);
  // Layout entry 1 (-80, 140, -50) beside the owner facing +z, looking at the target.
  EXPECT_NEAR(sword->mPos.x, kHere.x - 80.0f, 1e-3f);
  EXPECT_NEAR(sword->mPos.y, kHere.y + 140.0f, 1e-3f);
  EXPECT_NEAR(sword->mPos.z, kHere.z - 50.0f, 1e-3f);
  EXPECT_NEAR(sword->mDir.x, target.x - sword->mPos.x, 1e-3f);
  EXPECT_NEAR(sword->mDir.z, target.z - sword->mPos.z, 1e-3f);
  EXPECT_EQ(sword->mKind, CPl021Shl01::KIND_SINGLE);
  // Order 1 waits 1 x 10 + 50 frames, then pulls back for +0xD0 = 10 frames before it flies.
  int frames = 0;
  // In this phase sub-step 4 begins once the pull-back is over, unlike a single sword's, where 4
  // follows a hit.
  while (sword->mStep[1] != 4 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 60 + 10);
  // Leaves up to five frames for the changes between sub-steps; more than that would mean an extra
  // wait.
  EXPECT_LE(frames, 60 + 10 + 5);
  EXPECT_EQ(sword->mCollideOn, 1);
  EXPECT_LT(sword->mPos.z, kHere.z - 50.0f) << "pulled back away from the target";
  const float z = sword->mPos.z;
  Frames(3);
  EXPECT_GT(sword->mPos.z, z) << "then flies at it";
}

// A flying sword's contact sphere reports the scenery once armed: a single sword and a sword of
// the release of the third kind after five frames of flight, a sword of the release of all from
// its launch. Sent into the floor, each ends where it meets it instead of flying on through it.
TEST_F(SwordTest, ASwordFlyingIntoTheFloorEndsOnIt) {
  LoadShellModels();
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(0.0f)));
  const FVECTOR belowTheFloor{kHere.x, -400.0f, kHere.z + 700.0f, 1.0f};
  enum Launch { kSingle, kAimedRelease, kReleaseOfAll };
  struct Case {
    const char* name;
    Launch launch;
  } cases[] = {{"a single sword aimed below the floor", kSingle},
               {"a sword of the third release aimed below the floor", kAimedRelease},
               {"a sword of the release of all circling a target low on the floor", kReleaseOfAll}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the release mode and target left by the case before; a ring sword would otherwise
    // start under old orders.
    kesrin->ring = SPl021RingView{};
    kesrin->ring.ringOn = 1;
    CPl021Shl01* sword = nullptr;
    if (c.launch == kSingle) {
      // Locked on a target below the floor while the sword is summoned, then let go.
      CLockOnTarget target;
      kesrin->TakeLockOnTarget(&target, &belowTheFloor);
      sword = Summon(CPl021Shl01::KIND_SINGLE, 0, '2');
      // The lock is on a local, so it is withdrawn before the block ends. The sword keeps the aim
      // it took while it was summoned.
      kesrin->TakeLockOnTarget(nullptr, nullptr);
    } else {
      sword = Orbiting(0, '2');
      kesrin->targets[0] = c.launch == kAimedRelease ? belowTheFloor : FVECTOR{kHere.x, 20.0f, kHere.z + 600.0f, 1.0f};
      kesrin->ring.releaseMode = c.launch == kAimedRelease ? 2 : 1;
      kesrin->ring.ringCount = 1;
      kesrin->ring.targetIndex = 0;
      kesrin->ring.ringOn = 0;
    }
    ASSERT_NE(sword, nullptr);
    int frames = 0;
    // Passing -200 means the sword went through the floor at 0, so the loop stops there and the
    // checks below fail with the height reached.
    while (sword->mStep[0] == CPl021Shl01::STEP_RUN && sword->mPos.y > -200.0f && frames < 150) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(sword->mStep[0], CPl021Shl01::STEP_END) << "after " << frames << " frames at y " << sword->mPos.y;
    EXPECT_GT(sword->mPos.y, -50.0f) << "on the floor, not through it";
    Frames(10);  // its end phase removes it
    EXPECT_FALSE(Running(sword));
    // Empties the target entry so that the next case cannot pick it up.
    kesrin->targets[0].reset();
  }
}

TEST_F(SwordTest, ASingleReleaseSendsTheChosenSwordOnAsASingleSword) {
  LoadShellModels();
  CPl021Shl01* chosen = Orbiting(3, '2');
  CPl021Shl01* other = Orbiting(1, '2');
  // The request counts from 1 and 0 asks for nothing, so 4 means the sword at position 3; the one
  // at position 1 must stay in the ring.
  kesrin->ring.ringShot = 4;  // position 3
  Frames(7);
  EXPECT_EQ(chosen->mPhase, CPl021Shl01::PHASE_SINGLE);
  EXPECT_EQ(other->mPhase, CPl021Shl01::PHASE_RING);
}

TEST_F(SwordTest, ASingleSwordStartsAtItsLayoutPointAndKeepsItsAimOnceTheLockOnIsLost) {
  LoadShellModels();
  const FVECTOR target{kHere.x + 300.0f, kHere.y + 50.0f, kHere.z + 1000.0f, 1.0f};
  // The lock has to be there before the sword is summoned, so that its first aim is taken from it.
  kesrin->mLockFlag = 1;
  kesrin->mLockOnPos = target;
  CPl021Shl01* sword = Summon(CPl021Shl01::KIND_SINGLE, 2, '2');
  Frame();
  // Layout entry 2 (27.36, 215.2, -50) beside the owner facing +z.
  EXPECT_NEAR(sword->mPos.x, kHere.x + 27.36f, 1e-3f);
  EXPECT_NEAR(sword->mPos.y, kHere.y + 215.2f, 1e-3f);
  EXPECT_NEAR(sword->mPos.z, kHere.z - 50.0f, 1e-3f);
  EXPECT_EQ(sword->mAimLocked, 1);
  // Moving the lock by 500 tells an aim that is followed from one copied once at the start.
  kesrin->mLockOnPos.x += 500.0f;
  Frame();
  EXPECT_EQ(sword->mAimPos.x, target.x + 500.0f) << "the aim follows the lock-on";
  kesrin->mLockFlag = 0;
  Frame();
  EXPECT_EQ(sword->mAimFrozen, 1);
  // A new lock at another point must not revive the aim: once frozen, it stays at the last point
  // followed.
  kesrin->mLockFlag = 1;
  kesrin->mLockOnPos = kHere;
  Frames(3);
  EXPECT_EQ(sword->mAimPos.x, target.x + 500.0f) << "kept once lost";
}

// The frame on which a sword's end begins still draws it; the end phase takes over from the next
// frame.
TEST_F(SwordTest, ASwordIsStillDrawnOnTheFrameItsEndBegins) {
  LoadShellModels();
  CPl021Shl01* sword = Summon(CPl021Shl01::KIND_SINGLE, 0, '2');
  for (int i = 0; i < 40 && sword->mStep[1] != 3; ++i) Frame();
  ASSERT_EQ(sword->mStep[1], 3) << "in flight";
  sword->Damage(&rows[0], nullptr, nullptr);  // an enemy's blow: it lingers, then ends
  int frames = 0;
  // Stops on the very frame the end begins, so the draw request checked below belongs to that
  // frame and not to a later one.
  while (sword->mStep[0] == CPl021Shl01::STEP_RUN && frames < 20) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(sword->mStep[0], CPl021Shl01::STEP_END);
  EXPECT_TRUE(sword->IsDrawRequested()) << "no one-frame gap before the end phase";
}

// Covers three kinds of shell, all running when their owner is destroyed. Each must notice within
// one frame that the owner is gone and end, instead of going on with a dead pointer.
TEST_F(SwordTest, TheShellsOfAnOwnerThatIsGoneEndThemselves) {
  LoadShellModels();
  const FVECTOR at{kHere.x, kHere.y, kHere.z, 1.0f};
  CPl021Shl01* sword = Orbiting(0, '2');
  CWork* wave = CPl021Shl03::Create(kesrin.get(), &bone, 0);
  CWork* blade = CPl021Shl00::Create(at, FVECTOR{0.0f, 0.0f, 20.0f, 0.0f}, kesrin.get());
  Frame();
  ASSERT_TRUE(Running(sword) && Running(wave) && Running(blade));
  kesrin.reset();
  Frame();
  EXPECT_FALSE(Running(sword));
  EXPECT_FALSE(Running(wave));
  EXPECT_FALSE(Running(blade));
}

// The style key depends on the shell and, for swords, on the kind: 550 for a single one and 553
// for one in the ring. No frame is run, so `at` can pass for the velocity as well.
TEST_F(SwordTest, TheStyleKeysOfTheShellsHits) {
  LoadShellModels();
  const FVECTOR at{kHere.x, kHere.y, kHere.z, 1.0f};
  struct Case {
    const char* name;
    CPl000ShlBase* shell;
    uint64_t key;
  } cases[] = {
      {"blade", dynamic_cast<CPl000ShlBase*>(CPl021Shl00::Create(at, at, kesrin.get())), 540},
      {"single", CPl021Shl01::Create(kesrin.get(), CPl021Shl01::KIND_SINGLE, 0, '2'), 550},
      {"ring", CPl021Shl01::Create(kesrin.get(), CPl021Shl01::KIND_RING, 0, '2'), 553},
      {"slash", dynamic_cast<CPl000ShlBase*>(CPl021Shl02::Create(at, at, kesrin.get(), 9)), 509},
      {"wave", dynamic_cast<CPl000ShlBase*>(CPl021Shl03::Create(kesrin.get(), &bone, 0)), 596},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.shell, nullptr);
    // A fresh count for each shell, so the booked keys hold this hit alone and nothing from the
    // shell before.
    kesrin->mStylishCount = CStylishCount();
    c.shell->HitFeedback(&rows[0], 10.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(kesrin->BookedKeys(), (std::vector<uint64_t>{c.key}));
  }
}

}  // namespace
