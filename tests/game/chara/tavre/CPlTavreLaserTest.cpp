/*
 * Drives the Laser's shots, style flash and rain through the player's attack dispatcher and counts
 * the shells they put on the global work list. The fixture swaps a weapon with a fixed muzzle
 * matrix into slot 2, so that shots have a place to start from. Tests then set the aim or
 * parameters, start an attack by id and step frames, checking on which frame something is fired
 * and which action follows. Ending the shells and clearing the multi-lock between tests matters,
 * as both are kept outside the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/chara/shell/CPl000Shl06.h"
#include "game/chara/shell/CPl000Shl10.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "low/Vu0.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"

namespace fake {
namespace {

constexpr int kLaser = 7;

template <class T>
size_t CountShells() {
  size_t count = 0;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (dynamic_cast<T*>(w) != nullptr) ++count;
  }
  return count;
}

uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank << 8 | number); }
// Turns degrees into 16-bit yaw units by cutting: 90 gives 16384 and 10 gives 1820. The input has
// to stay below 180, which would already give 32768, one more than int16_t holds.
int16_t Degrees(float degrees) { return static_cast<int16_t>(degrees * 65536.0f / 360.0f); }

// A Laser that publishes its muzzle matrix (at the origin, unturned).
class TipWeapon : public RecordingWeapon {
 public:
  TipWeapon() { Vu0UnitMatrix(&tip); }
  const FMATRIX* GetTipMatrix() override { return &tip; }
  FMATRIX tip;
};

class TavreLaserShotTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    Equip({0, -1, kLaser});
    laser_.mWeaponId = kLaser;
    // Must follow Equip, which fills the slots. The weapon is a member of the fixture, so it lives
    // as long as the test that uses it.
    tavre_->mpWeapon[2] = &laser_;
    BindTables();
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    CLockOnTarget::ClearMultiLock(PL_MAIN);
    TavreTest::TearDown();
  }
  void Set(uint32_t offset, float value) { WriteF32LE(&entries_[2][offset], value); }
  TipWeapon laser_;
};

TEST_F(TavreLaserShotTest, TheTurnMotionPlaysOnlyWhenTheAimIsTwentyDegreesOrMoreAway) {
  // The turn time is 0.05 frames a degree. 10 degrees need 0.5 and go straight to the shot at step
  // 2, 90 degrees need 4.5 and pass through the turn at step 1; 20 degrees would be one full
  // frame.
  struct Case {
    const char* name;
    float degrees;
    uint16_t motion;
    uint8_t gunStep;
  } cases[] = {{"10 degrees: turn time 0.5", 10.0f, Motion(10, 4), 2},
               {"90 degrees: turn time 4.5", 90.0f, Motion(10, 3), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavre_->mYaw = 0;
    tavre_->mLockYaw = Degrees(c.degrees);
    Attack(150);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, c.motion);
    EXPECT_EQ(tavre_->mGunStep[0], c.gunStep);
    EXPECT_NEAR(tavre_->mWorkTimer[0], c.degrees * 0.05f, 0.01f);
  }
  // The turn: 10/4 once the time (4.5 frames) has run out, the yaw at the aim.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(10, 4));
  EXPECT_EQ(tavre_->mGunStep[0], 2);
  // 3641 is 20 degrees in yaw units, the turn of one frame when 90 degrees take 4.5 frames.
  EXPECT_NEAR(tavre_->mYaw, Degrees(90.0f), 3641) << "within a frame's turn of the aim";
  EXPECT_GT(tavre_->mYaw, Degrees(60.0f));
}

TEST_F(TavreLaserShotTest, TheVolleyLeavesOnTheSecondFrameOfTheShotAndTheMoveEndsInTheStance) {
  tavre_->mLockYaw = tavre_->mYaw;
  Attack(152);
  Frame();
  ASSERT_EQ(tavre_->mGunStep[0], 2);
  EXPECT_EQ(tavre_->mGunStance, 1) << "the stance is raised every frame";
  // The first frame set up the shot at step 2. This is its first frame, still without a shell, and
  // the next one fires.
  Frame();
  EXPECT_EQ(CountShells<CPl000Shl06>(), 0u);
  Frame();
  const size_t fired = CountShells<CPl000Shl06>();
  EXPECT_GT(fired, 0u);
  for (int i = 0; i < 20 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(CountShells<CPl000Shl06>(), fired) << "one volley";
  EXPECT_EQ(tavre_->mAction, eActGunStance);
}

TEST_F(TavreLaserShotTest, TheAirShotFiresOnceAtItsFirstFrameAndKeepsOnlyARealGroundSpeed) {
  WriteF32LE(&entries_[2][0x138], 6.0f);   // the ground speed kept
  WriteF32LE(&entries_[2][0x13c], 4.0f);   // vertical velocity
  WriteF32LE(&entries_[2][0x140], -0.5f);  // its acceleration
  // What counts is the size of the old speed, not its sign: 5.0 and -3.0 both become the 6.0 of
  // the parameter, while 2.9 and 0.0 become 0.
  struct Case {
    int id;
    float speed;
    float kept;
  } cases[] = {{151, 5.0f, 6.0f}, {153, -3.0f, 6.0f}, {151, 2.9f, 0.0f}, {153, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    rigs::EffectEnv::EndAllWorks();
    tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};  // far above any floor
    tavre_->mLockYaw = tavre_->mYaw;
    tavre_->mGroundSpeed = c.speed;
    tavre_->mGroundAccel = 0.0f;
    Attack(c.id);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, Motion(10, 13));
    EXPECT_EQ(CountShells<CPl000Shl06>(), 0u) << c.id;
    Frame();
    const size_t fired = CountShells<CPl000Shl06>();
    EXPECT_GT(fired, 0u) << c.id;
    EXPECT_FLOAT_EQ(tavre_->mGroundSpeed, c.kept) << c.id << " from " << c.speed;
    EXPECT_FLOAT_EQ(tavre_->Accel().y, -0.5f);
    for (int i = 0; i < 20 && tavre_->mAction == eActAttack; ++i) Frame();
    EXPECT_EQ(CountShells<CPl000Shl06>(), fired) << "one volley";
    EXPECT_EQ(tavre_->mAction, eActAirborne) << "the jump";
  }
}

TEST_F(TavreLaserShotTest, TheStyleFlashShowsOnceAfterTwoFramesAndTheMoveEndsInTheStance) {
  WriteF32LE(&entries_[2][0x590], 25.0f);
  Attack(154);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(20, 2));
  EXPECT_EQ(tavre_->mGunStep[1], 0);
  Frame();
  Frame();
  // The timer has to fall below zero, so a delay of 2.0 is not over when it reaches exactly 0. The
  // flash comes one frame later.
  EXPECT_EQ(tavre_->mGunStep[1], 0) << "2.0 frames: not yet below 0";
  Frame();
  EXPECT_EQ(tavre_->mGunStep[1], 1) << "the flash";
  for (int i = 0; i < 20 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(tavre_->mAction, eActGunStance);
  EXPECT_FLOAT_EQ(tavre_->mStanceHoldTimer, 25.0f);
}

TEST_F(TavreLaserShotTest, TheRainShootsEveryIntervalOnceTheFirstDelayHasRunOut) {
  Set(0x56c, 100.0f);  // the window's delay: held throughout
  Set(0x570, 1000.0f);
  Set(0x574, 100.0f);
  Set(0x578, 3.0f);
  Set(0x57c, 4.0f);
  Attack(155);
  Frame();
  std::vector<int> shots;
  // The shot counter changes on the frame of a shot. With a first delay of 3 and an interval of 4,
  // that is on frames 3, 7 and 11.
  for (int frame = 1; frame <= 12; ++frame) {
    const int before = tavre_->mWorkCount[0];
    Frame();
    if (tavre_->mWorkCount[0] != before) shots.push_back(frame);
  }
  EXPECT_EQ(shots, (std::vector<int>{3, 7, 11}));
}

using TavreLaserShotOfEachPlayerTest = OnEachPlayer<TavreLaserShotTest>;

TEST_P(TavreLaserShotOfEachPlayerTest, EndsTheStyleFlashInTheMainPlayersWord) {
  // 83 is 2 * 32 + 19, hence word 2, bit 19. Both players raise this same number, and words 4 and
  // 5 have to stay empty for the second one too.
  for (const int id : {154, 155}) {
    SCOPED_TRACE(id);
    gEfcPubStop.Clear();
    Attack(id);
    for (int i = 0; i < 20 && tavre_->mAction == eActAttack && !gEfcPubStop.IsRaised(83); ++i) Frame();
    EXPECT_TRUE(gEfcPubStop.IsRaised(83)) << "bit 19 of word 2, the flash's effect";
    EXPECT_EQ(gEfcPubStop.mWords[4], 0u);
    EXPECT_EQ(gEfcPubStop.mWords[5], 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Players, TavreLaserShotOfEachPlayerTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace fake
