#include "game/chara/shell/CPl000Shl02.h"

#include <gtest/gtest.h>

#include <cmath>

#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

// Beside the bone (75 to the left), 10 below the ground, sliding forward faster each frame:
// v = 2, 3, 4, ... and v squared a frame.
TEST_F(ShellTest, TheFirstWaveStartsBesideTheBoneAndSpeedsUp) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
  Frame();
  ASSERT_TRUE(Running(wave));
  EXPECT_FLOAT_EQ(wave->mPos.x, 425.0f);
  EXPECT_NEAR(wave->mPos.y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(wave->mPos.z, 100.0f);
  for (int no : {64, 30, 31, 32, 34, 33}) EXPECT_EQ(Effects(no), 1) << no;
  EXPECT_EQ(Effects(127), 0);
  const std::vector<CCollision*> volumes = Volumes(wave);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0]->mpAttackStatus, &rows[20]);
  EXPECT_EQ(volumes[0]->mHitMask, 0x38F00u);
  EXPECT_EQ(volumes[0]->mSingleTarget, 1);
  // Aimed at the point 800 ahead of the main player (standing at the bone).
  const float along = 800.0f / std::sqrt(75.0f * 75.0f + 800.0f * 800.0f);
  EXPECT_NEAR(wave->mDirection.z, along, 1e-5f);
  Frames(3);
  EXPECT_NEAR(wave->mPos.z, 100.0f + (4.0f + 9.0f + 16.0f) * along, 1e-3f);
  EXPECT_NEAR(volumes[0]->mCentre.y, 110.0f, 1e-3f);
}

// The row flag takes row 21; the ground under the main player picks the last effect.
TEST_F(ShellTest, TheFirstWavesGroundEffectFollowsTheMainPlayersGround) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  struct Case {
    uint8_t attribute;
    int expected;  // 0 none
  };
  for (const Case& c : {Case{0, 33}, Case{10, 33}, Case{11, 127}, Case{20, 0}}) {
    SCOPED_TRACE(int(c.attribute));
    Player()->mGroundAttr = c.attribute;
    CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 1);
    Frame();
    EXPECT_EQ(Volumes(wave)[0]->mpAttackStatus, &rows[21]);
    EXPECT_EQ(Effects(33), c.expected == 33 ? 1 : 0);
    EXPECT_EQ(Effects(127), c.expected == 127 ? 1 : 0);
    EXPECT_EQ(wave->mEffects[5].effect.Get() != nullptr, c.expected != 0);
    rigs::EffectEnv::EndAllWorks();
  }
}

// No wave over a drop it cannot follow: the start may lie at most 50 from the owner's height.
TEST_F(ShellTest, AGroundWaveOverALedgeOrNoGroundRemovesItself) {
  struct Case {
    const char* name;
    bool floor;
    float height;
    bool runs;
  };
  const Case cases[] = {
      {"no ground", false, 0.0f, false},
      {"ground 30 below", true, -30.0f, true},
      {"ground 60 below", true, -60.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.floor) {
      ASSERT_TRUE(room->SetScenery(fake::FloorGrid(c.height)));
    }
    CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
    Frame();
    EXPECT_EQ(Running(wave), c.runs);
    if (!c.runs) {
      EXPECT_EQ(RunningEffects(64), 0) << "its effects go with it";
    }
    EXPECT_EQ(Effects(71), 0) << "and it never bursts";
    rigs::EffectEnv::EndAllWorks();
  }
}

// Room 112 keeps the main player's stored floor: no probe, and the wave follows it within 100.
TEST_F(ShellTest, InRoom112TheWaveKeepsTheStoredFloor) {
  SetRoom(112);
  Player()->mFloorHeight = 20.0f;
  CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
  Frame();
  ASSERT_TRUE(Running(wave)) << "no scenery is needed";
  EXPECT_FLOAT_EQ(wave->mPos.y, 20.0f);
  Player()->mFloorHeight = 110.0f;
  Frame();
  EXPECT_FLOAT_EQ(wave->mPos.y, 110.0f);
  Player()->mFloorHeight = 300.0f;
  Frame();
  EXPECT_FLOAT_EQ(wave->mPos.y, 110.0f) << "too far from the wave";
}

TEST_F(ShellTest, TheFirstWaveBurstsOnASolidContactAndFadesAtTheEndOfItsLife) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  Player()->mGroundAttr = 11;
  CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
  Frame();
  Inject(wave, 0, 0x10000);
  Frame();
  EXPECT_FALSE(Running(wave));
  EXPECT_EQ(Effects(71), 1);
  EXPECT_EQ(Effects(242), 1);
  EXPECT_EQ(RunningEffects(64), 0) << "its own effects end";

  rigs::EffectEnv::EndAllWorks();
  CPl000Shl02* second = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
  Frames(101);
  EXPECT_TRUE(Running(second));
  Frame();
  EXPECT_FALSE(Running(second));
  EXPECT_EQ(Effects(71), 0) << "no burst at the end of its life";
}

}  // namespace
