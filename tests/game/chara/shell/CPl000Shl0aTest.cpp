#include "game/chara/shell/CPl000Shl0a.h"

#include <gtest/gtest.h>

#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

// 50 ahead of the bone on the ground, a small contact sphere and a large attack sphere 110 up;
// the attack takes a new number every 6 frames, so a body in its path is hit again.
TEST_F(ShellTest, TheForwardWaveHitsAgainEverySixFrames) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPl000Shl0a* wave = CPl000Shl0a::Create(owner.get(), &bone, 0);
  Frame();
  ASSERT_TRUE(Running(wave));
  EXPECT_FLOAT_EQ(wave->mPos.x, 500.0f);
  EXPECT_FLOAT_EQ(wave->mPos.z, 150.0f);
  for (int no : {602, 318, 30, 31, 34}) EXPECT_EQ(Effects(no), 1) << no;
  ASSERT_EQ(Volumes(wave, 0).size(), 1u);
  ASSERT_EQ(Volumes(wave, 1).size(), 1u);
  EXPECT_EQ(Volumes(wave, 1)[0]->mpAttackStatus, &rows[29]);
  EXPECT_EQ(Volumes(wave, 1)[0]->mHitMask, 0x30F3Fu);

  std::vector<int> renewed;
  int16_t number = Volumes(wave, 1)[0]->mAttackNo;
  for (int frame = 1; frame <= 20; ++frame) {
    Frame();
    if (Volumes(wave, 1)[0]->mAttackNo != number) {
      number = Volumes(wave, 1)[0]->mAttackNo;
      renewed.push_back(frame);
    }
  }
  EXPECT_EQ(renewed, (std::vector<int>{1, 7, 13, 19}));
  // v = 0.4 growing by 0.4 a frame: the wave moved the sum of the squares.
  float z = 150.0f;
  for (int frame = 1; frame <= 20; ++frame) z += (0.4f * (frame + 1)) * (0.4f * (frame + 1));
  EXPECT_NEAR(wave->mPos.z, z, 1e-2f);
}

TEST_F(ShellTest, AnEnemyInTheForwardWavesPathIsHitEverySixFrames) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  test::EnemyBody enemy(500, 110, 400, 300);
  bodies = {&enemy};
  CPl000Shl0a::Create(owner.get(), &bone, 0);
  Frame();
  std::vector<int> hits;
  for (int frame = 1; frame <= 20; ++frame) {
    const int before = enemy.Hits();
    Frame();
    if (enemy.Hits() != before) hits.push_back(frame);
  }
  EXPECT_EQ(hits, (std::vector<int>{1, 7, 13, 19}));
  bodies.clear();
}

TEST_F(ShellTest, TheForwardWaveEndsOnASolidContact) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPl000Shl0a* wave = CPl000Shl0a::Create(owner.get(), &bone, 0);
  Frame();
  Inject(wave, 1, 0x30000);
  Frame();
  EXPECT_TRUE(Running(wave)) << "only the contact sphere's contact counts";
  Inject(wave, 0, 0x20000);
  Frame();
  EXPECT_FALSE(Running(wave));
  EXPECT_EQ(RunningEffects(602), 0);
}

}  // namespace
