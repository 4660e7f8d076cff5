#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/em028/CEm028.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CLockOnTarget.h"
#include "tests/game/enemy/em028/Em028Fixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/PlayerPad.h"
#include "win32/WinPad.h"

namespace {

using namespace test;

struct Seize : Boss {
  static std::vector<formats::CharProgram> Programs() { return rigs::Em028LungePrograms(); }
  // The boss lunging, the player `dz` away at height `dy`, up to the frame in which its table
  // opens the grab window (a player within reach is seized in that frame).
  CEm028* Lunging(float dz, float dy = 0.0f) {
    PlacePlayer(0.0f, dz, dy);
    room.player->mDamageResult.hp = 1000.0f;
    CEm028* boss = Make(grabbing);
    boss->StartAction(35);
    for (int f = 0; f < 5 && boss->mGrabWindow == 0 && boss->Action() == 35; ++f) Frame(boss);
    EXPECT_TRUE(boss->mGrabWindow != 0 || boss->Action() == 36) << "the table opened the window";
    return boss;
  }
  rigs::Em028Package grabbing{{24, 24, 15, 12}, 30.0f, Programs()};
  // Seized and in the hold's first frame.
  CEm028* Holding() {
    CEm028* boss = Lunging(80.0f);
    Frame(boss, 2);
    EXPECT_EQ(boss->Action(), 36);
    return boss;
  }
  // The hold time, 360 frames at level class 0, phase 0, counts down from the hold's first frame
  // and runs out in its 361st; `Holding` has run the first two.
  static constexpr int kTimeOutFrame = 361;
  static constexpr int kHeldFrames = 2;
  // `frames` more frames of the hold, the player given the vitality to last them; `press` tells
  // the frames (counted from 0) in which he presses cross.
  void HoldOn(CEm028* boss, int frames, bool (*press)(int frame) = nullptr) {
    room.player->mDamageResult.hp = 10000.0f;
    test::PlayerPad pad;
    for (int frame = 0; frame < frames; ++frame) {
      pad.Frame(*room.player, press != nullptr && press(frame) ? PAD_CROSS : 0);
      Frame(boss);
    }
    pad.Frame(*room.player, 0);
  }
};

TEST_F(Seize, WithinReachAndHeightThePlayerIsSeized) {
  CEm028* boss = Lunging(80.0f);
  Frame(boss);
  EXPECT_NE(boss->mSeizeTicket, 0);
  EXPECT_EQ(boss->Action(), 36);
  EXPECT_EQ(room.player->mCatchKind, 2) << "holder 2";
  EXPECT_EQ(room.player->mHoldState, 20);

  for (float dy : {50.0f, -50.0f}) {
    CEm028* high = Lunging(80.0f, dy);
    Frame(high, 3);
    EXPECT_EQ(high->mSeizeTicket, 0) << dy;
    EXPECT_EQ(high->Action(), 35) << dy;
    EXPECT_FLOAT_EQ(high->mMoveSpeed, 0.0f) << "the lunge stops in place";
  }
}

TEST_F(Seize, OutOfReachTheBossLunges) {
  CEm028* boss = Lunging(500.0f);
  EXPECT_FLOAT_EQ(boss->mMoveSpeed, 0.1f);
  EXPECT_FLOAT_EQ(boss->mPos.z, 0.1f);
  EXPECT_EQ(boss->mSeizeTicket, 0);
}

TEST_F(Seize, TheHoldDrainsThePlayerIntoTheBossUpToItsMaximum) {
  struct Case {
    uint8_t level;
    float drain;
    float share;
  } cases[] = {{0, 10.0f, 0.5f}, {1, 12.0f, 0.7f}, {2, 15.0f, 0.9f}};
  CEm028* boss = Holding();
  for (const Case& c : cases) {
    boss->mLevelClass = c.level;
    boss->mDamageResult.hp = 6000.0f;
    room.player->mDamageResult.hp = 1000.0f;
    Frame(boss);
    EXPECT_FLOAT_EQ(room.player->mDamageResult.hp, 1000.0f - c.drain) << int(c.level);
    EXPECT_FLOAT_EQ(boss->Hp(), 6000.0f + c.drain * c.share) << int(c.level);
    EXPECT_EQ(room.player->mHoldState, 20);
    boss->mDamageResult.hp = 6999.0f;
    Frame(boss);
    EXPECT_FLOAT_EQ(boss->Hp(), 7000.0f) << "capped";
  }
  EXPECT_EQ(boss->Action(), 36);
  room.player->mDamageResult.hp = 5.0f;
  boss->mDamageResult.hp = 6000.0f;
  Frame(boss);
  EXPECT_FLOAT_EQ(boss->Hp(), 6000.0f) << "nothing gained once the player has none left";
}

TEST_F(Seize, MashingPastTheGoalEscapesAndTheBossReels) {
  CEm028* boss = Holding();
  // Cross mashed every other frame.
  test::PlayerPad pad;
  int presses = 0;
  for (int frame = 0; room.player->mHoldState != 21 && presses < 60; ++frame) {
    const bool press = frame % 2 == 0;
    pad.Frame(*room.player, press ? PAD_CROSS : 0);
    Frame(boss);
    presses += press ? 1 : 0;
  }
  pad.Frame(*room.player, 0);
  EXPECT_EQ(presses, 41) << "two points a press, past 80";
  EXPECT_EQ(boss->mGrabWindow, 0);
  EXPECT_EQ(boss->mFlags[EM028_F_HEAVY], 1);
  Frame(boss);
  EXPECT_EQ(boss->Action(), 12) << "the escape is a heavy hit";
}

// The hold sets the boss at the player's position plus (-2.457, 0, -39.76) turned by its yaw: level
// with him, also when he was seized a little above the boss.
TEST_F(Seize, TheHoldPlacesTheBossLevelWithThePlayer) {
  CEm028* boss = Lunging(80.0f, 30.0f);
  Frame(boss, 2);
  ASSERT_EQ(boss->Action(), 36);
  const FVECTOR& p = room.player->mPos;
  EXPECT_FLOAT_EQ(boss->mPos.y, p.y) << "no height in the offset";
  const float dx = boss->mPos.x - p.x;
  const float dz = boss->mPos.z - p.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), std::sqrt(2.457f * 2.457f + 39.76f * 39.76f), 1e-3f);
  Frame(boss, 3);
  EXPECT_FLOAT_EQ(boss->mPos.y, p.y) << "kept through the hold";
}

TEST_F(Seize, TimeOutReleases) {
  CEm028* boss = Holding();
  HoldOn(boss, kTimeOutFrame - kHeldFrames - 1);
  ASSERT_EQ(boss->Action(), 36) << "held to the last frame of its time";
  EXPECT_EQ(room.player->mHoldState, 20);
  Frame(boss);
  EXPECT_EQ(room.player->mHoldState, 22);
  EXPECT_EQ(room.player->mReleaseKind, 1);
  EXPECT_EQ(boss->Action(), 37);
}

// The release is the one action besides the death that does not offer the boss to the lock-on;
// the hold, up to its last frame, does.
TEST_F(Seize, TheReleaseIsNotALockOnTarget) {
  CEm028* boss = Holding();
  auto listed = [&] {
    CLockOnTarget::ResetList(PL_MAIN);
    Frame(boss);
    CLockOnTarget::Select(0, PL_MAIN);
    return CLockOnTarget::Contains(PL_MAIN, &boss->mLockOn);
  };
  EXPECT_TRUE(listed()) << "held";
  HoldOn(boss, kTimeOutFrame - kHeldFrames - 2);  // after the frame above
  ASSERT_EQ(boss->Action(), 36);
  EXPECT_TRUE(listed()) << "the hold's last frame";
  ASSERT_EQ(boss->Action(), 37);
  EXPECT_FALSE(listed()) << "releasing";
  CLockOnTarget::ResetList(PL_MAIN);
}

TEST_F(Seize, AnEscapeInTheTimeOutFrameIsAnEscape) {
  // Forty presses in the first eighty frames: 80 points, one press short of the goal.
  CEm028* again = Holding();
  HoldOn(again, kTimeOutFrame - kHeldFrames - 1, [](int frame) { return frame < 80 && frame % 2 == 0; });
  ASSERT_EQ(again->Action(), 36) << "held to the last frame of its time";
  ASSERT_EQ(room.player->mMashCount, 80);
  test::PlayerPad().Press(*room.player, PAD_CROSS);
  Frame(again);
  EXPECT_EQ(room.player->mHoldState, 21) << "an escape in the time-out frame is an escape";
}

TEST_F(Seize, ALostHoldTeleports) {
  CEm028* boss = Holding();
  room.player->mCatchTicket = static_cast<uint8_t>(room.player->mCatchTicket + 1);  // another holder's now
  Frame(boss);
  EXPECT_EQ(boss->Action(), 9);
  EXPECT_EQ(boss->mThinkStep, 9);
}

// The hold turns the seized player to face the boss: his yaw becomes the boss's less 0x7FFF, and
// his own frame, which builds his turn from his yaw, keeps him so.
TEST_F(Seize, TheHeldPlayerTurnsToFaceTheBoss) {
  fake::PlayerData data;
  data.Give(room.player.get());
  room.player->mYaw = 0x2000;
  CEm028* boss = Holding();
  const auto yaw = static_cast<int16_t>(GetEnemyYaw(boss) - 0x7FFF);
  EXPECT_EQ(room.player->mYaw, yaw);
  room.player->mStep[0] = 1;
  room.player->Move();
  EXPECT_NEAR(room.player->Rotation().y, static_cast<float>(yaw) * 6.2831855f / 65536.0f, 1e-4f);
}

}  // namespace
