#include "game/chara/shell/CPl000Shl0e.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

class OrbTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Register(EFFECT_KIND_VALUE, {441});
    // The orb's own effect outlives the waits of the tests.
    gEffectMgr.Register(lasting.bytes.data(), 532, kLastingChild);
    gValueMgr.Register(lastingValue.data(), static_cast<uint32_t>(lastingValue.size()), 624);
    CPl000Shl0e::ResetFlags();
  }
  void TearDown() override {
    CPl000Shl0e::ResetFlags();
    ShellTest::TearDown();
  }

  static constexpr int16_t kLastingChild = 902;
  formats::EffectRecord lasting = formats::EffectRecord().Life(1000);
  std::vector<uint8_t> lastingValue = formats::WriteValue({Entry(kLastingChild)});
};

TEST_F(OrbTest, AnOrbHoversAtItsPointBesideItsPlayerUntilItsFlagIsRaised) {
  Player()->mYaw = 0x4000;  // facing +x: the point (x, y, z) lies at (z, y, -x)
  CPl000Shl0e* orb = CPl000Shl0e::Create(owner.get(), &bone, 0, 0, 0, 0);
  ASSERT_NE(orb, nullptr);
  Frames(50);
  ASSERT_TRUE(Running(orb));
  EXPECT_EQ(orb->mMoving, 0);
  EXPECT_NEAR(orb->mPos.x, kHere.x - 40.0f, 1e-3f);
  EXPECT_NEAR(orb->mPos.y, kHere.y + 70.0f, 1e-3f);
  EXPECT_NEAR(orb->mPos.z, kHere.z + 70.0f, 1e-3f);
  EXPECT_EQ(Volumes(orb).size(), 2u);
  // It follows its player.
  Player()->mPos.x += 100.0f;
  Frame();
  EXPECT_NEAR(orb->mPos.x, kHere.x + 60.0f, 1e-3f);
  Player()->mPos = kHere;
}

// The orb's value hands its lasting child the orb's matrix: the child ends with the orb instead
// of living on (for its 1000 frames, or for ever when it loops) on a freed matrix.
TEST_F(OrbTest, TheLastingChildOfTheOrbsEffectEndsWithTheOrb) {
  CPl000Shl0e* orb = CPl000Shl0e::Create(owner.get(), &bone, 0, 0, 0, 0);
  ASSERT_NE(orb, nullptr);
  Frames(5);
  ASSERT_EQ(CountData(14, kLastingChild), 1) << "the value has spawned its child";
  orb->RequestKill();
  Frames(3);
  EXPECT_EQ(CountData(14, kLastingChild), 0);
}

TEST_F(OrbTest, TheLastOrbLeaves118Or119FramesAfterItSeesItsFlag) {
  CPl000Shl0e* orb = CPl000Shl0e::Create(owner.get(), &bone, 0, 9, 0, 0);
  Frames(20);
  ASSERT_EQ(orb->mMoving, 0);
  CPl000Shl0e::SetFlag(0, 9, 1);
  int frames = 0;
  while (orb->mMoving == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  // The frame that sees the flag is frame 1.
  EXPECT_TRUE(frames == 119 || frames == 120) << frames;
  EXPECT_FLOAT_EQ(orb->mV, 0.18f);
  const FVECTOR launched = orb->mPos;
  Frame();
  // No lock-on: toward the point 600 ahead of the player at the orb's height, from hover point 9
  // (70, 130, 50); v = 0.36, a step of 0.1296.
  const float length = std::sqrt(70.0f * 70.0f + 550.0f * 550.0f);
  EXPECT_NEAR(orb->mPos.x - launched.x, 0.1296f * -70.0f / length, 1e-4f);
  EXPECT_NEAR(orb->mPos.z - launched.z, 0.1296f * 550.0f / length, 1e-4f);
  EXPECT_NEAR(orb->mPos.y, launched.y, 1e-4f);
}

TEST_F(OrbTest, AnOrderAboveNineOrAMissingPlayerMakesNoOrb) {
  AssertRecorder asserts;
  EXPECT_EQ(CPl000Shl0e::Create(owner.get(), &bone, 0, 10, 0, 0), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(CPl000Shl0e::Create(nullptr, &bone, 0, 0, 0, 0), nullptr);
  // Player number 1 is not in the room: the orb goes at its set-up.
  CPl000Shl0e* orphan = CPl000Shl0e::Create(owner.get(), &bone, 0, 0, 1, 0);
  ASSERT_NE(orphan, nullptr);
  Frame();
  EXPECT_FALSE(Running(orphan));
}

TEST_F(OrbTest, AHoveringOrbThatIsTouchedBurstsWhereItHovers) {
  CPl000Shl0e* orb = CPl000Shl0e::Create(owner.get(), &bone, 0, 3, 0, 0);
  Frames(10);
  Inject(orb, 1, 0x100);
  Frame();
  EXPECT_FALSE(Running(orb));
  EXPECT_EQ(Effects(441), 1);
}

}  // namespace
