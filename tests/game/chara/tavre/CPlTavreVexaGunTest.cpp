/*
 * Drives the player through attacks 171 and 172 of the weapon in slot 2 and checks, frame by
 * frame, when its missiles leave and when its thrown hook comes back. Each test binds a motion
 * event, starts the attack and steps frames by mGunStep[0]: 1 during the volley or the throw, 2
 * while the hook is out, 3 when the wait is over. A hook that goes away writes mWeaponState[2], so
 * leftover works are ended before the player's fixture is torn down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/chara/shell/CPl000ShlThrown.h"
#include "game/chara/tavre/CPlTavre.h"
#include "high/work/CWorkMove.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"

namespace fake {
namespace {

constexpr int kVexaGun = 9;

uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank << 8 | number); }

// A hook in any other life state is skipped even if it is still linked in the work list, so one on
// its way out does not count.
std::vector<CPl000Shl09*> LiveHooks() {
  std::vector<CPl000Shl09*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    auto* hook = dynamic_cast<CPl000Shl09*>(w);
    const bool live = hook != nullptr && (hook->GetLifeState() == WORK_STATE_CREATED ||
                                          hook->GetLifeState() == WORK_STATE_RUNNING);
    if (live) out.push_back(hook);
  }
  return out;
}

class TavreVexaGunTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    Equip({0, -1, kVexaGun});
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();
    TavreTest::TearDown();
  }
};

// Level 1 of style 1 makes the longest volley: 8 missiles 7 frames apart span 49 frames, well
// inside the limit of 120. Style 0 stays at 6 missiles and 9 frames even at level 2.
TEST_F(TavreVexaGunTest, TheMissileVolleyFollowsTheStyleLevelFromTheFrameAfterTheEvent) {
  BindTables({{{22, 2}, EventAt(3, 0x41)}});
  struct Case {
    const char* name;
    int style;
    int level;
    int count;
    int interval;
  } cases[] = {{"style 1 level 0", 1, 0, 6, 9},
               {"style 1 level 1", 1, 1, 8, 7},
               {"style 1 level 2", 1, 2, 10, 5},
               {"style 0 level 2", 0, 2, 6, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavre_->mStyle = c.style;
    tavre_->mStyleLevel = c.level;
    Attack(171);
    Frame();
    int eventFrame = -1;
    std::vector<int> launches;
    for (int frame = 1; frame <= 120 && tavre_->mGunStep[0] == 1; ++frame) {
      // Read before the frame runs, so a change in the count dates the launch to this frame.
      const int before = tavre_->mWorkCount[0];
      Frame();
      if (eventFrame < 0 && tavre_->mWorkFlag[0] != 0) eventFrame = frame;
      if (tavre_->mWorkCount[0] != before) launches.push_back(frame);
    }
    // Has to be fatal: front() on an empty list is undefined behaviour.
    ASSERT_EQ(static_cast<int>(launches.size()), c.count);
    EXPECT_EQ(launches.front(), eventFrame + 1) << "the first missile leaves the frame after event 1";
    for (size_t i = 1; i < launches.size(); ++i) EXPECT_EQ(launches[i] - launches[i - 1], c.interval) << i;
    EXPECT_EQ(tavre_->mMainMotionId, Motion(22, 3));
  }
}

TEST_F(TavreVexaGunTest, AStyleLevelAboveTwoIsReportedAndLaunchesAsLevelZero) {
  BindTables({{{22, 2}, EventAt(3, 0x41)}});
  tavre_->mStyle = 1;
  tavre_->mStyleLevel = 3;
  AssertRecorder asserts;
  Attack(171);
  Frame();
  for (int i = 0; i < 120 && tavre_->mGunStep[0] == 1; ++i) Frame();
  EXPECT_EQ(tavre_->mWorkCount[0], 6);
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
}

// The recall lands on frame 30, which is itself the first of the 120, so the catch comes on frame
// 30 + 119 = 149.
TEST_F(TavreVexaGunTest, TheHookCatchesAfter300FramesOrAtMost120AfterARecallThatWaits30) {
  BindTables({{{22, 0}, EventAt(1, 0x41)}});
  struct Case {
    const char* name;
    bool recall;
    int frames;  // from the throw to motion 22/1
  } cases[] = {{"no recall", false, 300}, {"recall held: the 120 count from the recall frame", true, 30 + 119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldButtons(c.recall ? PAD_CIRCLE : 0);
    Attack(172);
    Frame();
    for (int i = 0; i < 20 && tavre_->mGunStep[0] == 1; ++i) Frame();
    ASSERT_EQ(tavre_->mGunStep[0], 2);
    EXPECT_EQ(tavre_->mWeaponState[2], 1) << "thrown";
    EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[2], 40.0f);
    int frames = 0;
    while (tavre_->mGunStep[0] == 2 && frames < 400) {
      // State 3 would end the wait early, so it is turned back to 1; state 2 is left alone because
      // the recall check on frame 30 reads it.
      tavre_->mWeaponState[2] = tavre_->mWeaponState[2] == 3 ? 1 : tavre_->mWeaponState[2];  // the hook stays out
      Frame();
      ++frames;
      if (c.recall && frames == 29) {
        EXPECT_EQ(tavre_->mWeaponState[2], 1) << "no recall before 30 frames";
      }
      if (c.recall && frames == 30) {
        EXPECT_EQ(tavre_->mWeaponState[2], 2);
      }
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(tavre_->mMainMotionId, Motion(22, 1));
    EXPECT_FLOAT_EQ(tavre_->mWeaponTimer[2], 10.0f);
  }
  // The hook back ends the wait at once: the hook, as it goes, sets the state to 3.
  rigs::EffectEnv::EndAllWorks();
  HoldButtons(0);
  Attack(172);
  for (int i = 0; i < 20 && tavre_->mGunStep[0] != 2; ++i) Frame();
  const std::vector<CPl000Shl09*> hooks = LiveHooks();
  ASSERT_EQ(hooks.size(), 1u);
  // The state changes inside this call; the step follows on the next frame.
  hooks[0]->RequestKill();
  EXPECT_EQ(tavre_->mWeaponState[2], 3);
  Frame();
  EXPECT_EQ(tavre_->mGunStep[0], 3);
}

}  // namespace
}  // namespace fake
