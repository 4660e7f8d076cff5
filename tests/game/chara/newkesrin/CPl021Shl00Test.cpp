/*
 * Follows a thrown blade frame by frame through flight, being stuck in an enemy, return and
 * removal. Throw creates it from the owner and runs its first frame; a test then lets time pass or
 * injects a contact result and reads the step the blade has moved to. Times and speeds come from
 * the owner's parameters, keyed by byte offset, so a test can alter them before the throw. The
 * owner's weapon state tells the two endings apart: a caught blade sets it back to 0, one that
 * gives up leaves it at 1.
 */
#include "game/chara/newkesrin/CPl021Shl00.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/CLockOnTarget.h"
#include "tests/game/chara/newkesrin/Pl021ShellFixture.h"

namespace {

class BladeTest : public test::Pl021ShellTest {
 protected:
  void SetUp() override {
    Pl021ShellTest::SetUp();
    // Flight time 30 / 3, return speed 20, re-hit every 4, stuck for 10.
    kesrin->params = {{0xAC, 30.0f}, {0xB4, 20.0f}, {0xB8, 4.0f}, {0xBC, 10.0f}};
    kesrin->mWeaponId[2] = 13;
    kesrin->mWeaponState[2] = 1;  // away
  }
  CPl021Shl00* Throw() {
    const FVECTOR at{kHere.x, kHere.y + 100.0f, kHere.z + 20.0f, 1.0f};
    const FVECTOR velocity{0.0f, 0.0f, 20.0f, 0.0f};
    auto* blade = dynamic_cast<CPl021Shl00*>(CPl021Shl00::Create(at, velocity, kesrin.get()));
    EXPECT_NE(blade, nullptr);
    Frame();
    return blade;
  }
  // Frames until the blade leaves step `step`, at most `limit`; -1 when it stays.
  int FramesIn(CPl021Shl00* blade, uint8_t step, int limit) {
    // Counts from 1, the frame that leaves the step included. Running is asked first so that the
    // step of an ended blade is not read.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!Running(blade) || blade->mStep[0] != step) return frame;
    }
    return -1;
  }
};

TEST_F(BladeTest, WithoutALockOnItFliesStraightAheadAndTurnsBackAfterAThirdOfItsFlightTime) {
  LoadShellModels();
  CPl021Shl00* blade = Throw();
  ASSERT_TRUE(Running(blade));
  ASSERT_EQ(blade->mStep[0], CPl021Shl00::STEP_FLIGHT);
  // The aim is 10000 ahead of kHere, not of the blade, which starts 20 further on.
  EXPECT_NEAR(blade->mAimPos.z, kHere.z + 10000.0f, 1e-2f);
  EXPECT_NEAR(blade->mAimPos.y, kHere.y + 100.0f, 1e-3f) << "at the blade's height";
  EXPECT_EQ(RunningEffects(809), 1);
  // +0xAC / 3 = 10 frames of flight: the 11th frame takes it below 0.
  EXPECT_EQ(FramesIn(blade, CPl021Shl00::STEP_FLIGHT, 20), 11);
  EXPECT_EQ(blade->mStep[0], CPl021Shl00::STEP_RETURN);
  EXPECT_NEAR(blade->mPos.x, kHere.x, 1e-2f);
}

TEST_F(BladeTest, AStuckBladeHitsAgainEveryIntervalUntilItsTimeIsUpThenIsCaughtBackIntoTheHand) {
  LoadShellModels();
  CLockOnTarget lock;
  lock.Init();
  lock.mPos = FVECTOR{kHere.x, kHere.y + 100.0f, kHere.z + 300.0f, 1.0f};
  kesrin->bladeLock = &lock;
  CPl021Shl00* blade = Throw();
  Frame();
  // The hit callback tells the owner whom it struck; the injected enemy result is what moves the
  // blade to the stuck step on the next frame.
  blade->AttackHit(&rows[0], Player(), nullptr);
  EXPECT_EQ(kesrin->bladeTarget, Player()) << "the owner learns the struck actor";
  Inject(blade, 0, PL000_RESULT_ENEMY);
  Frame();
  ASSERT_EQ(blade->mStep[0], CPl021Shl00::STEP_STUCK);
  std::vector<int16_t> numbers;
  int stuckFrames = 0;
  while (Running(blade) && blade->mStep[0] == CPl021Shl00::STEP_STUCK && stuckFrames < 50) {
    const std::vector<CCollision*> attack = Volumes(blade, 0);
    ASSERT_EQ(attack.size(), 1u);
    // Records a number when it changes: one on entry, one after 4 frames and one after 8, so three
    // over the 11 frames.
    if (numbers.empty() || numbers.back() != attack[0]->mAttackNo) numbers.push_back(attack[0]->mAttackNo);
    Frame();
    ++stuckFrames;
  }
  // +0xBC = 10 frames stuck, a new attack number every +0xB8 = 4 frames.
  EXPECT_EQ(stuckFrames, 11);
  EXPECT_EQ(numbers.size(), 3u);
  EXPECT_EQ(blade->mStep[0], CPl021Shl00::STEP_RETURN);
  // Back at 20 a frame to the owner: caught within 100, the weapon is in the hand again.
  for (int i = 0; i < 60 && Running(blade); ++i) Frame();
  EXPECT_FALSE(Running(blade));
  EXPECT_EQ(kesrin->mWeaponState[2], 0);
}

// The same hit as in the test before but with no bladeLock set, so the first stuck frame already
// sends the blade back, long before its 10 frames are up.
TEST_F(BladeTest, AStuckBladeWhoseTargetLeftTheLockOnListReturnsAtOnce) {
  LoadShellModels();
  CPl021Shl00* blade = Throw();
  blade->AttackHit(&rows[0], Player(), nullptr);
  Inject(blade, 0, PL000_RESULT_ENEMY);
  Frame();
  ASSERT_EQ(blade->mStep[0], CPl021Shl00::STEP_STUCK);
  Frame();
  EXPECT_EQ(blade->mStep[0], CPl021Shl00::STEP_RETURN) << "no blade-target record";
}

TEST_F(BladeTest, TheReturnGivesUpAfterTwoHundredFortyFramesWithoutTouchingTheWeapon) {
  LoadShellModels();
  kesrin->params[0xB4] = 0.0f;  // it never gets closer
  CPl021Shl00* blade = Throw();
  // Keeps the blade outside the catch distance of 100; with a return speed of 0 nothing but the
  // time limit can then end the return.
  blade->mPos.z += 1000.0f;
  Inject(blade, 2, 0x10000);  // scenery: straight to the return
  Frame();
  ASSERT_EQ(blade->mStep[0], CPl021Shl00::STEP_RETURN);
  EXPECT_EQ(FramesIn(blade, CPl021Shl00::STEP_RETURN, 300), 240);
  Frame();
  EXPECT_FALSE(Running(blade));
  EXPECT_EQ(kesrin->mWeaponState[2], 1);
}

// Creation still yields a blade when entry 23 (model) or 24 (shadow) is absent. Its first frame,
// run inside Throw, puts it in the remove step and the next one ends it.
TEST_F(BladeTest, ABladeWithoutItsModelOrShadowIsRemovedOnTheNextFrame) {
  struct Case {
    const char* name;
    bool model;
    bool shadow;
  } cases[] = {{"no model", false, true}, {"no shadow", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLoadCtrl.Init();
    std::vector<std::optional<formats::PackageBytes>> items(26);
    if (c.model) items[23] = test::JointModel(1);
    if (c.shadow) items[24] = formats::WriteShadow(formats::ShwSpec{}).bytes;
    LoadPackage(items);
    CPl021Shl00* blade = Throw();
    EXPECT_EQ(blade->mStep[0], CPl021Shl00::STEP_REMOVE);
    Frame();
    EXPECT_FALSE(Running(blade));
  }
}

}  // namespace
