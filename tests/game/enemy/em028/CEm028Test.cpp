/*
 * Drives the CEm028 boss through the Boss fixture and checks its choices, movement, drawing and
 * end by reading its fields directly. A test makes a boss, forces a state with StartAction,
 * mThinkStep or the hit points, then either runs whole frames or calls one method such as
 * Interrupt, UpdatePhase or TeleportDestination. Hits follow a two-stage path: SetAction records a
 * request, and Interrupt, called directly or reached through a frame, turns it into an action.
 * Several tests change state that outlives the boss, such as gWorkRate, the stage set or the
 * difficulty pointer, so the order of set-up and clean-up matters in them.
 */
#include "game/enemy/em028/CEm028.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "high/work/CWorkRate.h"
#include "game/stage/CStageSet.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGenerator.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CView.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em028Package.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"
#include "rigs/ModelFixture.h"
#include "tests/game/enemy/em028/Em028Fixture.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

// Each of the four skeletons has its own limit: 24, 24, 15 and 12 joints pass, and one joint more
// in any of them is refused. The last case has 69 joints in total, fewer than the 75 that pass,
// yet must fail because its fourth skeleton has 20. A check on the sum would let it through.
TEST_F(Boss, EachSkeletonMustFitItsOwnArray) {
  struct Case {
    std::array<int, 4> joints;
    bool made;
  } cases[] = {
      {{24, 24, 15, 12}, true},  {{25, 24, 15, 12}, false}, {{24, 25, 15, 12}, false},
      {{24, 24, 16, 12}, false}, {{24, 24, 15, 13}, false}, {{10, 24, 15, 20}, false},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so the count below belongs to this one create.
    AssertRecorder asserts;
    Em028Package p(c.joints);
    SEnemyCreateData record = EnemyRecord(EM028_ENEMY_ID);
    const int before = EnemyWorld::EnemyWorks();
    CNonPlayer* boss = CEm028::CreateSized(&record, p.bytes.data(), p.Size());
    EXPECT_EQ(boss != nullptr, c.made) << c.joints[0] << " " << c.joints[1] << " " << c.joints[2] << " " << c.joints[3];
    if (boss != nullptr) {
      made.push_back(boss);
      continue;
    }
    // A refused create returns null and must also leave the number of enemy works as it was before
    // the call.
    EXPECT_EQ(EnemyWorld::EnemyWorks(), before) << "nothing linked";
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.reports[0].expr, "FALSE");
    EXPECT_EQ(asserts.reports[0].file, "high/CWorkPull");
    EXPECT_EQ(asserts.reports[0].line, 253);
  }
}

TEST_F(Boss, SetUpBonesTargetAndLevelClass) {
  CEm028* boss = Make();
  ASSERT_NE(boss, nullptr);
  ASSERT_FALSE(boss->IsGone());
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  EXPECT_EQ(boss->mId, EM028_ENEMY_ID);
  EXPECT_EQ(boss->mClass, EM028_CLASS_CODE);
  EXPECT_FLOAT_EQ(boss->Hp(), 7000.0f);
  EXPECT_NE(boss->GetBone(23), nullptr);
  EXPECT_EQ(boss->GetBone(24), nullptr);
  EXPECT_TRUE(boss->mGauge.IsEmpty()) << "no gauge file loaded";
  EXPECT_EQ(boss->mCollision.mPushWeight, 9) << "its body's test kind: the player's body cannot shove it";

  // The target point lies 100 above the boss's position: y 20 gives 120. Index 0 is the one that
  // answers; index 1 is refused.
  boss->mPos = FVECTOR{10.0f, 20.0f, 30.0f, 1.0f};
  FVECTOR point{};
  float radius = 0.0f;
  ASSERT_TRUE(boss->GetTargetPos(0, &point, &radius));
  EXPECT_FLOAT_EQ(point.y, 120.0f);
  EXPECT_FLOAT_EQ(radius, 100.0f);
  EXPECT_FALSE(boss->GetTargetPos(1, &point, &radius));
  boss->StartAction(35);
  EXPECT_FALSE(boss->GetTargetPos(0, &point, &radius)) << "not while lunging to seize";

  FixedDifficult difficult;
  room.world.mpDifficult = &difficult;
  // The values sit on both sides of each limit: 250 is already class 1 and 530 already class 2.
  // The class is read from a newly made boss each time, because it is set while the boss is being
  // set up.
  for (auto [value, level] : {std::pair{249.0f, 0}, {250.0f, 1}, {529.0f, 1}, {530.0f, 2}}) {
    difficult.value = value;
    EXPECT_EQ(Make()->mLevelClass, level) << value;
  }
  // The pointer refers to a local of this test, so it must be cleared before that local goes out
  // of scope.
  room.world.mpDifficult = nullptr;
}

TEST_F(Boss, SetUpSwitchesStageSet150OffAndABrokenModelRemovesTheBoss) {
  // The neighbouring set 149 is there to show that the boss picks its set by number: it must
  // receive no call at all.
  SwitchRecordingSet* other = AddSet(149);
  SwitchRecordingSet* set = AddSet(EM028_STAGE_SET);
  CEm028* boss = Make();
  EXPECT_EQ(boss->GetStageSet(), set);
  ASSERT_EQ(set->calls.size(), 1u);
  EXPECT_EQ(set->calls[0].name, "Stop");
  EXPECT_EQ(set->calls[0].value, 0);
  EXPECT_TRUE(other->calls.empty());

  Em028Package broken;
  uint32_t size = 0;
  uint8_t* modelB = PackageItem(broken.bytes.data(), broken.Size(), EM028_ITEM_MODEL_B, &size);
  ASSERT_NE(modelB, nullptr);
  // Overwrites the first four bytes of model B inside the package. The joint counts stay valid, so
  // the create still succeeds and the failure comes later, in the set-up.
  std::memcpy(modelB, "XXXX", 4);
  AssertRecorder asserts;
  CEm028* refused = Make(broken);
  ASSERT_NE(refused, nullptr) << "the create reads only the joint count";
  // The pointer is not null even though the set-up failed. Code that makes this boss has to ask
  // IsGone as well as test for null.
  EXPECT_TRUE(refused->IsGone());
}

// A hit's stop freezes the think, the actions and the tables for its frames of the global frame
// step: a stop of 3 holds three frames at the normal step, two at the fast game's 1.2.
TEST_F(Boss, AHitsStopFreezesThinkActionsAndTablesForItsFramesOfTheGlobalStep) {
  // The rate is global and would carry over into later tests. The destructor puts it back to 1
  // however the body is left.
  struct StepGuard {
    ~StepGuard() { gWorkRate.mRate[0] = 1.0f; }
  } guard;
  const struct {
    float step;
    int frozen;
  } cases[] = {{1.0f, 3}, {1.2f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    gWorkRate.mRate[0] = c.step;
    CEm028* boss = Make();
    boss->StartAction(1);
    Frame(boss);
    // Both clocks are read after one running frame, so a freeze shows as no change in either the
    // action's time or the table's frame.
    const float time = boss->mActionTime;
    const float frame = boss->mTable[0].GetFrame();
    SAttackStatus hit{};
    hit.hitStop = 3.0f;
    boss->OnReaction(&hit, nullptr);
    // At step 1.2 a stop of 3 lasts 2.5 frames. Two frames are held, and the third must already
    // run, so the remaining part does not cost a whole frame.
    Frame(boss, c.frozen);
    EXPECT_FLOAT_EQ(boss->mActionTime, time);
    EXPECT_FLOAT_EQ(boss->mTable[0].GetFrame(), frame);
    Frame(boss);
    EXPECT_GT(boss->mActionTime, time) << "the next frame runs";
    boss->Kill();
  }
}

// ---- Think ----

TEST_F(Boss, SequenceChoiceByRollAndDistance) {
  // The rolls stand at the edges of the weights: near, 79 still gives sequence 0 and 80 gives
  // sequence 1; far, 49 gives sequence 8 and 50 gives 9. A roll of 199 is above the hundred that
  // the weights add up to and must still land on sequence 1.
  struct Case {
    uint32_t roll;
    bool far;
    int sequence;
    int action;  // of the sequence's first step
  } cases[] = {{79, false, 0, 0}, {80, false, 1, 0}, {199, false, 1, 0}, {49, true, 8, 4}, {50, true, 9, 23}};
  CEm028* boss = Make();
  for (const Case& c : cases) {
    boss->mFar = c.far ? 1 : 0;
    ScriptRandom({c.roll});
    EXPECT_TRUE(boss->ChooseSequence());
    EXPECT_EQ(boss->mSequence, c.sequence) << c.roll;
    EXPECT_EQ(boss->Action(), c.action) << c.roll;
    // Choosing also starts the first step, so the position already points at the second one.
    EXPECT_EQ(boss->mSequencePos, 1) << c.roll;
  }
}

// A block that adds up to less than 100 could leave a high roll without a sequence, and one above
// 100 would cut off its last entries. Near and far are separate columns and each must reach the
// hundred by itself.
TEST_F(Boss, EveryWeightBlockSumsToAHundred) {
  for (const SEm028Choice& block : kEm028Choice) {
    float near = 0.0f;
    float far = 0.0f;
    for (int i = 0; i < 8; ++i) {
      near += block.nearWeight[i];
      far += block.farWeight[i];
    }
    EXPECT_FLOAT_EQ(near, 100.0f);
    EXPECT_FLOAT_EQ(far, 100.0f);
  }
}

// A boss whose sequence ran its last step (action 28): back in action 0, the done flag set.
CEm028* EndedSequence(CEm028* boss) {
  boss->mSequence = 9;  // {11}: its last step runs
  boss->mSequencePos = 1;
  boss->StartAction(28);
  while (boss->Action() == 28) Boss::Frame(boss);
  // These are EXPECT checks because the helper returns a value; ASSERT can be used only in
  // functions that return void.
  EXPECT_EQ(boss->Action(), 0);
  EXPECT_EQ(boss->mThinkStep, 0);
  // Sets the flag by hand, so the caller's next frame starts exactly in the state where the think
  // would choose again.
  boss->mDone = 1;
  return boss;
}

TEST_F(Boss, AnEndedSequenceIdlesWithTheDoneFlagAndTheNextFrameChooses) {
  CEm028* boss = EndedSequence(Make());
  // The flag picks the far block, and the player is placed 2000 away so that the real distance
  // agrees with it.
  boss->mFar = 1;
  PlacePlayer(0.0f, 2000.0f);
  ScriptRandom({0});  // far block L0 P0: sequence 8, which starts with the circle (action 4)
  Frame(boss);
  EXPECT_EQ(boss->mSequence, 8);
  EXPECT_EQ(boss->Action(), 4);
  // Choosing the new sequence uses up the done flag. If it stayed set, the first step would count
  // as finished at once.
  EXPECT_EQ(boss->mDone, 0);
}

// An interrupt taken in the frame after a sequence ended, its done flag still set, holds: the
// think does not choose a new sequence over it. A light hit's reaction lasts, and the teleport of
// the phase-1 roar goes on into the roar.
TEST_F(Boss, AnInterruptTakenAsASequenceEndsIsNotOverruledByANewSequence) {
  // The arena's floor: the teleport goes to its middle (x 2500).
  GridSpec grid;
  // Six cells of 1000 from -1000 cover -1000 to 5000 in x and z, the same area as the floor quad,
  // so the teleport's landing point has ground under it.
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  grid.count[0] = grid.count[2] = 6;
  grid.polygons = FloorQuad(-1000, -1000, 5000, 5000, 0.0f);
  ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
  for (const bool roar : {false, true}) {
    SCOPED_TRACE(roar ? "roar" : "light hit");
    CEm028* boss = EndedSequence(Make());
    if (roar) {
      boss->mDamageResult.hp = 4000.0f;  // into phase 1: the roar is asked for
    } else {
      boss->SetAction(COM_ACT_HIT_FRONT);
    }
    Frame(boss);
    if (!roar) {
      // Either reaction is right here, since light hits alternate between 10 and 11. What matters
      // is that the one taken is still running ten frames later.
      const int reaction = boss->Action();
      ASSERT_TRUE(reaction == 10 || reaction == 11) << reaction;
      Frame(boss, 10);
      EXPECT_EQ(boss->Action(), reaction) << "the reaction lasts";
      continue;
    }
    ASSERT_EQ(boss->Action(), 9);
    std::string actions;
    bool roared = false;
    // The limit of 400 frames ends the loop if the roar never comes. Each change of action is
    // collected, so the failure message shows where the chain went wrong.
    for (int f = 0; f < 400 && !roared; ++f) {
      const int before = boss->Action();
      Frame(boss);
      if (boss->Action() != before) actions += std::to_string(boss->Action()) + " ";
      roared = boss->Action() == 38;
    }
    EXPECT_TRUE(roared) << "the teleport went on into the roar; actions " << actions;
  }
}

TEST_F(Boss, PhasesByVitalityAndTheRoarFlagOnce) {
  CEm028* boss = Make();
  // The limits belong to the lower phase: 5001 is still phase 0, 5000 is phase 1, and 2000 is
  // phase 2.
  boss->mDamageResult.hp = 5001.0f;
  boss->UpdatePhase();
  EXPECT_EQ(boss->mPhase, 0);
  boss->mDamageResult.hp = 5000.0f;
  boss->UpdatePhase();
  EXPECT_EQ(boss->mPhase, 1);
  EXPECT_EQ(boss->mFlags[EM028_F_ROAR], 1);
  // The flag is cleared by hand while the phase stays 1. A second update at the same vitality must
  // not raise it again, or the boss would ask for the roar over and over.
  boss->mFlags[EM028_F_ROAR] = 0;
  boss->UpdatePhase();
  EXPECT_EQ(boss->mFlags[EM028_F_ROAR], 0) << "only when the phase was 0";
  boss->mDamageResult.hp = 2000.0f;
  boss->UpdatePhase();
  EXPECT_EQ(boss->mPhase, 2);
  boss->mDamageResult.hp = 4000.0f;
  // Puts the phase back to 0 so that the same crossing happens again. Now mRoarDone alone has to
  // hold the flag down.
  boss->mPhase = 0;
  boss->mRoarDone = 1;
  boss->UpdatePhase();
  EXPECT_EQ(boss->mFlags[EM028_F_ROAR], 0) << "not after the roar";
}

TEST_F(Boss, LightHitsAlternateTheReactionsAndHeavyOnesKnockDown) {
  CEm028* boss = Make();
  // The reaction depends on the one already running: 10 is followed by 11, 11 by 10, and 14 by 13.
  // A second hit therefore always changes the action, and does not restart the same one. From the
  // approach, a heavy hit gives 12.
  boss->StartAction(10);
  boss->SetAction(COM_ACT_HIT_FRONT);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 11);
  boss->SetAction(COM_ACT_HIT_BACK);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 10);
  boss->SetAction(COM_ACT_BLOW_FRONT);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 11) << "a heavy hit in 10 also switches";
  boss->StartAction(14);
  boss->SetAction(COM_ACT_HIT_FRONT);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 13);
  boss->StartAction(1);
  boss->SetAction(COM_ACT_BLOW_BACK);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 12);
  // A reaction drops the running sequence; -1 means that none is active.
  EXPECT_EQ(boss->mSequence, -1);
  // In these actions a light hit is refused, and its flag is cleared all the same. Otherwise the
  // hit would be kept and played later, when the action ends.
  for (int guarded : {7, 8, 9, 12, 33, 34}) {
    boss->StartAction(guarded);
    boss->SetAction(COM_ACT_HIT_FRONT);
    EXPECT_FALSE(boss->Interrupt()) << guarded;
    EXPECT_EQ(boss->Action(), guarded);
    EXPECT_EQ(boss->mFlags[EM028_F_LIGHT], 0) << "cleared though refused";
  }
  boss->StartAction(0);
  // Both requests are pending at the same time, with the light hit recorded last. Death must win
  // whatever the order in which they arrived.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  boss->SetAction(COM_ACT_HIT_FRONT);
  ASSERT_TRUE(boss->Interrupt());
  EXPECT_EQ(boss->Action(), 21) << "death first";
}

TEST_F(Boss, GuardedHitsInOneStepTriggerTheEscapeTeleport) {
  // The number of guarded hits the boss takes before it escapes falls with the phase: six at 7000,
  // four at 4000, three at 1000.
  struct Case {
    float hp;
    int hits;  // the hit that raises the flag
  } cases[] = {{7000.0f, 6}, {4000.0f, 4}, {1000.0f, 3}};
  CEm028* boss = Make();
  for (const Case& c : cases) {
    boss->mDamageResult.hp = c.hp;
    boss->UpdatePhase();
    // Going from phase 0 to 1 raises the roar flag. It is cleared here so that Interrupt has only
    // the guarded hits to answer.
    boss->mFlags[EM028_F_ROAR] = 0;
    boss->mThinkStep = 0;
    // Opens a new step for the count. The second case expects the flag still down after three
    // hits, which hits left over from the first case would spoil.
    boss->StartStep();
    for (int i = 1; i < c.hits; ++i) boss->SetAction(COM_ACT_GUARD_HIT);
    EXPECT_EQ(boss->mFlags[EM028_F_GUARDED], 0) << c.hp;
    boss->SetAction(COM_ACT_GUARD_HIT);
    EXPECT_EQ(boss->mFlags[EM028_F_GUARDED], 1) << c.hp;
    ASSERT_TRUE(boss->Interrupt());
    EXPECT_EQ(boss->Action(), 8);
    EXPECT_EQ(boss->mThinkStep, 8);
  }
  // Ten hits are more than the highest limit of six, so it is the action that keeps the flag down
  // and not the count.
  boss->StartAction(28);
  boss->mGuardedHits = 0;
  for (int i = 0; i < 10; ++i) boss->SetAction(COM_ACT_GUARD_HIT);
  EXPECT_EQ(boss->mFlags[EM028_F_GUARDED], 0) << "never in action 28";
}

TEST_F(Boss, RefillAndRoarWaitForAFreeAction) {
  CEm028* boss = Make();
  for (int flag : {EM028_F_REFILL, EM028_F_ROAR}) {
    // While one of these actions runs, the request waits: Interrupt returns false but leaves the
    // flag set, unlike a light hit, whose flag is dropped. The refill or the roar is thus delayed
    // and not lost.
    for (int busy : {7, 9, 12, 16, 21, 27, 28, 29, 33, 35, 38}) {
      boss->StartAction(busy);
      boss->mThinkStep = 0;
      boss->mFlags[flag] = 1;
      EXPECT_FALSE(boss->Interrupt()) << flag << " in " << busy;
      EXPECT_EQ(boss->mFlags[flag], 1) << "stays set in " << busy;
    }
    boss->StartAction(22);
    ASSERT_TRUE(boss->Interrupt());
    EXPECT_EQ(boss->Action(), 9);
    // Both requests start with the same teleport, action 9. The think step is what tells them
    // apart afterwards: 14 leads to the refill, 22 to the roar.
    EXPECT_EQ(boss->mThinkStep, flag == EM028_F_REFILL ? 14 : 22);
    EXPECT_EQ(boss->mFlags[flag], 0);
    // Right after a teleport the second stage starts at once.
    boss->StartAction(1);  // the previous action is now 9
    boss->mThinkStep = 0;
    boss->mFlags[flag] = 1;
    ASSERT_TRUE(boss->Interrupt());
    // With the teleport as the previous action, a second one would be wasted, so the request goes
    // straight to 27 for the refill or 38 for the roar.
    EXPECT_EQ(boss->Action(), flag == EM028_F_REFILL ? 27 : 38);
  }
}

TEST_F(Boss, GuardAnswerDuringItsOwnGuardedActions) {
  CEm028* boss = Make(/*bare=*/true);  // no satellite guards it
  for (int a = 0; a < EM028_ACTIONS; ++a) {
    if (a >= 17 && a <= 20) continue;
    boss->StartAction(a);
    // The list of guarded actions is written out here and not taken from the boss, so a change
    // there has to be repeated here on purpose.
    const bool guarded = a == 7 || a == 8 || a == 9 || a == 27 || a == 33 || a == 34;
    EXPECT_EQ(boss->GetActionCount1(), guarded ? 2 : 0) << a;
    // Asked through the CComAction base, the boss must give the same answer as its own method
    // does.
    EXPECT_EQ(static_cast<CComAction*>(boss)->GetHitState(1), guarded ? 2 : 0) << a;
  }
}

// ---- Movement ----

TEST_F(Boss, ApproachAtFullSpeedStopsExactlyAtTheRecordDistance) {
  CEm028* boss = Make();
  // The player is at 320 and the approach stops at 300, which leaves 20 to go. A speed of 2.5
  // moves the boss by its square, 6.25 a frame: three frames reach 18.75, and a full fourth step
  // would reach 25, so it is cut to end at 20.
  PlacePlayer(0.0f, 320.0f);
  boss->StartAction(1);
  boss->mMoveSpeed = 2.5f;
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.z, 6.25f);
  EXPECT_EQ(boss->mDone, 0);
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.z, 12.5f);
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.z, 18.75f);
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.z, 20.0f) << "the last step ends at 300 from the player";
  EXPECT_EQ(boss->mDone, 1);
}

// A running value effect (kind 3) of the number; null when none runs.
CEffectBase* LiveValueEffect(int no) {
  CEffectBase* found = nullptr;
  // The walk runs to the end of the list, so if several effects match, the one furthest along is
  // returned. Works already marked as gone are skipped, since they can stay linked for a while.
  for (CWork* w = gWorkMove.GetHead(EFFECT_LIST_VALUE); w != nullptr; w = w->GetNext()) {
    auto* e = dynamic_cast<CEffectBase*>(w);
    if (e != nullptr && !w->IsGone() && e->mKind == 3 && e->mDataNo == no) found = e;
  }
  return found;
}

// After the ring (22) and the launch (23) the boss brakes for 40 frames: it goes on circling the
// player, its speed 0.98 of the frame before and its step that speed (not squared). The launch's
// glow stays on the boss as it circles.
TEST_F(Boss, TheRingAndTheLaunchBrakeWhileCirclingWithTheirGlowOnTheBoss) {
  world.RegisterEffects({{3, 378}, {3, 409}});
  for (const int action : {22, 23}) {
    SCOPED_TRACE(action);
    CEm028* boss = Make();
    PlacePlayer(0.0f, 500.0f);
    boss->StartAction(action);
    // Runs until the action's inner step is 2, where the braking begins. The loop also ends if the
    // action changes, and the assert after it then reports that.
    Frame(boss);
    while (boss->Action() == action && boss->CWork::mStep[2] != 2) Frame(boss);
    ASSERT_EQ(boss->Action(), action);
    ASSERT_GT(boss->mMoveSpeed, 0.0f) << "it circled up to speed";
    for (int f = 0; f < 10; ++f) {
      const FVECTOR before = boss->mPos;
      const float speed = boss->mMoveSpeed;
      Frame(boss);
      // The step follows the speed after the cut: from 2 the speed falls to 1.96 and the boss
      // moves 1.96, not 3.84 as the approach's squared step would give.
      EXPECT_NEAR(boss->mMoveSpeed, speed * 0.98f, 1e-4f);
      EXPECT_NEAR(std::hypot(boss->mPos.x - before.x, boss->mPos.z - before.z), boss->mMoveSpeed, 1e-3f) << f;
    }
    if (action != 23) continue;
    const CEffectBase* glow = LiveValueEffect(378);
    ASSERT_NE(glow, nullptr);
    FMATRIX at;
    glow->GetWorldMatrix(&at);
    EXPECT_NEAR(at.m[3][0], boss->mBodyMatrix.m[3][0], 1e-3f) << "it follows the circling boss";
    EXPECT_NEAR(at.m[3][2], boss->mBodyMatrix.m[3][2], 1e-3f);
  }
}

// The shockwave (29) and the roar (38) mark the player's spot 10 above his ground, whether he
// stands on it or jumps.
TEST_F(Boss, TheShockwaveMarksThePlayersGround) {
  world.RegisterEffects({{3, 373}});
  for (const int action : {29, 38}) {
    SCOPED_TRACE(action);
    CEm028* boss = Make();
    // The player is 300 up in the air over a floor at 40. The mark must lie at 50, 10 above the
    // floor, and not at 310.
    PlacePlayer(120.0f, 500.0f, 300.0f);
    room.player->mFloorHeight = 40.0f;
    boss->StartAction(action);
    Frame(boss);
    CEffectBase* mark = LiveValueEffect(373);
    ASSERT_NE(mark, nullptr);
    FMATRIX at;
    mark->GetWorldMatrix(&at);
    EXPECT_FLOAT_EQ(at.m[3][0], 120.0f);
    EXPECT_FLOAT_EQ(at.m[3][1], 50.0f);
    EXPECT_FLOAT_EQ(at.m[3][2], 500.0f);
    // Ends this round's mark, so the next round cannot find it and pass without making its own.
    mark->Kill();
  }
}

TEST_F(Boss, HoverFollowsTheGroundExceptWhileHolding) {
  GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  grid.polygons = FloorQuad(-1000, -1000, 1000, 1000, 0.0f);
  ASSERT_TRUE(room.SetScenery(WriteCollisionGrid(grid)));
  CEm028* boss = Make();
  ASSERT_EQ(boss->mLiveSatellites, 6);  // 10 each above the ground: 60
  // The boss sinks 5 a frame towards 60: 90, 85, 80, 75, 70. At 70 only 10 are left, and the next
  // frame sets it to 60 directly.
  boss->mPos.y = 90.0f;
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.y, 85.0f);
  Frame(boss, 3);
  EXPECT_FLOAT_EQ(boss->mPos.y, 70.0f);
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->mPos.y, 60.0f) << "within 10 it settles";
  boss->mPos.y = 50.0f;
  // The boss is below its hover height of 60, so Hover would normally raise it. In action 36,
  // while it holds the player, the height must stay untouched.
  boss->StartAction(36);
  boss->Hover();
  EXPECT_FLOAT_EQ(boss->mPos.y, 50.0f);
}

TEST_F(Boss, TeleportDestinationsByThinkStep) {
  CEm028* boss = Make();
  for (int step : {9, 14, 22}) {
    boss->mThinkStep = static_cast<uint8_t>(step);
    // The side depends on the player's z. At 2600 the boss goes to z 1200, and at 2500 to z 3800,
    // so 2500 itself still belongs to the lower side. The x is 2500 in both cases.
    PlacePlayer(0.0f, 2600.0f);
    boss->TeleportDestination();
    EXPECT_FLOAT_EQ(boss->mPos.x, 2500.0f);
    EXPECT_FLOAT_EQ(boss->mPos.y, 300.0f);
    EXPECT_FLOAT_EQ(boss->mPos.z, 1200.0f);
    PlacePlayer(0.0f, 2500.0f);
    boss->TeleportDestination();
    EXPECT_FLOAT_EQ(boss->mPos.y, 178.0f);
    EXPECT_FLOAT_EQ(boss->mPos.z, 3800.0f);
  }
  // Steps 7 and 8 without any ground keep the hover's last ground height.
  boss->mGroundHeight = 42.0f;
  boss->mThinkStep = 8;
  // The landing point is measured from the player: from z 1500, 1000 towards the centre gives
  // 2500, with x unchanged.
  PlacePlayer(2500.0f, 1500.0f);
  boss->TeleportDestination();
  EXPECT_NEAR(boss->mPos.x, 2500.0f, 0.01f);
  EXPECT_NEAR(boss->mPos.z, 2500.0f, 0.01f) << "1000 from the player toward the centre";
  EXPECT_FLOAT_EQ(boss->mPos.y, 42.0f);
}

TEST_F(Boss, ThePreFadedTeleportSkipsItsSixtyFramesOfFading) {
  for (bool preFaded : {false, true}) {
    CEm028* boss = Make();
    boss->mThinkStep = 9;
    boss->StartAction(9);
    boss->mPreFaded = preFaded ? 1 : 0;
    int frames = 0;
    // The jump to x 2500 marks the end of the fading, so the loop counts the frames before it. The
    // limit of 100 stops a teleport that never happens.
    while (boss->mPos.x != 2500.0f && frames < 100) {
      Frame(boss);
      ++frames;
    }
    EXPECT_EQ(frames, preFaded ? 2 : 63) << preFaded;
    // The mark is good for one teleport. If it stayed set, the next one would skip its fading too.
    EXPECT_EQ(boss->mPreFaded, 0);
  }
}

TEST_F(Boss, TheTeleportAndTheDeathGeneratorsRunAtFifteenTimesTheirScale) {
  world.RegisterEffects({{EFFECT_KIND_GENERATOR, 14}, {EFFECT_KIND_GENERATOR, 424}});
  // Looks through the effects made so far and returns the first generator with this number. The
  // cast to CGenerator relies on the kind being checked first.
  auto generator = [](int number) -> CGenerator* {
    for (const MadeEffect& e : EnemyWorld::Effects()) {
      if (e.kind == EFFECT_KIND_GENERATOR && e.no == number) return static_cast<CGenerator*>(e.work);
    }
    return nullptr;
  };
  CEm028* boss = Make();
  boss->mThinkStep = 9;
  boss->StartAction(9);
  Frame(boss);
  ASSERT_NE(generator(14), nullptr) << "the teleport's fade starts it";
  EXPECT_FLOAT_EQ(generator(14)->mScale, 15.0f);
  boss->SetAction(COM_ACT_DEATH_GROUND);
  Frame(boss, 2);
  ASSERT_NE(generator(424), nullptr) << "the death's fade starts it";
  EXPECT_FLOAT_EQ(generator(424)->mScale, 15.0f);
}

// Within 200 of the camera every model is drawn translucent by the distance (48 within 150, 127 just
// inside 200); a running self fade is thinned by the same ratio; beyond, the self fade alone.
TEST_F(Boss, NearTheCameraItsModelsThinAndASelfFadeThinsWithThem) {
  CEm028* boss = Make();
  const CView* view = CView::GetCurrent();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCamera(), nullptr);
  const FVECTOR eye = view->GetCamera()->mEye;
  // Between 150 and 200 the alpha rises evenly: 175 is halfway from 48 to 127, which gives 87. A
  // self fade of 100 is multiplied by the same position, so it becomes 50 at 175 and 0 at 100, and
  // stays 100 beyond 200.
  struct Case {
    float distance;
    bool selfFade;
    int alpha;  // -1: opaque
  } cases[] = {{100.0f, false, 48}, {175.0f, false, 87}, {175.0f, true, 50},
               {250.0f, true, 100}, {250.0f, false, -1}, {100.0f, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.distance << (c.selfFade ? " self fade" : ""));
    boss->mPos = FVECTOR{eye.x + c.distance, eye.y, eye.z, 1.0f};
    boss->mSelfFadeOn = c.selfFade ? 1 : 0;
    boss->mSelfFade = 100;
    boss->mFreeze = 100.0f;  // nothing but the drawing state moves
    Frame(boss);
    for (int m = 0; m < 4; ++m) {
      const CModel* model = boss->mDraw[m].GetModel();
      EXPECT_EQ((model->mFlags & MDL_FLAG_ALPHA) != 0, c.alpha >= 0) << m;
      if (c.alpha >= 0) {
        EXPECT_EQ(model->GetPart(0)->alpha, c.alpha) << m;
      }
    }
  }
}

// The aura as a model effect (draw type 5); its data outlive every effect of the test.
void RegisterModelAura() {
  // The manager is given pointers into these buffers, so they are static. The lambda also makes
  // sure that the model is relocated once, however many tests call this function.
  static formats::MdlBytes auraModel = [] {
    formats::MdlBytes m = formats::WriteModel(formats::ChainSpec(2));
    MdlRelocMod(m.bytes.data(), static_cast<uint32_t>(m.bytes.size()));
    return m;
  }();
  static const std::vector<uint8_t> auraTextures = formats::SolidTexturePackage(1, 0x80808080u);
  static formats::EffectRecord auraRecord = [] {
    formats::EffectRecord r;
    r.Model(5).Loop(true);
    return r;
  }();
  gEffectModelMgr.Register(5, auraModel.bytes.data(), auraTextures.data(), static_cast<uint32_t>(auraTextures.size()));
  // A failed ASSERT here leaves only this helper. The tests that call it notice a missing aura
  // through their own check of the link.
  ASSERT_TRUE(gEffectMgr.Register(auraRecord.bytes.data(), 532, 471));
}

TEST_F(Boss, TheAuraDrawsJustBeforeModelB) {
  RegisterModelAura();
  CEm028* boss = Make();
  world.Frames(1);
  auto* aura = static_cast<CEffect*>(boss->mEffect[EM028_AURA_LINK].Get());
  ASSERT_NE(aura, nullptr);
  ASSERT_NE(aura->mpDraw, nullptr);
  // The levels are counted down from model 0: with 20 there, model B gets 19 and the aura 18.
  boss->mDraw[0].GetModel()->SetOtLevel(20);
  boss->Draw();
  EXPECT_EQ(boss->mDraw[2].GetModel()->GetOtLevel(), 19);
  EXPECT_EQ(aura->mpDraw->GetModel()->GetOtLevel(), 18);
}

// The aura ends while an event holds the enemies (the boss is still drawn) and another effect takes
// its memory: the boss's drawing, its next frame and its end must leave that effect alone.
TEST_F(Boss, AnEndedAurasMemoryTakenByAnotherEffectIsNeitherDrawnNorKilledByTheBoss) {
  RegisterModelAura();
  CEm028* boss = Make();
  world.Frames(1);
  CEffectBase* aura = boss->mEffect[EM028_AURA_LINK].Get();
  ASSERT_NE(aura, nullptr);
  // The address is kept as a number, because the pointer itself may no longer be used once the
  // aura has been freed.
  const uintptr_t at = test::Address(aura);
  boss->mDraw[0].GetModel()->SetOtLevel(20);
  test::PauseEnemies pause;
  CEffectBase* stranger = test::EndAndTakeOver(aura, [&] { world.Frames(1); });
  ASSERT_NE(stranger, nullptr) << "the aura was not freed";
  // The test depends on this: only when the new effect sits at the old address could a stale link
  // mistake it for the aura.
  ASSERT_EQ(test::Address(stranger), at) << "the effect heap gave the aura's blocks to the next effect";
  world.Frames(1);  // it sets up its model
  auto* drawn = static_cast<CEffect*>(stranger);
  ASSERT_NE(drawn->mpDraw, nullptr);
  // 7 differs from the 18 that the boss would give its aura, so any write by the boss shows up.
  drawn->mpDraw->GetModel()->SetOtLevel(7);
  boss->Draw();
  EXPECT_EQ(drawn->mpDraw->GetModel()->GetOtLevel(), 7) << "the boss placed another effect's model as its aura";
  boss->Move();
  boss->RequestKill();
  EXPECT_FALSE(stranger->IsGone()) << "the boss's end killed the effect in its aura's memory";
  stranger->RequestKill();
}

// Set A's cloth starts at rest where the boss stands and is carried along by a push-out and by a
// move of the body, rather than dragged after it.
TEST_F(Boss, TheClothSettlesAtSetUpAndFollowsPushesAndMoves) {
  Em028Package clothed({24, 24, 15, 12}, 10.0f, {}, true, "ClothNum 1\nClothNo 0\nBone 5 Y\nBone 6 Y\nEnd\n");
  SEnemyCreateData record = EnemyRecord(EM028_ENEMY_ID);
  // The position goes into the record before the create, since the cloth settles during set-up. It
  // is far from the origin, so cloth left there would be off by 600 and 800 against a tolerance of
  // 60.
  record.Pos = FVECTOR{600.0f, 0.0f, 800.0f, 1.0f};
  auto* boss = static_cast<CEm028*>(CEm028::CreateSized(&record, clothed.bytes.data(), clothed.Size()));
  ASSERT_NE(boss, nullptr);
  made.push_back(boss);
  boss->Move();
  ASSERT_EQ(boss->mChainCount[0], 1);
  CBone* bone = boss->mpBonesA[5];
  ASSERT_EQ(bone->mpConstraint, &boss->mChain[0]);
  auto x = [&] { return bone->mConstraintMatrix.m[3][0]; };
  auto z = [&] { return bone->mConstraintMatrix.m[3][2]; };
  EXPECT_NEAR(x(), 600.0f, 60.0f) << "settled under the boss, not at the origin";
  EXPECT_NEAR(z(), 800.0f, 60.0f);

  // The long freeze stops the boss's own movement, so what follows is due to the push alone.
  boss->mFreeze = 1000.0f;
  Frame(boss);
  const float x0 = x();
  const float z0 = z();
  // A push of 30 along x.
  Vu0UnitMatrix(&boss->mCollision.mCorrection[1]);
  boss->mCollision.mCorrection[1].m[3][0] = 30.0f;
  boss->PostMove();
  // Back to the unit matrix, so that the next frame does not apply the push a second time.
  Vu0UnitMatrix(&boss->mCollision.mCorrection[1]);
  EXPECT_NEAR(x(), x0 + 30.0f, 0.01f);
  EXPECT_NEAR(z(), z0, 0.01f);
  // A jump of 1000 along z (a teleport): the cloth arrives with the body in the same frame.
  boss->mPos.z += 1000.0f;
  Frame(boss);
  EXPECT_NEAR(z(), z0 + 1000.0f, 60.0f);
}

TEST(Em028Fade, ValuesAreClampedBeforeTheyBecomeABytes) {
  EXPECT_EQ(CEm028::FadeIn(15.0f, 1.0f), 64);
  EXPECT_EQ(CEm028::FadeOut(15.0f, 1.0f), 64);
  // The results fit a line of 128 over 30 frames, falling for FadeIn and rising for FadeOut,
  // multiplied by the second argument. Frame 0 at 2 gives 256 and frame 29 at 3 about 371, both
  // held at 128. Frame 31 would be below zero and is held at 0.
  EXPECT_EQ(CEm028::FadeIn(0.0f, 2.0f), 128) << "256 would wrap to 0";
  EXPECT_EQ(CEm028::FadeOut(29.0f, 3.0f), 128);
  EXPECT_EQ(CEm028::FadeIn(31.0f, 1.0f), 0);
}

// ---- Reactions and death ----

// A heavy hit knocks the boss back along its body motion: each frame of action 12 it moves by that
// frame's root step of the motion (10 a frame here), from the first frame on, until the motion ends.
TEST_F(Boss, AKnockDownCarriesTheBodyByItsMotionsOwnRootStep) {
  Em028Package walking({24, 24, 15, 12}, 10.0f, {}, true, {}, {}, 100.0f);
  CEm028* boss = Make(walking);
  PlacePlayer(0.0f, 5000.0f);
  boss->StartAction(1);
  Frame(boss, 15);  // the approach's motion has ended: its root no longer moves
  boss->SetAction(COM_ACT_BLOW_BACK);
  std::vector<float> steps;
  for (int frame = 0; frame < 20; ++frame) {
    const FVECTOR before = boss->mPos;
    Frame(boss);
    // Leaves before the step is stored, so movement by the following action is not counted as part
    // of the knock-down.
    if (boss->Action() != 12) break;
    steps.push_back(std::hypot(boss->mPos.x - before.x, boss->mPos.z - before.z));
  }
  ASSERT_FALSE(steps.empty()) << "the hit starts action 12";
  float travel = 0.0f;
  for (size_t i = 0; i < steps.size(); ++i) {
    travel += steps[i];
    // The last step is left out of the check per frame. The total below still covers it, so it may
    // be neither lost nor doubled.
    if (i + 1 < steps.size()) {
      EXPECT_NEAR(steps[i], 10.0f, 0.01f) << "frame " << i;
    }
  }
  EXPECT_NEAR(travel, 100.0f, 0.05f) << "the motion's whole travel, no step of another motion";
}

TEST_F(Boss, UnhitReactionsRecoverThroughTheBlasts) {
  struct Case {
    int action;
    int frames;
    int recovery;
  } cases[] = {{10, 240, 33}, {15, 360, 34}};
  for (const Case& c : cases) {
    CEm028* boss = Make();
    boss->StartAction(c.action);
    // One frame past the limit the reaction must still be running, and two frames later the
    // recovery must have begun: for action 10 that is after 241 and 243 frames.
    Frame(boss, c.frames + 1);
    EXPECT_EQ(boss->Action(), c.action) << c.action;
    Frame(boss, 2);
    EXPECT_EQ(boss->Action(), c.recovery) << c.action;
    EXPECT_EQ(boss->mThinkStep, c.action == 10 ? 19 : 20);
  }
}

TEST_F(Boss, DeathLeavesTheLiveListAtOnceAndFadesSixtyFrames) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  CEm028* boss = Make();
  // The boss is entered by hand so that the count by id can show the moment it leaves the list.
  room.enemySets.AddEnemy(boss);
  ASSERT_EQ(room.enemySets.CountEnemyId(EM028_ENEMY_ID), 1);
  Frame(boss);  // the first running frame only starts the think
  boss->SetAction(COM_ACT_DEATH_AIR);
  Frame(boss);
  EXPECT_EQ(boss->Action(), 21);
  // The boss leaves the count in the frame that takes the death, while its work goes on running
  // for the fade.
  EXPECT_EQ(room.enemySets.CountEnemyId(EM028_ENEMY_ID), 0);
  EXPECT_EQ(room.event.mRewardOrb, 350) << "7000 x 5 % at rank 0, difficulty 1";
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  // Starts at 1 because the frame that took the death already belongs to the fade.
  int frames = 1;
  while (boss->CWork::mStep[0] == 1 && frames < 200) {
    Frame(boss);
    ++frames;
  }
  EXPECT_GE(frames, 61);
  EXPECT_EQ(boss->CWork::mStep[0], 2);
  EXPECT_EQ(boss->mSelfFadeOn, 1);
  // Step 2 is the closing step: the boss still exists after the fade, and it takes one more Move
  // to remove it.
  boss->Move();
  EXPECT_TRUE(boss->IsGone());
}

}  // namespace
