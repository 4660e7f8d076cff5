// The melee weapons' attack routines of CPlTavre: the Sword's style-0 moves, the Nunchaku, the
// 2Sword and the Fight gauntlets, run through the dispatcher on the scripted-motion fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/chara/shell/CPl000Shl0c.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "low/Vu0.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using fake::TavreTest;

constexpr float kAir = 5000.0f;  // well above any floor: no landing ends a step

// Leaves out works that already report themselves gone, since they may stay linked in the list.
// The counts below therefore cover live shells only.
template <class T>
std::vector<T*> LiveShells() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (T* shell = dynamic_cast<T*>(w); shell != nullptr && !shell->IsGone()) out.push_back(shell);
  }
  return out;
}

// A Sword work whose throw succeeds or is refused, remembering what it was asked.
class ThrowingSword : public fake::RecordingWeapon {
 public:
  // Copies the target by value, so it can be checked after the caller's vector has gone. The
  // pointer is dereferenced unchecked and must not be null.
  bool Launch(int flag, int16_t yaw, const FVECTOR* target) override {
    launches.push_back(flag);
    lastYaw = yaw;
    lastTarget = *target;
    return leaves;
  }
  // The answer given to the player: false stands for a refused throw, after which he must keep the
  // Sword.
  bool leaves = true;
  int16_t lastYaw = 0;
  FVECTOR lastTarget{};
};

// A motion of rig motion 0 (10 frames) with event `first` from frame a and `second` from frame b.
formats::CharProgram TwoEvents(int a, uint8_t first, int b, uint8_t second) {
  return formats::CharProgram()
      .Motion(0, 0)
      .End(static_cast<int16_t>(a), 0)
      .Triggers(0, {0, 0, first, 0, 0})
      .End(static_cast<int16_t>(b), 0)
      .Triggers(0, {0, 0, second, 0, 0})
      .End(fake::OWN, 1);
}

// Rig motion 0: a 10-frame motion that ends (the rig's loop never reports an end).
formats::CharProgram Ending() { return formats::CharProgram().Motion(0, 0).End(fake::OWN, 1); }

uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank * 256 + number); }

class TavreMeleeTest : public TavreTest {
 protected:
  void SetF(uint32_t offset, float value) { WriteF32LE(&entries_[2][offset], value); }
  // Runs frames while the attack lasts (at most `limit`), recording each new main motion.
  std::vector<uint16_t> Play(int limit) {
    // Holds one entry for each change of motion, not one for each frame. The frame that leaves the
    // attack is recorded as well, so the last entry can be a motion of the following action.
    std::vector<uint16_t> motions;
    for (int i = 0; i < limit && tavre_->mAction == eActAttack; ++i) {
      Frame();
      if (motions.empty() || motions.back() != tavre_->mMainMotionId) motions.push_back(tavre_->mMainMotionId);
    }
    return motions;
  }
};

// ---- Sword style-0 ----

TEST_F(TavreMeleeTest, TheThrowSetsTimerStateAndRecallWaitOnlyWhenTheSwordLeaves) {
  BindTables({{{13, 0}, fake::TavreTest::EventAt(3, 0x41)}});
  Equip({0, 1, 5, 6, -1});
  ThrowingSword sword;
  tavre_->mpWeapon[0] = &sword;
  // Homing needs both the lock and the attribute bit; with either missing the flag is 0. In the
  // refused case the flag is still 1, since it is worked out before the Sword answers.
  struct Case {
    const char* name;
    bool leaves;
    bool locked;
    bool homingAttr;
    int flag;
  };
  const Case cases[] = {
      {"homing: locked and the attribute allows it", true, true, true, 1},
      {"no target: no homing", true, false, true, 0},
      {"attribute clear: no homing", true, true, false, 0},
      {"refused: nothing is set", false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake Sword serves all four cases, so its record is emptied and the player's timers are
    // zeroed before each throw.
    sword.launches.clear();
    sword.leaves = c.leaves;
    tavre_->mWeaponState[0] = 0;
    tavre_->mWeaponTimer[0] = 0.0f;
    tavre_->mRecallWait = 0.0f;
    tavre_->mLockFlag = c.locked ? 1 : 0;
    tavre_->mLockOnPos = FVECTOR{10.0f, 20.0f, 30.0f, 1.0f};
    Attack(15);
    // Set after Attack, so that the start of the action cannot wipe it.
    if (c.homingAttr) tavre_->SetActionAttr(0x20000);
    Frame();
    for (int i = 0; i < 30 && sword.launches.empty(); ++i) Frame();
    ASSERT_FALSE(sword.launches.empty());
    EXPECT_EQ(sword.launches[0], c.flag);
    EXPECT_EQ(sword.lastYaw, tavre_->mYaw);
    EXPECT_FLOAT_EQ(sword.lastTarget.z, 30.0f) << "the lock-on position";
    if (c.leaves) {
      // The loop above stops at the first launch, so this looks at the very frame of the throw.
      EXPECT_EQ(sword.launches.size(), 1u) << "a Sword out of the hand is not thrown again";
      EXPECT_EQ(tavre_->mWeaponState[0], 1);
      EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], static_cast<float>(0xa4));
      EXPECT_FLOAT_EQ(tavre_->mRecallWait, static_cast<float>(0xa8));
    } else {
      EXPECT_EQ(tavre_->mWeaponState[0], 0);
      EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[0], 0.0f);
      EXPECT_FLOAT_EQ(tavre_->mRecallWait, 0.0f);
    }
    Play(40);
    EXPECT_EQ(tavre_->mAction, eActNeutral) << "the throw plays to its end either way";
    EXPECT_EQ(tavre_->mNeutralBlend, 10);
  }
  // The Sword is a local of this test, so the player must let go of it before it is destroyed.
  tavre_->mpWeapon[0] = nullptr;
}

TEST_F(TavreMeleeTest, TheDiveAngleIsTheDefaultUntargetedAndClampedToItsRangeOnATarget) {
  BindTables({{{13, 4}, fake::TavreTest::EventAt(2, 0x41)}, {{7, 12}, fake::TavreTest::EventAt(2, 0x41)}});
  SetF(0x554, 30.0f);   // the default angle
  SetF(0x558, 10.0f);   // the dive speed
  SetF(0x55c, 20.0f);   // lowest
  SetF(0x560, 60.0f);   // highest
  const float pi = 3.14159265f;
  // The angle to a target is measured down from the horizontal and held between 20 and 60.
  // Straight below would be 90 and becomes 60, level would be 0 and becomes 20, and 100 ahead by
  // 100 down stays 45. Without a target the default of 30 is used.
  struct Case {
    const char* name;
    int id;
    bool locked;
    FVECTOR target;  // bone 2 of the form sits at the origin
    float degrees;
  };
  const Case cases[] = {
      {"untargeted", 17, false, {0.0f, -100.0f, 0.0f, 1.0f}, 30.0f},
      {"the Fight dive untargeted", 116, false, {0.0f, -100.0f, 0.0f, 1.0f}, 30.0f},
      {"straight below: the steepest", 17, true, {0.0f, -100.0f, 0.0f, 1.0f}, 60.0f},
      {"level ahead: the lowest", 17, true, {1000.0f, 0.0f, 0.0f, 1.0f}, 20.0f},
      {"45 degrees below: as it is", 17, true, {100.0f, -100.0f, 0.0f, 1.0f}, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
    tavre_->mLockFlag = c.locked ? 1 : 0;
    tavre_->mLockOnPos = c.target;
    Attack(c.id);
    // Step 2 is entered on the event of frame 2, and that is when the speeds are set.
    for (int i = 0; i < 12 && tavre_->mActStep < 2; ++i) Frame();
    ASSERT_EQ(tavre_->mActStep, 2);
    // The dive speed of 10 is split into a forward and a downward part. At 30 degrees that is 8.66
    // ahead and 5 down, at 60 degrees 5 ahead and 8.66 down.
    const float rad = c.degrees * pi / 180.0f;
    EXPECT_NEAR(tavre_->mGroundSpeed, std::cos(rad) * 10.0f, 2e-3f);
    EXPECT_NEAR(tavre_->Velocity().y, -std::sin(rad) * 10.0f, 2e-3f);
    EXPECT_EQ(tavre_->mWorkYaw[1], tavre_->mYaw) << "the air yaw";
  }
}

TEST_F(TavreMeleeTest, TheSpinHoldTurnsTheSwordFortyDegreesAFrameFromItsFirstEventAndEndsWithoutIt) {
  BindTables({{{13, 12}, fake::TavreTest::EventAt(2, 0x41)}});
  Equip({0, 1, 5, 6, -1});
  Attack(24);
  Frame();
  std::vector<float> angles;
  for (int i = 0; i < 8; ++i) {
    Frame();
    // Takes the angle only on frames where the player has asked the weapon to turn, so the frames
    // before the event add nothing.
    if (tavre_->mActSubStep == 1 && weapons_[0].mRotationPending != 0) angles.push_back(weapons_[0].mVector[2].y);
  }
  ASSERT_GE(angles.size(), 4u);
  // 0.6981317 radians are 40 degrees. The angle adds up from frame to frame, so the second value
  // is about -1.396.
  EXPECT_NEAR(angles[0], -0.6981317f, 1e-5f) << "the first turned frame after the event";
  for (size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], -0.6981317f, 1e-4f);
  EXPECT_FLOAT_EQ(weapons_[0].mVector[2].x, 0.0f);
  EXPECT_FLOAT_EQ(weapons_[0].mVector[2].z, 0.0f);
  EXPECT_EQ(tavre_->mActStep, 1) << "the window's delay (+0x1e8) still runs";

  // Without a Sword work the attack ends.
  tavre_->mpWeapon[0] = nullptr;
  Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(tavre_->mNeutralBlend, 5);
}

TEST_F(TavreMeleeTest, ASpinReleasedEarlyMovesToFrame23ThenSpinsRoundAndSnapsBackToItsStartYaw) {
  // 13/18 on the 40-frame rig motion; 13/20 ends after 10 frames.
  BindTables({{{13, 18}, formats::CharProgram().Motion(0, 3).End(fake::OWN, 1)}, {{13, 20}, Ending()}});
  Equip({0, 1, 5, 6, -1});
  SetF(0x618, -30.0f);     // degrees a frame, toward smaller yaws
  SetF(0x638, 100000.0f);  // the loop never restarts
  SetF(0x62c, 0.0f);       // window: no delay, long, no stage change
  SetF(0x634, 1000.0f);
  SetF(0x630, 1000.0f);
  tavre_->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // A start yaw other than zero tells a return to the start from a plain reset to 0.
  tavre_->mYaw = 0x1000;
  Attack(208);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(13, 18));
  // Released at once: the window's first answer is false.
  test::LapseCommands(pad_, *tavre_);
  int heldFrames = 0;
  // The flag stays up while the released spin still has to reach frame 23 of its motion, and the
  // yaw must not change until it drops.
  while (tavre_->mWorkFlag[1] != 0 && heldFrames < 40) {
    Frame();
    ++heldFrames;
    // Asked again after Frame, because the frame that clears the flag has already reached 23.
    if (tavre_->mWorkFlag[1] != 0) {
      EXPECT_LT(tavre_->GetMotionFrame(1), 23.0f);
      EXPECT_EQ(tavre_->mYaw, 0x1000) << "no spin before frame 23";
    }
  }
  EXPECT_GE(tavre_->GetMotionFrame(1), 23.0f);
  EXPECT_GE(heldFrames, 20) << "the root motion plays on to frame 23";
  // Then it spins 30 degrees a frame and closes when the yaw comes round past the start: one turn
  // and one step more.
  int spinFrames = 0;
  // A full turn at 30 degrees a frame takes 12 frames, and one more carries the yaw past the
  // start. The bounds of 11 and 14 leave a frame or so on either side of that.
  while (tavre_->mActStep != 3 && spinFrames < 40) {
    Frame();
    ++spinFrames;
  }
  ASSERT_EQ(tavre_->mActStep, 3);
  EXPECT_GE(spinFrames, 11);
  EXPECT_LE(spinFrames, 14);
  EXPECT_EQ(tavre_->mYaw, 0x1000) << "snapped back to the start yaw";
  EXPECT_EQ(tavre_->mMainMotionId, Motion(13, 20));
  Play(20);
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(tavre_->mNeutralBlend, 5);
}

TEST_F(TavreMeleeTest, DegreesBecomeSixteenBitAnglesByAddingAHalfAndCutting) {
  // The value is degrees * 65536 / 360 + 0.5, cut toward zero and reduced to 16 bits. 1 degree
  // gives 182.54 and so 182, but -1 gives -181.54 and so -181, which is why the signs are not
  // symmetric. 719 gives 130890, which less 131072 is -182.
  struct Case {
    float degrees;
    int16_t angle;
  };
  const Case cases[] = {
      {0.0f, 0},       {1.0f, 182},       {-1.0f, -181},      {45.0f, 8192},     {90.0f, 16384},
      {-90.0f, -16383}, {180.0f, -32768}, {360.0f, 0},        {719.0f, -182},    {1080.0f, 0},
      {-1080.0f, 1},   {-719.0f, 183},
  };
  for (const Case& c : cases) EXPECT_EQ(CPlTavre::AngleOfDegrees(c.degrees), c.angle) << c.degrees;
  // Converting NaN or a value beyond the integer's range is undefined in C++, so such input has to
  // be caught before the cast and gives 0.
  EXPECT_EQ(CPlTavre::AngleOfDegrees(std::nanf("")), 0) << "a value no file can mean";
  EXPECT_EQ(CPlTavre::AngleOfDegrees(1e30f), 0);
}

// ---- Nunchaku ----

TEST_F(TavreMeleeTest, ThirtySevensLoopPausesOneFrameWhereFortyTwoStandsAfterItsFirstRestart) {
  BindTables({{{4, 31}, Ending()}, {{14, 10}, Ending()}, {{4, 29}, Ending()}});
  // Both attacks restart a loop motion while the window holds. 37 stands for one frame and then
  // moves on with its motion, while 42 stands for good.
  struct Case {
    int id;
    uint16_t loop;        // the motion the loop restarts with
    uint16_t stillAfter;  // frames without a move after a restart: then it moves again (37) or never (42)
  };
  for (const Case& c : {Case{37, Motion(4, 31), 2}, Case{42, Motion(14, 10), 0}}) {
    SCOPED_TRACE(c.id);
    tavre_->mPos = FVECTOR{500.0f, 0.0f, 500.0f, 1.0f};
    // Triangle and Circle mashed every other frame: every mash bit of the window holds.
    test::MashCommand(pad_, *tavre_, PAD_TRIANGLE | PAD_CIRCLE, 61, 1);
    Attack(c.id);
    int frame = 0;
    // Stops on the frame that switched to the loop motion, so moved[0] below is the frame after
    // the restart.
    for (; frame < 40 && tavre_->mMainMotionId != c.loop; ++frame) Frame();
    ASSERT_EQ(tavre_->mMainMotionId, c.loop);
    // Frames from the restart on: whether the root-motion move ran.
    std::vector<bool> moved;
    for (int i = 0; i < 6; ++i) moved.push_back(fake::MovedByMotion(*tavre_, [this] { Frame(); }));
    if (c.stillAfter == 0) {
      EXPECT_EQ(moved, std::vector<bool>(6, false)) << "repeat, stand";
    } else {
      EXPECT_FALSE(moved[0]) << "the frame after the restart does not move";
      EXPECT_TRUE(moved[1] && moved[2]) << "later frames move again";
    }
    // The window lost: the closing motion.
    test::LapseCommands(pad_, *tavre_);
    // With no delay left and the commands lapsed, the window is lost on its next test and the
    // closing motion can start.
    tavre_->mHoldWindow.delay = 0.0f;
    const std::vector<uint16_t> rest = Play(60);
    EXPECT_NE(std::find(rest.begin(), rest.end(), c.id == 37 ? Motion(4, 26) : Motion(14, 1)), rest.end());
    EXPECT_EQ(tavre_->mAction, eActNeutral);
  }
}

TEST_F(TavreMeleeTest, TheIceWaveLeavesFortyFramesAfterTheStartAndNeverWhenTheMotionEndsFirst) {
  BindTables({{{14, 2}, Ending()}});
  // At a fifth of the rate the 10-frame motion lasts 50 frames.
  for (const auto& [speed, waves] : {std::pair{0.2f, 1u}, std::pair{1.0f, 0u}}) {
    SCOPED_TRACE(speed);
    rigs::EffectEnv::EndAllWorks();
    tavre_->mMotionSpeed = speed;
    Attack(44);
    Frame();  // step 0
    int frames = 0;
    // The wait also ends when the attack does, which is how the case at full speed finishes
    // without a wave.
    while (tavre_->mAction == eActAttack && LiveShells<CPl000Shl0c>().empty() && frames < 80) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(LiveShells<CPl000Shl0c>().size(), waves);
    if (waves != 0) {
      // The 40 are game frames, not frames of the motion: at a speed of 0.2 the motion has only
      // advanced by 8 when the wave leaves.
      EXPECT_EQ(frames, 40);
    }
    Play(80);
    EXPECT_EQ(LiveShells<CPl000Shl0c>().size(), waves) << "one wave only";
  }
  rigs::EffectEnv::EndAllWorks();
}

// ---- 2Sword ----

TEST_F(TavreMeleeTest, TheRushPlaysOneTwoOrThreeStagesByIdWhileTheButtonIsKept) {
  BindTables({{{5, 20}, fake::TavreTest::EventAt(2, 0x41)},
              {{5, 21}, TwoEvents(2, 0x41, 5, 0x42)},
              {{5, 22}, TwoEvents(2, 0x41, 5, 0x42)}});
  // The id sets how many stages may follow, and each stage adds one motion. The last entry in a
  // row is the closing one, so 58 shows two motions for one stage, and 60 shows two as well when
  // the button is not held.
  struct Case {
    const char* name;
    int id;
    bool held;
    std::vector<uint16_t> motions;
  };
  const Case cases[] = {
      {"58: one stage", 58, true, {Motion(5, 20), Motion(5, 21)}},
      {"59: two", 59, true, {Motion(5, 20), Motion(5, 21), Motion(5, 22)}},
      {"60: three", 60, true, {Motion(5, 20), Motion(5, 21), Motion(5, 22), Motion(5, 23)}},
      {"60 without the button stops after the first", 60, false, {Motion(5, 20), Motion(5, 21)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
    HoldButtons(c.held ? PAD_TRIANGLE : 0);
    Attack(c.id);
    std::vector<uint16_t> motions = Play(80);
    // Play also records the motion of the frame that leaves the attack, so motions outside bank 5
    // are dropped before the comparison.
    motions.erase(std::remove_if(motions.begin(), motions.end(), [](uint16_t m) { return m >> 8 != 5; }), motions.end());
    EXPECT_EQ(motions, c.motions);
    EXPECT_EQ(tavre_->mAction, eActNeutral);
  }
  HoldButtons(0);
}

TEST_F(TavreMeleeTest, TheRushClosesAtOncePushedBackBeyondItsLimit) {
  BindTables({{{5, 20}, fake::TavreTest::EventAt(2, 0x41)}});
  SetF(0x360, 30.0f);
  tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
  Attack(58);
  for (int i = 0; i < 6 && tavre_->mActStep < 2; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 2);
  tavre_->mCollision.mCorrection[0].m[3][0] = 30.0f;  // at the limit: on it goes
  Frame();
  EXPECT_EQ(tavre_->mActStep, 2);
  tavre_->mCollision.mCorrection[0].m[3][0] = 24.0f;
  tavre_->mCollision.mCorrection[0].m[3][2] = 18.0f;  // 30.0 in XZ: still at the limit
  Frame();
  EXPECT_EQ(tavre_->mActStep, 2);
  // The push-back is the length in XZ: 24 and 18 give exactly 30, which still passes, while 24 and
  // 19 give about 30.61 and close the rush.
  tavre_->mCollision.mCorrection[0].m[3][2] = 19.0f;
  Frame();
  EXPECT_EQ(tavre_->mActStep, 3);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(5, 21));
}

TEST_F(TavreMeleeTest, TheUpperSlashBecomesSixtyThreeOnItsFirstEventOnlyWithTheButtonHeld) {
  BindTables({{{5, 18}, fake::TavreTest::EventAt(3, 0x41)}});
  tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
  HoldButtons(PAD_TRIANGLE);
  Attack(62);
  // Watches the id rather than the step, since the change to 63 and its step 0 happen within one
  // frame.
  for (int i = 0; i < 10 && tavre_->mAttackId == 62; ++i) Frame();
  ASSERT_EQ(tavre_->mAttackId, 63);
  EXPECT_EQ(tavre_->mPrevAttackId, 62);
  EXPECT_EQ(tavre_->mActStep, 1) << "63's step 0 ran in the same frame";
  EXPECT_EQ(tavre_->mMainMotionId, Motion(5, 19));

  HoldButtons(0);
  // Cleared so that the end trigger checked below can only come from this second run.
  gEfcPubStop.Clear();
  Attack(62);
  // Collects the ids of the whole run, so a change to 63 that lasted a single frame would still be
  // found.
  std::set<int> ids;
  for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) {
    Frame();
    ids.insert(tavre_->mAttackId);
  }
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(ids.count(63), 0u) << "it never became 63";
  EXPECT_NE(gEfcPubStop.mWords[2] & (1u << 9), 0u) << "the end trigger";
}

TEST_F(TavreMeleeTest, TheUpperSlashStandsWhileItsTargetIsNearInTheXZPlaneAtAnyHeight) {
  BindTables();
  SetF(0x34c, 100.0f);
  CLockOnTarget record;
  record.Init();
  // The range is 100 in the XZ plane. A target 60 ahead and 400 up is about 404 away in space, so
  // a distance that included the height would let the player move.
  struct Case {
    const char* name;
    float along;  // the target's distance ahead in the XZ plane
    float above;  // and its height over the player
    bool moves;
  };
  const Case cases[] = {
      {"near, level: stands", 60.0f, 0.0f, false},
      {"near, far above: stands all the same", 60.0f, 400.0f, false},
      {"near, far below: stands", 60.0f, -400.0f, false},
      {"beyond the range: moves", 140.0f, 400.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
    const FVECTOR target{c.along, kAir + c.above, 0.0f, 1.0f};
    tavre_->TakeLockOnTarget(&record, &target);
    Attack(62);
    Frame();
    // The first frame only sets the move up; this second frame is the one whose root motion is
    // held back or applied.
    const bool moved = fake::MovedByMotion(*tavre_, [this] { Frame(); });
    ASSERT_EQ(tavre_->mAttackId, 62);
    EXPECT_EQ(moved, c.moves);
  }
  // The record is a local of this test, so the player drops his target before it goes.
  tavre_->TakeLockOnTarget(nullptr, nullptr);
}

using TavreMeleeOfEachPlayerTest = fake::OnEachPlayer<TavreMeleeTest>;

TEST_P(TavreMeleeOfEachPlayerTest, TheHoldComboRaisesBit26OrForTheSplitCopy27InTheMainWord) {
  BindTables();
  gEfcPubStop.Clear();
  test::LapseCommands(pad_, *tavre_);
  WriteF32LE(&entries_[2][0x648], 0.0f);  // no delay: the window is lost at once
  Attack(64);
  Play(60);
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  // Compares the whole word, so any further bit fails. The copy's request also belongs in word 2,
  // and word 5 has to stay empty.
  EXPECT_EQ(gEfcPubStop.mWords[2], 1u << (GetParam() == 0 ? 26 : 27));
  EXPECT_EQ(gEfcPubStop.mWords[5], 0u);
}

INSTANTIATE_TEST_SUITE_P(Players, TavreMeleeOfEachPlayerTest, ::testing::Values(0, 1));

// ---- Fight ----

TEST_F(TavreMeleeTest, AChargeReleasedAtTheThresholdIsChargedAndAfterALoopFull) {
  // Id 111: the hold point on event 1 of 7/4, the charge motion 7/25 (a 10-frame loop) armed by
  // its event 1.
  BindTables({{{7, 4}, fake::TavreTest::EventAt(2, 0x41)}, {{7, 25}, formats::CharProgram()
                                                                       .Motion(0, 1)
                                                                       .End(1, 0)
                                                                       .Triggers(0, {0, 0, 0x41, 0, 0})
                                                                       .End(fake::OWN, 1)}});
  SetF(0x504, 5.0f);
  // The threshold is 5.0. Let go at 4.0 the move goes on with 7/4, at 5.0 it counts as charged
  // with 7/43, and 10 frames later, one full loop of the charge motion, it plays 7/44.
  struct Case {
    float releaseAt;  // the charge time of the release frame
    uint16_t motion;
  };
  const Case cases[] = {{4.0f, Motion(7, 4)}, {5.0f, Motion(7, 43)}, {15.0f, Motion(7, 44)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseAt);
    HoldButtons(PAD_TRIANGLE);
    Attack(111);
    for (int i = 0; i < 10 && tavre_->mActStep < 2; ++i) Frame();
    ASSERT_EQ(tavre_->mActStep, 2);
    ASSERT_EQ(tavre_->mMainMotionId, Motion(7, 25));
    for (int i = 0; i < 40 && tavre_->mActStep == 2; ++i) {
      // The button is read during Frame, which also adds 1 to the timer, so it is let go one frame
      // ahead: at a timer of 4.0 the coming frame reads the release at 5.0.
      if (tavre_->mWorkTimer[1] + 1.0f >= c.releaseAt) HoldButtons(0);
      Frame();
    }
    ASSERT_EQ(tavre_->mActStep, 3);
    EXPECT_FLOAT_EQ(tavre_->mWorkTimer[1], c.releaseAt);
    EXPECT_EQ(tavre_->mMainMotionId, c.motion);
  }
}

TEST_F(TavreMeleeTest, TheAirKickStrikesOnceAtRiseLevelOneAndThreeTimesMoreOtherwise) {
  BindTables({{{7, 58}, Ending()}, {{7, 16}, Ending()}});
  // The counter holds the strikes still to come after the current one, and -1 ends the step. Level
  // 1 goes 0, -1 for one strike, and the others go 3, 2, 1, 0, -1 for four.
  struct Case {
    uint8_t level;
    uint16_t first;
    std::vector<int> counts;  // the strike counter on each frame of step 1, deduplicated
  };
  const Case cases[] = {{1, Motion(7, 16), {0, -1}}, {2, Motion(7, 58), {3, 2, 1, 0, -1}}, {0, Motion(7, 58), {3, 2, 1, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.level});
    tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
    tavre_->mFightRiseLevel = c.level;
    Attack(120);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, c.first);
    // Starts with the value set by the first frame, since the loop below adds changes only.
    std::vector<int> counts = {tavre_->mWorkCount[0]};
    for (int i = 0; i < 80 && tavre_->mActStep == 1; ++i) {
      Frame();
      if (counts.back() != tavre_->mWorkCount[0]) counts.push_back(tavre_->mWorkCount[0]);
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(tavre_->mMainMotionId, Motion(7, 17));
    EXPECT_NE(gEfcPubStop.mWords[1] & (1u << 28), 0u);
  }
}

TEST_F(TavreMeleeTest, TheStyleBlastSendsOneLevelZeroBlastInThePlainMove) {
  BindTables({{{17, 0}, TwoEvents(2, 0x41, 4, 0x42)}});
  HoldButtons(0);
  rigs::EffectEnv::EndAllWorks();
  Attack(123);
  Play(40);
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  int blasts = 0;
  // Counts every work on the list whatever its type, so a shell of another type would be noticed
  // too.
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) ++blasts;
  EXPECT_EQ(blasts, 1) << "the event byte stays up for frames, the blast leaves once";
  rigs::EffectEnv::EndAllWorks();
}

TEST_F(TavreMeleeTest, TheDashKickFinishesEarlyWhenPushedBackOrNearTheTarget) {
  BindTables();
  SetF(0x510, 30.0f);   // push-back limit
  SetF(0x514, 100.0f);  // near
  // Each row gives one reason to finish and leaves the other out: a push of 31 against the limit
  // of 30, or a target at 99 within the range of 100.
  struct Case {
    const char* name;
    int id;
    float pushBack;
    float targetAt;  // 0: no target
    uint16_t finish;
  };
  const Case cases[] = {
      {"121 pushed back", 121, 31.0f, 0.0f, Motion(7, 32)},
      {"122 near the target", 122, 0.0f, 99.0f, Motion(7, 55)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEfcPubStop.Clear();
    tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
    tavre_->mLockFlag = 0;
    tavre_->mCollision.mCorrection[0].m[3][0] = 0.0f;
    Attack(c.id);
    for (int i = 0; i < 15 && tavre_->mActStep < 3; ++i) Frame();
    ASSERT_EQ(tavre_->mActStep, 3);
    EXPECT_EQ(tavre_->mMainMotionId, Motion(7, 31));
    // A frame with neither reason present must stay in step 3, which ties the finish below to the
    // value set next.
    Frame();
    EXPECT_EQ(tavre_->mActStep, 3) << "no reason to finish yet";
    tavre_->mCollision.mCorrection[0].m[3][0] = c.pushBack;
    if (c.targetAt > 0.0f) {
      tavre_->mLockFlag = 1;
      // Placed relative to where the dash has brought the player by now, so the distance is 99
      // when the frame begins.
      tavre_->mLockOnPos = FVECTOR{tavre_->mPos.x + c.targetAt, tavre_->mPos.y, tavre_->mPos.z, 1.0f};
    }
    Frame();
    EXPECT_EQ(tavre_->mActStep, 4);
    EXPECT_EQ(tavre_->mMainMotionId, c.finish) << "the short finish: no charge";
    EXPECT_EQ(gEfcPubStop.mWords[2], 1u << 24);
  }
  // Takes back the push and the lock that the last case left on the player.
  tavre_->mCollision.mCorrection[0].m[3][0] = 0.0f;
  tavre_->mLockFlag = 0;
}

TEST_F(TavreMeleeTest, TheAirSpinRisesByItsStepEveryFrameOfTheLoopAndLeavesFalling) {
  BindTables();
  SetF(0x61c, 3.0f);
  tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
  Attack(71);
  Frame();
  for (int i = 0; i < 3; ++i) {
    // Measured afresh on each frame, so a rise that grew or faded over the loop would fail.
    const float before = tavre_->mPos.y;
    Frame();
    EXPECT_FLOAT_EQ(tavre_->mPos.y - before, 3.0f) << "frame " << i;
  }
  // The window lost: the closing motion and the jump with a downward velocity of 6.
  tavre_->mHoldWindow.delay = 0.0f;
  test::LapseCommands(pad_, *tavre_);
  Play(40);
  EXPECT_NE(tavre_->mAction, eActAttack);
  EXPECT_EQ(tavre_->mJumpType, 8);
  // Frames after the end may already have added to the fall, so -6 is an upper bound and not an
  // exact value.
  EXPECT_LE(tavre_->Velocity().y, -6.0f) << "leaving at -6, falling";
  EXPECT_NE(gEfcPubStop.mWords[2] & (1u << 20), 0u);
}

TEST_F(TavreMeleeTest, TheStyleAirDiveGoesUpOnlyAfterItsStrikeHasHit) {
  BindTables({{{17, 3}, fake::TavreTest::EventAt(2, 0x41)}});
  tavre_->mPos = FVECTOR{0.0f, kAir, 0.0f, 1.0f};
  Attack(128);
  // First run without a hit, as the counterpart: the strike has to end in neutral instead of going
  // up.
  Play(40);
  EXPECT_EQ(tavre_->mAction, eActNeutral) << "no hit: the strike plays out";
  EXPECT_EQ(tavre_->mNeutralBlend, 5);

  gEfcPubStop.Clear();
  Attack(128);
  Frame();
  // Raised by hand after the first frame, in place of a real collision. The move acts on it at its
  // event, not at once.
  tavre_->mAttackHitFlag = 1;  // the strike's volume hit
  for (int i = 0; i < 6 && tavre_->mActStep == 1; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 2);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(17, 7));
  // Bit 0 of the action attribute has to be clear once the rise begins.
  EXPECT_EQ(tavre_->GetActionAttr() & 1u, 0u);
  EXPECT_NE(gEfcPubStop.mWords[1] & (1u << 11), 0u);
  EXPECT_FLOAT_EQ(tavre_->Velocity().y, static_cast<float>(0x2b0));
}

}  // namespace
