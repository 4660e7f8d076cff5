/*
 * Steps the slash shell through its wait, strike and removal, checking an enemy's hits, the attack
 * row in use and effect 456. The fixture supplies the owner and the frame stepping, and the
 * parameters set before each test fix the timing. Two further tests end the effect early and try
 * owners that must be refused.
 */
#include "game/chara/newkesrin/CPl021Shl02.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/chara/newkesrin/Pl021ShellFixture.h"

namespace {

class SlashTest : public test::Pl021ShellTest {
 protected:
  void SetUp() override {
    Pl021ShellTest::SetUp();
    kesrin->params = {{0x130, 60.0f}, {0x134, 5.0f}, {0x138, 3.0f}};
  }
  CPl021Shl02* Cut(uint8_t id) {
    const FVECTOR at{kHere.x, kHere.y + 100.0f, kHere.z + 200.0f, 1.0f};
    const FVECTOR direction{0.0f, 0.0f, 200.0f, 0.0f};
    // A refused creation stays null through the cast, so callers assert on the pointer before
    // using it.
    return dynamic_cast<CPl021Shl02*>(CPl021Shl02::Create(at, direction, kesrin.get(), id));
  }
};

TEST_F(SlashTest, TheCutWaitsSilentlyThenStrikesWithItsAttacksRowAndGoesWithItsEffect) {
  test::EnemyBody enemy(kHere.x, kHere.y + 100.0f, kHere.z + 230.0f, 40.0f);
  bodies.push_back(&enemy);
  struct Case {
    uint8_t id;
    int row;
  } cases[] = {{9, 7}, {10, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.id});
    CPl021Shl02* cut = Cut(c.id);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(LiveIn<CPl021Shl02>(PL021_SLASH_WORK_LIST).size(), 1u) << "work list 9";
    // One enemy serves both cases, so the second is judged against its count at that point, not
    // against zero.
    const int before = enemy.Hits();
    // Set-up, then +0x134 (5) frames of waiting with the enemy inside the sphere.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(enemy.Hits(), before) << "no hit while waiting";
    EXPECT_EQ(RunningEffects(456), 1);
    ASSERT_EQ(Volumes(cut).size(), 1u);
    EXPECT_EQ(Volumes(cut)[0]->mpAttackStatus, &rows[c.row]);
    Frames(2);
    EXPECT_GT(enemy.Hits(), before) << "the strike";
    // In all 6 + 2 + 4 = 12 frames, enough for set-up, the wait of 5, the strike of 3 and the
    // removal.
    Frames(4);
    EXPECT_TRUE(LiveIn<CPl021Shl02>(PL021_SLASH_WORK_LIST).empty());
    EXPECT_EQ(RunningEffects(456), 0);
  }
}

TEST_F(SlashTest, ACutEffectThatWentWhileTheSlashListWasPausedIsLetGoUnread) {
  CPl021Shl02* cut = Cut(9);
  ASSERT_NE(cut, nullptr);
  Frame();
  const std::vector<CEffectBase*> effect = EffectsOf(456);
  ASSERT_EQ(effect.size(), 1u);
  gWorkMove.SetPause(PL021_SLASH_WORK_LIST, false);  // an event holds the enemies' lists
  effect[0]->RequestKill();
  Frames(2);  // the effect is destroyed while the slash waits
  // If the effect were still there, the slash would resume with it and the case would go untested.
  ASSERT_EQ(Effects(456), 0);
  gWorkMove.ClearPause(PL021_SLASH_WORK_LIST);
  Frames(11);  // the rest of its wait of 5, its strike of 3, its removal
  EXPECT_TRUE(LiveIn<CPl021Shl02>(PL021_SLASH_WORK_LIST).empty()) << "it ran its course and went";
}

TEST_F(SlashTest, AnOwnerWithoutTheTypeThreeFaceGetsNoCut) {
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(CPl021Shl02::Create(at, at, owner.get(), 9), nullptr);
  EXPECT_EQ(CPl021Shl02::Create(at, at, nullptr, 9), nullptr);
}

}  // namespace
