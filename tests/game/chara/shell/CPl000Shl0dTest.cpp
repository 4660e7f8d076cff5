/*
 * Checks how many waves a burst makes, when they set out, how often a wave's attack is renewed and
 * how it ends. A burst creates its waves together, and the later ones hold back before they show
 * their effect. Once started, a wave renews its attack number until a contact or the end of its
 * effect removes it.
 */
#include "game/chara/shell/CPl000Shl0d.h"

#include <gtest/gtest.h>

#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

// Level 2 sends three waves 7 frames apart: the last sets out 14 frames after the first.
TEST_F(ShellTest, ALevelTwoBurstSendsThreeWaves) {
  CPl000Shl0d::CreateBurst(owner.get(), &bone, 0, 2);
  ASSERT_EQ(Live<CPl000Shl0d>().size(), 3u);
  std::vector<int> started;
  int seen = 0;
  for (int frame = 1; frame <= 20; ++frame) {
    Frame();
    // A wave shows this effect when it sets out, so a change in the count marks a start: frames 1,
    // 8 and 15 for delays of 0, 7 and 14.
    if (Effects(625) != seen) {
      seen = Effects(625);
      started.push_back(frame);
    }
  }
  EXPECT_EQ(started, (std::vector<int>{1, 8, 15}));
  for (int level : {0, 1}) {
    // Clears the earlier waves, so the live count below is level + 1 for this burst alone.
    rigs::EffectEnv::EndAllWorks();
    CPl000Shl0d::CreateBurst(owner.get(), &bone, 0, static_cast<uint8_t>(level));
    EXPECT_EQ(Live<CPl000Shl0d>().size(), static_cast<size_t>(level + 1));
  }
}

TEST_F(ShellTest, ABurstWaveHitsAgainEveryTwoFramesAndEndsOnContact) {
  CPl000Shl0d* wave = CPl000Shl0d::Create(owner.get(), &bone, 0, 0, 0.0f);
  Frame();
  ASSERT_TRUE(Running(wave));
  EXPECT_FLOAT_EQ(wave->mStart.y, 50.0f);
  EXPECT_FLOAT_EQ(wave->mStart.z, 150.0f);
  EXPECT_EQ(Volumes(wave, 1)[0]->mpAttackStatus, &rows[50]);
  std::vector<int> renewed;
  int16_t number = Volumes(wave, 1)[0]->mAttackNo;
  for (int frame = 1; frame <= 6; ++frame) {
    Frame();
    if (Volumes(wave, 1)[0]->mAttackNo != number) {
      number = Volumes(wave, 1)[0]->mAttackNo;
      renewed.push_back(frame);
    }
  }
  EXPECT_EQ(renewed, (std::vector<int>{2, 4, 6}));
  Inject(wave, 0, 0x20000);
  Frame();
  EXPECT_FALSE(Running(wave));
  EXPECT_EQ(Effects(441), 1);

  // A wave whose effect ended goes without its end effect.
  CPl000Shl0d* second = CPl000Shl0d::Create(owner.get(), &bone, 0, 0, 0.0f);
  Frame();
  second->mEffect.Get()->RequestKill();
  Frame();
  EXPECT_FALSE(Running(second));
  // Still 1, left by the first wave: the second added none.
  EXPECT_EQ(Effects(441), 1);
}

}  // namespace
